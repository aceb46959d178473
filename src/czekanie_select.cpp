// The wait on a terminal where poll() does not work on one (macOS answers POLLNVAL for
// every device): select() below FD_SETSIZE. A descriptor at or above it (the caller left
// that many open) cannot be put in a select() set, so there the terminal is looked at on
// a clock: every 50 ms while a wait of a second or more runs, every 10 ms in a shorter one.
// The clock sees only queued bytes, not the end of input in a line mode.

#include "czekanie.h"

#include <sys/ioctl.h>
#include <sys/select.h>

namespace {

constexpr long milisekunda = 1'000'000;

long nanosekundy(const timespec &czas)
{
    return czas.tv_sec * 1000 * milisekunda + czas.tv_nsec;
}

int na_zegarze(int tty, const timespec &czas, const sigset_t &otwarte)
{
    const long calosc = nanosekundy(czas);
    const timespec krok{0, (calosc >= 1000 * milisekunda ? 50 : 10) * milisekunda};
    for (long minelo = 0; minelo < calosc; minelo += krok.tv_nsec) {
        if (pselect(0, nullptr, nullptr, nullptr, &krok, &otwarte) != 0) {
            return -1;
        }
        int w_kolejce = 0;
        if (ioctl(tty, FIONREAD, &w_kolejce) != 0 || w_kolejce > 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace

int czekaj(int tty, const timespec &czas, const sigset_t &otwarte)
{
    if (tty >= FD_SETSIZE) {
        return na_zegarze(tty, czas, otwarte);
    }
    fd_set terminal;
    FD_ZERO(&terminal);
    FD_SET(tty, &terminal);
    return pselect(tty + 1, &terminal, nullptr, nullptr, &czas, &otwarte);
}
