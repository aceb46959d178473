// The exercises called in-process, with the standard streams switched to strings.

#include "cwiczenia.h"
#include "strumienie.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

// The standard streams switched to strings for one test.
class ZeStrumieniami : public ::testing::Test {
protected:
    // Runs the exercise on the given input and returns what it wrote.
    std::string uruchom(void (*cwiczenie)(), const std::string &wejscie)
    {
        s_.podaj(wejscie);
        cwiczenie();
        return s_.wyjscie();
    }

    Strumienie s_;
};

const char *nazwa(void (*cwiczenie)())
{
    return cwiczenie == pierwsze  ? "pierwsze"
           : cwiczenie == drugie  ? "drugie"
           : cwiczenie == trzecie ? "trzecie"
                                  : "czwarte";
}

// One exercise answered: what it is given and everything it writes, prompts included.
struct Przypadek {
    void (*cwiczenie)();
    std::string wejscie;
    std::string wyjscie;
};

// A long input is cut, so that the test's name stays readable.
void PrintTo(const Przypadek &p, std::ostream *os)
{
    constexpr std::size_t najwiecej = 60;
    *os << nazwa(p.cwiczenie) << " on \"" << p.wejscie.substr(0, najwiecej)
        << (p.wejscie.size() > najwiecej ? "...\"" : "\"");
}

// An exercise answered in full writes its dialogue and its one result, and leaves the
// input readable for the next one.
class Odpowiedz : public ZeStrumieniami, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(Odpowiedz, WritesTheDialogueAndTheResult)
{
    EXPECT_EQ(uruchom(GetParam().cwiczenie, GetParam().wejscie), GetParam().wyjscie);
    EXPECT_FALSE(std::cin.fail());
}

const std::string obie = temperatura + cisnienie;
INSTANTIATE_TEST_SUITE_P(
    AlertLimits, Odpowiedz,
    ::testing::Values(Przypadek{pierwsze, "99 199", obie + "OK"},
                      Przypadek{pierwsze, "100 0", obie + "Ostrzezenie"},
                      Przypadek{pierwsze, "0 200", obie + "Ostrzezenie"},
                      Przypadek{pierwsze, "100 200", obie + "Ostrzezenie"},
                      Przypadek{pierwsze, "-500 -1", obie + "OK"},
                      Przypadek{pierwsze, "2147483647 0", obie + "Ostrzezenie"},
                      Przypadek{pierwsze, "-2147483648 -2147483648", obie + "OK"},
                      // the pressure is still asked for when the temperature decides
                      Przypadek{pierwsze, "150\n\n  20\n", obie + "Ostrzezenie"}));

const std::string parzysta = parzystosc + "Liczba jest parzysta.";
const std::string nieparzysta = parzystosc + "Liczba jest nieparzysta.";
INSTANTIATE_TEST_SUITE_P(Parity, Odpowiedz,
                         ::testing::Values(Przypadek{trzecie, "0", parzysta},
                                           Przypadek{trzecie, "7", nieparzysta},
                                           Przypadek{trzecie, "-7", nieparzysta},
                                           Przypadek{trzecie, "-4", parzysta},
                                           Przypadek{trzecie, "+12", parzysta},
                                           Przypadek{trzecie, "2147483647", nieparzysta},
                                           Przypadek{trzecie, "-2147483648", parzysta}));

const std::string obie_ab = podzielnosc + wprowadz_b;
const std::string podzielna = obie_ab + "Liczba a jest podzielna przez b.";
const std::string niepodzielna = obie_ab + "Liczba a nie jest podzielna przez b.";
INSTANTIATE_TEST_SUITE_P(
    Divisibility, Odpowiedz,
    ::testing::Values(Przypadek{czwarte, "12 4", podzielna}, Przypadek{czwarte, "0 5", podzielna},
                      Przypadek{czwarte, "7 2", niepodzielna},
                      Przypadek{czwarte, "-6 3", podzielna}, Przypadek{czwarte, "7 -7", podzielna},
                      Przypadek{czwarte, "-7 2", niepodzielna},
                      Przypadek{czwarte, "-2147483648 -1", podzielna},
                      Przypadek{czwarte, "-2147483648 1", podzielna},
                      Przypadek{czwarte, "2147483647 -1", podzielna},
                      Przypadek{czwarte, "-2147483648 -2147483648", podzielna},
                      Przypadek{czwarte, "2147483647 -2147483648", niepodzielna},
                      // by zero only zero is divisible: 0 = k * 0
                      Przypadek{czwarte, "0 0", podzielna}, Przypadek{czwarte, "5 0", niepodzielna},
                      Przypadek{czwarte, "-2147483648 0", niepodzielna}));

