// The key read on a POSIX terminal: Linux, macOS and the BSDs.
//
// The pause's state is the shell's mode, the pause's mode as the pause last put it on the
// terminal, and whether the terminal still has it. It is read and changed only with every
// signal blocked: in the signal handlers, which run with a full mask, and in the pause's
// own steps, which block every signal around them. Signals are let in only while the
// pause waits, reads the terminal (a read that never blocks), or (SIGTTOU alone) changes
// the mode; a handler does its whole job before the pause goes on: it puts the shell's
// mode back, takes the signal's default action, and takes the pause's mode again from
// the terminal as it is by then. So no signal comes between a decision on the state and
// its effect.
//
// The pause never blocks in a read. It waits on the terminal (`czekaj`) for input, with
// signals let in, and reads a byte only where the terminal has one queued (or says it is
// ready: the end of its input, a hang-up); where it cannot see the process groups, and
// once it has lost the foreground, it reads without knowing, so that the kernel answers
// from the background with SIGTTIN, or with an error where the group is orphaned. Its
// wait ends at least once a second, so it notices within a second when the shell has
// taken the terminal without any signal to the program (its wrapper died), and the
// terminal's VMIN stays 1 at every instant: with VMIN 0, a shell left that mode by
// SIGKILL would read nothing and take it for the end of its input.

#include "czekanie.h"
#include "klawisz.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pause waiting for a key's first byte wakes when the terminal has input, and at least
// once a second, to see whether it still has the foreground. Each further byte of one key
// may lag behind the one before it by 100 ms: terminals send a whole escape sequence at
// once; this only matters on a slow link.
constexpr timespec czuwanie{1, 0};
constexpr timespec reszta{0, 100'000'000};

// What the pause changes in the shell's mode, and nothing else.
constexpr tcflag_t lokalne_pauzy = ICANON | ECHO | IEXTEN;
constexpr tcflag_t wejsciowe_pauzy = IXON;

// The pause's state, valid while a pause is on; see the top of this file.
int tty = -1;
termios tryb_powloki{};
termios tryb_pauzy{}; // as the pause last put it on the terminal
bool nasz = false;    // the terminal has the pause's mode, as the pause last put it
sigset_t przejete;    // the signals whose handlers are ours for the pause
sigset_t otwarte;     // the caller's mask, let in while the pause waits or reads
// A SIGTTOU met while the pause put its mode on.
volatile sig_atomic_t odmowa = 0;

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

