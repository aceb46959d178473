// The key read on a POSIX terminal: Linux, macOS and the BSDs. The terminal's mode is
// changed in ustaw_tryb() alone. A pause puts the mode back on a key and at the end of
// the terminal, and its signal handlers put it back on every signal that ends or stops
// the program, and take it again while a pause still waits once the signal is past.

#include "klawisz.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the rest of one key's bytes may lag behind its first byte, in microseconds.
// Terminals send a whole escape sequence at once; this only matters on a slow link.
constexpr int reszta_us = 100000;

// Valid only while a pause is on, for the signal handlers.
int tty = -1;
termios tryb_przed{};
termios tryb_pauzy{};
// Set before the pause's mode goes on and cleared after it comes off, so that a handler
// that runs in between puts the terminal back once too often rather than not at all.
volatile sig_atomic_t tryb_wlaczony = 0;
// Set while the pause waits for its key: only then may a continued program take the
// pause's mode again. A stop that comes once the key is read must leave the shell's mode.
volatile sig_atomic_t czeka_na_klawisz = 0;
// The signals whose handlers are ours for the pause.
sigset_t przejete;

// The one place where the terminal's mode changes, and only while the program is in the
// terminal's foreground process group. In the background the mode is the shell's, and a
// change would stop the program with SIGTTOU. Puts back only a mode that is on. False
// when the terminal refuses the mode.
bool ustaw_tryb(bool pauzy)
{
    if ((!pauzy && tryb_wlaczony == 0) || tcgetpgrp(tty) != getpgrp()) {
        return true;
    }
    if (pauzy) {
        tryb_wlaczony = 1;
    }
    const bool ustawiony = tcsetattr(tty, TCSANOW, pauzy ? &tryb_pauzy : &tryb_przed) == 0;
    if (!pauzy || !ustawiony) {
        tryb_wlaczony = 0;
    }
    return ustawiony;
}

void obsluguj(int sig, void (*obsluga)(int))
{
    struct sigaction akcja {};
    akcja.sa_handler = obsluga;
    akcja.sa_flags = SA_RESTART;
    // No handler runs inside another one: a signal that comes while the program is
    // stopped in a stop handler takes effect once that handler has returned.
    sigfillset(&akcja.sa_mask);
    sigaction(sig, &akcja, nullptr);
}

// Takes the signal's default action now: death, so that the caller sees which signal
// ended the program, or for a stop signal, a stop. Returns once continued, or at once
// where the default action does nothing: in the first process of a PID namespace (a
// container without an init) the kernel drops a signal left at its default.
void jak_domyslnie(int sig)
{
    obsluguj(sig, SIG_DFL);
    sigset_t ten;
    sigemptyset(&ten);
    sigaddset(&ten, sig);
    sigprocmask(SIG_UNBLOCK, &ten, nullptr);
    raise(sig);
}

// Continued, by `fg`, `bg` or a plain SIGCONT, also after a SIGSTOP that no handler
// saw: a pause still waiting takes up its mode again if it is in the foreground; in the
// background its read stops it again, until `fg`.
void wznow()
{
    if (czeka_na_klawisz != 0) {
        ustaw_tryb(true);
    }
}

extern "C" void przy_wznowieniu(int /*sig*/)
{
    const int blad = errno;
    wznow();
    errno = blad;
}

// Every signal that ends or stops the program (Ctrl+C, Ctrl+Z, kill): the shell has the
// terminal's own mode while the program is stopped or gone. Where the default action
// returns, the pause goes on as before, ready for the next signal.
extern "C" void przy_sygnale(int sig)
{
    const int blad = errno;
    ustaw_tryb(false);
    jak_domyslnie(sig);
    obsluguj(sig, przy_sygnale);
    wznow();
    errno = blad;
}

// Signals that leave a pause waiting: their default action is to do nothing (a resized
// window, a child), or they cannot be caught.
bool pomijany(int sig)
{
    return sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGURG || sig == SIGWINCH;
}

// SIGCONT's default, continuing, happens whatever its handler; ours only takes the
// pause's mode again.
void (*obsluga(int sig))(int)
{
    return sig == SIGCONT ? przy_wznowieniu : przy_sygnale;
}

// Every other signal ends the process by default, or stops or continues it.
// Real-time signals lie above NSIG on some systems.
int ostatni_sygnal()
{
#ifdef SIGRTMAX
    return SIGRTMAX > NSIG - 1 ? SIGRTMAX : NSIG - 1;
#else
    return NSIG - 1;
#endif
}

