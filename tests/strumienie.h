#pragma once

// The standard streams switched to strings while an object of this class lives, for the
// exercises run in-process. The output is bounded: an exercise that writes without end
// (a re-prompt spinning on a failed stream) throws Przepelnienie at the bound, within a
// fraction of a second, instead of growing the test until the machine has no memory.

#include "teksty.h"

#include <ios>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

struct Przepelnienie : std::length_error {
    Przepelnienie() : std::length_error("an exercise wrote more than the test allows") {}
};

class Strumienie {
public:
    Strumienie();
    ~Strumienie();
    Strumienie(const Strumienie &) = delete;
    Strumienie &operator=(const Strumienie &) = delete;

    // New input, with the input stream's state cleared; the output so far is dropped.
    void podaj(std::string_view wejscie);
    // The same from a buffer of the caller's, which must outlive its use.
    void podaj(std::streambuf &wejscie);
    const std::string &wyjscie() const { return wy_.tekst; }
    // What the exercises have left unread.
    static std::string reszta();

private:
    struct Bufor : std::streambuf {
        std::string tekst;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *s, std::streamsize n) override;
        void dopisz(const char *s, std::size_t n);
    };

    std::istringstream we_;
    Bufor wy_;
    std::streambuf *stare_we_;
    std::streambuf *stare_wy_;
    std::ios stary_stan_{nullptr}; // cout's format and exception mask
};
