// The key read on a POSIX terminal: Linux, macOS and the BSDs. The terminal's mode is
// changed in ustaw_tryb() alone. A pause puts the mode back on a key and at the end of
// the terminal, and its signal handlers put it back on every signal that ends or stops
// the program; once a signal is past, the read loop takes the pause's mode again.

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

// How long each further byte of one key may lag behind the one before it, in tenths of
// a second (the terminal's own timer, VTIME). Terminals send a whole escape sequence at
// once; this only matters on a slow link.
constexpr cc_t reszta_dziesiatych = 1;

// Valid only while a pause is on. The handlers read the two modes; they change only with
// every signal blocked.
int tty = -1;
termios tryb_przed{}; // the shell's mode, as the terminal last had it before the pause
termios tryb_pauzy{};
// Set before the pause's mode goes on and cleared after it comes off, so that a handler
// that runs in between puts the terminal back once too often rather than not at all.
volatile sig_atomic_t tryb_wlaczony = 0;
// Set by SIGCONT: the shell may have changed the terminal's mode while the program was
// stopped, so the pause reads it afresh before it takes its own again.
volatile sig_atomic_t wznowiony = 0;
// The signals whose handlers are ours for the pause.
sigset_t przejete;

// Whether the terminal still has the pause's mode, rather than one the shell has set
// since: after a stop that no handler saw (SIGSTOP), say, and `stty` at the shell. The
// timer fields differ between a key's first byte and its rest.
bool tryb_pauzy_trwa(const termios &teraz)
{
    if (teraz.c_iflag != tryb_pauzy.c_iflag || teraz.c_lflag != tryb_pauzy.c_lflag) {
        return false;
    }
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (i != VMIN && i != VTIME && teraz.c_cc[i] != tryb_pauzy.c_cc[i]) {
            return false;
        }
    }
    return true;
}

