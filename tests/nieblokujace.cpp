// Runs a command with one of its descriptors made non-blocking, as a process manager that
// shares a non-blocking pipe leaves it: nieblokujace DESCRIPTOR COMMAND [ARGUMENT...]
// The command dies with the shell that started it, which dies with the test, so that a
// test killed outright leaves no program behind.

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        return 127;
    }
#ifdef __linux__
    const pid_t powloka = getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != powloka) {
        return 127;
    }
#endif
    const int deskryptor = std::atoi(argv[1]);
    const int flagi = fcntl(deskryptor, F_GETFL);
    if (flagi < 0 || fcntl(deskryptor, F_SETFL, flagi | O_NONBLOCK) != 0) {
        return 127;
    }
    execvp(argv[2], argv + 2);
    return 127;
}
