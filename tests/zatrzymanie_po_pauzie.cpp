// Preloaded into the program by a terminal test: the first time the program puts a line
// mode back on its terminal (a pause that has read its key), SIGTSTP is raised, as by a
// Ctrl+Z typed at that instant. Every signal is blocked there, so the stop comes once the
// pause has given its signals back.

#include <csignal>

#include <dlfcn.h>
#include <termios.h>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int tcsetattr(int fd, int kiedy, const termios *tryb)
{
    using Tcsetattr = int (*)(int, int, const termios *);
    static const auto prawdziwy = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
    static bool zatrzymany = false;
    const int wynik = prawdziwy(fd, kiedy, tryb);
    if (!zatrzymany && (tryb->c_lflag & ICANON) != 0) {
        zatrzymany = true;
        raise(SIGTSTP);
    }
    return wynik;
}
