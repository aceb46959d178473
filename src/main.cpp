#include "cwiczenia.h"
#include "klawisz.h"

#include <iostream>

namespace {

// Everything written so far goes out. Output that cannot be written (a full disk, a
// closed standard output) is the one failure the program reports: the user would see
// no prompt and no result, so it stops instead of asking for more.
bool wypisane()
{
    if (std::cout.flush()) {
        return true;
    }
    std::cerr << "Blad: nie mozna pisac na standardowe wyjscie.\n";
    return false;
}

// The result has no line end of its own and must be on screen while we wait.
bool pauza()
{
    if (!wypisane()) {
        return false;
    }
    klawisz();
    return true;
}

bool koniec_linii()
{
    std::cout << '\n';
    return wypisane();
}

} // namespace

int main()
{
    // Only the C++ streams are used, so they need not stay in step with C stdio.
    std::ios::sync_with_stdio(false);

    constexpr int blad_wyjscia = 1;
    pierwsze();
    if (!pauza() || !koniec_linii()) {
        return blad_wyjscia;
    }
    drugie();
    if (!pauza() || !koniec_linii()) {
        return blad_wyjscia;
    }
    trzecie();
    if (!pauza() || !koniec_linii()) {
        return blad_wyjscia;
    }
    czwarte();
    if (!pauza()) {
        return blad_wyjscia;
    }
    return 0;
}
