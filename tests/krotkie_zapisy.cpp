// Preloaded into the program by a dialogue test: write() writes at most a few bytes a call,
// as POSIX allows (a pipe or socket may take less than it is given), so that a writer that
// takes a short write for a whole one loses the rest.

#include <algorithm>
#include <cstddef>

#include <dlfcn.h>
#include <sys/types.h>

// The C library declares it with reserved names of its own.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void *bajty, std::size_t ile)
{
    constexpr std::size_t najwiecej = 7;
    using Write = ssize_t (*)(int, const void *, std::size_t);
    static const auto prawdziwy = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    return prawdziwy(fd, bajty, std::min(ile, najwiecej));
}
