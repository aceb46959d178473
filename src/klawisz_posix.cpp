// The key read on a POSIX terminal: Linux, macOS and the BSDs.
//
// The pause's state is the shell's mode, the pause's mode, and which of them the terminal
// has. It is read and changed only with every signal blocked: in the signal handlers,
// which run with a full mask, and in the pause's own steps, which block every signal
// around them. Signals are let in only while the pause reads the terminal, and a handler
// does its whole job before that read goes on (SA_RESTART): it puts the shell's mode back,
// takes the signal's default action, and takes the pause's mode again from the terminal as
// it is by then. So whatever arrives before or during a read, the read runs in the pause's
// mode, and no signal comes between a decision on the state and its effect.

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

// The pause's state, valid while a pause is on; see the top of this file.
int tty = -1;
termios tryb_przed{}; // the shell's mode, as the terminal last had it outside the pause
termios tryb_pauzy{};
bool reszta = false; // reading the rest of a key, under the terminal's timer
sigset_t przejete;   // the signals whose handlers are ours for the pause

sigset_t zablokuj()
{
    sigset_t wszystkie;
    sigset_t bylo;
    sigfillset(&wszystkie);
    sigprocmask(SIG_BLOCK, &wszystkie, &bylo);
    return bylo;
}

sigset_t tylko(int sig)
{
    sigset_t zbior;
    sigemptyset(&zbior);
    sigaddset(&zbior, sig);
    return zbior;
}

// Whether the terminal still has the pause's mode, for a key's first byte or its rest,
// rather than one the shell has set since: after a stop that no handler saw (SIGSTOP),
// say, and `stty` at the shell.
bool ma_tryb_pauzy(const termios &teraz)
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

// The shell's mode back, wherever the terminal still has the pause's, so exactly once, and
// in the background too: the shell may wait for a wrapper (a script, make, timeout) that
// stopped or died first and took the terminal back, and the shell may not put its own
// mode back (dash does not). With SIGTTOU blocked the kernel lets the change through.
void oddaj_tryb()
{
    termios teraz{};
    if (tcgetattr(tty, &teraz) == 0 && ma_tryb_pauzy(teraz)) {
        tcsetattr(tty, TCSANOW, &tryb_przed);
    }
}

extern "C" void przy_odmowie(int /*sig*/) {}

