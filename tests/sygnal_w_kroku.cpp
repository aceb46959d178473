// Preloaded into the program by the terminal tests: counts the key pause's terminal calls
// (tcgetattr, tcsetattr, and read of a terminal other than the standard streams) and
// delivers one signal just before or just after the k-th of them, so that a test can put
// a signal between any two steps of a pause. The environment says what to do:
//   CWICZENIA_KROK=k            the call, counted from 1 over the whole run
//   CWICZENIA_KIEDY=przed|po    just before it, or just after it has returned
//   CWICZENIA_SYGNAL=n          the signal, raised in the program itself
//   CWICZENIA_KROKI=file        every call appended to the file as it is made, one letter
//                               each (g tcgetattr, s tcsetattr of a mode without line
//                               editing, S of one with it, r read), and '!' just before
//                               the signal is raised
//   CWICZENIA_NAJPIERW=n        a signal raised first, as the first read of the terminal
//                               begins, before that read is counted, so that the calls
//                               of its handler are counted among the steps; '+' in the
//                               file marks it
//   CWICZENIA_ZMIANY=file       an 's' appended for every tcsetattr of a mode without line
//                               editing that the terminal took
//   CWICZENIA_TRZYMAJ=file      instead of a signal, the program is held at the step until
//                               the test writes to the file (30 s at most), so that a test
//                               lets the program go on once something else has happened:
//                               a shell that has taken a wrapper's stop, say, while the
//                               program's handler has yet to act
// Without CWICZENIA_KROK nothing is raised at a step, and the file only lists the calls.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Ustawienia {
    long krok = 0;
    bool przed = false;
    int sygnal = 0;
    int najpierw = 0;
    const char *kroki = nullptr;
    const char *zmiany = nullptr;
    const char *trzymaj = nullptr;
};

// Read once, before the program's first terminal call, never in a signal handler.
const Ustawienia &ustawienia()
{
    static const Ustawienia u = [] {
        Ustawienia w;
        if (const char *k = std::getenv("CWICZENIA_KROK")) {
            w.krok = std::strtol(k, nullptr, 10);
        }
        const char *kiedy = std::getenv("CWICZENIA_KIEDY");
        w.przed = kiedy != nullptr && std::strcmp(kiedy, "przed") == 0;
        if (const char *s = std::getenv("CWICZENIA_SYGNAL")) {
            w.sygnal = static_cast<int>(std::strtol(s, nullptr, 10));
        }
        if (const char *s = std::getenv("CWICZENIA_NAJPIERW")) {
            w.najpierw = static_cast<int>(std::strtol(s, nullptr, 10));
        }
        w.kroki = std::getenv("CWICZENIA_KROKI");
        w.zmiany = std::getenv("CWICZENIA_ZMIANY");
        w.trzymaj = std::getenv("CWICZENIA_TRZYMAJ");
        return w;
    }();
    return u;
}

std::atomic<long> wywolania{0};

// Async-signal-safe: the pause's calls are also made in its signal handlers.
void zapisz(char litera, const char *plik = ustawienia().kroki)
{
    if (plik == nullptr) {
        return;
    }
    const int fd = open(plik, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (write(fd, &litera, 1) != 1) {
            // Nothing to do: the test sees the log cut short.
        }
        close(fd);
    }
}

// One counted call: the signal goes just before it (`przed`) or just after it.
class Krok {
public:
    explicit Krok(char litera) : numer_(++wywolania)
    {
        zapisz(litera);
        if (ustawienia().przed) {
            wyslij();
        }
    }
    ~Krok()
    {
        if (!ustawienia().przed) {
            wyslij();
        }
    }
    Krok(const Krok &) = delete;
    Krok &operator=(const Krok &) = delete;

private:
    void wyslij() const
    {
        const Ustawienia &u = ustawienia();
        if (numer_ != u.krok || (u.sygnal <= 0 && u.trzymaj == nullptr)) {
            return;
        }
        const int blad = errno; // the call's own, for its caller
        zapisz('!');
        if (u.trzymaj != nullptr) {
            trzymaj(u.trzymaj);
        } else {
            raise(u.sygnal);
        }
        errno = blad;
    }

    // Async-signal-safe too: until the file is not empty any more, looked at every
    // millisecond.
    static void trzymaj(const char *plik)
    {
        const timespec chwila{0, 1'000'000};
        struct stat st {};
        for (int i = 0; i < 30'000 && (stat(plik, &st) != 0 || st.st_size == 0); ++i) {
            nanosleep(&chwila, nullptr);
        }
    }
    long numer_;
};

template <typename F> F prawdziwa(const char *nazwa)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nazwa));
}

} // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" int tcgetattr(int fd, termios *tryb)
{
    static const auto f = prawdziwa<int (*)(int, termios *)>("tcgetattr");
    ustawienia();
    const Krok krok('g');
    return f(fd, tryb);
}

extern "C" int tcsetattr(int fd, int kiedy, const termios *tryb)
{
    static const auto f = prawdziwa<int (*)(int, int, const termios *)>("tcsetattr");
    const bool pauzy = (tryb->c_lflag & ICANON) == 0;
    const Krok krok(pauzy ? 's' : 'S');
    const int wynik = f(fd, kiedy, tryb);
    if (wynik == 0 && pauzy) {
        const int blad = errno;
        zapisz('s', ustawienia().zmiany);
        errno = blad;
    }
    return wynik;
}

extern "C" ssize_t read(int fd, void *bufor, size_t ile)
{
    static const auto f = prawdziwa<ssize_t (*)(int, void *, size_t)>("read");
    if (fd <= 2 || isatty(fd) == 0) {
        return f(fd, bufor, ile);
    }
    static std::atomic<bool> pierwszy{true};
    if (ustawienia().najpierw > 0 && pierwszy.exchange(false)) {
        zapisz('+');
        raise(ustawienia().najpierw);
    }
    const Krok krok('r');
    return f(fd, bufor, ile);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
