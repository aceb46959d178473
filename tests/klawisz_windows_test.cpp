// The Windows key read fed the console's input records of presses as Windows delivers
// them, those that no terminal can type into wine's console included (a character typed
// as Alt and its code on the numeric keypad, events of the mouse and the window). Each
// case puts one press and then keys typed ahead (a plain 'z' unless it says otherwise)
// into the console's input: the pause must take the whole press and nothing of the keys
// typed ahead, so that the next characters are theirs. Needs a console: run it on a
// terminal.

#include "klawisz.h"

#include <cstdio>
#include <string>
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

// Text as an emoji panel types it: each UTF-16 code unit pressed and released as a
// VK_PACKET key of its own.
std::vector<INPUT_RECORD> wpisany(const std::wstring &tekst)
{
    std::vector<INPUT_RECORD> r;
    for (const wchar_t znak : tekst) {
        const auto nacisk = nacisniety(VK_PACKET, znak);
        r.insert(r.end(), nacisk.begin(), nacisk.end());
    }
    return r;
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

// An event that is no key, as the console queues it among the keys: the window gaining
// focus (a click into it), a mouse click, the buffer resized. Read as a key-down, each
// would end a pause.
INPUT_RECORD zdarzenie(WORD rodzaj)
{
    INPUT_RECORD r{};
    r.EventType = rodzaj;
    switch (rodzaj) {
    case FOCUS_EVENT:
        r.Event.FocusEvent.bSetFocus = TRUE;
        break;
    case MOUSE_EVENT:
        r.Event.MouseEvent.dwMousePosition = {10, 5};
        r.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
        break;
    case WINDOW_BUFFER_SIZE_EVENT:
        r.Event.WindowBufferSizeEvent.dwSize = {80, 25};
        break;
    default:
        break;
    }
    return r;
}

struct Przypadek {
    const char *nazwa;
    std::vector<INPUT_RECORD> nacisk;
    std::vector<INPUT_RECORD> naprzod = nacisniety('Z', L'z');
};

// The characters of the key-downs among the records, in order.
std::wstring znaki(const std::vector<INPUT_RECORD> &rekordy)
{
    std::wstring z;
    for (const auto &r : rekordy) {
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown != 0) {
            z += r.Event.KeyEvent.uChar.UnicodeChar;
        }
    }
    return z;
}

// Every record still in the console's input.
std::vector<INPUT_RECORD> pozostale(HANDLE konsola)
{
    std::vector<INPUT_RECORD> r;
    DWORD ile = 0;
    while (GetNumberOfConsoleInputEvents(konsola, &ile) != 0 && ile > 0) {
        INPUT_RECORD jeden{};
        if (ReadConsoleInputW(konsola, &jeden, 1, &ile) == 0 || ile == 0) {
            break;
        }
        r.push_back(jeden);
    }
    return r;
}

std::string szesnastkowo(const std::wstring &z)
{
    std::string s;
    for (const wchar_t c : z) {
        char jednostka[8];
        std::snprintf(jednostka, sizeof jednostka, " %04X", static_cast<unsigned>(c));
        s += jednostka;
    }
    return s;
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
        {"FocusEventFirst", razem({{zdarzenie(FOCUS_EVENT)}, nacisniety('A', L'a')})},
        {"MouseEventFirst", razem({{zdarzenie(MOUSE_EVENT)}, nacisniety('A', L'a')})},
        {"WindowSizeEventFirst",
         razem({{zdarzenie(WINDOW_BUFFER_SIZE_EVENT)}, nacisniety('A', L'a')})},
        // The emoji panel's U+1F600: the two halves of its surrogate pair
        {"Emoji", wpisany(L"\U0001F600")},
        // Alt+0261, with Num Lock on and off
        {"AltCode", kod_z_alt({VK_NUMPAD0, VK_NUMPAD2, VK_NUMPAD6, VK_NUMPAD1}, 0x105)},
        {"AltCodeNumLockOff", kod_z_alt({VK_INSERT, VK_DOWN, VK_RIGHT, VK_END}, 0x105)},
        // One character, several code points: a heart and its variation selector, a
        // thumb and its skin tone, a flag's two regional indicators, a keycap, a
        // woman technologist with a skin tone (a zero-width joiner), Scotland's flag
        // (tags), an ideograph's variant (a supplementary variation selector)
        {"Heart", wpisany(L"\u2764\uFE0F")},
        {"ThumbWithSkinTone", wpisany(L"\U0001F44D\U0001F3FD")},
        {"Flag", wpisany(L"\U0001F1F5\U0001F1F1")},
        {"Keycap", wpisany(L"1\uFE0F\u20E3")},
        {"ZeroWidthJoiner", wpisany(L"\U0001F469\U0001F3FD\u200D\U0001F4BB")},
        {"SubdivisionFlag",
         wpisany(L"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")},
        {"IdeographicVariant", wpisany(L"\u845B\U000E0100")},
        // Characters typed ahead stay, even where they could follow the press
        {"FlagThenFlag", wpisany(L"\U0001F1F5\U0001F1F1"), wpisany(L"\U0001F1E9\U0001F1EA")},
        {"ThumbWithSkinToneThenThumb", wpisany(L"\U0001F44D\U0001F3FD"), wpisany(L"\U0001F44D")},
        {"HeartThenHeart", wpisany(L"\u2764\uFE0F"), wpisany(L"\u2764\uFE0F")},
    };
    int bledy = 0;
    for (const auto &p : przypadki) {
        FlushConsoleInputBuffer(konsola);
        auto rekordy = razem({p.nacisk, p.naprzod});
        DWORD zapisane = 0;
        if (WriteConsoleInputW(konsola, rekordy.data(), static_cast<DWORD>(rekordy.size()),
                               &zapisane) == 0 ||
            zapisane != rekordy.size()) {
            std::printf("%s: the console took no input\n", p.nazwa);
            return 2;
        }
        klawisz();
        // What is left begins with the keys typed ahead, whole: anything of the press
        // left over would come first.
        const std::wstring zostalo = znaki(pozostale(konsola));
        const std::wstring naprzod = znaki(p.naprzod);
        const bool dobrze = zostalo.compare(0, naprzod.size(), naprzod) == 0;
        bledy += dobrze ? 0 : 1;
        std::printf("%s: %s (keys left:%s)\n", p.nazwa, dobrze ? "ok" : "FAILED",
                    szesnastkowo(zostalo).c_str());
    }
    return bledy == 0 ? 0 : 1;
}