// The figure exercise: its prompts, then the result line built from inputs and area.
const std::string trojkat = ile_katow + bok1 + bok2 + bok3;
const std::string czworokat = ile_katow + przekatna1 + przekatna2 + kat;
const std::string figura = ile_katow + bok + promien;

Przypadek trojkatny(const std::string &wejscie, const std::string &a, const std::string &b,
                    const std::string &c, const std::string &pole)
{
    return {drugie, "3 " + wejscie, trojkat + wynik_trojkata(a, b, c, pole)};
}

Przypadek czworokatny(const std::string &wejscie, const std::string &d1, const std::string &d2,
                      const std::string &kat_, const std::string &pole)
{
    return {drugie, "4 " + wejscie, czworokat + wynik_czworokata(d1, d2, kat_, pole)};
}

Przypadek foremny(const std::string &n, const std::string &wejscie, const std::string &a,
                  const std::string &r, const std::string &pole)
{
    return {drugie, n + " " + wejscie, figura + wynik_figury(n, a, r, pole)};
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, Odpowiedz,
    ::testing::Values(
        trojkatny("3 4 5", "3", "4", "5", "6"), trojkatny("5 3 4", "5", "3", "4", "6"),
        trojkatny("1 1 2", "1", "1", "2", "0"), trojkatny("2 1 1", "2", "1", "1", "0"),
        trojkatny("1 1 3", "1", "1", "3", "nan"), trojkatny("3 1 1", "3", "1", "1", "nan"),
        trojkatny("1 1 1", "1", "1", "1", "0.433013"),
        // a thin but valid triangle keeps its digits
        trojkatny("1e10 1e10 1e-6", "1e+10", "1e+10", "1e-06", "5000"),
        trojkatny("3.0 4.00 5e0", "3", "4", "5", "6"),
        // no overflow or underflow on the way to an area that fits
        trojkatny("1e154 1e154 1e154", "1e+154", "1e+154", "1e+154", "4.33013e+307"),
        trojkatny("1e-100 1e-100 1e-100", "1e-100", "1e-100", "1e-100", "4.33013e-201"),
        trojkatny("1e-100 1e-100 3e-100", "1e-100", "1e-100", "3e-100", "nan"),
        trojkatny("1e300 1e300 1e-300", "1e+300", "1e+300", "1e-300", "0.5"),
        // Rounded correctly, to the bit: just above the midpoint 2 - 2^-53 a side is 2, and
        // the triangle flat; the first 17 digits alone would give 2 - 2^-52 and an area.
        trojkatny("1 1 1.99999999999999988897769753748434595763683319091796876", "1", "1", "2",
                  "0"),
        // The midpoint 1 + 2^-53, then a 1 beyond the 800 digits kept: it decides the
        // rounding up to 1 + 2^-52, which leaves the triangle an area.
        trojkatny("2 1 1.00000000000000011102230246251565404236316680908203125" +
                      std::string(800, '0') + "1",
                  "2", "1", "1", "1.49012e-08"),
        // the count stops at the point; .5 answers the first side
        Przypadek{drugie, "3.5 .5 0.5",
                  trojkat + wynik_trojkata("0.5", "0.5", "0.5", "0.108253")}));

