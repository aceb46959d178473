// The exercises called in-process, with the standard streams switched to strings.

#include "cwiczenia.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Switches std::cin and std::cout to strings for one test and back afterwards.
class Strumienie : public ::testing::Test {
protected:
    void SetUp() override
    {
        stare_we_ = std::cin.rdbuf(we_.rdbuf());
        stare_wy_ = std::cout.rdbuf(wy_.rdbuf());
    }
    void TearDown() override
    {
        std::cin.rdbuf(stare_we_);
        std::cout.rdbuf(stare_wy_);
        std::cin.clear();
    }

    // Runs the exercise on the given input and returns what it wrote.
    std::string uruchom(void (*cwiczenie)(), const std::string &wejscie)
    {
        podaj(wejscie);
        cwiczenie();
        return wy_.str();
    }
    void podaj(const std::string &wejscie)
    {
        we_.str(wejscie);
        std::cin.clear();
    }
    static std::string reszta()
    {
        std::cin.clear();
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::string wyjscie() const { return wy_.str(); }

private:
    std::istringstream we_;
    std::ostringstream wy_;
    std::streambuf *stare_we_ = nullptr;
    std::streambuf *stare_wy_ = nullptr;
};

struct Przypadek {
    std::string wejscie;
    std::string wyjscie; // everything written, prompts included
};

void PrintTo(const Przypadek &p, std::ostream *os)
{
    *os << '"' << p.wejscie << '"';
}

class Pierwsze : public Strumienie, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(Pierwsze, WarnsWhenEitherReadingReachesItsLimit)
{
    EXPECT_EQ(uruchom(pierwsze, GetParam().wejscie), GetParam().wyjscie);
    EXPECT_FALSE(std::cin.fail());
}

const std::string obie = temperatura + cisnienie;
INSTANTIATE_TEST_SUITE_P(
    Limits, Pierwsze,
    ::testing::Values(Przypadek{"99 199", obie + "OK"}, Przypadek{"100 0", obie + "Ostrzezenie"},
                      Przypadek{"0 200", obie + "Ostrzezenie"},
                      Przypadek{"100 200", obie + "Ostrzezenie"}, Przypadek{"-500 -1", obie + "OK"},
                      Przypadek{"2147483647 0", obie + "Ostrzezenie"},
                      Przypadek{"-2147483648 -2147483648", obie + "OK"},
                      // the pressure is still asked for when the temperature decides
                      Przypadek{"150\n\n  20\n", obie + "Ostrzezenie"}));

class Trzecie : public Strumienie, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(Trzecie, TellsParityOfEveryInteger)
{
    EXPECT_EQ(uruchom(trzecie, GetParam().wejscie), GetParam().wyjscie);
}

const std::string parzysta = parzystosc + "Liczba jest parzysta.";
const std::string nieparzysta = parzystosc + "Liczba jest nieparzysta.";
INSTANTIATE_TEST_SUITE_P(Values, Trzecie,
                         ::testing::Values(Przypadek{"0", parzysta}, Przypadek{"7", nieparzysta},
                                           Przypadek{"-7", nieparzysta}, Przypadek{"-4", parzysta},
                                           Przypadek{"+12", parzysta},
                                           Przypadek{"2147483647", nieparzysta},
                                           Przypadek{"-2147483648", parzysta}));

class Czwarte : public Strumienie, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(Czwarte, TellsDivisibilityOverTheWholeRange)
{
    EXPECT_EQ(uruchom(czwarte, GetParam().wejscie), GetParam().wyjscie);
}

const std::string obie_ab = podzielnosc + wprowadz_b;
const std::string podzielna = obie_ab + "Liczba a jest podzielna przez b.";
const std::string niepodzielna = obie_ab + "Liczba a nie jest podzielna przez b.";
INSTANTIATE_TEST_SUITE_P(
    Values, Czwarte,
    ::testing::Values(Przypadek{"12 4", podzielna}, Przypadek{"0 5", podzielna},
                      Przypadek{"7 2", niepodzielna}, Przypadek{"-6 3", podzielna},
                      Przypadek{"7 -7", podzielna}, Przypadek{"-7 2", niepodzielna},
                      Przypadek{"-2147483648 -1", podzielna}, Przypadek{"-2147483648 1", podzielna},
                      Przypadek{"2147483647 -1", podzielna},
                      Przypadek{"-2147483648 -2147483648", podzielna},
                      Przypadek{"2147483647 -2147483648", niepodzielna},
                      // by zero only zero is divisible: 0 = k * 0
                      Przypadek{"0 0", podzielna}, Przypadek{"5 0", niepodzielna},
                      Przypadek{"-2147483648 0", niepodzielna}));

class Drugie : public Strumienie, public ::testing::WithParamInterface<Przypadek> {};

TEST_P(Drugie, WritesInputsAndArea)
{
    EXPECT_EQ(uruchom(drugie, GetParam().wejscie), GetParam().wyjscie);
}

const std::string trojkat = ile_katow + bok1 + bok2 + bok3;
const std::string czworokat = ile_katow + przekatna1 + przekatna2 + kat;
const std::string figura = ile_katow + bok + promien;
INSTANTIATE_TEST_SUITE_P(
    Triangle, Drugie,
    ::testing::Values(
        Przypadek{"3 3 4 5", trojkat + "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6"},
        Przypadek{"3 5 3 4", trojkat + "Pole trojkatu o bokach dlugosci 5, 3 i 4 wynosi 6"},
        Przypadek{"3 1 1 2", trojkat + "Pole trojkatu o bokach dlugosci 1, 1 i 2 wynosi 0"},
        Przypadek{"3 2 1 1", trojkat + "Pole trojkatu o bokach dlugosci 2, 1 i 1 wynosi 0"},
        Przypadek{"3 1 1 3", trojkat + "Pole trojkatu o bokach dlugosci 1, 1 i 3 wynosi nan"},
        Przypadek{"3 3 1 1", trojkat + "Pole trojkatu o bokach dlugosci 3, 1 i 1 wynosi nan"},
        Przypadek{"3 1 1 1", trojkat + "Pole trojkatu o bokach dlugosci 1, 1 i 1 wynosi 0.433013"},
        // a thin but valid triangle keeps its digits
        Przypadek{"3 1e10 1e10 1e-6",
                  trojkat + "Pole trojkatu o bokach dlugosci 1e+10, 1e+10 i 1e-06 wynosi 5000"},
        Przypadek{"3 3.0 4.00 5e0", trojkat + "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6"},
        // no overflow or underflow on the way to an area that fits
        Przypadek{"3 1e154 1e154 1e154",
                  trojkat + "Pole trojkatu o bokach dlugosci 1e+154, 1e+154 i 1e+154 wynosi "
                            "4.33013e+307"},
        Przypadek{"3 1e-100 1e-100 1e-100",
                  trojkat + "Pole trojkatu o bokach dlugosci 1e-100, 1e-100 i 1e-100 wynosi "
                            "4.33013e-201"},
        Przypadek{"3 1e-100 1e-100 3e-100",
                  trojkat + "Pole trojkatu o bokach dlugosci 1e-100, 1e-100 i 3e-100 wynosi nan"},
        Przypadek{"3 1e300 1e300 1e-300",
                  trojkat + "Pole trojkatu o bokach dlugosci 1e+300, 1e+300 i 1e-300 wynosi 0.5"},
        // the count stops at the point; .5 answers the first side
        Przypadek{"3.5 .5 0.5",
                  trojkat + "Pole trojkatu o bokach dlugosci 0.5, 0.5 i 0.5 wynosi 0.108253"}));

INSTANTIATE_TEST_SUITE_P(
    Quadrilateral, Drugie,
    ::testing::Values(
        Przypadek{"4 2 3 90", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                          "przekatnymi 90 wynosi 3"},
        Przypadek{"4 2 3 270", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 270 wynosi 3"},
        Przypadek{"4 2 3 30", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                          "przekatnymi 30 wynosi 1.5"},
        Przypadek{"4 2 3 150", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 150 wynosi 1.5"},
        Przypadek{"4 2 3 180", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 180 wynosi 0"},
        Przypadek{"4 2 3 360", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 360 wynosi 0"},
        Przypadek{"4 2 3 40", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                          "przekatnymi 40 wynosi 1.92836"},
        Przypadek{"4 2 3 400", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 400 wynosi 1.92836"},
        Przypadek{"4 2 3 140", czworokat + "Pole czworokatu o przekatnych 2 i 3 oraz kacia miedzy "
                                           "przekatnymi 140 wynosi 1.92836"},
        // d1 * d2 overflows, the area does not; a zero sine is 0 whatever the diagonals
        Przypadek{"4 1e200 1e200 1e-200", czworokat + "Pole czworokatu o przekatnych 1e+200 i "
                                                      "1e+200 oraz kacia miedzy przekatnymi "
                                                      "1e-200 wynosi 8.72665e+197"},
        Przypadek{"4 1e200 1e200 180", czworokat + "Pole czworokatu o przekatnych 1e+200 i 1e+200 "
                                                   "oraz kacia miedzy przekatnymi 180 wynosi 0"}));

INSTANTIATE_TEST_SUITE_P(
    EqualSided, Drugie,
    ::testing::Values(
        Przypadek{"6 2 1.5",
                  figura + "Pole 6-katnej figury o dlugosci boku 2 i promieniu 1.5 wynosi 9"},
        Przypadek{"5 2 1",
                  figura + "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5"},
        Przypadek{"0 2 1",
                  figura + "Pole 0-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 0"},
        Przypadek{"-3 2 1",
                  figura + "Pole -3-katnej figury o dlugosci boku 2 i promieniu 1 wynosi -3"},
        Przypadek{"2 2 1",
                  figura + "Pole 2-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 2"},
        Przypadek{"2147483647 2 1", figura + "Pole 2147483647-katnej figury o dlugosci boku 2 i "
                                             "promieniu 1 wynosi 2.14748e+09"}));

// Six significant digits, no trailing zeros or point, and the exponent from 1e6 up
// and below 1e-4, judged after rounding.
INSTANTIATE_TEST_SUITE_P(
    RealForm, Drugie,
    ::testing::Values(
        Przypadek{"5 2.50 0.4",
                  figura + "Pole 5-katnej figury o dlugosci boku 2.5 i promieniu 0.4 wynosi 2.5"},
        Przypadek{"5 999999 1", figura + "Pole 5-katnej figury o dlugosci boku 999999 i "
                                         "promieniu 1 wynosi 2.5e+06"},
        Przypadek{"5 999999.5 1", figura + "Pole 5-katnej figury o dlugosci boku 1e+06 i "
                                           "promieniu 1 wynosi 2.5e+06"},
        Przypadek{"5 0.0001 1", figura + "Pole 5-katnej figury o dlugosci boku 0.0001 i "
                                         "promieniu 1 wynosi 0.00025"},
        Przypadek{"5 0.00001 3", figura + "Pole 5-katnej figury o dlugosci boku 1e-05 i "
                                          "promieniu 3 wynosi 7.5e-05"},
        Przypadek{"3 1 1 1.00000049",
                  trojkat + "Pole trojkatu o bokach dlugosci 1, 1 i 1 wynosi 0.433013"},
        Przypadek{"5 1e300 1e300", figura + "Pole 5-katnej figury o dlugosci boku 1e+300 i "
                                            "promieniu 1e+300 wynosi inf"}));

// Zero and negative values are asked for again with the same prompt; the first
// positive one is taken.
INSTANTIATE_TEST_SUITE_P(
    Reprompt, Drugie,
    ::testing::Values(
        Przypadek{"5 0 -1 0.001 2",
                  ile_katow + bok + ponownie + bok + ponownie + bok + promien +
                      "Pole 5-katnej figury o dlugosci boku 0.001 i promieniu 2 wynosi 0.005"},
        Przypadek{"3 3 0 4 5", ile_katow + bok1 + bok2 + ponownie + bok2 + bok3 +
                                   "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6"},
        Przypadek{"4 1 2 -90 0 90", ile_katow + przekatna1 + przekatna2 + kat + ponownie + kat +
                                        ponownie + kat +
                                        "Pole czworokatu o przekatnych 1 i 2 oraz kacia miedzy "
                                        "przekatnymi 90 wynosi 1"}));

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

class NieodczytaneWejscie : public Strumienie,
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
        Niepowodzenie{pierwsze, "-2147483649 5", temperatura}, Niepowodzenie{pierwsze, "20", obie},
        Niepowodzenie{pierwsze, "20 x", obie}, Niepowodzenie{drugie, "", ile_katow},
        Niepowodzenie{drugie, "trzy", ile_katow}, Niepowodzenie{drugie, "3 3 4", trojkat},
        Niepowodzenie{drugie, "4 1 1 .", czworokat},
        Niepowodzenie{drugie, "4 1 1 1e400", czworokat},
        // the comma ends 2,5 after the 2; ",5" cannot answer the radius
        Niepowodzenie{drugie, "7 2,5", figura},
        Niepowodzenie{drugie, "5 0 0 -", ile_katow + bok + ponownie + bok + ponownie + bok},
        Niepowodzenie{trzecie, "-", parzystosc}, Niepowodzenie{trzecie, "99999999999", parzystosc},
        Niepowodzenie{czwarte, "5", obie_ab}, Niepowodzenie{czwarte, "5 b", obie_ab}));

TEST_F(Strumienie, AFailedStreamEndsEveryLaterExerciseAtItsFirstPrompt)
{
    podaj("x 1 2 3 4");
    pierwsze();
    drugie();
    trzecie();
    czwarte();
    EXPECT_EQ(wyjscie(), temperatura + ile_katow + parzystosc + podzielnosc);
}

TEST_F(Strumienie, NumbersOnOneLineAnswerThePromptsInTurn)
{
    podaj("20 150 3 3 4 5\n7\n");
    pierwsze();
    drugie();
    EXPECT_EQ(wyjscie(),
              obie + "OK" + trojkat + "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6");
    EXPECT_EQ(reszta(), "\n7\n");
}

struct Rodzaj {
    int rodzaj;
    std::string zacheta;
};

void PrintTo(const Rodzaj &r, std::ostream *os)
{
    *os << r.rodzaj;
}

class Dodatnia : public Strumienie, public ::testing::WithParamInterface<Rodzaj> {};

TEST_P(Dodatnia, AsksWithItsOwnPromptUntilTheValueIsPositive)
{
    const std::string &z = GetParam().zacheta;
    podaj("0 -0.5 -1e9 0.25 7");
    EXPECT_EQ(dodatnia(GetParam().rodzaj), 0.25);
    EXPECT_EQ(wyjscie(), z + ponownie + z + ponownie + z + ponownie + z);
    EXPECT_EQ(reszta(), " 7");
}

TEST_P(Dodatnia, ReturnsNothingPositiveWhenTheInputFails)
{
    const std::string &z = GetParam().zacheta;
    podaj("0 x 5");
    EXPECT_FALSE(dodatnia(GetParam().rodzaj) > 0);
    EXPECT_TRUE(std::cin.fail());
    EXPECT_EQ(wyjscie(), z + ponownie + z);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Dodatnia,
                         ::testing::Values(Rodzaj{1, bok1}, Rodzaj{2, bok2}, Rodzaj{3, bok3},
                                           Rodzaj{4, przekatna1}, Rodzaj{5, przekatna2},
                                           Rodzaj{6, kat}, Rodzaj{7, bok}, Rodzaj{8, promien}));

TEST_F(Strumienie, DodatniaEndsOnEndOfInputAfterAnyNumberOfRefusals)
{
    std::string zera;
    for (int i = 0; i < 50000; ++i) {
        zera += "0 ";
    }
    podaj(zera);
    EXPECT_FALSE(dodatnia(7) > 0);
    EXPECT_TRUE(std::cin.fail());
}

} // namespace
