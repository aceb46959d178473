#include "bufory.h"

#include <ios>
#include <string_view>

namespace {

constexpr std::string_view znacznik_kolejnosci = "\xef\xbb\xbf"; // UTF-8 byte order mark

[[noreturn]] void blad_odczytu()
{
    throw std::ios_base::failure("standard input cannot be read");
}

} // namespace

WejscieStandardowe::int_type WejscieStandardowe::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (blad_) {
        blad_odczytu();
    }
    std::size_t mam = 0;
    // At the start, read on while what has come could still be the byte order mark: a
    // pipe may bring it a byte at a time.
    for (;;) {
        const long n = czytaj(0, bufor_.data() + mam, bufor_.size() - mam);
        if (n < 0) {
            blad_ = true;
            if (mam == 0) {
                blad_odczytu();
            }
            break; // what came before the error is read first
        }
        mam += static_cast<std::size_t>(n);
        const std::string_view przeczytane(bufor_.data(), mam);
        if (n == 0 || !poczatek_ || mam >= znacznik_kolejnosci.size() ||
            znacznik_kolejnosci.substr(0, mam) != przeczytane) {
            break;
        }
    }
    const bool znacznik =
        poczatek_ && std::string_view(bufor_.data(), mam).substr(0, 3) == znacznik_kolejnosci;
    poczatek_ = false;
    setg(bufor_.data(), bufor_.data() + (znacznik ? znacznik_kolejnosci.size() : 0),
         bufor_.data() + mam);
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // Nothing yet but the mark (or nothing at all): what follows it, or the end.
    return mam == 0 ? traits_type::eof() : underflow();
}

WyjscieStandardowe::int_type WyjscieStandardowe::overflow(int_type c)
{
    if (sync() != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int WyjscieStandardowe::sync()
{
    const char *skad = pbase();
    bool zapisane = true;
    while (zapisane && skad < pptr()) {
        const long n = pisz(1, skad, static_cast<std::size_t>(pptr() - skad));
        zapisane = n > 0;
        skad += zapisane ? n : 0;
    }
    // What could not be written is dropped with the error, so that nothing written once
    // is written again.
    setp(bufor_.data(), bufor_.data() + bufor_.size());
    return zapisane ? 0 : -1;
}
