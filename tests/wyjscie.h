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
