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

bool wysoki_surogat(wchar_t znak)
{
    return znak >= 0xd800 && znak <= 0xdbff;
}

// A key of the numeric keypad, as it comes with Num Lock on or off: with Alt held, one
// digit of a character's code.
bool klawisz_numeryczny(const KEY_EVENT_RECORD &k)
{
    if (k.wVirtualKeyCode >= VK_NUMPAD0 && k.wVirtualKeyCode <= VK_NUMPAD9) {
        return true;
    }
    switch (k.wVirtualKeyCode) {
    case VK_INSERT:
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
    case VK_LEFT:
    case VK_CLEAR:
    case VK_RIGHT:
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
        // The same keys of their own block are marked as enhanced.
        return (k.dwControlKeyState & ENHANCED_KEY) == 0;
    default:
        return false;
    }
}

bool kod_z_alt(const KEY_EVENT_RECORD &k)
{
    return (k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
           (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0 &&
           klawisz_numeryczny(k);
}

// The next key record. False when the console gives no more input.
bool nastepny(HANDLE konsola, KEY_EVENT_RECORD &k)
{
    for (;;) {
        INPUT_RECORD zdarzenie{};
        DWORD ile = 0;
        if (ReadConsoleInputW(konsola, &zdarzenie, 1, &ile) == 0 || ile == 0) {
            return false;
        }
        if (zdarzenie.EventType == KEY_EVENT) {
            k = zdarzenie.Event.KeyEvent;
            return true;
        }
    }
}

// One key press, with every record it comes in. Releases, modifiers alone, mouse and
// window events before it are passed over; the release of the Enter that ended the last
// answer is among them. A press comes in several records where the console splits it:
// a character outside the Basic Multilingual Plane (an emoji) as the two halves of its
// surrogate pair, and a character typed as Alt and its code on the numeric keypad as the
// digits' records up to the release of Alt, which carries the character.
void czytaj_klawisz(HANDLE konsola)
{
    KEY_EVENT_RECORD k{};
    do {
        if (!nastepny(konsola, k)) {
            return;
        }
    } while (k.bKeyDown == 0 || modyfikator(k.wVirtualKeyCode));

    if (kod_z_alt(k)) {
        while (nastepny(konsola, k) && !(k.bKeyDown == 0 && k.wVirtualKeyCode == VK_MENU)) {
        }
    } else if (wysoki_surogat(k.uChar.UnicodeChar)) {
        while (nastepny(konsola, k) && k.bKeyDown == 0) {
        }
    }
}

} // namespace

void klawisz()
{
    // The console itself, even with standard input redirected. With no console attached
    // to the process there is no key to wait for.
    const HANDLE konsola =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (konsola == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD tryb = 0;
    if (GetConsoleMode(konsola, &tryb) != 0) {
        czytaj_klawisz(konsola);
    }
    CloseHandle(konsola);
}
