// Preloaded into the program by the terminal tests: poll() answers POLLNVAL at once for
// a terminal, as macOS's poll() does for every device. Other descriptors go to the C
// library's poll().

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

// The C library declares it with reserved names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int poll(pollfd *fds, nfds_t n, int timeout)
{
    int terminale = 0;
    for (nfds_t i = 0; i < n; ++i) {
        fds[i].revents = isatty(fds[i].fd) != 0 ? POLLNVAL : 0;
        terminale += fds[i].revents != 0 ? 1 : 0;
    }
    if (terminale > 0) {
        return terminale;
    }
    using Poll = int (*)(pollfd *, nfds_t, int);
    static const auto prawdziwy = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    return prawdziwy(fds, n, timeout);
}
