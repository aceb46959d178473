#include "cwiczenia.h"
#include "klawisz.h"

#include <iostream>

int main()
{
    // Only the C++ streams are used, so they need not stay in step with C stdio;
    // cin stays tied to cout, which still flushes every prompt before its read.
    std::ios::sync_with_stdio(false);

    const auto pauza = [] {
        // The result has no line end of its own and must be on screen while we wait.
        std::cout.flush();
        klawisz();
    };

    pierwsze();
    pauza();
    std::cout << std::endl;
    drugie();
    pauza();
    std::cout << std::endl;
    trzecie();
    pauza();
    std::cout << std::endl;
    czwarte();
    pauza();
    return 0;
}
