#include "proces.h"
#include "teksty.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// pipe() with both ends closed on exec (macOS has no pipe2). False when it fails.
bool potok(int (&konce)[2])
{
    if (pipe(konce) != 0) {
        return false;
    }
    fcntl(konce[0], F_SETFD, FD_CLOEXEC);
    fcntl(konce[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// Standard output (or another descriptor) of the child: the file named, closed for "",
// or for "|" a pipe whose reading end is already closed.
void wyjscie_na(const char *plik, int deskryptor = 1)
{
    if (*plik == '\0') {
        close(deskryptor);
        return;
    }
    if (std::strcmp(plik, "|") == 0) {
        int konce[2];
        if (pipe(konce) != 0 || dup2(konce[1], deskryptor) < 0) {
            _exit(127);
        }
        close(konce[0]);
        close(konce[1]);
        return;
    }
    const int fd = open(plik, O_WRONLY);
    if (fd < 0 || dup2(fd, deskryptor) < 0) {
        _exit(127);
    }
    close(fd);
}

std::vector<char *> wskazniki(std::vector<std::string> &napisy)
{
    std::vector<char *> w;
    w.reserve(napisy.size() + 1);
    for (auto &n : napisy) {
        w.push_back(n.data());
    }
    w.push_back(nullptr);
    return w;
}

// Built with AddressSanitizer, the program under test is too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool z_asan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool z_asan = true;
#else
constexpr bool z_asan = false;
#endif
#else
constexpr bool z_asan = false;
#endif

// A child starts as from a plain shell, whoever runs the tests: every signal at its
// default and none blocked (a runner under nohup, in the background or in Python ignores
// some and may block others; the tests themselves ignore SIGPIPE), a terminal type that
// wine's console knows, and no locale.
void czysty_start()
{
#ifdef SIGRTMAX
    const int ostatni = std::max(SIGRTMAX, NSIG - 1);
#else
    const int ostatni = NSIG - 1;
#endif
    for (int sygnal = 1; sygnal <= ostatni; ++sygnal) {
        std::signal(sygnal, SIG_DFL); // fails harmlessly for SIGKILL, SIGSTOP and the C library's
    }
    sigset_t zaden;
    sigemptyset(&zaden);
    sigprocmask(SIG_SETMASK, &zaden, nullptr);
    setenv("TERM", "xterm", 1);
    std::vector<std::string> lokalizacja{"LANG", "LANGUAGE"};
    for (char **wpis = environ; *wpis != nullptr; ++wpis) {
        if (std::strncmp(*wpis, "LC_", 3) == 0) {
            lokalizacja.emplace_back(*wpis, std::strcspn(*wpis, "="));
        }
    }
    for (const auto &zmienna : lokalizacja) {
        unsetenv(zmienna.c_str());
    }
    if (z_asan) {
        // The program's own handlers must see SIGSEGV, SIGBUS and SIGFPE, not the
        // sanitizer's; the preloaded test libraries come before its runtime.
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:verify_asan_link_order=0", 1);
        setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1", 1);
    }
}

// Runs the command with the extra environment entries, which may override the defaults
// of czysty_start().
[[noreturn]] void wykonaj(std::vector<std::string> argv, const std::vector<std::string> &dodatkowe)
{
    for (const auto &wpis : dodatkowe) {
        putenv(const_cast<char *>(wpis.c_str())); // lives until exec, in this child alone
    }
    auto a = wskazniki(argv);
    execvp(a[0], a.data());
    _exit(127);
}

// Waits for the child up to the deadline, then kills it. Its waitpid status, or -1 when
// it did not end by itself; `czas` gets the processor time it used. The child leads a
// process group of its own (setsid): whatever is left in it, such as the rest of a shell's
// pipeline, is killed too, before the child is reaped, while no other process can take
// its pid, which is the group's id.
int poczekaj(pid_t pid, std::chrono::steady_clock::time_point do_kiedy,
             std::chrono::microseconds *czas = nullptr)
{
    bool zdazyl = true;
    for (;;) {
        siginfo_t koniec{};
        if (waitid(P_PID, static_cast<id_t>(pid), &koniec, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            koniec.si_pid == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() > do_kiedy) {
            zdazyl = false;
            kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    kill(-pid, SIGKILL);
    int status = 0;
    rusage zuzycie{};
    if (wait4(pid, &status, 0, &zuzycie) != pid || !zdazyl) {
        return -1;
    }
    if (czas != nullptr) {
        const auto us = [](const timeval &t) {
            return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
        };
        *czas = us(zuzycie.ru_utime) + us(zuzycie.ru_stime);
    }
    return status;
}

int pozostalo_ms(std::chrono::steady_clock::time_point do_kiedy)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        do_kiedy - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, ms.count()));
}

// Feeds the input and drains the output at once, so that neither side can block the
// other on a full pipe; closes both ends. Returns the output up to its end, the deadline
// or the bound.
std::string przepompuj(const std::string &wejscie, int wej, int wyj,
                       std::chrono::steady_clock::time_point do_kiedy)
{
    std::string wyjscie;
    std::size_t wyslane = 0;
    fcntl(wej, F_SETFL, O_NONBLOCK);
    const auto zamknij_wejscie = [&wej] {
        close(wej);
        wej = -1;
    };
    if (wejscie.empty()) {
        zamknij_wejscie();
    }
    for (bool otwarte = true;
         otwarte && pozostalo_ms(do_kiedy) > 0 && wyjscie.size() <= najwiecej_wyjscia;) {
        std::array<pollfd, 2> p{pollfd{wyj, POLLIN, 0}, pollfd{wej, POLLOUT, 0}};
        if (poll(p.data(), wej >= 0 ? 2 : 1, pozostalo_ms(do_kiedy)) < 0 && errno != EINTR) {
            break;
        }
        if ((p[0].revents & (POLLIN | POLLHUP)) != 0) {
            std::array<char, 65536> bufor{};
            const ssize_t n = read(wyj, bufor.data(), bufor.size());
            otwarte = n > 0;
            if (otwarte) {
                wyjscie.append(bufor.data(), static_cast<std::size_t>(n));
            }
        }
        if (wej >= 0 && (p[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = write(wej, wejscie.data() + wyslane, wejscie.size() - wyslane);
            wyslane += n > 0 ? static_cast<std::size_t>(n) : 0;
            // Also when the program has stopped reading: the rest is not wanted.
            if ((n < 0 && errno != EAGAIN) || wyslane == wejscie.size()) {
                zamknij_wejscie();
            }
        }
    }
    if (wej >= 0) {
        close(wej);
    }
    close(wyj);
    return wyjscie;
}

// Ends this process the way a child with the given waitpid status ended.
[[noreturn]] void zakoncz_jak(int status)
{
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// A forked child dies with the process that forked it, so that nothing a test starts
// outlives the test, passed or failed. `rodzic` is that process as the child sees it: 0
// from inside a new PID namespace, where it cannot be seen.
void z_rodzicem(pid_t rodzic)
{
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (getppid() != rodzic) { // already gone
        _exit(127);
    }
}

// Forks a child that leads a process group of its own, in the terminal's foreground
// unless `w_tle`, and there runs `cialo`. A forked child: no exception may reach the
// test runner's code.
template <typename Cialo> pid_t w_grupie(int slave, bool w_tle, pid_t rodzic_widziany, Cialo cialo)
{
    int start[2];
    if (!potok(start)) {
        _exit(127);
    }
    const pid_t dziecko = fork();
    if (dziecko == 0) {
        z_rodzicem(rodzic_widziany);
        setpgid(0, 0);
        char c = 0;
        if (read(start[0], &c, 1) != 1) { // until the group is where it belongs
            _exit(127);
        }
        std::signal(SIGTTOU, SIG_DFL);
        cialo();
    }
    setpgid(dziecko, dziecko);
    if (!w_tle) {
        tcsetpgrp(slave, dziecko);
    }
    if (write(start[1], "g", 1) != 1) {
        _exit(127);
    }
    close(start[0]);
    close(start[1]);
    return dziecko;
}

// Reads one line from the terminal, as a shell reads a command; gives up when nothing
// more comes within the limit.
std::string czytaj_linie(int slave, int limit_ms)
{
    std::string linia;
    while (linia.empty() || linia.back() != '\n') {
        pollfd p{slave, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, limit_ms) <= 0 || read(slave, &c, 1) != 1) {
            break;
        }
        linia += c;
    }
    return linia;
}

// The next command from the test that moves a stopped job, carrying out on the way those
// that change nothing for the job, each answered on `raport`: 'r' (the shell's own mode
// back), 's' and a key (`stty intr`, which changes the shell's own mode), 'm' and a
// whole mode (any other `stty`), all answered with an 'r' once done, and 'l' (a line read
// at the shell, sent back with a NUL after it). 0 when the test has gone.
char polecenie_testu(int sterowanie, int raport, int slave, termios &tryb_powloki)
{
    for (;;) {
        char c = 0;
        if (read(sterowanie, &c, 1) != 1) {
            return '\0';
        }
        if (c == 's') {
            if (read(sterowanie, &c, 1) != 1) {
                return '\0';
            }
            tryb_powloki.c_cc[VINTR] = static_cast<cc_t>(c);
            c = 'r';
        } else if (c == 'm') {
            if (read(sterowanie, &tryb_powloki, sizeof tryb_powloki) != sizeof tryb_powloki) {
                return '\0';
            }
            c = 'r';
        }
        if (c == 'r') {
            tcsetattr(slave, TCSANOW, &tryb_powloki);
            if (write(raport, "r", 1) != 1) {
                return '\0';
            }
        } else if (c == 'l') {
            const std::string linia = czytaj_linie(slave, 5000) + '\0';
            if (write(raport, linia.data(), linia.size()) != static_cast<ssize_t>(linia.size())) {
                return '\0';
            }
        } else {
            return c;
        }
    }
}

#ifdef CLONE_NEWPID
// As `unshare --pid --fork`: the program runs as the first process of a new PID
// namespace, and this process waits for it with SIGINT and SIGTERM blocked, as unshare
// does, stopped by Ctrl+Z like any other, and ends as the program did. The program stays
// in this process's group, or for a container leads one of its own in the terminal's
// foreground; its pid goes to `pid_programu`.
[[noreturn]] void jak_unshare(int slave, const Start &start, int pid_programu)
{
    const bool wlasna_grupa = !start.jako_zadanie;
    const auto &srodowisko = start.srodowisko;
    if (unshare(CLONE_NEWPID) != 0) {
        _exit(127);
    }
    const auto program = [&] {
        wykonaj(start.polecenie.empty() ? polecenie() : start.polecenie, srodowisko);
    };
    pid_t pid = -1;
    if (wlasna_grupa) {
        pid = w_grupie(slave, false, 0, program);
    } else if ((pid = fork()) == 0) {
        // Where the shell outlives its job, so does the program outlive unshare, as a real
        // one does; the Terminal kills the job's group, which it stays in.
        if (!start.powloka_zostaje) {
            z_rodzicem(0);
        }
        program();
    }
    if (write(pid_programu, &pid, sizeof pid) != sizeof pid) {
        _exit(127);
    }
    sigset_t blokowane;
    sigemptyset(&blokowane);
    sigaddset(&blokowane, SIGINT);
    sigaddset(&blokowane, SIGTERM);
    sigprocmask(SIG_BLOCK, &blokowane, nullptr);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) {
        _exit(127);
    }
    zakoncz_jak(status);
}
#endif

// The program, as `start` says: alone, or as a namespace's first process.
[[noreturn]] void uruchom(int slave, int pid_programu, const Start &start)
{
    // Again here: the job's group was given SIGTTOU's default.
    for (const int sygnal : start.ignorowane) {
        std::signal(sygnal, SIG_IGN);
    }
    sigset_t zablokowane;
    sigemptyset(&zablokowane);
    for (const int sygnal : start.zablokowane) {
        sigaddset(&zablokowane, sygnal);
    }
    sigprocmask(SIG_BLOCK, &zablokowane, nullptr);
#ifdef CLONE_NEWPID
    if (start.pierwszy_w_przestrzeni_pid) {
        jak_unshare(slave, start, pid_programu);
    }
#endif
    std::vector<std::string> argv = start.polecenie.empty() ? polecenie() : start.polecenie;
    if (start.przez_powloke) {
        // `; true`: a shell would otherwise exec the last command in its own place.
        argv.insert(argv.begin(), {"sh", "-c", "\"$@\"; true", "sh"});
    }
    wykonaj(argv, start.srodowisko);
}

// A minimal job-control shell: runs the program as a job, in the foreground unless
// `start.w_tle`, and first reports the job's pid on `raport`. When the job stops, the
// shell takes the terminal back (its mode as the job left it), reports the stop on
// `raport` and reads commands from `sterowanie` (see polecenie_testu): 'f' continues the
// job in the foreground (fg), 'b' in the background (bg), and 'k' sends it SIGTERM and
// SIGCONT (kill %1). Ends the way the job ended.
[[noreturn]] void jak_powloka(int slave, int raport, int sterowanie, int pid_programu,
                              const Start &start)
{
    std::signal(SIGTTOU, SIG_IGN); // a shell hands the terminal over from the background
    termios tryb_powloki{};
    tcgetattr(slave, &tryb_powloki);
    const pid_t powloka = getpid();
    const pid_t zadanie =
        w_grupie(slave, start.w_tle, powloka, [&] { uruchom(slave, pid_programu, start); });
    if (write(raport, &zadanie, sizeof zadanie) != sizeof zadanie) {
        _exit(127);
    }
    for (;;) {
        int status = 0;
        if (waitpid(zadanie, &status, WUNTRACED) < 0) {
            _exit(127);
        }
        if (WIFSTOPPED(status)) {
            tcsetpgrp(slave, getpgrp());
            const char c = write(raport, "z", 1) == 1
                               ? polecenie_testu(sterowanie, raport, slave, tryb_powloki)
                               : '\0';
            if (c == '\0') {
                kill(zadanie, SIGKILL);
                _exit(127);
            }
            if (c == 'f') {
                tcsetpgrp(slave, zadanie);
            } else if (c == 'k') {
                kill(-zadanie, SIGTERM);
            }
            kill(-zadanie, SIGCONT);
            continue;
        }
        // As a shell does once its job is done, before anything else: whatever of the job
        // is left (a wrapper's child) is in the background from now on.
        tcsetpgrp(slave, getpgrp());
        if (start.edytor_powloki != nullptr) {
            const termios edytora = start.edytor_powloki(tryb_powloki);
            tcsetattr(slave, TCSANOW, &edytora);
        }
        if (start.powloka_zostaje) {
            polecenie_testu(sterowanie, raport, slave, tryb_powloki);
        }
        zakoncz_jak(status);
    }
}

// The child of a Terminal: the terminal becomes its controlling terminal and its
// standard streams, but where `start` says otherwise, and it runs the program, alone, as
// a job under the shell, or in a namespace of its own.
[[noreturn]] void w_terminalu(int slave, int wejscie, int raport, int sterowanie, int pid_programu,
                              const Start &start)
{
    czysty_start();
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const rlimit bez_zrzutu{0, 0}; // Ctrl+\ is tested: no core files in the build tree
    setrlimit(RLIMIT_CORE, &bez_zrzutu);
    if (start.wejscie_z_pliku != nullptr) {
        wejscie = open(start.wejscie_z_pliku, O_RDONLY);
        if (wejscie < 0) {
            _exit(127);
        }
    }
    dup2(wejscie >= 0 ? wejscie : slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (start.wyjscie_do != nullptr) {
        wyjscie_na(start.wyjscie_do);
    }
    if (start.bledy_do != nullptr) {
        wyjscie_na(start.bledy_do, 2);
    }
    for (const int sygnal : start.ignorowane) {
        std::signal(sygnal, SIG_IGN);
    }
    if (start.otwarte_deskryptory > 0) {
        rlimit ile{};
        getrlimit(RLIMIT_NOFILE, &ile);
        ile.rlim_cur = std::max<rlim_t>(ile.rlim_cur, 3 + 2 * start.otwarte_deskryptory);
        if (setrlimit(RLIMIT_NOFILE, &ile) != 0) {
            _exit(127);
        }
        // Over whatever is there: the terminal and the pipes are on 0 to 2 by now, and a
        // descriptor closed on exec would leave a gap.
        for (int fd = 3; fd < 3 + start.otwarte_deskryptory; ++fd) {
            if (dup2(2, fd) < 0) {
                _exit(127);
            }
        }
    }
    if (start.jako_zadanie) {
        jak_powloka(slave, raport, sterowanie, pid_programu, start);
    }
    uruchom(slave, pid_programu, start);
}

} // namespace

std::vector<std::string> polecenie_z(const char *zmienna)
{
    std::vector<std::string> argv;
    if (const char *zadane = std::getenv(zmienna)) {
        std::istringstream slowa(zadane);
        for (std::string slowo; slowa >> slowo;) {
            argv.push_back(slowo);
        }
    }
    return argv;
}

std::vector<std::string> polecenie(const std::vector<std::string> &argumenty)
{
    std::vector<std::string> argv = polecenie_z("CWICZENIA_POLECENIE");
    if (argv.empty()) {
        argv.emplace_back(CWICZENIA_PROGRAM);
    }
    argv.insert(argv.end(), argumenty.begin(), argumenty.end());
    return argv;
}

bool program_windows()
{
    const std::string program = polecenie().back();
    const std::string exe = ".exe";
    return program.size() > exe.size() &&
           program.compare(program.size() - exe.size(), exe.size(), exe) == 0;
}

std::string na_wyjsciu(const std::string &tekst)
{
    return program_windows() ? crlf(tekst) : tekst;
}

bool przestrzen_pid_dozwolona()
{
#ifdef CLONE_NEWPID
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(unshare(CLONE_NEWPID) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && zakonczyl_z_zerem(status);
#else
    return false;
#endif
}

bool zakonczyl_z_zerem(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Wynik bez_terminala(const std::vector<std::string> &argv, const std::string &wejscie,
                    const std::vector<std::string> &srodowisko, std::chrono::milliseconds limit,
                    const char *wyjscie_do)
{
    int do_programu[2];
    int z_programu[2];
    if (!potok(do_programu) || !potok(z_programu)) {
        throw std::runtime_error("pipe");
    }
    // Standard error goes to a file: it is small, and read once the program has ended.
    FILE *bledy = std::tmpfile();
    if (bledy == nullptr) {
        throw std::runtime_error("tmpfile");
    }
    const pid_t rodzic = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        z_rodzicem(rodzic);
        czysty_start();
        setsid();
        dup2(do_programu[0], 0);
        dup2(z_programu[1], 1);
        dup2(fileno(bledy), 2);
        if (wyjscie_do != nullptr) {
            wyjscie_na(wyjscie_do);
        }
        wykonaj(argv, srodowisko);
    }
    close(do_programu[0]);
    close(z_programu[1]);
    // A program that stops reading early must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;

    Wynik wynik;
    wynik.wyjscie = przepompuj(wejscie, do_programu[1], z_programu[0], do_kiedy);
    const bool za_duzo = wynik.wyjscie.size() > najwiecej_wyjscia;
    if (za_duzo) {
        kill(pid, SIGKILL);
    }
    wynik.status = poczekaj(pid, do_kiedy);
    wynik.zdazyl = wynik.status != -1 && !za_duzo;
    std::rewind(bledy);
    for (int c = std::fgetc(bledy); c != EOF; c = std::fgetc(bledy)) {
        wynik.bledy += static_cast<char>(c);
    }
    std::fclose(bledy);
    return wynik;
}

namespace {

// The first child of the process that /proc shows within 5 s. Linux only.
pid_t dziecko(pid_t rodzic)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + 5s;
    while (pozostalo_ms(do_kiedy) > 0) {
        const auto pidy = dzieci(rodzic);
        if (!pidy.empty()) {
            return pidy.front();
        }
        std::this_thread::sleep_for(2ms);
    }
    throw std::runtime_error("the wrapper started no program");
}

} // namespace

std::vector<pid_t> dzieci(pid_t rodzic)
{
    std::ifstream plik("/proc/" + std::to_string(rodzic) + "/task/" + std::to_string(rodzic) +
                       "/children");
    std::vector<pid_t> pidy;
    for (pid_t pid = 0; pidy.size() < 4096 && plik >> pid;) {
        pidy.push_back(pid);
    }
    return pidy;
}

namespace {

// The terminal's window size, as its window's corner dragged sets it: the foreground
// process group gets SIGWINCH.
void okno(int terminal, unsigned short wiersze, unsigned short kolumny)
{
    const winsize rozmiar{wiersze, kolumny, 0, 0};
    ioctl(terminal, TIOCSWINSZ, &rozmiar);
}

// A new pseudo-terminal, by POSIX's own calls, as on macOS and the BSDs, with the kernel's
// defaults for a new terminal: line editing, echo, signal keys. Wide enough that no line
// of the program's wraps, where a console draws the wrap.
void nowy_terminal(int &master, int &slave)
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    const char *nazwa =
        master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    slave = nazwa != nullptr ? open(nazwa, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        throw std::runtime_error("pseudo-terminal");
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    okno(slave, 50, 200);
}

// What the master has within the limit, onto the screen; false when nothing came, or the
// screen is at its bound.
bool doczytaj(int master, std::string &ekran, std::chrono::milliseconds limit)
{
    if (master < 0 || ekran.size() > najwiecej_wyjscia) {
        return false;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0 || (p.revents & POLLIN) == 0) {
        return false;
    }
    char bufor[4096];
    const ssize_t n = read(master, bufor, sizeof bufor);
    if (n <= 0) {
        return false;
    }
    ekran.append(bufor, static_cast<std::size_t>(n));
    return true;
}

// The terminal's mode as the shell leaves it before the start: `stty -isig`, or another.
void tryb_na_starcie(int slave, const Start &start)
{
    termios tryb{};
    tcgetattr(slave, &tryb);
    if (start.bez_isig) {
        tryb.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    }
    if (start.stty != nullptr) {
        start.stty(tryb);
    }
    tcsetattr(slave, TCSANOW, &tryb);
}

} // namespace

namespace {

// Kills the session's processes, or those of one group in it, until none is left, so that
// one forked in the meantime goes too.
void zabij_w_sesji(pid_t sesja, pid_t grupa)
{
    for (int i = 0; i < 1000; ++i) {
        const auto pidy = sesji(sesja, grupa);
        if (pidy.empty()) {
            return;
        }
        for (const pid_t pid : pidy) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(1ms);
    }
}

} // namespace

Terminal::Terminal(const Start &start)
{
    nowy_terminal(master_, slave_);
    tryb_na_starcie(slave_, start);
    tcgetattr(slave_, &na_poczatku_);
    int wejscie[2] = {-1, -1};
    if (start.wejscie_z_potoku != nullptr) {
        if (!potok(wejscie)) {
            throw std::runtime_error("pipe");
        }
    }
    int raport[2] = {-1, -1};
    int sterowanie[2] = {-1, -1};
    if (start.jako_zadanie) {
        if (!potok(raport) || !potok(sterowanie)) {
            throw std::runtime_error("pipe");
        }
    }
    int pid_programu[2] = {-1, -1};
    if (start.pierwszy_w_przestrzeni_pid && !potok(pid_programu)) {
        throw std::runtime_error("pipe");
    }
    const pid_t rodzic = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        z_rodzicem(rodzic);
        // Only the test holds the master: closing it hangs the terminal up, also for a
        // job whose shell is this forked child.
        close(master_);
        w_terminalu(slave_, wejscie[0], raport[1], sterowanie[0], pid_programu[1], start);
    }
    sesja_ = pid_;
    program_ = pid_;
    if (start.jako_zadanie) {
        close(raport[1]);
        close(sterowanie[0]);
        raport_ = raport[0];
        sterowanie_ = sterowanie[1];
        if (read(raport_, &zadanie_, sizeof zadanie_) != sizeof zadanie_) {
            throw std::runtime_error("the shell started no job");
        }
        program_ = zadanie_;
    }
    if (start.pierwszy_w_przestrzeni_pid) {
        close(pid_programu[1]);
        const bool przeczytany =
            read(pid_programu[0], &program_, sizeof program_) == sizeof program_;
        close(pid_programu[0]);
        if (!przeczytany) {
            throw std::runtime_error("no program in a new PID namespace");
        }
    }
    if (start.przez_powloke) {
        program_ = dziecko(program_);
    }
    if (start.wejscie_z_potoku != nullptr) {
        const std::string &bajty = *start.wejscie_z_potoku;
        close(wejscie[0]);
        // Small enough for the pipe's buffer: written whole before the program reads.
        const ssize_t n = write(wejscie[1], bajty.data(), bajty.size());
        close(wejscie[1]);
        if (n != static_cast<ssize_t>(bajty.size())) {
            throw std::runtime_error("write to pipe");
        }
    }
}

// Whatever is left of the job, a wrapper's child whose parent died first included, is
// still in the job's group. Its processes are killed one by one, as the session's in that
// group: once the group's last process is gone, its id may be another's.
Terminal::~Terminal()
{
    if (zadanie_ > 0) {
        zabij_w_sesji(sesja_, zadanie_);
    }
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    close(slave_);
    if (raport_ >= 0) {
        close(raport_);
        close(sterowanie_);
    }
}

bool Terminal::wstrzymany(std::chrono::milliseconds limit) const
{
    pollfd p{raport_, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, static_cast<int>(limit.count())) > 0 && read(raport_, &c, 1) == 1;
}

void Terminal::do_powloki(char polecenie) const
{
    if (write(sterowanie_, &polecenie, 1) != 1) {
        throw std::runtime_error("write to the shell");
    }
}

void Terminal::przywroc_tryb() const
{
    do_powloki('r');
    odpowiedz_powloki('r');
}

void Terminal::stty(const termios &tryb) const
{
    do_powloki('m');
    if (write(sterowanie_, &tryb, sizeof tryb) != sizeof tryb) {
        throw std::runtime_error("write to the shell");
    }
    odpowiedz_powloki('r');
}

void Terminal::z_zewnatrz(const termios &tryb) const
{
    tcsetattr(slave_, TCSANOW, &tryb);
}

void Terminal::stty_intr(char znak) const
{
    do_powloki('s');
    do_powloki(znak);
    odpowiedz_powloki('r');
}

std::string Terminal::linia_powloki(std::chrono::milliseconds limit) const
{
    do_powloki('l');
    return odpowiedz_powloki('\0', limit);
}

std::string Terminal::odpowiedz_powloki(char koniec, std::chrono::milliseconds limit) const
{
    std::string odpowiedz;
    for (;;) {
        pollfd p{raport_, POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0 || read(raport_, &c, 1) != 1 ||
            c == koniec) {
            return odpowiedz;
        }
        odpowiedz += c;
    }
}

namespace {

// The fields of /proc/<pid>/stat after the command's name, which may hold spaces.
std::vector<std::string> pola_stat(pid_t pid)
{
    std::vector<std::string> pola;
    FILE *plik = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (plik == nullptr) {
        return pola;
    }
    std::string tekst;
    for (int c = std::fgetc(plik); c != EOF; c = std::fgetc(plik)) {
        tekst += static_cast<char>(c);
    }
    std::fclose(plik);
    std::istringstream reszta(tekst.substr(tekst.rfind(')') + 1));
    for (std::string pole; reszta >> pole;) {
        pola.push_back(pole);
    }
    return pola;
}

} // namespace

char Terminal::stan() const
{
    return stan_procesu(program_);
}

char Terminal::ustalony_stan(std::chrono::milliseconds limit) const
{
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;
    char ostatni = 'R';
    for (int z_rzedu = 0; z_rzedu < 3 && pozostalo_ms(do_kiedy) > 0;) {
        const char teraz = stan();
        z_rzedu = teraz != 'R' && teraz == ostatni ? z_rzedu + 1 : 0;
        ostatni = teraz;
        std::this_thread::sleep_for(10ms);
    }
    return ostatni;
}

std::chrono::microseconds czas_procesora(pid_t pid)
{
    const auto pola = pola_stat(pid);
    if (pola.size() < 13) {
        return {};
    }
    // utime and stime, the 14th and 15th fields, in clock ticks
    const long long tykniecia = std::stoll(pola[11]) + std::stoll(pola[12]);
    return std::chrono::microseconds(tykniecia * 1000000 / sysconf(_SC_CLK_TCK));
}

std::chrono::microseconds Terminal::czas_procesora_teraz() const
{
    return ::czas_procesora(program_);
}

void Terminal::rozlacz()
{
    close(master_);
    master_ = -1;
}

void Terminal::zmien_okno(unsigned short wiersze, unsigned short kolumny) const
{
    okno(master_, wiersze, kolumny);
}

void Terminal::pisz(const std::string &bajty) const
{
    if (write(master_, bajty.data(), bajty.size()) != static_cast<ssize_t>(bajty.size())) {
        throw std::runtime_error("write to terminal");
    }
}

bool Terminal::czytaj(std::chrono::milliseconds limit)
{
    return doczytaj(master_, ekran_, limit);
}

bool Terminal::czekaj_na(const std::string &koniec, std::chrono::milliseconds limit)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;
    const auto zgadza_sie = [&] {
        return ekran_.size() >= koniec.size() &&
               ekran_.compare(ekran_.size() - koniec.size(), koniec.size(), koniec) == 0;
    };
    while (!zgadza_sie()) {
        const int ms = pozostalo_ms(do_kiedy);
        if (ms == 0) {
            return false;
        }
        czytaj(std::chrono::milliseconds(ms));
    }
    return true;
}

std::string Terminal::w_ciagu(std::chrono::milliseconds czas)
{
    const std::size_t bylo = ekran_.size();
    const auto do_kiedy = std::chrono::steady_clock::now() + czas;
    while (pozostalo_ms(do_kiedy) > 0) {
        czytaj(std::chrono::milliseconds(pozostalo_ms(do_kiedy)));
    }
    return ekran_.substr(bylo);
}

int Terminal::koniec(std::chrono::milliseconds limit)
{
    const int status = poczekaj(pid_, std::chrono::steady_clock::now() + limit, &czas_procesora_);
    pid_ = -1;
    while (czytaj(0ms)) {
    }
    return status;
}

std::string Terminal::widoczne() const
{
    std::string tekst = bez_sterowania(ekran_);
    tekst.erase(std::remove(tekst.begin(), tekst.end(), '\n'), tekst.end());
    return tekst;
}

bool Terminal::czekaj_na_widoczne(const std::string &tekst, std::chrono::milliseconds limit)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::size_t gdzie = widoczne().find(tekst, widoczne_od_);
        if (gdzie != std::string::npos) {
            widoczne_od_ = gdzie + tekst.size();
            return true;
        }
        const int ms = pozostalo_ms(do_kiedy);
        if (ms == 0) {
            return false;
        }
        czytaj(std::chrono::milliseconds(std::min(ms, 100)));
    }
}