INSTANTIATE_TEST_SUITE_P(Quadrilateral, Odpowiedz,
                         ::testing::Values(czworokatny("2 3 90", "2", "3", "90", "3"),
                                           czworokatny("2 3 270", "2", "3", "270", "3"),
                                           czworokatny("2 3 30", "2", "3", "30", "1.5"),
                                           czworokatny("2 3 150", "2", "3", "150", "1.5"),
                                           czworokatny("2 3 180", "2", "3", "180", "0"),
                                           czworokatny("2 3 360", "2", "3", "360", "0"),
                                           czworokatny("2 3 40", "2", "3", "40", "1.92836"),
                                           czworokatny("2 3 400", "2", "3", "400", "1.92836"),
                                           czworokatny("2 3 140", "2", "3", "140", "1.92836"),
                                           // d1 * d2 overflows, the area does not; a zero sine is 0
                                           // whatever the diagonals
                                           czworokatny("1e200 1e200 1e-200", "1e+200", "1e+200",
                                                       "1e-200", "8.72665e+197"),
                                           czworokatny("1e200 1e200 180", "1e+200", "1e+200", "180",
                                                       "0")));

INSTANTIATE_TEST_SUITE_P(EqualSided, Odpowiedz,
                         ::testing::Values(foremny("6", "2 1.5", "2", "1.5", "9"),
                                           foremny("5", "2 1", "2", "1", "5"),
                                           foremny("0", "2 1", "2", "1", "0"),
                                           foremny("-3", "2 1", "2", "1", "-3"),
                                           foremny("2", "2 1", "2", "1", "2"),
                                           foremny("2147483647", "2 1", "2", "1", "2.14748e+09")));

// Six significant digits, no trailing zeros or point, and the exponent from 1e6 up
// and below 1e-4, judged after rounding.
INSTANTIATE_TEST_SUITE_P(RealForm, Odpowiedz,
                         ::testing::Values(foremny("5", "2.50 0.4", "2.5", "0.4", "2.5"),
                                           foremny("5", "999999 1", "999999", "1", "2.5e+06"),
                                           foremny("5", "999999.5 1", "1e+06", "1", "2.5e+06"),
                                           foremny("5", "0.0001 1", "0.0001", "1", "0.00025"),
                                           foremny("5", "0.00001 3", "1e-05", "3", "7.5e-05"),
                                           trojkatny("1 1 1.00000049", "1", "1", "1", "0.433013"),
                                           foremny("5", "1e300 1e300", "1e+300", "1e+300", "inf")));

// Zero and negative values are asked for again with the same prompt; the first
// positive one is taken.
INSTANTIATE_TEST_SUITE_P(
    Reprompt, Odpowiedz,
    ::testing::Values(Przypadek{drugie, "5 0 -1 0.001 2",
                                ile_katow + bok + ponownie + bok + ponownie + bok + promien +
                                    wynik_figury("5", "0.001", "2", "0.005")},
                      Przypadek{drugie, "3 3 0 4 5",
                                ile_katow + bok1 + bok2 + ponownie + bok2 + bok3 +
                                    wynik_trojkata("3", "4", "5", "6")},
                      Przypadek{drugie, "4 1 2 -90 0 90",
                                ile_katow + przekatna1 + przekatna2 + kat + ponownie + kat +
                                    ponownie + kat + wynik_czworokata("1", "2", "90", "1")}));

// An answer that cannot be read ends the exercise at that read: nothing more is
// written, and the stream is left failed for the exercises after it.
struct Niepowodzenie {
    void (*cwiczenie)();
    std::string wejscie;
    std::string wyjscie;
};

void PrintTo(const Niepowodzenie &p, std::ostream *os)
{
    *os << '"' << p.wejscie << '"';
}

class NieodczytaneWejscie : public ZeStrumieniami,
                            public ::testing::WithParamInterface<Niepowodzenie> {};

