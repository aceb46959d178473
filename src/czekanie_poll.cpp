// The wait on a terminal where poll() works on one (Linux, the BSDs): at any descriptor
// number, which select() cannot promise.

#include "czekanie.h"

#include <poll.h>

int czekaj(int tty, const timespec &czas, const sigset_t &otwarte)
{
    pollfd terminal{tty, POLLIN, 0};
    return ppoll(&terminal, 1, &czas, &otwarte);
}