termios Terminal::tryb() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

termios edytor_basha(termios tryb)
{
    tryb.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tryb.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR);
    return tryb;
}

termios edytor_fisha(termios tryb)
{
    return tryb_pauzy(edytor_basha(tryb));
}

termios tryb_pauzy(termios tryb)
{
    tryb.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    tryb.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tryb.c_cc[VMIN] = 1;
    tryb.c_cc[VTIME] = 0;
    return tryb;
}

bool skonczony(char stan)
{
    return stan == '?' || stan == 'Z' || stan == 'X';
}

bool ten_sam_tryb(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios ze_stty(const std::string &zapis)
{
    std::vector<unsigned long> pola;
    std::istringstream tekst(zapis);
    for (std::string pole; std::getline(tekst, pole, ':');) {
        pola.push_back(std::stoul(pole, nullptr, 16));
    }
    if (pola.size() < 4 + NCCS) {
        throw std::runtime_error("not a mode from stty -g: " + zapis);
    }
    termios t{};
    t.c_iflag = static_cast<tcflag_t>(pola[0]);
    t.c_oflag = static_cast<tcflag_t>(pola[1]);
    t.c_cflag = static_cast<tcflag_t>(pola[2]);
    t.c_lflag = static_cast<tcflag_t>(pola[3]);
    for (std::size_t i = 0; i < NCCS; ++i) {
        t.c_cc[i] = static_cast<cc_t>(pola[4 + i]);
    }
    return t;
}

namespace {

// The last byte of the control sequence whose ESC is at `i`.
std::size_t koniec_sekwencji(const std::string &bajty, std::size_t i)
{
    const std::size_t n = bajty.size();
    const char rodzaj = i + 1 < n ? bajty[++i] : '\0';
    if (rodzaj == '[') { // CSI: parameters and intermediates, then a final byte
        while (++i < n && (bajty[i] < 0x40 || bajty[i] > 0x7e)) {
        }
    } else if (rodzaj == ']') { // OSC: up to BEL, or ESC and a backslash
        while (++i < n && bajty[i] != '\a' && bajty[i] != '\x1b') {
        }
        i += i < n && bajty[i] == '\x1b' ? 1 : 0;
    } else if (rodzaj == '(' || rodzaj == ')') { // a character set: one byte more
        ++i;
    }
    return i;
}

} // namespace

std::string bez_sterowania(const std::string &bajty)
{
    const std::string wymazanie = "\b \b";
    std::string tekst;
    for (std::size_t i = 0; i < bajty.size(); ++i) {
        const auto c = static_cast<unsigned char>(bajty[i]);
        if (c == 0x1b) {
            i = koniec_sekwencji(bajty, i);
        } else if (bajty.compare(i, wymazanie.size(), wymazanie) == 0) {
            if (!tekst.empty() && tekst.back() != '\n') {
                tekst.pop_back();
            }
            i += wymazanie.size() - 1;
        } else if (c == '\n' || (c >= 0x20 && c != 0x7f)) {
            tekst += static_cast<char>(c);
        }
    }
    return tekst;
}

std::vector<pid_t> sesji(pid_t sesja, pid_t grupa)
{
    std::vector<pid_t> pidy;
    DIR *katalog = opendir("/proc");
    if (katalog == nullptr) {
        return pidy;
    }
    while (const dirent *wpis = readdir(katalog)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(wpis->d_name));
        if (pid <= 0) {
            continue;
        }
        const auto pola = pola_stat(pid);
        if (pola.size() > 3 && !skonczony(pola[0][0]) && std::atoi(pola[3].c_str()) == sesja &&
            (grupa == 0 || std::atoi(pola[2].c_str()) == grupa)) {
            pidy.push_back(pid);
        }
    }
    closedir(katalog);
    return pidy;
}

