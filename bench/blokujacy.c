/* The floor for a pause waiting for a key: the pause's own mode, one byte read from the
   terminal by a read(2) that blocks until it comes, then the mode from before and the line
   end the program writes after its pause. Only the wait differs from the pause. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(void)
{
    struct termios przed;
    struct termios pauzy;
    unsigned char bajt;
    ssize_t n;
    int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0 || tcgetattr(tty, &przed) != 0) {
        return 1;
    }
    pauzy = przed;
    pauzy.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
    pauzy.c_iflag &= ~(tcflag_t)IXON;
    pauzy.c_cc[VMIN] = 1;
    pauzy.c_cc[VTIME] = 0;
    if (tcsetattr(tty, TCSANOW, &pauzy) != 0) {
        return 1;
    }
    n = read(tty, &bajt, 1);
    tcsetattr(tty, TCSANOW, &przed);
    if (write(STDOUT_FILENO, "\n", 1) != 1 || n != 1) {
        return 1;
    }
    return 0;
}
