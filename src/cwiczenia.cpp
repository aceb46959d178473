#include "cwiczenia.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <string_view>

namespace {

// Writes the prompt and reads one whole number; false when it cannot be read.
bool wczytaj(const char *zacheta, int &liczba)
{
    std::cout << zacheta;
    return static_cast<bool>(std::cin >> liczba);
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

// Heron's formula in its stable arrangement: the textbook form cancels every digit
// of a thin triangle (1e10, 1e10, 1e-6 would come out 0 instead of 5000). The root is
// taken of each factor, so that their product cannot overflow or underflow on the way
// to an area that itself fits in a double.
double pole_trojkata(double a, double b, double c)
{
    std::array<double, 3> boki{a, b, c};
    std::sort(boki.begin(), boki.end(), std::greater<>());
    const auto [x, y, z] = boki;
    // Only z - (x - y) can be negative: the sides cannot form a triangle, the root is NaN.
    return 0.25 * std::sqrt(x + (y + z)) * std::sqrt(z - (x - y)) * std::sqrt(z + (x - y)) *
           std::sqrt(x + (y - z));
}

// The angle is in degrees. An angle and its supplement give the same quadrilateral,
// so reduce it to [0, 90] first: the sine stays exact at multiples of 90 and the area
// is never negative. Half the second diagonal takes the sine before the first diagonal
// comes in, so that a zero sine gives 0 even when d1 * d2 alone would overflow.
double pole_czworokata(double d1, double d2, double kat)
{
    constexpr double pi = 3.14159265358979323846;
    double zredukowany = std::fmod(kat, 180.0);
    if (zredukowany > 90.0) {
        zredukowany = 180.0 - zredukowany;
    }
    return d1 * (d2 / 2 * std::sin(zredukowany * pi / 180.0));
}

} // namespace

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
    static constexpr std::array<std::string_view, 8> zachety{
        "Wprowadz dlugosc pierwszego boku: ",
        "Wprowadz dlugosc drugiego boku: ",
        "Wprowadz dlugosc trzeciego boku: ",
        "Wprowadz dlugosc pierwszej przekatnej: ",
        "Wprowadz dlugosc drugiej przekatnej: ",
        "Wprowadz wielkosc kata miedzy przekatnymi: ",
        "Wprowadz dlugosc boku: ",
        "Wprowadz dlugosc promienia: ",
    };
    const std::string_view zacheta = zachety.at(static_cast<std::size_t>(rodzaj - 1));

    // After a refusal the re-prompt line and the prompt go out as one text, one write
    // per turn of a loop that may turn a million times on a stream of refusals.
    constexpr std::string_view odmowa = "Wprowadz dodatnia wartosc.\n";
    constexpr std::size_t najdluzsza = [] {
        std::size_t dlugosc = 0;
        for (const auto z : zachety) {
            dlugosc = std::max(dlugosc, z.size());
        }
        return dlugosc;
    }();
    std::array<char, odmowa.size() + najdluzsza> bufor{};
    const char *const koniec = std::copy(zacheta.begin(), zacheta.end(),
                                         std::copy(odmowa.begin(), odmowa.end(), bufor.data()));
    const std::string_view ponownie(bufor.data(), static_cast<std::size_t>(koniec - bufor.data()));

    std::string_view tekst = zacheta;
    for (;;) {
        std::cout << tekst;
        double wartosc = 0;
        if (!(std::cin >> wartosc)) {
            return 0; // asking again would spin on a stream that can give nothing more
        }
        if (wartosc > 0) {
            return wartosc;
        }
        tekst = ponownie;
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
        wypisz_pole(static_cast<double>(n) * a * r / 2);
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
