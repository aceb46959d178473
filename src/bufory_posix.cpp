// Reads and writes of the standard descriptors on POSIX systems.

#include "bufory.h"

#include <cerrno>

#include <sys/select.h>
#include <unistd.h>

namespace {

// Waits until the descriptor can be read (or written): the caller, or a process sharing
// the pipe with us, may have left it non-blocking. select(), not poll(): macOS's poll()
// does not support devices, and standard input may be a terminal.
bool gotowy(int deskryptor, bool do_zapisu)
{
    for (;;) {
        fd_set zbior;
        FD_ZERO(&zbior);
        FD_SET(deskryptor, &zbior);
        const int n = select(deskryptor + 1, do_zapisu ? nullptr : &zbior,
                             do_zapisu ? &zbior : nullptr, nullptr, nullptr);
        if (n > 0 || (n < 0 && errno != EINTR)) {
            return n > 0;
        }
    }
}

// The call again after a signal, and after EAGAIN once the descriptor is ready.
template <typename Wywolanie> long powtarzaj(int deskryptor, bool do_zapisu, Wywolanie wywolanie)
{
    for (;;) {
        const long n = wywolanie();
        if (n >= 0) {
            return n;
        }
        const bool nie_gotowy = errno == EAGAIN || errno == EWOULDBLOCK;
        if (nie_gotowy ? !gotowy(deskryptor, do_zapisu) : errno != EINTR) {
            return -1;
        }
    }
}

} // namespace

long czytaj(int deskryptor, char *dokad, std::size_t ile)
{
    return powtarzaj(deskryptor, false, [&] { return read(deskryptor, dokad, ile); });
}

long pisz(int deskryptor, const char *skad, std::size_t ile)
{
    return powtarzaj(deskryptor, true, [&] { return write(deskryptor, skad, ile); });
}