bool taki_sam(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The shell's mode, read off the terminal's. A terminal with exactly the mode the pause
// last put on has the pause's mode, whoever put it there: the pause itself, or a shell
// that kept it for the job at a stop and put it back at `fg`, as fish and mksh do. (They
// may read it before the pause's handler has given the shell its mode back: through a
// wrapper, which stops at Ctrl+Z at once, or after a stop no handler saw.) Where the
// pause's mode is on, or is back so, each of the pause's settings that still has the
// value the pause gave it is the shell's from before, and anything else was changed by
// someone else, who keeps it: a `stty -F` from another terminal, or one typed at the
// shell while the job was stopped. Anything else, with the pause's mode off, is the
// shell's: a mode the shell put back, or a `stty` typed at it.
termios powloki(const termios &teraz)
{
    if (!nasz && !taki_sam(teraz, tryb_pauzy)) {
        return teraz;
    }
    const tcflag_t lokalne = lokalne_pauzy & ~(teraz.c_lflag ^ tryb_pauzy.c_lflag);
    const tcflag_t wejsciowe = wejsciowe_pauzy & ~(teraz.c_iflag ^ tryb_pauzy.c_iflag);
    termios tryb = teraz;
    tryb.c_lflag = (teraz.c_lflag & ~lokalne) | (tryb_powloki.c_lflag & lokalne);
    tryb.c_iflag = (teraz.c_iflag & ~wejsciowe) | (tryb_powloki.c_iflag & wejsciowe);
    for (const int znak : {VMIN, VTIME}) {
        if (teraz.c_cc[znak] == tryb_pauzy.c_cc[znak]) {
            tryb.c_cc[znak] = tryb_powloki.c_cc[znak];
        }
    }
    return tryb;
}

extern "C" void przy_odmowie(int /*sig*/)
{
    odmowa = 1;
}

// A mode on, but only in the terminal's foreground process group: from the background the
// terminal is the shell's. Where the program cannot see the groups
// (getpgrp() is 0: the first process of a PID namespace whose job was made outside it, as
// `unshare --pid --fork` at a shell makes), the kernel decides: it refuses a change from
// the background with SIGTTOU to the job. SIGTTOU is let in for that alone, to a handler
// that only ends the change (no SA_RESTART: a restarted change would be refused again and
// again), and is raised again once it is blocked, so that a SIGTTOU keeps its effect,
// the kernel's or one sent from outside: a stop, or nothing where the caller ignores it.
// Where the caller blocks SIGTTOU, it stays blocked, and the kernel refuses nothing: where
// the groups cannot be seen either, the pause cannot tell, and changes nothing. TCSANOW:
// keys typed ahead stay queued for the next pause or prompt.
bool na_pierwszym_planie(const termios &tryb)
{
    const pid_t grupa = getpgrp();
    if (tcgetpgrp(tty) != grupa) {
        return false;
    }
    if (sigismember(&otwarte, SIGTTOU) == 1) {
        return grupa != 0 && tcsetattr(tty, TCSANOW, &tryb) == 0;
    }
    struct sigaction probna {};
    struct sigaction bylo {};
    probna.sa_handler = przy_odmowie;
    sigfillset(&probna.sa_mask);
    sigaction(SIGTTOU, &probna, &bylo);
    odmowa = 0;
    const sigset_t ttou = tylko(SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    const bool zmieniony = tcsetattr(tty, TCSANOW, &tryb) == 0;
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    sigaction(SIGTTOU, &bylo, nullptr);
    if (odmowa != 0) {
        raise(SIGTTOU);
    }
    return zmieniony;
}

// The shell's mode (`powloki`) in place of the pause's own, where the terminal (`teraz`)
// still has exactly the mode the pause put on: nobody else has touched it, so the pause
// gives the shell its mode from the background too, where SIGTTOU is blocked and the
// kernel lets the change through. The shell may wait for a wrapper (a script, make,
// timeout) that stopped or died first and took the terminal back, and a shell may put no
// mode of its own back (dash does not). False where the terminal has anything else.
bool w_miejsce_swojego(const termios &teraz, const termios &powloki)
{
    if (!taki_sam(teraz, tryb_pauzy)) {
        return false;
    }
    if (!taki_sam(teraz, powloki)) {
        tcsetattr(tty, TCSANOW, &powloki);
    }
    return true;
}

// The shell's mode back where the pause's is on, so exactly once. Anything on the
// terminal but the pause's own mode is the shell's or the user's: a mode the shell put
// back itself, its line editor's, or a `stty` typed at it. That is left whole, and changed
// in the foreground only, where after SIGSTOP and a `stty` the pause's settings are
// undone.
void oddaj_tryb()
{
    termios teraz{};
    if (nasz && tcgetattr(tty, &teraz) == 0) {
        const termios tryb = powloki(teraz);
        if (!w_miejsce_swojego(teraz, tryb) && !taki_sam(teraz, tryb)) {
            na_pierwszym_planie(tryb);
        }
    }
    nasz = false;
}

// Takes the pause's mode, made from the shell's mode as the terminal has it now: at the
// start, and after every signal (the shell may have run `stty` while the program was
// stopped). From the background it gives the shell its mode instead, where the pause's own
// is still on.
void wez_tryb()
{
    termios teraz{};
    if (tcgetattr(tty, &teraz) != 0) {
        return;
    }
    // Kept only with the pause's mode on: a mode the pause met in the background (the
    // line editor's) is not the one to give back where the shell returns the pause's own.
    const termios powloki_teraz = powloki(teraz);
    termios pauzy = powloki_teraz;
    // Every key reaches the pause, Ctrl+S and Ctrl+Q included, which flow control would
    // keep (and with IEXTEN, on macOS and the BSDs, Ctrl+V and Ctrl+O). Keep ISIG: Ctrl+C
    // and Ctrl+Z act as everywhere else in the program. A read returns each byte as it
    // comes, and never nothing.
    pauzy.c_lflag &= ~lokalne_pauzy;
    pauzy.c_iflag &= ~wejsciowe_pauzy;
    pauzy.c_cc[VMIN] = 1;
    pauzy.c_cc[VTIME] = 0;
    if (na_pierwszym_planie(pauzy)) {
        nasz = true;
        tryb_powloki = powloki_teraz;
        tryb_pauzy = pauzy;
    } else if (nasz) {
        w_miejsce_swojego(teraz, powloki_teraz);
        nasz = false;
    }
}

void obsluguj(int sig, void (*obsluga)(int))
{
    struct sigaction akcja {};
    akcja.sa_handler = obsluga;
    // Every signal blocked while a handler runs. It lets one in at two places only: its own
    // signal at its default action (`jak_domyslnie`), and SIGCONT while it waits for the
    // continue of a stop the kernel dropped (`przeczekaj_zatrzymanie`). There SIGCONT's
    // handler may run inside it, taking the pause's mode; that is enough, since by then
    // the handler has put the shell's mode back and decides nothing on what it read
    // before: once the wait is over it takes the mode again from the terminal as it is.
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
// also after a stop no handler saw (SIGSTOP).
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

// Whether a read of the terminal now is the pause's to make: a byte is queued, the
// terminal said it is ready (a wait on it ended so: a byte, the end of its input or a
// hang-up, which the read then tells), or only the kernel can tell. From the background
// it answers with SIGTTIN, which stops the program until `fg`, or where the process group
// is orphaned (the shell's job is gone) with an error, which ends the pause. The shell's
// mode is back before that read: the shell can take the terminal without a signal to the
// program, when its job was a wrapper that died alone.
bool do_odczytu(bool gotowy)
{
    const pid_t grupa = getpgrp();
    if (grupa == 0) {
        return true; // the groups cannot be seen: the read's own job control decides
    }
    if (tcgetpgrp(tty) != grupa) {
        oddaj_tryb();
        return true;
    }
    int w_kolejce = 0;
    return gotowy || ioctl(tty, FIONREAD, &w_kolejce) != 0 || w_kolejce > 0;
}

// One byte of the key: for its first, waiting as long as it takes, for the rest, as long
// as the rest of a key may lag (a wait interrupted by a signal does not count). False
// when none comes in time, or at end of file, hang-up or an error: no more of the key
// will come. Signals are let in for the read and the waits only: the caller's mask,
// `otwarte`.
bool czytaj_bajt(unsigned char &bajt, bool pierwszy)
{
    for (int wynik = -1; pierwszy || wynik != 0;) {
        if (do_odczytu(wynik > 0)) {
            sigprocmask(SIG_SETMASK, &otwarte, nullptr);
            const ssize_t n = read(tty, &bajt, 1);
            const int blad = errno;
            zablokuj();
            if (n == 1) {
                return true;
            }
            if (n == 0 || (blad != EAGAIN && blad != EINTR)) {
                return false;
            }
        }
        wynik = czekaj(tty, pierwszy ? czuwanie : reszta, otwarte);
    }
    return false;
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
void czytaj_klawisz()
{
    std::array<unsigned char, 32> k{};
    if (!czytaj_bajt(k[0], true)) {
        return;
    }
    for (std::size_t n = 1; n < k.size() && niepelny(k.data(), n); ++n) {
        if (!czytaj_bajt(k[n], false)) {
            return;
        }
    }
}

// The pause ends in the foreground, with the shell's mode on. Where it lost the
// foreground with its mode on, the shell may have kept that mode for the job and put it
// back at `fg`, after the pause would be over, when only the pause could tell it from the
// shell's own; and a stop that came during the pause's last steps, with every signal
// blocked, is still to be taken. So once the shell's mode is back, signals are let in, to
// the pause's handlers, for a read of nothing: from the background the kernel answers it
// with SIGTTIN, which stops the job until `fg`, or with an error where the process group
// is orphaned; in the foreground it returns at once. Where a handler took the pause's
// mode meanwhile, it is given back, and signals are let in once more.
void do_pierwszego_planu()
{
    do {
        oddaj_tryb();
        sigprocmask(SIG_SETMASK, &otwarte, nullptr);
        unsigned char nic = 0;
        // What it returns tells nothing more: the kernel has acted on where the pause is.
        [[maybe_unused]] const ssize_t n = read(tty, &nic, 0);
        zablokuj();
    } while (nasz);
}

} // namespace

void klawisz()
{
    // Non-blocking: the pause reads only what is queued, and this open file is its own.
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    otwarte = zablokuj();
    if (isatty(fd) == 1) {
        tty = fd;
        nasz = false;
        przejmij_sygnaly();
        wez_tryb();
        czytaj_klawisz();
        do_pierwszego_planu();
        oddaj_sygnaly();
        tty = -1;
    }
    sigprocmask(SIG_SETMASK, &otwarte, nullptr);
    close(fd);
}
