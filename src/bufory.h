#pragma once

// The program's own buffers over standard input and output, installed by the driver in
// place of the standard library's, so that a read error is told from the end of the input
// and a non-blocking pipe is waited out: the standard library's read through C stdio
// (sync_with_stdio), which ends the input at a read error or EAGAIN as at its end.

#include <array>
#include <cstddef>
#include <streambuf>

// Standard input. A UTF-8 byte order mark at its very start is skipped, and nowhere else.
// A read error throws std::ios_base::failure, again on every later read: the reader takes
// it as the end of the input and marks the stream bad.
class WejscieStandardowe : public std::streambuf {
protected:
    int_type underflow() override;

private:
    std::array<char, 8192> bufor_{};
    bool poczatek_ = true;
    bool blad_ = false;
};

// Standard output: written out when full and on every flush. A write error fails the
// flush, so the stream goes bad.
class WyjscieStandardowe : public std::streambuf {
public:
    WyjscieStandardowe() { setp(bufor_.data(), bufor_.data() + bufor_.size()); }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    std::array<char, 8192> bufor_{};
};

// One platform's read and write of a standard descriptor (0 or 1): repeated when a signal
// interrupts it, and waiting while a descriptor left non-blocking is not ready. A read
// returns the bytes read, 0 at the end, -1 on an error; a write the bytes written (at least
// one), or -1 on an error.
long czytaj(int deskryptor, char *dokad, std::size_t ile);
long pisz(int deskryptor, const char *skad, std::size_t ile);
