// The key read on a Windows console, from the console's own input records. _getch is
// not enough: for a key it has no code pair for (F1 to F12 at wine's console, for one)
// it returns nothing at all and waits on, so that key would not end the pause and the
// next one, meant for a prompt, would.

#include "klawisz.h"

#include <array>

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

// The code point of a surrogate pair; 0 when the second half is not a low surrogate.
char32_t z_pary(wchar_t wysoki, wchar_t niski)
{
    if (niski < 0xdc00 || niski > 0xdfff) {
        return 0;
    }
    return 0x10000 + ((static_cast<char32_t>(wysoki) - 0xd800) << 10) +
           (static_cast<char32_t>(niski) - 0xdc00);
}

bool regionalny(char32_t znak)
{
    return znak >= 0x1f1e6 && znak <= 0x1f1ff;
}

constexpr char32_t laczacy = 0x200d; // zero-width joiner

// Whether the code point `nastepny` belongs to the character whose last code point so
// far is `ostatni`: the character a zero-width joiner joins on, the second regional
// indicator of a flag (`pol_flagi`: the character is so far the first), or a code point
// that only changes the one before it. Anything else starts a press of its own.
bool dopelnia(char32_t ostatni, bool pol_flagi, char32_t nastepny)
{
    if (ostatni == laczacy) {
        return nastepny >= 0x20;
    }
    if (regionalny(nastepny)) {
        return pol_flagi;
    }
    return (nastepny >= 0xfe00 && nastepny <= 0xfe0f) ||   // variation selectors
           (nastepny >= 0xe0100 && nastepny <= 0xe01ef) || // and their supplement
           (nastepny >= 0x1f3fb && nastepny <= 0x1f3ff) || // skin tones
           (nastepny >= 0xe0020 && nastepny <= 0xe007f) || // tags (subdivision flags)
           nastepny == 0x20e3 || nastepny == laczacy;      // keycap, joiner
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

// The code point whose key-downs begin the n records at r, the releases before them
// passed over, and in `ile` how many records that is. 0 when the records begin with
// anything else: another event, a key without a character, half a surrogate pair.
char32_t znak_na_poczatku(const INPUT_RECORD *r, DWORD n, DWORD &ile)
{
    wchar_t wysoki = 0;
    for (DWORD i = 0; i < n && r[i].EventType == KEY_EVENT; ++i) {
        const KEY_EVENT_RECORD &k = r[i].Event.KeyEvent;
        if (k.bKeyDown == 0) {
            continue;
        }
        ile = i + 1;
        if (wysoki != 0) {
            return z_pary(wysoki, k.uChar.UnicodeChar);
        }
        if (!wysoki_surogat(k.uChar.UnicodeChar)) {
            return k.uChar.UnicodeChar;
        }
        wysoki = k.uChar.UnicodeChar;
    }
    return 0;
}

// Takes the code points that only extend the character `znak` just taken, as far as the
// console has them already: an emoji panel types one character as several (a heart and
// its variation selector, a flag's two regional indicators). Records are looked at
// before they are taken, so that a key typed ahead stays for the next read.
void dopelnij(HANDLE konsola, char32_t znak)
{
    bool pol_flagi = regionalny(znak);
    for (;;) {
        // The releases and at most two key-downs of one code point
        std::array<INPUT_RECORD, 16> r{};
        DWORD n = 0;
        DWORD ile = 0;
        if (PeekConsoleInputW(konsola, r.data(), r.size(), &n) == 0) {
            return;
        }
        const char32_t nastepny = znak_na_poczatku(r.data(), n, ile);
        if (nastepny == 0 || !dopelnia(znak, pol_flagi, nastepny) ||
            ReadConsoleInputW(konsola, r.data(), ile, &n) == 0) {
            return;
        }
        pol_flagi = regionalny(nastepny) && !pol_flagi;
        znak = nastepny;
    }
}

// One key press, with every record it comes in. Releases, modifiers alone, mouse and
// window events before it are passed over; the release of the Enter that ended the last
// answer is among them. A press comes in several records where the console splits it:
// a character outside the Basic Multilingual Plane (an emoji) as the two halves of its
// surrogate pair, a character typed as Alt and its code on the numeric keypad as the
// digits' records up to the release of Alt, which carries the character, and a
// character with the code points that extend it, each in records of its own.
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
        return;
    }
    char32_t znak = k.uChar.UnicodeChar;
    if (wysoki_surogat(k.uChar.UnicodeChar)) {
        const wchar_t wysoki = k.uChar.UnicodeChar;
        while (nastepny(konsola, k) && k.bKeyDown == 0) {
        }
        znak = z_pary(wysoki, k.uChar.UnicodeChar);
    }
    if (znak != 0) {
        dopelnij(konsola, znak);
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
