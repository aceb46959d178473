// Preloaded into the program by the terminal tests: holds a pause between the bytes of one
// key, so that a test can type the rest of the key, or the next answer, at a known point.
// A wait for a further byte of a key is a ppoll() or pselect() on a terminal other than
// the standard streams, for less than a second. The environment says what to do:
//   CWICZENIA_RESZTA=file       as each such wait ends, one letter is appended: 't' where
//                               its time ran out, 'i' where a signal cut it short, 'w'
//                               for input; after 't' and 'i' the program is held until
//                               the terminal has input, for ten seconds at most
//   CWICZENIA_RESZTA_SYGNAL=n   raised in the program just before the first such wait,
//                               so that the signal cuts it short

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

namespace {

template <typename F> F prawdziwa(const char *nazwa)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nazwa));
}

using Ppoll = int (*)(pollfd *, nfds_t, const timespec *, const sigset_t *);

bool na_reszte(int fd, const timespec *czas)
{
    return fd > 2 && czas != nullptr && czas->tv_sec == 0 && isatty(fd) == 1;
}

// Read before the program's first wait, never in a signal handler.
const char *plik()
{
    static const char *const p = std::getenv("CWICZENIA_RESZTA");
    return p;
}

std::atomic<bool> przed_pierwsza{true};

void przed(int fd, const timespec *czas)
{
    static const char *const s = std::getenv("CWICZENIA_RESZTA_SYGNAL");
    plik();
    if (na_reszte(fd, czas) && s != nullptr && przed_pierwsza.exchange(false)) {
        raise(std::atoi(s));
    }
}

// Notes how the wait ended, and holds the program until the terminal has input.
int po(int fd, const timespec *czas, int wynik)
{
    const int blad = errno;
    if (!na_reszte(fd, czas) || plik() == nullptr) {
        return wynik;
    }
    const char litera = wynik > 0 ? 'w' : wynik == 0 ? 't' : 'i';
    const int zapis = open(plik(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (zapis >= 0) {
        if (write(zapis, &litera, 1) != 1) {
            // Nothing to do: the test waits for the letter in vain and fails.
        }
        close(zapis);
    }
    if (litera != 'w') {
        static const auto f = prawdziwa<Ppoll>("ppoll");
        sigset_t wszystkie;
        sigfillset(&wszystkie);
        pollfd terminal{fd, POLLIN, 0};
        const timespec dziesiec{10, 0};
        f(&terminal, 1, &dziesiec, &wszystkie);
    }
    errno = blad;
    return wynik;
}

} // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" int ppoll(pollfd *fds, nfds_t n, const timespec *czas, const sigset_t *maska)
{
    static const auto f = prawdziwa<Ppoll>("ppoll");
    const int fd = n == 1 ? fds[0].fd : -1;
    przed(fd, czas);
    return po(fd, czas, f(fds, n, czas, maska));
}

extern "C" int pselect(int n, fd_set *odczyt, fd_set *zapis, fd_set *wyjatki, const timespec *czas,
                       const sigset_t *maska)
{
    static const auto f =
        prawdziwa<int (*)(int, fd_set *, fd_set *, fd_set *, const timespec *, const sigset_t *)>(
            "pselect");
    const int fd =
        n > 0 && n <= FD_SETSIZE && odczyt != nullptr && FD_ISSET(n - 1, odczyt) ? n - 1 : -1;
    przed(fd, czas);
    return po(fd, czas, f(n, odczyt, zapis, wyjatki, czas, maska));
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