// The one place where the terminal's mode changes, and only while the program is in the
// terminal's foreground process group. In the background the mode is the shell's, and a
// change would stop the program with SIGTTOU. Puts back only a mode that is on and still
// the pause's: one the shell has set meanwhile stays. False when the terminal refuses
// the mode, or a signal cut the change short (EINTR).
//
// Where the program cannot see its own process group (getpgrp() is 0: the first process
// of a PID namespace whose job was made outside it, as `unshare --pid --fork` at a shell
// makes), nor the terminal's, the check cannot tell; there the kernel does, by sending
// SIGTTOU for a change from the background, which przy_sygnale() waits out.
bool ustaw_tryb(bool pauzy)
{
    if ((!pauzy && tryb_wlaczony == 0) || tcgetpgrp(tty) != getpgrp()) {
        return true;
    }
    termios teraz{};
    if (!pauzy && (tcgetattr(tty, &teraz) != 0 || !tryb_pauzy_trwa(teraz))) {
        tryb_wlaczony = 0;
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

// No SA_RESTART: a read that a signal cuts short returns, so that the read loop can take
// the pause's mode again.
void obsluguj(int sig, void (*obsluga)(int))
{
    struct sigaction akcja {};
    akcja.sa_handler = obsluga;
    // No handler runs inside another one: a signal that comes while the program is
    // stopped in a stop handler takes effect once that handler has returned.
    sigfillset(&akcja.sa_mask);
    sigaction(sig, &akcja, nullptr);
}

sigset_t tylko(int sig)
{
    sigset_t zbior;
    sigemptyset(&zbior);
    sigaddset(&zbior, sig);
    return zbior;
}

bool zatrzymujacy(int sig)
{
    return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

// Takes the signal's default action now: death, so that the caller sees which signal
// ended the program, or for a stop signal, a stop. Returns once continued, or at once
// where the kernel drops a signal left at its default: in the first process of a PID
// namespace. The signal is blocked again before this returns, so that its handler never
// runs inside itself.
void jak_domyslnie(int sig)
{
    obsluguj(sig, SIG_DFL);
    const sigset_t ten = tylko(sig);
    sigprocmask(SIG_UNBLOCK, &ten, nullptr);
    raise(sig);
    sigprocmask(SIG_BLOCK, &ten, nullptr);
}

// A stop the kernel dropped, where the rest of the job did stop (unshare, whose group is
// the program's): the program waits for the job's SIGCONT, as if stopped with it, rather
// than go on reading a terminal that is the shell's now. Where the program leads its own
// group (a container without an init) nothing else stopped, and the pause goes on.
//
// `bg` continues the job's processes one at a time, and the program, continued first, can
// meet the background and send its group SIGTTOU before SIGCONT reaches unshare, which
// then runs on and never stops. So the wait gives up after a second, and the read loop
// tries its mode again: from the background that is refused once more, with a SIGTTOU
// that stops the job this time. Nothing changes while the job stays stopped.
void przeczekaj_zatrzymanie()
{
    sigset_t oczekujace;
    sigpending(&oczekujace);
    if (getpgrp() != 0 || sigismember(&przejete, SIGCONT) != 1 ||
        sigismember(&oczekujace, SIGCONT) == 1) {
        return;
    }
    sigset_t poza_cont;
    sigfillset(&poza_cont);
    sigdelset(&poza_cont, SIGCONT);
    while (wznowiony == 0) {
        timespec sekunda{1, 0};
        if (pselect(0, nullptr, nullptr, nullptr, &sekunda, &poza_cont) == 0) {
            return;
        }
    }
}

extern "C" void przy_wznowieniu(int /*sig*/)
{
    wznowiony = 1;
}

// Every signal that ends or stops the program (Ctrl+C, Ctrl+Z, kill): the shell has the
// terminal's own mode while the program is stopped or gone. Where the default action
// returns, the pause goes on, ready for the next signal. SIGTTIN and SIGTTOU come only
// to a program in the background, where the mode is the shell's already; where the
// program cannot see its group it cannot tell the foreground either, so there they
// leave the terminal alone.
extern "C" void przy_sygnale(int sig)
{
    const int blad = errno;
    if (getpgrp() != 0 || (sig != SIGTTIN && sig != SIGTTOU)) {
        ustaw_tryb(false);
    }
    wznowiony = 0;
    jak_domyslnie(sig);
    if (zatrzymujacy(sig)) {
        przeczekaj_zatrzymanie();
    }
    obsluguj(sig, przy_sygnale);
    errno = blad;
}

// Signals that leave a pause waiting: their default action is to do nothing (a resized
// window, a child), or they cannot be caught.
bool pomijany(int sig)
{
    return sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGURG || sig == SIGWINCH;
}

// SIGCONT's default, continuing, happens whatever its handler; ours only marks it.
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

// Takes the pause's mode, made from the shell's mode as the terminal has it now: at the
// start, and again after any signal that took it off or stopped the program (the shell
// may have run `stty` meanwhile). For the rest of a key, the read returns when no byte
// follows within the terminal's timer. False when the terminal refuses the mode, or a
// signal cut the change short (errno EINTR).
bool wez_tryb(bool reszta)
{
    termios teraz{};
    if (tcgetattr(tty, &teraz) != 0) {
        return false;
    }
    wznowiony = 0;
    // Every signal blocked: a handler must never see half of a mode.
    sigset_t wszystkie;
    sigset_t bylo;
    sigfillset(&wszystkie);
    sigprocmask(SIG_BLOCK, &wszystkie, &bylo);
    if (tryb_wlaczony == 0 || !tryb_pauzy_trwa(teraz)) {
        tryb_przed = teraz;
    }
    tryb_pauzy = tryb_przed;
    // Every key reaches the pause, Ctrl+S and Ctrl+Q included, which flow control would
    // keep (and with IEXTEN, on macOS and the BSDs, Ctrl+V and Ctrl+O). Keep ISIG: Ctrl+C
    // and Ctrl+Z act as everywhere else in the program.
    tryb_pauzy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    tryb_pauzy.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tryb_pauzy.c_cc[VMIN] = reszta ? 0 : 1;
    tryb_pauzy.c_cc[VTIME] = reszta ? reszta_dziesiatych : 0;
    sigprocmask(SIG_SETMASK, &bylo, nullptr);
    // TCSANOW: keys typed ahead stay queued for the next pause or prompt.
    return ustaw_tryb(true);
}

// One byte of the key, or for the rest of one, nothing when none follows in time. Before
// each read the pause's mode goes on again where a signal took it off or the program was
// continued. False at end of file, hang-up or an error: no key will come.
bool czytaj_bajt(unsigned char &bajt, bool reszta)
{
    for (;;) {
        if (tryb_wlaczony == 0 || wznowiony != 0 || reszta != (tryb_pauzy.c_cc[VMIN] == 0)) {
            if (!wez_tryb(reszta)) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
        }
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
    if (!czytaj_bajt(k[0], false)) {
        return;
    }
    std::size_t n = 1;
    while (n < k.size() && niepelny(k.data(), n) && czytaj_bajt(k[n], true)) {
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
    przejmij_sygnaly();
    czytaj_klawisz();
    ustaw_tryb(false);
    oddaj_sygnaly();
    close(fd);
    tty = -1;
}
