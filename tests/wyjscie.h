#pragma once

// Checks that a whole run's output (no terminal, so no keys) is made of the program's
// own texts only, in their order, with every number in the form the program writes.

#include <string>
#include <string_view>

// Empty when the output is a possible run; otherwise where and why it is not.
std::string sprawdz_wyjscie(std::string_view wyjscie);

// Runs the four exercises in-process on the given input, with the standard streams
// switched to strings and the driver's line ends between them, as the program runs
// with no terminal; returns what they wrote.
std::string przebieg(std::string_view wejscie);

// The fuzzer's input, replayed from its corpus by the tests too: the bytes of standard
// input, or, when the first byte is 1, 2 or 3, a standard input that fails. Then the next
// two bytes give the place (little-endian; at most the length of the rest), the rest is
// the input, and the first byte says how it fails there, in each way a real stream does:
// 1 it ends; 2 a read error that throws, as libstdc++'s file buffer does, and again on
// every later read; 3 a read error that reports the end of the input, as libc++'s does,
// where a later read would go on with the rest. Runs the four exercises on it and checks
// that the output is a possible run, the same as that of the input cut at the place, that
// every answer read is what the C library reads in the same text, and that the stream is
// left bad, which the program reports and fails with, exactly when a read met the error
// that throws. Empty when all holds; otherwise what does not.
std::string sprawdz_dane_fuzzera(std::string_view dane);
