// The key read on a Windows console, over the C runtime's _getch.

#include "klawisz.h"

#include <conio.h>
#include <windows.h>

namespace {

// _getch reads the console itself, even with standard input redirected. With no
// console attached to the process there is no key to wait for.
bool jest_konsola()
{
    const HANDLE wejscie =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (wejscie == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD tryb = 0;
    const bool konsola = GetConsoleMode(wejscie, &tryb) != 0;
    CloseHandle(wejscie);
    return konsola;
}

} // namespace

int klawisz()
{
    if (!jest_konsola()) {
        return -1;
    }
    const int kod = _getch();
    // An arrow or function key comes as 0 or 0xE0 and then its own code: both belong to
    // this one press, and the second must not end the next pause. The runtime keeps the
    // second code waiting, so _kbhit() reports it; where a console gives the lead code
    // alone (wine's, for F1 to F12), waiting for a second one would swallow the next key.
    if ((kod == 0 || kod == 0xe0) && _kbhit() != 0) {
        _getch();
    }
    return kod;
}
