// The Windows key read fed the console's input records of presses as Windows delivers
// them, those that no terminal can type into wine's console included (a character typed
// as Alt and its code on the numeric keypad). Each case puts one press and then a plain
// 'z' into the console's input: the pause must take the whole press and nothing of the
// 'z', so that the next key pressed is the 'z'. Needs a console: run it on a terminal.

#include "klawisz.h"

#include <cstdio>
#include <vector>

#include <windows.h>

namespace {

INPUT_RECORD rekord(bool wcisniety, WORD klawisz, wchar_t znak, DWORD stan)
{
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = wcisniety ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = klawisz;
    r.Event.KeyEvent.uChar.UnicodeChar = znak;
    r.Event.KeyEvent.dwControlKeyState = stan;
    return r;
}

// A key pressed and released.
std::vector<INPUT_RECORD> nacisniety(WORD klawisz, wchar_t znak, DWORD stan = 0)
{
    return {rekord(true, klawisz, znak, stan), rekord(false, klawisz, znak, stan)};
}

std::vector<INPUT_RECORD> razem(std::initializer_list<std::vector<INPUT_RECORD>> czesci)
{
    std::vector<INPUT_RECORD> wszystkie;
    for (const auto &czesc : czesci) {
        wszystkie.insert(wszystkie.end(), czesc.begin(), czesc.end());
    }
    return wszystkie;
}

// Alt held while the digits of a code are typed on the numeric keypad; its release
// carries the character.
std::vector<INPUT_RECORD> kod_z_alt(std::initializer_list<WORD> cyfry, wchar_t znak)
{
    std::vector<INPUT_RECORD> r{rekord(true, VK_MENU, 0, LEFT_ALT_PRESSED)};
    for (const WORD cyfra : cyfry) {
        const auto nacisk = nacisniety(cyfra, 0, LEFT_ALT_PRESSED);
        r.insert(r.end(), nacisk.begin(), nacisk.end());
    }
    r.push_back(rekord(false, VK_MENU, znak, 0));
    return r;
}

struct Przypadek {
    const char *nazwa;
    std::vector<INPUT_RECORD> rekordy;
};

// The next key pressed, passing over releases and other events; 0 when there is none.
wchar_t nastepny_nacisniety(HANDLE konsola)
{
    for (;;) {
        DWORD ile = 0;
        if (GetNumberOfConsoleInputEvents(konsola, &ile) == 0 || ile == 0) {
            return 0;
        }
        INPUT_RECORD r{};
        if (ReadConsoleInputW(konsola, &r, 1, &ile) == 0 || ile == 0) {
            return 0;
        }
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown != 0) {
            return r.Event.KeyEvent.uChar.UnicodeChar;
        }
    }
}

} // namespace

int main()
{
    const HANDLE konsola =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD tryb = 0;
    if (konsola == INVALID_HANDLE_VALUE || GetConsoleMode(konsola, &tryb) == 0) {
        std::puts("no console");
        return 2;
    }
    const std::vector<Przypadek> przypadki = {
        {"Letter", nacisniety('A', L'a')},
        {"ShiftAndLetter", razem({{rekord(true, VK_SHIFT, 0, SHIFT_PRESSED)},
                                  nacisniety('A', L'A', SHIFT_PRESSED),
                                  {rekord(false, VK_SHIFT, 0, 0)}})},
        {"ArrowUp", nacisniety(VK_UP, 0, ENHANCED_KEY)},
        // The emoji panel's U+1F600: the two halves of its surrogate pair
        {"Emoji", razem({nacisniety(VK_PACKET, 0xd83d), nacisniety(VK_PACKET, 0xde00)})},
        // Alt+0261, with Num Lock on and off
        {"AltCode", kod_z_alt({VK_NUMPAD0, VK_NUMPAD2, VK_NUMPAD6, VK_NUMPAD1}, 0x105)},
        {"AltCodeNumLockOff", kod_z_alt({VK_INSERT, VK_DOWN, VK_RIGHT, VK_END}, 0x105)},
    };
    int bledy = 0;
    for (const auto &p : przypadki) {
        FlushConsoleInputBuffer(konsola);
        auto rekordy = razem({p.rekordy, nacisniety('Z', L'z')});
        DWORD zapisane = 0;
        if (WriteConsoleInputW(konsola, rekordy.data(), static_cast<DWORD>(rekordy.size()),
                               &zapisane) == 0) {
            std::printf("%s: the console took no input\n", p.nazwa);
            return 2;
        }
        klawisz();
        const wchar_t potem = nastepny_nacisniety(konsola);
        const bool dobrze = potem == L'z';
        bledy += dobrze ? 0 : 1;
        std::printf("%s: %s (next key U+%04X)\n", p.nazwa, dobrze ? "ok" : "FAILED",
                    static_cast<unsigned>(potem));
    }
    return bledy == 0 ? 0 : 1;
}
