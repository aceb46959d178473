// The key read on a POSIX terminal. The terminal's mode is changed in klawisz() alone
// and put back there, or by the signal handlers below if the pause is cut short.

#include "klawisz.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the rest of one key's bytes may lag behind its first byte. Terminals send
// a whole escape sequence at once; this only matters on a slow link.
constexpr int reszta_ms = 100;

// Valid only while a pause is on, for the signal handlers.
int tty = -1;
termios tryb_przed{};
termios tryb_pauzy{};

// Signals whose default action ends the process: the terminal is put back first.
constexpr std::array<int, 4> konczace{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t wszystkie = konczace.size() + 1; // and SIGTSTP
std::array<struct sigaction, wszystkie> poprzednie{};
std::array<bool, wszystkie> przejete{};

int sygnal(std::size_t i)
{
    return i < konczace.size() ? konczace[i] : SIGTSTP;
}

void ustaw(int sig, void (*obsluga)(int))
{
    struct sigaction akcja {};
    akcja.sa_handler = obsluga;
    akcja.sa_flags = SA_RESTART;
    // No handler may run inside another one: each ends with the terminal in a known mode.
    sigemptyset(&akcja.sa_mask);
    for (std::size_t i = 0; i < wszystkie; ++i) {
        sigaddset(&akcja.sa_mask, sygnal(i));
    }
    sigaction(sig, &akcja, nullptr);
}

extern "C" void przy_koncu(int sig)
{
    tcsetattr(tty, TCSANOW, &tryb_przed);
    // The signal is blocked in its own handler: it is delivered again, with its default
    // action, as soon as the handler returns, so the exit status still names it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Ctrl+Z: the shell gets the terminal's own mode back while the program is stopped,
// and the pause takes up its mode again once the program is continued.
extern "C" void przy_wstrzymaniu(int sig)
{
    const int blad = errno;
    tcsetattr(tty, TCSANOW, &tryb_przed);
    std::signal(sig, SIG_DFL);
    sigset_t ten{};
    sigemptyset(&ten);
    sigaddset(&ten, sig);
    sigprocmask(SIG_UNBLOCK, &ten, nullptr);
    std::raise(sig); // stops here until SIGCONT
    ustaw(sig, przy_wstrzymaniu);
    tcsetattr(tty, TCSANOW, &tryb_pauzy);
    errno = blad;
}

void przejmij_sygnaly()
{
    for (std::size_t i = 0; i < wszystkie; ++i) {
        sigaction(sygnal(i), nullptr, &poprzednie[i]);
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        przejete[i] = poprzednie[i].sa_handler != SIG_IGN;
        if (przejete[i]) {
            ustaw(sygnal(i), i < konczace.size() ? przy_koncu : przy_wstrzymaniu);
        }
    }
}

void oddaj_sygnaly()
{
    for (std::size_t i = 0; i < wszystkie; ++i) {
        if (przejete[i]) {
            sigaction(sygnal(i), &poprzednie[i], nullptr);
        }
    }
}

// End of file, hang-up or an error: no key will come.
bool czytaj_bajt(unsigned char &bajt)
{
    for (;;) {
        const ssize_t n = read(tty, &bajt, 1);
        if (n == 1) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool czeka_bajt()
{
    pollfd p{tty, POLLIN, 0};
    for (;;) {
        const int n = poll(&p, 1, reszta_ms);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 && (p.revents & POLLIN) != 0;
    }
}

// Whether the bytes so far are only the beginning of one key press: an escape
// sequence (arrow and function keys, Alt with a key) or a UTF-8 character.
bool niepelny(const unsigned char *k, std::size_t n)
{
    if (k[0] == 0x1b) {
        if (n == 1) {
            return true; // Esc alone, unless more follows at once
        }
        if (k[1] == 'O') {
            return n < 3;
        }
        if (k[1] != '[') {
            return false;
        }
        if (n == 2 || (n == 3 && k[2] == '[')) {
            return true; // the Linux console's F1 to F5 are ESC [ [ letter
        }
        return k[n - 1] < 0x40 || k[n - 1] > 0x7e;
    }
    const std::size_t dlugosc = k[0] >= 0xf0 ? 4 : k[0] >= 0xe0 ? 3 : k[0] >= 0xc0 ? 2 : 1;
    return n < dlugosc;
}

int czytaj_klawisz()
{
    std::array<unsigned char, 32> k{};
    if (!czytaj_bajt(k[0])) {
        return -1;
    }
    std::size_t n = 1;
    while (n < k.size() && niepelny(k.data(), n) && czeka_bajt() && czytaj_bajt(k[n])) {
        ++n;
    }
    return k[0];
}

} // namespace

int klawisz()
{
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    termios tryb{};
    if (tcgetattr(fd, &tryb) != 0) {
        close(fd);
        return -1;
    }
    tty = fd;
    tryb_przed = tryb;
    tryb_pauzy = tryb;
    // Keep ISIG: Ctrl+C and Ctrl+Z act as everywhere else in the program.
    tryb_pauzy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tryb_pauzy.c_cc[VMIN] = 1;
    tryb_pauzy.c_cc[VTIME] = 0;

    przejmij_sygnaly();
    // TCSANOW: keys typed ahead stay queued for the next pause or prompt.
    const int kod = tcsetattr(fd, TCSANOW, &tryb_pauzy) == 0 ? czytaj_klawisz() : -1;
    tcsetattr(fd, TCSANOW, &tryb_przed);
    oddaj_sygnaly();

    close(fd);
    tty = -1;
    return kod;
}
