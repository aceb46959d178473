// Preloaded into the program by the terminal tests: poll() and ppoll() answer POLLNVAL at
// once for a terminal, as macOS's poll() does for every device. Other descriptors go to
// the C library's.

#include <csignal>
#include <ctime>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The number of terminals among the descriptors, each marked POLLNVAL.
int terminale(pollfd *fds, nfds_t n)
{
    int ile = 0;
    for (nfds_t i = 0; i < n; ++i) {
        fds[i].revents = isatty(fds[i].fd) != 0 ? POLLNVAL : 0;
        ile += fds[i].revents != 0 ? 1 : 0;
    }
    return ile;
}

template <typename F> F prawdziwa(const char *nazwa)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nazwa));
}

} // namespace

// The C library declares them with reserved names of its own.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" int poll(pollfd *fds, nfds_t n, int timeout)
{
    static const auto f = prawdziwa<int (*)(pollfd *, nfds_t, int)>("poll");
    const int ile = terminale(fds, n);
    return ile > 0 ? ile : f(fds, n, timeout);
}

extern "C" int ppoll(pollfd *fds, nfds_t n, const timespec *czas, const sigset_t *maska)
{
    static const auto f =
        prawdziwa<int (*)(pollfd *, nfds_t, const timespec *, const sigset_t *)>("ppoll");
    const int ile = terminale(fds, n);
    return ile > 0 ? ile : f(fds, n, czas, maska);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
