#pragma once

// Runs the built program as a whole process, the two ways users meet it: with no
// terminal at all, and on a pseudo-terminal of its own.

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

using namespace std::chrono_literals;

struct Wynik {
    std::string wyjscie; // standard output, byte for byte
    int status = -1;     // as from waitpid
    bool zdazyl = false; // ended by itself before the time limit
};

// The command that starts the program, followed by the given arguments: the native
// build, or the command in CWICZENIA_POLECENIE (words split at spaces), such as the
// Windows build under wine64 or the native one under valgrind.
std::vector<std::string> polecenie(const std::vector<std::string> &argumenty = {});

// The bytes the program writes for a text: a Windows program (a .exe) writes every line
// end as CR LF, as the console's text mode does.
std::string na_wyjsciu(const std::string &tekst);

// Runs the command in a session of its own (so with no controlling terminal), with the
// given bytes on standard input and the extra environment entries ("NAME=value").
Wynik bez_terminala(const std::vector<std::string> &argv, const std::string &wejscie,
                    const std::vector<std::string> &srodowisko = {},
                    std::chrono::milliseconds limit = 20s);

bool zakonczyl_z_zerem(int status);

// The program on a pseudo-terminal that is its controlling terminal, as in a shell.
class Terminal {
public:
    // With `wejscie_z_potoku`, standard input is a pipe holding those bytes instead.
    // With `jako_zadanie`, the program runs as a job under a small job-control shell,
    // so that it can be stopped with Ctrl+Z and continued.
    explicit Terminal(const std::string *wejscie_z_potoku = nullptr, bool jako_zadanie = false);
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

    // As a job: whether it stopped within the time limit; then continues it in the
    // foreground.
    bool wstrzymany(std::chrono::milliseconds limit = 5s) const;
    void wznow() const;

    const std::string &ekran() const { return ekran_; }
    termios tryb() const;
    pid_t pid() const { return pid_; }

private:
    bool czytaj(std::chrono::milliseconds limit);

    int master_ = -1;
    int slave_ = -1; // kept open so the terminal's modes can be read after the program ends
    pid_t pid_ = -1;
    int raport_ = -1;     // as a job: the shell reports a stop here
    int sterowanie_ = -1; // and continues the job on a byte written here
    std::string ekran_;
};

// The fields of a terminal mode that the program could leave changed.
bool ten_sam_tryb(const termios &a, const termios &b);
