#pragma once

// Checks that a whole run's output (no terminal, so no keys) is made of the program's
// own texts only, in their order, with every number in the form the program writes.

#include <string>
#include <string_view>

// Empty when the output is a possible run; otherwise where and why it is not.
std::string sprawdz_wyjscie(std::string_view wyjscie);
