#include "cwiczenia.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iostream>
#include <limits>
#include <streambuf>
#include <string>

namespace {

// Numbers are read by our own scanner over std::cin's buffer rather than by the
// standard library's number parsing, which accepts different tokens in libstdc++,
// libc++ and MSVC's library (inf, nan, hexadecimal, a dangling exponent).

using znaki = std::char_traits<char>;

bool odstep(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool cyfra(int c)
{
    return c >= '0' && c <= '9';
}

// The character at the input's position, or after moving on by one (`dalej`), or the end.
// A buffer that throws (the driver's on a read error, as libstdc++'s basic_filebuf does)
// ends the input there as its end does, and leaves the stream bad, as the standard
// library's own extractors do.
int znak(std::streambuf &we, bool dalej)
{
    try {
        return dalej ? we.snextc() : we.sgetc();
    } catch (...) {
        std::cin.setstate(std::ios::badbit);
        return znaki::eof();
    }
}

// Takes one token from standard input: an optional sign (`ujemna`) and digits, and for a
// real also one point and an exponent. Each digit before the exponent goes to
// `na_cyfre(digit, after the point)` as it is read, and the exponent's value, saturated,
// to `wykladnik`, so that a token of any length takes no more memory than a short one.
// The first character that cannot continue the token is left for the next read.
// Everything written so far goes out first, so the prompt is on screen. False, with the
// input failed for good, when no number stands there, when the input has failed or ended
// before, or when output can no longer be written: nobody would see the next prompt.
template <typename NaCyfre>
bool slowo(bool rzeczywista, bool &ujemna, long long &wykladnik, NaCyfre na_cyfre)
{
    std::cout.flush();
    std::streambuf *const we = std::cin.rdbuf();
    if (!std::cout || !std::cin.good() || we == nullptr) {
        std::cin.setstate(std::ios::failbit);
        return false;
    }
    int c = znak(*we, false);
    while (odstep(c)) {
        c = znak(*we, true);
    }
    const auto dalej = [&] { c = znak(*we, true); };
    const auto znak_liczby = [&] {
        const bool minus = c == '-';
        if (c == '+' || c == '-') {
            dalej();
        }
        return minus;
    };
    ujemna = znak_liczby();
    bool cyfry = false;
    const auto mantysa = [&](bool po_kropce) {
        for (; cyfra(c); dalej()) {
            cyfry = true;
            na_cyfre(c - '0', po_kropce);
        }
    };
    mantysa(false);
    if (rzeczywista) {
        if (c == '.') {
            dalej();
            mantysa(true);
        }
        if (cyfry && (c == 'e' || c == 'E')) {
            dalej();
            const bool ujemny = znak_liczby();
            constexpr long long nasycenie = 1000000000000000; // far beyond any double's
            cyfry = false; // an exponent without digits: not a number
            for (; cyfra(c); dalej()) {
                cyfry = true;
                wykladnik = std::min(wykladnik * 10 + (c - '0'), nasycenie);
            }
            wykladnik = ujemny ? -wykladnik : wykladnik;
        }
    }
    if (znaki::eq_int_type(c, znaki::eof())) {
        std::cin.setstate(std::ios::eofbit);
    }
    if (!cyfry) {
        std::cin.setstate(std::ios::failbit);
    }
    return cyfry;
}

// A whole number in the 32-bit range; beyond it the read fails. The value stops growing
// once it is beyond, however many digits follow.
bool calkowita(int &liczba)
{
    constexpr long long poza = 1LL << 32;
    bool ujemna = false;
    long long wykladnik = 0;
    long long wartosc = 0;
    if (!slowo(false, ujemna, wykladnik,
               [&](int c, bool) { wartosc = std::min(wartosc * 10 + c, poza); })) {
        return false;
    }
    const long long granica = ujemna ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    if (wartosc > granica) {
        std::cin.setstate(std::ios::failbit);
        return false;
    }
    liczba = static_cast<int>(ujemna ? -wartosc : wartosc);
    return true;
}

// A real, converted by strtod: the program never sets a locale, so the C library reads a
// point. strtod is given the token's value in a short form, 0.DDDe<exponent>: the first
// 800 significant digits, then a 1 if any later digit is not 0. Rounding a decimal to the
// nearest double correctly needs at most 768 digits and whether any after them is not
// zero, so the result is the nearest double to the whole token. At most half the smallest
// subnormal that is 0; from the largest double plus half an ulp it is infinity, and the
// read fails.
bool rzeczywista(double &liczba)
{
    constexpr std::size_t najwiecej_cyfr = 800;
    std::string tekst = "-0.";
    tekst.reserve(tekst.size() + najwiecej_cyfr + 32);
    std::size_t znaczace = 0;
    bool dalsze = false;     // a digit beyond those kept is not 0
    long long przecinek = 0; // the point's place after the first significant digit
    bool ujemna = false;
    long long wykladnik = 0;
    const auto na_cyfre = [&](int c, bool po_kropce) {
        if (znaczace == 0 && c == 0) { // a leading zero: after the point, it moves the point
            if (po_kropce) {
                --przecinek;
            }
            return;
        }
        if (!po_kropce) {
            ++przecinek;
        }
        if (znaczace < najwiecej_cyfr) {
            tekst += static_cast<char>('0' + c);
            ++znaczace;
        } else {
            dalsze = dalsze || c != 0;
        }
    };
    if (!slowo(true, ujemna, wykladnik, na_cyfre)) {
        return false;
    }
    if (znaczace == 0) {
        tekst.resize(2); // -0
    } else {
        // Within the range of int, and far beyond that of doubles.
        constexpr long long granica = 100000;
        tekst += dalsze ? "1e" : "e";
        tekst += std::to_string(std::clamp(przecinek + wykladnik, -granica, granica));
    }
    const double wartosc = std::strtod(tekst.c_str() + (ujemna ? 0 : 1), nullptr);
    if (std::isinf(wartosc)) {
        std::cin.setstate(std::ios::failbit);
        return false;
    }
    liczba = wartosc;
    return true;
}

// Tells the observer of reads, if there is one, of this read.
void zglos(bool czy_rzeczywista, bool przeczytana, double wartosc)
{
    if (po_odczycie != nullptr) {
        po_odczycie(czy_rzeczywista, przeczytana, wartosc);
    }
}

// Writes the prompt and reads one whole number; false when it cannot be read.
bool wczytaj(const char *zacheta, int &liczba)
{
    std::cout << zacheta;
    const bool przeczytana = calkowita(liczba);
    zglos(false, przeczytana, liczba);
    return przeczytana;
}

// Reads one positive value per kind, in order, and stops at the first that cannot be
// read, so that no later prompt follows a failed read.
template <std::size_t N>
bool wczytaj_dodatnie(const std::array<int, N> &rodzaje, std::array<double, N> &wartosci)
{
    for (std::size_t i = 0; i < N; ++i) {
        wartosci[i] = dodatnia(rodzaje[i]);
        if (!(wartosci[i] > 0)) {
            return false;
        }
    }
    return true;
}

// glibc writes a NaN whose sign bit is set as "-nan", which reads like a negative area.
void wypisz_pole(double pole)
{
    if (std::isnan(pole)) {
        std::cout << "nan";
    } else {
        std::cout << pole;
    }
}

// The areas multiply values from anywhere in the range of doubles. Each factor is taken
// apart into its mantissa in [0.5, 1) and its binary exponent, which is exact: the
// mantissas' product can neither overflow nor underflow, and the exponents add up in an
// int. Returns the mantissas' product and adds the exponents to `wykladnik`.
double iloczyn(std::initializer_list<double> czynniki, int &wykladnik)
{
    double mantysa = 1;
    for (const double czynnik : czynniki) {
        int e = 0;
        mantysa *= std::frexp(czynnik, &e);
        wykladnik += e;
    }
    return mantysa;
}

// Heron's formula in its stable arrangement: the textbook form cancels every digit
// of a thin triangle (1e10, 1e10, 1e-6 would come out 0 instead of 5000).
double pole_trojkata(double a, double b, double c)
{
    std::array<double, 3> boki{a, b, c};
    std::sort(boki.begin(), boki.end(), std::greater<>());
    const auto [x, y, z] = boki;
    // Near the largest double a sum could overflow; there it is taken at a quarter. Each
    // is scaled by its own largest side, so that a tiny side never is: z - (x - y)
    // cannot overflow, and the sums that hold x or z are led by it.
    constexpr double granica = std::numeric_limits<double>::max() / 4;
    const double kx = x > granica ? 0.25 : 1;
    const double kz = z > granica ? 0.25 : 1;
    int wykladnik = (kx < 1 ? 4 : 0) + (kz < 1 ? 2 : 0);
    // Only z - (x - y) can be negative: the sides cannot form a triangle, the root is NaN.
    double kwadrat = iloczyn({x * kx + (y * kx + z * kx), z - (x - y), z * kz + (x - y) * kz,
                              x * kx + (y * kx - z * kx)},
                             wykladnik);
    if (wykladnik % 2 != 0) {
        kwadrat *= 2;
        --wykladnik;
    }
    return std::ldexp(std::sqrt(kwadrat), wykladnik / 2 - 2);
}

// The sine of an angle in degrees, as s * 2^wykladnik. An angle and its supplement give
// the same quadrilateral, so it is reduced to [0, 90] first: the sine stays exact at
// multiples of 90 and the area is never negative. The radians are formed from the
// angle's mantissa, so that an angle whose radians would be subnormal keeps its digits;
// there the sine equals its argument to the last bit.
double sinus(double stopnie, int &wykladnik)
{
    constexpr double pi = 3.14159265358979323846;
    double zredukowany = std::fmod(stopnie, 180.0);
    if (zredukowany > 90.0) {
        zredukowany = 180.0 - zredukowany;
    }
    int e = 0;
    const double radiany = std::frexp(zredukowany, &e) * pi / 180.0;
    if (e < -30) {
        wykladnik = e;
        return radiany;
    }
    wykladnik = 0;
    return std::sin(std::ldexp(radiany, e));
}

double pole_czworokata(double d1, double d2, double kat)
{
    int wykladnik = 0;
    const double s = sinus(kat, wykladnik);
    --wykladnik; // halved
    const double mantysa = iloczyn({d1, d2, s}, wykladnik);
    return std::ldexp(mantysa, wykladnik);
}

double pole_figury(int n, double a, double r)
{
    int wykladnik = -1; // halved
    const double mantysa = iloczyn({static_cast<double>(n), a, r}, wykladnik);
    return std::ldexp(mantysa, wykladnik);
}

} // namespace

void (*po_odczycie)(bool, bool, double) = nullptr;

void pierwsze()
{
    // Either reading at or above its limit gives the warning.
    constexpr int granica_temperatury = 100;
    constexpr int granica_cisnienia = 200;
    int temperatura = 0;
    int cisnienie = 0;
    if (!wczytaj("Wprowadz temperature: ", temperatura) ||
        !wczytaj("Wprowadz cisnienie: ", cisnienie)) {
        return;
    }
    std::cout << (temperatura >= granica_temperatury || cisnienie >= granica_cisnienia
                      ? "Ostrzezenie"
                      : "OK");
}

double dodatnia(int rodzaj)
{
    static constexpr std::array<const char *, 8> zachety{
        "Wprowadz dlugosc pierwszego boku: ",
        "Wprowadz dlugosc drugiego boku: ",
        "Wprowadz dlugosc trzeciego boku: ",
        "Wprowadz dlugosc pierwszej przekatnej: ",
        "Wprowadz dlugosc drugiej przekatnej: ",
        "Wprowadz wielkosc kata miedzy przekatnymi: ",
        "Wprowadz dlugosc boku: ",
        "Wprowadz dlugosc promienia: ",
    };
    for (;;) {
        std::cout << zachety.at(static_cast<std::size_t>(rodzaj - 1));
        double wartosc = 0;
        const bool przeczytana = rzeczywista(wartosc);
        zglos(true, przeczytana, wartosc);
        if (!przeczytana) {
            return 0; // asking again would spin on a stream that can give nothing more
        }
        if (wartosc > 0) {
            return wartosc;
        }
        std::cout << "Wprowadz dodatnia wartosc.\n";
    }
}

void drugie()
{
    int n = 0;
    if (!wczytaj("Ile katow ma interesujaca Cie figura? (3+): ", n)) {
        return;
    }
    if (n == 3) {
        std::array<double, 3> boki{};
        if (!wczytaj_dodatnie<3>({1, 2, 3}, boki)) {
            return;
        }
        const auto [a, b, c] = boki;
        std::cout << "Pole trojkatu o bokach dlugosci " << a << ", " << b << " i " << c
                  << " wynosi ";
        wypisz_pole(pole_trojkata(a, b, c));
    } else if (n == 4) {
        std::array<double, 3> dane{};
        if (!wczytaj_dodatnie<3>({4, 5, 6}, dane)) {
            return;
        }
        const auto [d1, d2, kat] = dane;
        std::cout << "Pole czworokatu o przekatnych " << d1 << " i " << d2
                  << " oraz kacia miedzy przekatnymi " << kat << " wynosi ";
        wypisz_pole(pole_czworokata(d1, d2, kat));
    } else {
        std::array<double, 2> dane{};
        if (!wczytaj_dodatnie<2>({7, 8}, dane)) {
            return;
        }
        const auto [a, r] = dane;
        std::cout << "Pole " << n << "-katnej figury o dlugosci boku " << a << " i promieniu " << r
                  << " wynosi ";
        wypisz_pole(pole_figury(n, a, r));
    }
}

void trzecie()
{
    int n = 0;
    if (!wczytaj("Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: ", n)) {
        return;
    }
    std::cout << (n % 2 != 0 ? "Liczba jest nieparzysta." : "Liczba jest parzysta.");
}

void czwarte()
{
    int a = 0;
    int b = 0;
    if (!wczytaj("Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: ", a) ||
        !wczytaj("Wprowadz b: ", b)) {
        return;
    }
    // a is divisible by b when a = k*b for a whole k: by 0 only 0 is. With -1 every a
    // is, and the remainder is not taken there, as INT_MIN % -1 overflows.
    const bool podzielna = b == 0 ? a == 0 : b == -1 || a % b == 0;
    std::cout << (podzielna ? "Liczba a jest podzielna przez b."
                            : "Liczba a nie jest podzielna przez b.");
}
