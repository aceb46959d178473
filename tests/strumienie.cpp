/*
 * Swaps the buffers of std::cin and std::cout for the object's lifetime. podaj() sets new input
 * and empties the collected output. Bufor has no put area, so characters written pass through
 * overflow() or xsputn() to dopisz(), which enforces the bound.
 */
#include "strumienie.h"

#include <iostream>
#include <iterator>

Strumienie::Strumienie() : stare_we_(std::cin.rdbuf(we_.rdbuf())), stare_wy_(std::cout.rdbuf(&wy_))
{
    stary_stan_.copyfmt(std::cout);
    std::cin.clear();
    std::cout.clear();
    // The bound's exception must reach the test, not turn into a failed stream that the
    // exercise might go on writing to.
    std::cout.exceptions(std::ios::badbit);
}

Strumienie::~Strumienie()
{
    // rdbuf() also clears the stream state, so copyfmt() can restore the exception mask without
    // throwing over a leftover badbit.
    std::cin.rdbuf(stare_we_);
    std::cout.rdbuf(stare_wy_);
    std::cout.copyfmt(stary_stan_);
    std::cin.clear();
    std::cout.clear();
}

void Strumienie::podaj(std::string_view wejscie)
{
    we_.str(std::string(wejscie));
    podaj(*we_.rdbuf());
}

void Strumienie::podaj(std::streambuf &wejscie)
{
    std::cin.rdbuf(&wejscie);
    std::cin.clear();
    wy_.tekst.clear();
}

std::string Strumienie::reszta()
{
    std::cin.clear();
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
}

void Strumienie::Bufor::dopisz(const char *s, std::size_t n)
{
    // The size never exceeds the bound, so the subtraction cannot wrap; with 6 bytes left, writing
    // 7 throws and appends none.
    if (n > najwiecej_wyjscia - tekst.size()) {
        throw Przepelnienie();
    }
    tekst.append(s, n);
}

Strumienie::Bufor::int_type Strumienie::Bufor::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char z = traits_type::to_char_type(c);
        dopisz(&z, 1);
    }
    return traits_type::not_eof(c);
}

std::streamsize Strumienie::Bufor::xsputn(const char *s, std::streamsize n)
{
    dopisz(s, static_cast<std::size_t>(n));
    return n;
}
