#pragma once

#include <csignal>
#include <ctime>

// Waits until the terminal `tty` has input (or says it is ready: the end of its input, a
// hang-up), a signal comes, or `czas` is up, with the signal mask `otwarte` in force while
// it waits. Returns above 0 for the terminal, 0 for the time, -1 for a signal.
int czekaj(int tty, const timespec &czas, const sigset_t &otwarte);
