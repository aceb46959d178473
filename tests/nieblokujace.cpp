// Runs a command with one of its descriptors made non-blocking, as a process manager that
// shares a non-blocking pipe leaves it: nieblokujace DESCRIPTOR COMMAND [ARGUMENT...]

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        return 127;
    }
    const int deskryptor = std::atoi(argv[1]);
    const int flagi = fcntl(deskryptor, F_GETFL);
    if (flagi < 0 || fcntl(deskryptor, F_SETFL, flagi | O_NONBLOCK) != 0) {
        return 127;
    }
    execvp(argv[2], argv + 2);
    return 127;
}