pid_t program_w_sesji(pid_t sesja)
{
    char program[PATH_MAX];
    if (realpath(CWICZENIA_PROGRAM, program) == nullptr) {
        return -1;
    }
    for (const pid_t pid : sesji(sesja)) {
        char plik[PATH_MAX];
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        const ssize_t n = readlink(exe.c_str(), plik, sizeof plik - 1);
        if (n > 0 && std::string(plik, static_cast<std::size_t>(n)) == program) {
            return pid;
        }
    }
    return -1;
}

std::uint64_t przelaczenia(pid_t pid)
{
    // A stopping process is stopped ('T') as its parent is told, and switched out after;
    // reading its system call waits for that switch (the kernel's wait_task_inactive).
    {
        std::ifstream wywolanie("/proc/" + std::to_string(pid) + "/syscall");
        std::string nic;
        std::getline(wywolanie, nic);
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::uint64_t razem = 0;
    for (std::string linia; std::getline(status, linia);) {
        // voluntary_ctxt_switches and nonvoluntary_ctxt_switches
        const auto dwukropek = linia.find("ctxt_switches:");
        if (dwukropek != std::string::npos) {
            razem += std::stoull(linia.substr(dwukropek + 14));
        }
    }
    return razem;
}

Plik::Plik()
{
    close(mkstemp(nazwa_.data()));
}

Plik::~Plik()
{
    unlink(nazwa_.data());
}

std::string Plik::tresc() const
{
    std::ifstream f(nazwa_.data(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

bool spelni_sie(const std::function<bool()> &warunek, std::chrono::milliseconds limit)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;
    while (!warunek()) {
        if (std::chrono::steady_clock::now() > do_kiedy) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

char stan_procesu(pid_t pid)
{
    const auto pola = pola_stat(pid);
    return pola.empty() ? '?' : pola[0][0];
}

pid_t rodzic(pid_t pid)
{
    const auto pola = pola_stat(pid);
    return pola.size() > 1 ? static_cast<pid_t>(std::atoi(pola[1].c_str())) : -1;
}

namespace {

// Each shell interactive, with no configuration of the user's, its prompt "@@ " (from PS1,
// or for mksh and dash the file that ENV names, for fish a function).
std::vector<std::string> argv_powloki(const std::string &nazwa)
{
    if (nazwa == "bash") {
        return {"bash", "--norc", "--noprofile", "-i"};
    }
    if (nazwa == "zsh") {
        return {"zsh", "-f", "-i"};
    }
    if (nazwa == "fish") {
        return {"fish", "--no-config", "-i", "-C",
                "function fish_prompt; printf '@@ '; end; function fish_title; end"};
    }
    return {nazwa, "-i"};
}

} // namespace

bool Powloka::jest(const std::string &nazwa)
{
    const char *sciezka = std::getenv("PATH");
    std::istringstream katalogi(sciezka != nullptr ? sciezka : "/usr/bin:/bin");
    for (std::string katalog; std::getline(katalogi, katalog, ':');) {
        katalog += "/";
        katalog += nazwa;
        if (access(katalog.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

Powloka::Powloka(const std::string &nazwa) : nazwa_(nazwa)
{
    std::array<char, 32> dom{"/tmp/cwiczenia-dom-XXXXXX"};
    if (mkdtemp(dom.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    dom_ = dom.data();
    std::ofstream(dom_ + "/.profile") << "PS1='@@ '\n";
    nowy_terminal(master_, slave_);
    const std::vector<std::string> srodowisko = {
        "HOME=" + dom_,           "XDG_CONFIG_HOME=" + dom_,   "XDG_DATA_HOME=" + dom_,
        "XDG_CACHE_HOME=" + dom_, "ENV=" + dom_ + "/.profile", "PS1=@@ ",
        "INPUTRC=/dev/null",      "HISTFILE=/dev/null"};
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        z_rodzicem(test);
        close(master_);
        czysty_start();
        for (const char *zmienna : {"BASH_ENV", "PROMPT_COMMAND", "ZDOTDIR", "CDPATH", "PROMPT",
                                    "RPROMPT", "PS0", "TMOUT"}) {
            unsetenv(zmienna);
        }
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd) {
            dup2(slave_, fd);
        }
        const rlimit bez_zrzutu{0, 0}; // a job may die of Ctrl+\: no core files in the build tree
        setrlimit(RLIMIT_CORE, &bez_zrzutu);
        wykonaj(argv_powloki(nazwa), srodowisko);
    }
}

// Every process of the session: the shell, its jobs, and whatever they left behind (a
// wrapper's child whose parent died first). The shell, not reaped yet, keeps the
// session's id its own.
Powloka::~Powloka()
{
    zabij_w_sesji(pid_, 0);
    if (pid_ > 0) {
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    std::error_code blad;
    std::filesystem::remove_all(dom_, blad);
}

void Powloka::pisz(const std::string &bajty)
{
    oznacz();
    if (write(master_, bajty.data(), bajty.size()) != static_cast<ssize_t>(bajty.size())) {
        throw std::runtime_error("write to terminal");
    }
}

bool Powloka::czekaj(const std::function<bool(const std::string &)> &warunek,
                     std::chrono::milliseconds limit)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + limit;
    // Also without output: the condition may be on the terminal's foreground.
    while (!warunek(od_znaku())) {
        const int ms = pozostalo_ms(do_kiedy);
        if (ms == 0) {
            return false;
        }
        doczytaj(master_, ekran_, std::chrono::milliseconds(std::min(ms, 10)));
    }
    return true;
}

bool Powloka::czekaj_na(const std::string &tekst, std::chrono::milliseconds limit)
{
    return czekaj([&](const std::string &t) { return t.find(tekst) != std::string::npos; }, limit);
}

bool Powloka::przy_zachecie(std::chrono::milliseconds limit)
{
    const std::string zacheta = "@@ ";
    return czekaj(
        [&](const std::string &t) {
            return pierwszy_plan() == pid_ && t.size() >= zacheta.size() &&
                   t.compare(t.size() - zacheta.size(), zacheta.size(), zacheta) == 0;
        },
        limit);
}

pid_t Powloka::pierwszy_plan() const
{
    return tcgetpgrp(master_);
}

termios Powloka::tryb() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

void Powloka::rozlacz()
{
    close(master_);
    master_ = -1;
}

void Powloka::zmien_okno(unsigned short wiersze, unsigned short kolumny) const
{
    okno(master_, wiersze, kolumny);
}

Powloka::Proba Powloka::proba()
{
    const std::string linia =
        std::string("echo zy\"\"xw ") + (nazwa_ == "fish" ? "$status" : "$?") + "; stty -g";
    const std::string wynik = "\nzyxw ";
    pisz(linia + "\r");
    Proba p;
    // The line's echo, then what it writes: the status and the mode, a line each.
    const bool napisala = czekaj([&](const std::string &t) {
        const auto echo = t.find(linia);
        const auto od = echo == std::string::npos ? echo : t.find(wynik, echo + linia.size());
        const auto status = od == std::string::npos ? od : od + wynik.size();
        const auto tryb = status == std::string::npos ? status : t.find('\n', status);
        const auto koniec = tryb == std::string::npos ? tryb : t.find('\n', tryb + 1);
        if (koniec == std::string::npos) {
            return false;
        }
        p.status = t.substr(status, tryb - status);
        p.tryb = t.substr(tryb + 1, koniec - tryb - 1);
        return true;
    });
    p.dziala = napisala && przy_zachecie();
    return p;
}
