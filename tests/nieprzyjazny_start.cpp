// Runs a command the way an unfriendly runner would: with the signals that nohup, a
// script's background job or a runner written in Python ignore, ignored, and SIGUSR2 and
// SIGCHLD blocked. The test binaries must pass under it all the same.
// Usage: nieprzyjazny_start COMMAND [ARG...]

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: nieprzyjazny_start COMMAND [ARG...]\n", stderr);
        return 2;
    }
    for (const int sygnal :
         {SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGTERM, SIGALRM, SIGXFSZ, SIGPIPE, SIGTTOU}) {
        std::signal(sygnal, SIG_IGN);
    }
    sigset_t zablokowane;
    sigemptyset(&zablokowane);
    sigaddset(&zablokowane, SIGUSR2);
    sigaddset(&zablokowane, SIGCHLD);
    sigprocmask(SIG_BLOCK, &zablokowane, nullptr);
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
