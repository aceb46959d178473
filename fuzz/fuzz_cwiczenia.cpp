// Feeds arbitrary bytes to the four exercises in-process, from a standard input that may
// fail where the bytes say and how they say (see sprawdz_dane_fuzzera), and checks what
// must hold for every input: the run ends (libFuzzer's -timeout), nothing escapes the
// exercises, only the program's own texts are written, every number in the program's own
// form, the same as if the input had ended where it failed, every answer read has the value
// the C library reads in the same text, and the stream is left bad exactly when a read
// error was met.

#include "wyjscie.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dane, std::size_t rozmiar)
{
    const std::string blad =
        sprawdz_dane_fuzzera(std::string_view(reinterpret_cast<const char *>(dane), rozmiar));
    if (!blad.empty()) {
        std::fprintf(stderr, "not a possible run: %s\n", blad.c_str());
        std::abort();
    }
    return 0;
}