// The pause's mode on, but only in the terminal's foreground process group: from the
// background the terminal is the shell's. Where the program cannot see the groups
// (getpgrp() is 0: the first process of a PID namespace whose job was made outside it, as
// `unshare --pid --fork` at a shell makes), the kernel decides: it refuses a change from
// the background with SIGTTOU to the job, which stops the rest of it, and the pause's next
// read stops the program in turn. SIGTTOU is let in for that alone, to a handler that only
// ends the change (no SA_RESTART: a restarted change would be refused again and again).
void na_pierwszym_planie()
{
    if (tcgetpgrp(tty) != getpgrp()) {
        return;
    }
    if (sigismember(&przejete, SIGTTOU) != 1) {
        tcsetattr(tty, TCSANOW, &tryb_pauzy);
        return;
    }
    struct sigaction odmowa {};
    struct sigaction bylo {};
    odmowa.sa_handler = przy_odmowie;
    sigfillset(&odmowa.sa_mask);
    sigaction(SIGTTOU, &odmowa, &bylo);
    const sigset_t ttou = tylko(SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    // TCSANOW: keys typed ahead stay queued for the next pause or prompt.
    tcsetattr(tty, TCSANOW, &tryb_pauzy);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    sigaction(SIGTTOU, &bylo, nullptr);
}

// Takes the pause's mode, made from the shell's mode as the terminal has it now: at the
// start, for the rest of a key, and after every signal (the shell may have run `stty`
// while the program was stopped).
void wez_tryb()
{
    termios teraz{};
    if (tcgetattr(tty, &teraz) != 0) {
        return;
    }
    if (!ma_tryb_pauzy(teraz)) {
        tryb_przed = teraz;
    }
    tryb_pauzy = tryb_przed;
    // Every key reaches the pause, Ctrl+S and Ctrl+Q included, which flow control would
    // keep (and with IEXTEN, on macOS and the BSDs, Ctrl+V and Ctrl+O). Keep ISIG: Ctrl+C
    // and Ctrl+Z act as everywhere else in the program.
    tryb_pauzy.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    tryb_pauzy.c_iflag &= ~static_cast<tcflag_t>(IXON);
    // The rest of a key: the read returns when no byte follows within the timer.
    tryb_pauzy.c_cc[VMIN] = reszta ? 0 : 1;
    tryb_pauzy.c_cc[VTIME] = reszta ? reszta_dziesiatych : 0;
    na_pierwszym_planie();
}

void obsluguj(int sig, void (*obsluga)(int))
{
    struct sigaction akcja {};
    akcja.sa_handler = obsluga;
    // No handler runs inside another one, so each decides on a state that stays put.
    sigfillset(&akcja.sa_mask);
    akcja.sa_flags = obsluga == SIG_DFL ? 0 : SA_RESTART;
    sigaction(sig, &akcja, nullptr);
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

// A stop the kernel dropped where the rest of the job did stop (unshare, whose group is
// the program's, which the program cannot see): the program waits for the job's SIGCONT,
// as if stopped with it, rather than go on at a terminal that is the shell's now. Where
// the program leads its own group (a container without an init) nothing else stopped, and
// the pause goes on.
//
// The wait gives up after a second: `bg` continues the job's processes one at a time, and
// the program, continued first, can meet the background and send its group SIGTTOU or
// SIGTTIN before SIGCONT reaches unshare, which then runs on. The pause's next read from
// the background sends SIGTTIN again, which stops the job this time. Nothing changes while
// the job stays stopped.
void przeczekaj_zatrzymanie()
{
    if (getpgrp() != 0) {
        return;
    }
    sigset_t poza_cont;
    sigfillset(&poza_cont);
    sigdelset(&poza_cont, SIGCONT);
    timespec sekunda{1, 0};
    pselect(0, nullptr, nullptr, nullptr, &sekunda, &poza_cont);
}

// Every signal that ends or stops the program (Ctrl+C, Ctrl+Z, kill): the shell has its
// own mode while the program is stopped or gone. Where the default action returns (once
// continued, or where the kernel drops it), the pause takes its mode again.
extern "C" void przy_sygnale(int sig)
{
    const int blad = errno;
    oddaj_tryb();
    jak_domyslnie(sig);
    if (zatrzymujacy(sig)) {
        przeczekaj_zatrzymanie();
    }
    wez_tryb();
    obsluguj(sig, przy_sygnale);
    errno = blad;
}

// SIGCONT continues the program whatever its handler; ours takes the pause's mode again,
// also after a stop no handler saw (SIGSTOP), from the shell's mode as it is now.
extern "C" void przy_wznowieniu(int /*sig*/)
{
    const int blad = errno;
    wez_tryb();
    errno = blad;
}

// Signals that leave a pause waiting: their default action is to do nothing (a resized
// window, a child), or they cannot be caught.
bool pomijany(int sig)
{
    return sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGURG || sig == SIGWINCH;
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
        obsluguj(sig, sig == SIGCONT ? przy_wznowieniu : przy_sygnale);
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

// One byte of the key, or for the rest of one, nothing when none follows in time. The
// only step with signals let in (the caller's mask, `otwarte`). False at end of file,
// hang-up or an error: no key will come.
bool czytaj_bajt(unsigned char &bajt, const sigset_t &otwarte)
{
    sigprocmask(SIG_SETMASK, &otwarte, nullptr);
    ssize_t n = 0;
    do {
        n = read(tty, &bajt, 1);
    } while (n < 0 && errno == EINTR);
    zablokuj();
    return n == 1;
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

// Called and returns with every signal blocked.
void czytaj_klawisz(const sigset_t &otwarte)
{
    std::array<unsigned char, 32> k{};
    if (!czytaj_bajt(k[0], otwarte)) {
        return;
    }
    std::size_t n = 1;
    while (n < k.size() && niepelny(k.data(), n)) {
        if (!reszta) {
            reszta = true;
            wez_tryb();
        }
        if (!czytaj_bajt(k[n], otwarte)) {
            return;
        }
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
    const sigset_t otwarte = zablokuj();
    termios tryb{};
    if (tcgetattr(fd, &tryb) == 0) {
        tty = fd;
        tryb_przed = tryb;
        reszta = false;
        przejmij_sygnaly();
        wez_tryb();
        czytaj_klawisz(otwarte);
        oddaj_tryb();
        oddaj_sygnaly();
        tty = -1;
    }
    sigprocmask(SIG_SETMASK, &otwarte, nullptr);
    close(fd);
}
