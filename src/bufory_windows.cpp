// Reads and writes of the standard descriptors on Windows, through the C runtime's
// descriptors as the standard library's own buffers do there, so that text mode still
// turns CR LF into a line end and back. Nothing there is non-blocking, and no signal
// interrupts a call. The runtime counts in unsigned ints; our buffers are far smaller.

#include "bufory.h"

#include <io.h>

long czytaj(int deskryptor, char *dokad, std::size_t ile)
{
    return _read(deskryptor, dokad, static_cast<unsigned int>(ile));
}

long pisz(int deskryptor, const char *skad, std::size_t ile)
{
    return _write(deskryptor, skad, static_cast<unsigned int>(ile));
}
