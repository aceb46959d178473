#include "bufory.h"
#include "cwiczenia.h"
#include "klawisz.h"

#include <iostream>

namespace {

constexpr int blad = 1;

// Everything written so far goes out. Output that cannot be written (a full disk, a
// closed standard output) is reported, and the program stops instead of asking for more:
// the user would see no prompt and no result.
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

// Runs one exercise. Standard input that cannot be read ends reading as its end does:
// this exercise and each later one stop at their read. The error is reported once, after
// what the exercise wrote, and fails the run.
void wykonaj(void (*cwiczenie)(), bool &blad_odczytu)
{
    cwiczenie();
    if (std::cin.bad() && !blad_odczytu) {
        blad_odczytu = true;
        std::cout.flush();
        std::cerr << "Blad: nie mozna czytac ze standardowego wejscia.\n";
    }
}

int cwiczenia()
{
    bool blad_odczytu = false;
    wykonaj(pierwsze, blad_odczytu);
    if (!pauza() || !koniec_linii()) {
        return blad;
    }
    wykonaj(drugie, blad_odczytu);
    if (!pauza() || !koniec_linii()) {
        return blad;
    }
    wykonaj(trzecie, blad_odczytu);
    if (!pauza() || !koniec_linii()) {
        return blad;
    }
    wykonaj(czwarte, blad_odczytu);
    if (!pauza()) {
        return blad;
    }
    return blad_odczytu ? blad : 0;
}

} // namespace

int main()
{
    // Our own buffers over the standard descriptors, put back before the standard library
    // flushes its streams at exit.
    WejscieStandardowe wejscie;
    WyjscieStandardowe wyjscie;
    std::streambuf *const stare_wejscie = std::cin.rdbuf(&wejscie);
    std::streambuf *const stare_wyjscie = std::cout.rdbuf(&wyjscie);
    const int status = cwiczenia();
    std::cin.rdbuf(stare_wejscie);
    std::cout.rdbuf(stare_wyjscie);
    return status;
}
