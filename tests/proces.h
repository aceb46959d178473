#pragma once

// Runs the built program as a whole process, the two ways users meet it: with no
// terminal at all, and on a pseudo-terminal of its own.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

using namespace std::chrono_literals;

struct Wynik {
    std::string wyjscie; // standard output, byte for byte
    std::string bledy;   // standard error
    int status = -1;     // as from waitpid
    bool zdazyl = false; // ended by itself before the time limit and the output's bound
};

// The command that starts the program, followed by the given arguments: the native
// build, or the command in CWICZENIA_POLECENIE (words split at spaces), such as the
// Windows build under wine64 or the native one under valgrind.
std::vector<std::string> polecenie(const std::vector<std::string> &argumenty = {});

// The command in the environment variable, its words split at spaces; empty when unset.
std::vector<std::string> polecenie_z(const char *zmienna);

// Whether the program is a Windows one (a .exe), run under wine.
bool program_windows();

// The bytes the program writes for a text: a Windows program writes every line end as
// CR LF, as the console's text mode does.
std::string na_wyjsciu(const std::string &tekst);

// Runs the command in a session of its own (so with no controlling terminal), with the
// given bytes on standard input and the extra environment entries ("NAME=value").
// Standard output is a pipe, or as `Start::wyjscie_do` says.
Wynik bez_terminala(const std::vector<std::string> &argv, const std::string &wejscie,
                    const std::vector<std::string> &srodowisko = {},
                    std::chrono::milliseconds limit = 20s, const char *wyjscie_do = nullptr);

bool zakonczyl_z_zerem(int status);

// The process's children, as /proc lists them (Linux), at most 4096.
std::vector<pid_t> dzieci(pid_t rodzic);

// Whether this process may create a PID namespace (Linux, with CAP_SYS_ADMIN).
bool przestrzen_pid_dozwolona();

// How the program is started on its terminal.
struct Start {
    // Standard input is a pipe holding these bytes instead of the terminal.
    const std::string *wejscie_z_potoku = nullptr;
    // Standard input is this file instead of the terminal.
    const char *wejscie_z_pliku = nullptr;
    // Standard output is this file instead of the terminal ("/dev/full"), closed when it
    // is the empty string, or a pipe that nobody reads any more when it is "|".
    const char *wyjscie_do = nullptr;
    // Standard error is this file instead of the terminal.
    const char *bledy_do = nullptr;
    // The program runs as a job under a small job-control shell, which can stop it,
    // continue it in the foreground or the background, and kill it as `kill %1` does.
    bool jako_zadanie = false;
    // As a job, started in the background (`cwiczenia &`) rather than the foreground.
    bool w_tle = false;
    // The program is the first process of a new PID namespace, the kernel dropping the
    // signals it leaves at their default there. Alone: as in a container started without
    // an init, where it leads a process group of its own in the terminal's foreground.
    // As a job: as `unshare --pid --fork cwiczenia` typed at a shell, where the job is
    // unshare's, a group made outside the namespace, so the program cannot see it.
    bool pierwszy_w_przestrzeni_pid = false;
    std::vector<std::string> srodowisko; // extra "NAME=value" entries
    std::vector<int> ignorowane;         // signals the caller ignores, as nohup does
    std::vector<int> zablokowane;        // signals the caller blocks
    // Another program to run than the one under test, also as a namespace's first process.
    std::vector<std::string> polecenie;
    // Started through `sh -c 'cwiczenia; true'`, as a script, make or timeout start it: the
    // job is the wrapper's, which the shell waits for, and the program its child.
    bool przez_powloke = false;
    // The terminal sends no signals for Ctrl+C, Ctrl+\ and Ctrl+Z (`stty -isig`).
    bool bez_isig = false;
    // The terminal's mode before the start, as a `stty` at the shell made it.
    void (*stty)(termios &) = nullptr;
    // As a job: the shell goes on once its job is done, reading lines at the terminal
    // (`linia_powloki`) until the Terminal goes; a namespace's program then outlives
    // unshare, as a real one does.
    bool powloka_zostaje = false;
    // And once it has the terminal back, it puts on a mode of its own for its line editor,
    // made from its own mode by this (`edytor_basha`, `edytor_fisha`).
    termios (*edytor_powloki)(termios) = nullptr;
    // Descriptors 3 and up that the caller leaves open to the program, so that the ones
    // it opens itself come above them. Not for a job or a namespace, whose harness pipes
    // they would take.
    int otwarte_deskryptory = 0;
};

