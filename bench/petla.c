/* The floor for the re-prompt loop: the same I/O in plain C, one write per prompt,
   buffered reads, strtod. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    char slowo[4096];
    for (;;) {
        fputs("Wprowadz dlugosc boku: ", stdout);
        fflush(stdout);
        if (scanf("%4095s", slowo) != 1) {
            return 0;
        }
        if (strtod(slowo, NULL) > 0) {
            return 0;
        }
        fputs("Wprowadz dodatnia wartosc.\n", stdout);
    }
}
