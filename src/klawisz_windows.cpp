// The key read on a Windows console, from the console's own input records. _getch is
// not enough: for a key it has no code pair for (F1 to F12 at wine's console, for one)
// it returns nothing at all and waits on, so that key would not end the pause and the
// next one, meant for a prompt, would.

#include "klawisz.h"

#include <windows.h>

namespace {

// Keys that only change others, pressed alone: like _getch, the pause waits on.
bool modyfikator(WORD klawisz)
{
    switch (klawisz) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// The first key pressed: its character, or 0 for a key without one (an arrow or
// function key). Releases, modifiers alone, mouse and window events are passed over; the
// release of the Enter that ended the last answer is among them. -1 when the console
// gives no more input.
int czytaj_klawisz(HANDLE konsola)
{
    for (;;) {
        INPUT_RECORD zdarzenie{};
        DWORD ile = 0;
        if (ReadConsoleInputW(konsola, &zdarzenie, 1, &ile) == 0 || ile == 0) {
            return -1;
        }
        const KEY_EVENT_RECORD &k = zdarzenie.Event.KeyEvent;
        if (zdarzenie.EventType == KEY_EVENT && k.bKeyDown != 0 &&
            !modyfikator(k.wVirtualKeyCode)) {
            return k.uChar.UnicodeChar;
        }
    }
}

} // namespace

int klawisz()
{
    // The console itself, even with standard input redirected. With no console attached
    // to the process there is no key to wait for.
    const HANDLE konsola =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (konsola == INVALID_HANDLE_VALUE) {
        return -1;
    }
    DWORD tryb = 0;
    const int kod = GetConsoleMode(konsola, &tryb) != 0 ? czytaj_klawisz(konsola) : -1;
    CloseHandle(konsola);
    return kod;
}
