// Feeds arbitrary bytes to the four exercises in-process and checks what must hold for
// every input: the run ends (libFuzzer's -timeout), and only the program's own texts
// are written, every number in the program's own form.

#include "wyjscie.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dane, std::size_t rozmiar)
{
    const std::string wyjscie =
        przebieg(std::string_view(reinterpret_cast<const char *>(dane), rozmiar));
    const std::string blad = sprawdz_wyjscie(wyjscie);
    if (!blad.empty()) {
        std::fprintf(stderr, "not a possible run: %s\n", blad.c_str());
        std::abort();
    }
    return 0;
}
