// The built program as a whole process with no terminal: the pauses return at once,
// so a run with piped input goes through without keys.

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include <locale.h>

namespace {

const std::string sesja_wynik =
    "Wprowadz temperature: Wprowadz cisnienie: OK\n"
    "Ile katow ma interesujaca Cie figura? (3+): Wprowadz dlugosc pierwszego boku: "
    "Wprowadz dlugosc drugiego boku: Wprowadz dodatnia wartosc.\n"
    "Wprowadz dlugosc drugiego boku: Wprowadz dlugosc trzeciego boku: "
    "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6\n"
    "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: Liczba jest nieparzysta.\n"
    "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: Wprowadz b: "
    "Liczba a jest podzielna przez b.";

// What a run writes when nothing can be read from the start: each exercise writes its
// first prompt and ends, and the driver's line ends still follow.
const std::string same_pierwsze_zachety =
    "Wprowadz temperature: \n"
    "Ile katow ma interesujaca Cie figura? (3+): \n"
    "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: \n"
    "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: ";

std::string powtorz(const std::string &kawalek, int ile)
{
    std::string s;
    for (int i = 0; i < ile; ++i) {
        s += kawalek;
    }
    return s;
}

struct Rozmowa {
    const char *nazwa;
    std::vector<std::string> argumenty;
    std::string wejscie;
    std::string wyjscie;
};

void PrintTo(const Rozmowa &r, std::ostream *os)
{
    *os << r.nazwa;
}

class BezTerminala : public ::testing::TestWithParam<Rozmowa> {};

TEST_P(BezTerminala, WritesExactlyTheDialogueAndExitsWithZero)
{
    const Wynik w = bez_terminala(polecenie(GetParam().argumenty), GetParam().wejscie);
    ASSERT_TRUE(w.zdazyl) << "still running at the time limit";
    EXPECT_TRUE(zakonczyl_z_zerem(w.status)) << "status " << w.status;
    EXPECT_EQ(w.wyjscie, na_wyjsciu(GetParam().wyjscie));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BezTerminala,
    ::testing::Values(
        Rozmowa{"SampleSession", {}, sesja, sesja_wynik},
        Rozmowa{"ArgumentsIgnored", {"--help", "-v", "plik.txt"}, sesja, sesja_wynik},
        Rozmowa{"AllOnOneLine", {}, "20 150 3 3 0 4 5 7 12 4", sesja_wynik},
        Rozmowa{"CrLfLineEnds",
                {},
                "20\r\n150\r\n3\r\n3\r\n0\r\n4\r\n5\r\n7\r\n12\r\n4\r\n",
                sesja_wynik},
        Rozmowa{"NotATriangle",
                {},
                "20 150 3 1 1 3 7 12 4",
                "Wprowadz temperature: Wprowadz cisnienie: OK\n"
                "Ile katow ma interesujaca Cie figura? (3+): Wprowadz dlugosc pierwszego boku: "
                "Wprowadz dlugosc drugiego boku: Wprowadz dlugosc trzeciego boku: "
                "Pole trojkatu o bokach dlugosci 1, 1 i 3 wynosi nan\n"
                "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: Liczba jest "
                "nieparzysta.\nProgram sprawdza czy liczba a jest podzielna przez b.\n"
                "Wprowadz a: Wprowadz b: Liczba a jest podzielna przez b."},
        Rozmowa{"ExponentForm",
                {},
                "100 0 5 1e6 0.00001 -2147483648 -2147483648 -1",
                "Wprowadz temperature: Wprowadz cisnienie: Ostrzezenie\n"
                "Ile katow ma interesujaca Cie figura? (3+): Wprowadz dlugosc boku: "
                "Wprowadz dlugosc promienia: "
                "Pole 5-katnej figury o dlugosci boku 1e+06 i promieniu 1e-05 wynosi 25\n"
                "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: Liczba jest "
                "parzysta.\nProgram sprawdza czy liczba a jest podzielna przez b.\n"
                "Wprowadz a: Wprowadz b: Liczba a jest podzielna przez b."},
        Rozmowa{"NoInput", {}, "", same_pierwsze_zachety},
        Rozmowa{"NotANumber", {}, "abc\n20\n150\n", same_pierwsze_zachety},
        Rozmowa{"OutOfRange", {}, "4294967296\n", same_pierwsze_zachety},
        Rozmowa{"EndInsideTheFigure",
                {},
                "20 150\n3\n3\n4\n",
                "Wprowadz temperature: Wprowadz cisnienie: OK\n"
                "Ile katow ma interesujaca Cie figura? (3+): Wprowadz dlugosc pierwszego boku: "
                "Wprowadz dlugosc drugiego boku: Wprowadz dlugosc trzeciego boku: \n"
                "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: \n"
                "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: "},
        Rozmowa{"EndAfterManyRefusals",
                {},
                "99 199\n8\n" + powtorz("0 -1 ", 100000),
                "Wprowadz temperature: Wprowadz cisnienie: OK\n"
                "Ile katow ma interesujaca Cie figura? (3+): " +
                    powtorz("Wprowadz dlugosc boku: Wprowadz dodatnia wartosc.\n", 200000) +
                    "Wprowadz dlugosc boku: \n"
                    "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: \n"
                    "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: "}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// The program never adopts the environment's locale: a Polish one, whose decimal
// separator is a comma, changes neither reading nor writing.
TEST(BezTerminalaZLokalizacja, PolishLocaleChangesNothing)
{
    const char *polska = "pl_PL.UTF-8";
    locale_t l = newlocale(LC_ALL_MASK, polska, nullptr);
    if (l == nullptr) {
        GTEST_SKIP() << polska << " is not installed here (.ci/run generates it)";
    }
    freelocale(l);
    const std::string wejscie = "20 150\n4\n2.5 1e3 90\n7\n12 4\n";
    const std::string oczekiwane =
        "Wprowadz temperature: Wprowadz cisnienie: OK\n"
        "Ile katow ma interesujaca Cie figura? (3+): Wprowadz dlugosc pierwszej przekatnej: "
        "Wprowadz dlugosc drugiej przekatnej: Wprowadz wielkosc kata miedzy przekatnymi: "
        "Pole czworokatu o przekatnych 2.5 i 1000 oraz kacia miedzy przekatnymi 90 wynosi 1250\n"
        "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: Liczba jest nieparzysta.\n"
        "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: Wprowadz b: "
        "Liczba a jest podzielna przez b.";
    for (const std::string zmienna : {"LC_ALL=", "LANG=", "LC_NUMERIC="}) {
        const Wynik w = bez_terminala(polecenie(), wejscie, {zmienna + polska});
        ASSERT_TRUE(w.zdazyl);
        EXPECT_TRUE(zakonczyl_z_zerem(w.status));
        EXPECT_EQ(w.wyjscie, na_wyjsciu(oczekiwane)) << zmienna;
    }
}

} // namespace