// The program on a pseudo-terminal that is its controlling terminal, as in a shell.
class Terminal {
public:
    explicit Terminal(const Start &start = {});
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void pisz(const std::string &bajty) const;
    // Reads until the whole screen output so far ends with `koniec`; false on time-out.
    bool czekaj_na(const std::string &koniec, std::chrono::milliseconds limit = 5s);
    // Whatever the program writes within the given time (empty when it is waiting).
    std::string w_ciagu(std::chrono::milliseconds czas);
    // Waits for the program to end and returns its waitpid status, or -1 on time-out.
    int koniec(std::chrono::milliseconds limit = 5s);

    // As a job: whether it stopped within the time limit. The shell then has the
    // terminal, until the job is continued in the foreground (`fg`).
    bool wstrzymany(std::chrono::milliseconds limit = 5s) const;
    void przywroc_tryb() const;                        // the shell's own mode, as bash's
    void na_pierwszy_plan() const { do_powloki('f'); } // fg
    void w_tle() const { do_powloki('b'); }            // bg
    void zabij() const { do_powloki('k'); }            // kill %1: SIGTERM, then SIGCONT
    // `stty intr ^K`, say: the shell sets the interrupt key in its own mode, and keeps
    // that mode as its own from then on.
    void stty_intr(char znak) const;
    // Any other `stty`: the shell sets the mode on the terminal and takes it as its own.
    void stty(const termios &tryb) const;
    // The terminal's mode set from elsewhere, as `stty -F` run at another terminal sets it.
    void z_zewnatrz(const termios &tryb) const;
    // The shell reads one line typed at the terminal in its own mode, as a command line;
    // empty when none comes within the time limit.
    std::string linia_powloki(std::chrono::milliseconds limit = 5s) const;
    // Hangs the terminal up, as closing a terminal window does.
    void rozlacz();
    // Resizes the terminal's window, as dragging its corner does: the foreground process
    // group gets SIGWINCH.
    void zmien_okno(unsigned short wiersze, unsigned short kolumny) const;
    // Processor time the program used, once it has ended.
    std::chrono::microseconds czas_procesora() const { return czas_procesora_; }

    const std::string &ekran() const { return ekran_; }
    // The screen's text without control sequences and line ends, for a console that
    // draws with sequences of its own (wine's).
    std::string widoczne() const;
    // Reads until the text is visible after the last text waited for this way.
    bool czekaj_na_widoczne(const std::string &tekst, std::chrono::milliseconds limit = 10s);
    termios tryb() const;
    // The terminal's mode as the program started: read later, it may be a pause's already,
    // where the program reaches one without waiting for a key (its answers from a pipe).
    const termios &tryb_na_poczatku() const { return na_poczatku_; }
    // The program's pid, whatever runs it: the shell, a wrapper, or a namespace's stand-in.
    pid_t pid() const { return program_; }
    // The job's pid, the wrapper's where there is one.
    pid_t zadanie() const { return zadanie_; }
    // The processor time the program has used so far, and its state as /proc shows it
    // ('S' waiting, 'R' running, 'T' stopped, ...; '?' once it is gone). Linux only.
    std::chrono::microseconds czas_procesora_teraz() const;
    char stan() const;
    // Waits until the program has settled, its state other than running in several reads
    // in a row, and returns that state; 'R' when it still runs at the time limit.
    char ustalony_stan(std::chrono::milliseconds limit = 5s) const;

private:
    bool czytaj(std::chrono::milliseconds limit);
    void do_powloki(char polecenie) const;
    // What the shell answers a command with, up to `koniec`.
    std::string odpowiedz_powloki(char koniec, std::chrono::milliseconds limit = 5s) const;

    int master_ = -1;
    int slave_ = -1; // kept open so the terminal's modes can be read after the program ends
    pid_t pid_ = -1;
    pid_t sesja_ = -1;    // the terminal's session, which the first child leads
    int raport_ = -1;     // as a job: the shell reports a stop here
    int sterowanie_ = -1; // and takes commands here
    pid_t zadanie_ = -1;  // the job, under the shell: the program, or the wrapper of it
    pid_t program_ = -1;  // the program itself
    std::string ekran_;
    std::size_t widoczne_od_ = 0;
    std::chrono::microseconds czas_procesora_{};
    termios na_poczatku_{};
};

// The modes a shell's line editor reads a command line in, made from the shell's: bash's,
// and fish's, which also turns IEXTEN and flow control off, so that every setting the
// pause changes is as the pause's.
termios edytor_basha(termios tryb);
termios edytor_fisha(termios tryb);

