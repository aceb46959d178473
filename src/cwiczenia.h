#pragma once

// The four exercises, each doing its whole dialogue on std::cin and std::cout.
// An exercise stops at the first answer it cannot read and leaves the stream failed.
void pierwsze(); // temperature and pressure alert
void drugie();   // area of a plane figure
void trzecie();  // parity
void czwarte();  // divisibility

// Prompts with the text of the given kind (1 to 8) until a positive real is typed.
// Returns 0, which no answer can be, when the input fails or ends first.
double dodatnia(int rodzaj);

// When set, told of every answer as it is read: whether a real was asked for, whether the
// answer is a number, and its value. The program leaves it unset; the fuzzer checks each
// read against the C library's reading of the same text.
extern void (*po_odczycie)(bool rzeczywista, bool przeczytana, double wartosc);