TEST_P(NieodczytaneWejscie, EndsTheExerciseAtThatRead)
{
    EXPECT_EQ(uruchom(GetParam().cwiczenie, GetParam().wejscie), GetParam().wyjscie);
    EXPECT_TRUE(std::cin.fail());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, NieodczytaneWejscie,
    ::testing::Values(
        Niepowodzenie{pierwsze, "", temperatura}, Niepowodzenie{pierwsze, "abc 5", temperatura},
        Niepowodzenie{pierwsze, "2147483648 5", temperatura},
        Niepowodzenie{pierwsze, "-2147483649 5", temperatura},
        // 2^64 + 5: a value that wrapped would read 5
        Niepowodzenie{pierwsze, "18446744073709551621 5", temperatura},
        Niepowodzenie{pierwsze, "20", obie}, Niepowodzenie{pierwsze, "20 x", obie},
        Niepowodzenie{drugie, "", ile_katow}, Niepowodzenie{drugie, "trzy", ile_katow},
        Niepowodzenie{drugie, "3 3 4", trojkat}, Niepowodzenie{drugie, "4 1 1 .", czworokat},
        Niepowodzenie{drugie, "4 1 1 1e400", czworokat},
        // an exponent of 2^64 + 1: one that wrapped would read 1e1
        Niepowodzenie{drugie, "5 1e18446744073709551617 1", ile_katow + bok},
        // the comma ends 2,5 after the 2; ",5" cannot answer the radius
        Niepowodzenie{drugie, "7 2,5", figura},
        Niepowodzenie{drugie, "5 0 0 -", ile_katow + bok + ponownie + bok + ponownie + bok},
        Niepowodzenie{trzecie, "-", parzystosc}, Niepowodzenie{trzecie, "99999999999", parzystosc},
        Niepowodzenie{czwarte, "5", obie_ab}, Niepowodzenie{czwarte, "5 b", obie_ab}));

TEST_F(ZeStrumieniami, AFailedStreamEndsEveryLaterExerciseAtItsFirstPrompt)
{
    s_.podaj("x 1 2 3 4");
    pierwsze();
    drugie();
    trzecie();
    czwarte();
    EXPECT_EQ(s_.wyjscie(), temperatura + ile_katow + parzystosc + podzielnosc);
}

TEST_F(ZeStrumieniami, NumbersOnOneLineAnswerThePromptsInTurn)
{
    s_.podaj("20 150 3 3 4 5\n7\n");
    pierwsze();
    drugie();
    EXPECT_EQ(s_.wyjscie(),
              obie + "OK" + trojkat + "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6");
    EXPECT_EQ(Strumienie::reszta(), "\n7\n");
}

struct Rodzaj {
    int rodzaj;
    std::string zacheta;
};

void PrintTo(const Rodzaj &r, std::ostream *os)
{
    *os << r.rodzaj;
}

class Dodatnia : public ZeStrumieniami, public ::testing::WithParamInterface<Rodzaj> {};

TEST_P(Dodatnia, AsksWithItsOwnPromptUntilTheValueIsPositive)
{
    const std::string &z = GetParam().zacheta;
    s_.podaj("0 -0.5 -1e9 0.25 7");
    EXPECT_EQ(dodatnia(GetParam().rodzaj), 0.25);
    EXPECT_EQ(s_.wyjscie(), z + ponownie + z + ponownie + z + ponownie + z);
    EXPECT_EQ(Strumienie::reszta(), " 7");
}

TEST_P(Dodatnia, ReturnsNothingPositiveWhenTheInputFails)
{
    const std::string &z = GetParam().zacheta;
    s_.podaj("0 x 5");
    EXPECT_FALSE(dodatnia(GetParam().rodzaj) > 0);
    EXPECT_TRUE(std::cin.fail());
    EXPECT_EQ(s_.wyjscie(), z + ponownie + z);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Dodatnia,
                         ::testing::Values(Rodzaj{1, bok1}, Rodzaj{2, bok2}, Rodzaj{3, bok3},
                                           Rodzaj{4, przekatna1}, Rodzaj{5, przekatna2},
                                           Rodzaj{6, kat}, Rodzaj{7, bok}, Rodzaj{8, promien}));

TEST_F(ZeStrumieniami, DodatniaEndsOnEndOfInputAfterAnyNumberOfRefusals)
{
    std::string zera;
    for (int i = 0; i < 50000; ++i) {
        zera += "0 ";
    }
    s_.podaj(zera);
    EXPECT_FALSE(dodatnia(7) > 0);
    EXPECT_TRUE(std::cin.fail());
}

} // namespace