// The key pause's mode, as the program makes it from the shell's: keys read raw, one
// byte at least a read, no line editing, echo or flow control, the signal keys as the
// shell has them.
termios tryb_pauzy(termios tryb);

// Whether a process state from /proc (Terminal::stan) is that of a program that has
// ended: reaped, or a zombie until its parent reaps it.
bool skonczony(char stan);

// The fields of a terminal mode that the program could leave changed.
bool ten_sam_tryb(const termios &a, const termios &b);

// A terminal mode as GNU's `stty -g` writes it (the four sets of flags, then each control
// character, in hexadecimal), read back.
termios ze_stty(const std::string &zapis);

// The screen's text without control sequences (CSI, OSC, charset and other escapes) and
// control characters, line ends kept. A character that a line's Backspace erased, as the
// terminal echoes it (BS, space, BS), is left out with it.
std::string bez_sterowania(const std::string &bajty);

// The processes of a session (Linux), or of one process group in it, from /proc; a
// process that has ended (a zombie) is not counted.
std::vector<pid_t> sesji(pid_t sesja, pid_t grupa = 0);

// A real interactive shell on a pseudo-terminal of its own, as a user at a terminal has
// it: bash (readline), zsh (zle), fish, mksh or dash, started with no configuration of
// the user's, in a home of its own, its prompt "@@ ". Its jobs and whatever they leave
// behind are its session's, killed with it.
class Powloka {
public:
    // Whether the shell can be started here (it is on PATH).
    static bool jest(const std::string &nazwa);

    explicit Powloka(const std::string &nazwa);
    ~Powloka();
    Powloka(const Powloka &) = delete;
    Powloka &operator=(const Powloka &) = delete;

    // What a line typed at the prompt shows: `echo zy""xw $?; stty -g` (fish's `$status`).
    struct Proba {
        bool dziala = false; // echoed, run, and the prompt back
        std::string status;  // the status of the command before it
        std::string tryb;    // the shell's mode for its commands, as `stty -g` writes it
    };
    Proba proba();

    // Typed at the terminal; what the screen shows from then on is `od_znaku()`.
    void pisz(const std::string &bajty);
    // From now on, as after typing.
    void oznacz() { znak_ = ekran_.size(); }
    // The screen's text since the mark (`bez_sterowania`).
    std::string od_znaku() const { return bez_sterowania(ekran_.substr(znak_)); }
    // Reads until the condition holds for the text since the mark; false on time-out.
    bool czekaj(const std::function<bool(const std::string &)> &warunek,
                std::chrono::milliseconds limit = 5s);
    bool czekaj_na(const std::string &tekst, std::chrono::milliseconds limit = 5s);
    // The shell is at its prompt: it holds the terminal, and the prompt is the last thing
    // on screen since the mark.
    bool przy_zachecie(std::chrono::milliseconds limit = 5s);
    // The process group in the terminal's foreground.
    pid_t pierwszy_plan() const;
    termios tryb() const;
    pid_t pid() const { return pid_; }
    const std::string &ekran() const { return ekran_; }
    // As Terminal's: the window closed, and resized.
    void rozlacz();
    void zmien_okno(unsigned short wiersze, unsigned short kolumny) const;

private:
    bool czytaj(std::chrono::milliseconds limit);

    std::string nazwa_;
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::string dom_; // the shell's home, removed with it
    std::string ekran_;
    std::size_t znak_ = 0;
};

// The program under test among a session's processes (Linux), or -1 when there is none.
pid_t program_w_sesji(pid_t sesja);

// Context switches of the process so far (Linux): they grow only while it runs. Of a
// process that is stopping, those of its stop included, which /proc may show a moment
// after the state 'T': a stop is told from the next one by them.
std::uint64_t przelaczenia(pid_t pid);

// The processor time the process has used so far (Linux).
std::chrono::microseconds czas_procesora(pid_t pid);

// A file of the test's own, removed with it.
class Plik {
public:
    Plik();
    ~Plik();
    Plik(const Plik &) = delete;
    Plik &operator=(const Plik &) = delete;
    const char *nazwa() const { return nazwa_.data(); }
    std::string tresc() const;

private:
    std::array<char, 32> nazwa_{"/tmp/cwiczenia-XXXXXX"};
};

// Whether the condition comes true within the limit, looked at every 10 ms: for a state of
// the program or the terminal, which no output announces.
bool spelni_sie(const std::function<bool()> &warunek, std::chrono::milliseconds limit = 5s);

// The process's state as /proc shows it ('S', 'R', 'T', ...; '?' once it is gone), and
// its parent.
char stan_procesu(pid_t pid);
pid_t rodzic(pid_t pid);