void przejmij_sygnaly()
{
    sigemptyset(&przejete);
    for (int sig = 1; sig <= ostatni_sygnal(); ++sig) {
        struct sigaction bylo {};
        // Signals the C library keeps for itself cannot be asked about. A signal the
        // caller chose to ignore (nohup, a background job) stays ignored.
        if (pomijany(sig) || sigaction(sig, nullptr, &bylo) != 0 ||
            (bylo.sa_flags & SA_SIGINFO) != 0 || bylo.sa_handler != SIG_DFL) {
            continue;
        }
        sigaddset(&przejete, sig);
        obsluguj(sig, obsluga(sig));
    }
}

void oddaj_sygnaly()
{
    for (int sig = 1; sig <= ostatni_sygnal(); ++sig) {
        if (sigismember(&przejete, sig) == 1) {
            obsluguj(sig, SIG_DFL);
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

// select() rather than poll(): macOS's poll() does not support devices and answers
// POLLNVAL at once for a terminal.
bool czeka_bajt()
{
    if (tty >= FD_SETSIZE) {
        return false;
    }
    for (;;) {
        fd_set gotowe;
        FD_ZERO(&gotowe);
        FD_SET(tty, &gotowe);
        timeval czas{};
        czas.tv_usec = reszta_us;
        const int n = select(tty + 1, &gotowe, nullptr, nullptr, &czas);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0;
    }
}

constexpr unsigned char esc = 0x1b;

bool kontynuacja_utf8(unsigned char b)
{
    return (b & 0xc0) == 0x80;
}

// Whether the bytes so far are only the beginning of one key press, by the grammar
// terminals send keys in:
// - ESC before any other key is Alt with that key, a sequence included (rxvt's Alt+Up is
//   ESC ESC [ A);
// - CSI (ESC [) and SS3 (ESC O) take parameter bytes 0x30-0x3F and intermediate bytes
//   0x20-0x2F, up to one final byte 0x40-0x7E; the Linux console's F1 to F5 are
//   ESC [ [ and a letter;
// - a UTF-8 lead byte takes its continuation bytes.
bool niepelny(const unsigned char *k, std::size_t n)
{
    if (k[0] == esc) {
        if (n == 1) {
            return true; // Esc alone, unless more follows at once
        }
        if (k[1] != '[' && k[1] != 'O') {
            return niepelny(k + 1, n - 1);
        }
        if (n == 2) {
            return true;
        }
        if (k[1] == '[' && k[2] == '[') {
            return n == 3; // the Linux console's ESC [ [ and one letter
        }
        return k[n - 1] >= 0x20 && k[n - 1] <= 0x3f;
    }
    const std::size_t dlugosc = k[0] >= 0xf0 ? 4 : k[0] >= 0xe0 ? 3 : k[0] >= 0xc0 ? 2 : 1;
    return n < dlugosc && (n == 1 || kontynuacja_utf8(k[n - 1]));
}

void czytaj_klawisz()
{
    std::array<unsigned char, 32> k{};
    if (!czytaj_bajt(k[0])) {
        return;
    }
    std::size_t n = 1;
    while (n < k.size() && niepelny(k.data(), n) && czeka_bajt() && czytaj_bajt(k[n])) {
        ++n;
    }
}

} // namespace

void klawisz()
{
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    termios tryb{};
    if (tcgetattr(fd, &tryb) != 0) {
        close(fd);
        return;
    }
    tty = fd;
    tryb_przed = tryb;
    tryb_pauzy = tryb;
    // Every key reaches the pause, Ctrl+S and Ctrl+Q included, which flow control would
    // keep (and with IEXTEN, on macOS and the BSDs, Ctrl+V and Ctrl+O). Keep ISIG: Ctrl+C
    // and Ctrl+Z act as everywhere else in the program.
    tryb_pauzy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    tryb_pauzy.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tryb_pauzy.c_cc[VMIN] = 1;
    tryb_pauzy.c_cc[VTIME] = 0;

    przejmij_sygnaly();
    czeka_na_klawisz = 1;
    // TCSANOW: keys typed ahead stay queued for the next pause or prompt.
    if (ustaw_tryb(true)) {
        czytaj_klawisz();
    }
    czeka_na_klawisz = 0;
    ustaw_tryb(false);
    oddaj_sygnaly();

    close(fd);
    tty = -1;
}
