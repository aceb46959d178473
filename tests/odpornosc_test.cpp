// Any byte stream on standard input ends the run promptly, with status 0, and the
// program writes only its own texts. Whole processes with no terminal.

#include "proces.h"
#include "teksty.h"
#include "wyjscie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. Only a run that
// outlasts 10 s is fatal here; a wrong status or output is recorded and the caller's loop goes on
// to its next input.
void uruchom_i_sprawdz(const std::string &wejscie)
{
    const Wynik w = bez_terminala(polecenie(), wejscie, {}, 10s);
    ASSERT_TRUE(w.zdazyl) << "still running after 10 s on: " << testing::PrintToString(wejscie);
    EXPECT_TRUE(zakonczyl_z_zerem(w.status))
        << "status " << w.status << " on: " << testing::PrintToString(wejscie);
    // The check answers with an empty string for an acceptable output and otherwise with text,
    // which EXPECT_EQ then prints as the reason.
    EXPECT_EQ(sprawdz_wyjscie(w.wyjscie), "") << "on: " << testing::PrintToString(wejscie);
}

TEST(Odpornosc, EndOfInputAtEveryPositionOfTheSampleSession)
{
    // The bound is inclusive, so the first run gets an empty input and the last one the whole
    // session.
    for (std::size_t dlugosc = 0; dlugosc <= sesja.size(); ++dlugosc) {
        ASSERT_NO_FATAL_FAILURE(uruchom_i_sprawdz(sesja.substr(0, dlugosc)));
    }
}

// Streams that follow the dialogue's answers, whole numbers where they are asked and
// reals where lengths are, with some answers refused, broken or cut off.
std::string losowy_strumien(std::mt19937 &los)
{
    // A NUL has to be built as std::string(1, '\0'), since the literal "\0" would convert to an
    // empty string. 1e400 and 1e-400 lie outside the range of a double, and 2147483648 and
    // -2147483649 are one past either end of a 32-bit int.
    static const std::vector<std::string> dziwne = {"-",
                                                    "+",
                                                    ".",
                                                    "-.",
                                                    "1e",
                                                    "1e+",
                                                    "e5",
                                                    "1e400",
                                                    "-1e400",
                                                    "1e-400",
                                                    "inf",
                                                    "nan",
                                                    "-nan",
                                                    "0x1A",
                                                    ",",
                                                    "2,5",
                                                    "1.5.5",
                                                    "--3",
                                                    std::string(400, '9'),
                                                    "0." + std::string(400, '0') + "1",
                                                    std::string(1, '\0'),
                                                    "\xff\xfe",
                                                    "\x85",
                                                    "\xc4\x85",
                                                    "\x1b[A",
                                                    "2147483648",
                                                    "-2147483649",
                                                    "-2147483648",
                                                    "2147483647",
                                                    "-0",
                                                    "3.5"};
    static const std::vector<std::string> odstepy = {" ", "\n", "\r\n", "\t", "  ", "\v"};
    // The list must not be empty: size() - 1 would wrap round to the largest size_t.
    const auto jeden = [&los](const auto &z) {
        return z[std::uniform_int_distribution<std::size_t>(0, z.size() - 1)(los)];
    };
    const auto szansa = [&los](double p) { return std::bernoulli_distribution(p)(los); };
    const auto calkowita = [&los] {
        return std::to_string(std::uniform_int_distribution<int>(-300, 300)(los));
    };
    // The exponent is what is uniform, so tiny and huge lengths come up as often as ordinary ones.
    // An exponent of -4.5 gives "3.16228e-05" and 2.5 gives "316.228", so both notations reach the
    // program.
    const auto rzeczywista = [&los](double znak) {
        std::ostringstream s;
        s << znak * std::pow(10.0, std::uniform_real_distribution<double>(-12, 12)(los));
        return s.str();
    };

    std::vector<std::string> odpowiedzi = {calkowita(), calkowita()};
    // 3 comes up 35% of the time and 4 in half of the rest, 32.5%; otherwise it is any count from
    // -300 to 300, zero and negatives included.
    const int n = szansa(0.35) ? 3 : szansa(0.5) ? 4 : std::stoi(calkowita());
    odpowiedzi.push_back(std::to_string(n));
    // Three reals for a triangle (its sides) or a quadrilateral (diagonals and angle), two for any
    // other count. Refused answers go in before the accepted one, so the later answers still line
    // up with their prompts.
    for (int i = n == 3 || n == 4 ? 3 : 2; i > 0; --i) {
        while (szansa(0.2)) { // refused: asked again
            odpowiedzi.push_back(szansa(0.5) ? "0" : rzeczywista(-1));
        }
        odpowiedzi.push_back(rzeczywista(1));
    }
    // The number tested for parity, then a and b.
    for (int i = 0; i < 3; ++i) {
        odpowiedzi.push_back(calkowita());
    }

    std::string s;
    for (const auto &o : odpowiedzi) {
        // A dropped separator fuses two answers: "12" and "4" arrive as "124", and every later
        // answer moves up one prompt.
        s += (szansa(0.05) ? jeden(dziwne) : o) + (szansa(0.03) ? "" : jeden(odstepy));
    }
    // The cut may fall inside a number, leave nothing or leave everything.
    if (szansa(0.25)) {
        s.resize(std::uniform_int_distribution<std::size_t>(0, s.size())(los));
    }
    return s;
}

TEST(Odpornosc, GeneratedStreamsOfValidAndBrokenAnswers)
{
    // One generator serves all 300 streams, so an added or removed draw in losowy_strumien changes
    // every stream after it.
    std::mt19937 los(20261216); // fixed, so that a failure can be repeated
    for (int i = 0; i < 300; ++i) {
        const std::string wejscie = losowy_strumien(los);
        ASSERT_NO_FATAL_FAILURE(uruchom_i_sprawdz(wejscie));
    }
}

// The output check itself: it accepts real runs and rejects what the program must never
// write.
struct Zapis {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *nazwa;
    std::string wyjscie;
    bool poprawny;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Zapis.
void PrintTo(const Zapis &z, std::ostream *os)
{
    *os << z.nazwa;
}

class SprawdzenieWyjscia : public ::testing::TestWithParam<Zapis> {};

TEST_P(SprawdzenieWyjscia, TellsRunsFromNonRuns)
{
    // Only the verdict is compared, not the wording of the reason, which is printed when a good
    // run is rejected.
    EXPECT_EQ(sprawdz_wyjscie(GetParam().wyjscie).empty(), GetParam().poprawny)
        << sprawdz_wyjscie(GetParam().wyjscie);
}

// Begins with the line end that closes the second exercise and stops at a prompt with none after
// it. A case is therefore do_trojkata, the area's text and this.
const std::string reszta_po_drugim = "\nProgram sprawdza czy liczba jest parzysta.\nWprowadz "
                                     "liczbe: \nProgram sprawdza czy liczba a jest podzielna "
                                     "przez b.\nWprowadz a: ";
const std::string do_trojkata =
    "Wprowadz temperature: Wprowadz cisnienie: OK\nIle katow ma interesujaca Cie figura? (3+): "
    "Wprowadz dlugosc pierwszego boku: Wprowadz dlugosc drugiego boku: Wprowadz dlugosc "
    "trzeciego boku: Pole trojkatu o bokach dlugosci 1, 1 i 3 wynosi ";
// Each rejected case is a small step from a plausible run. A default stream writes 1.5 and
// 1.23457, not 1.50 or 1.234567. FailedThenAsksOn differs from NothingRead by a single prompt:
// once a read has failed, no side may be asked for. ExtraLineEnd yields a blank line because
// reszta_po_drugim already starts with a line end.
INSTANTIATE_TEST_SUITE_P(
    Outputs, SprawdzenieWyjscia,
    ::testing::Values(
        Zapis{"NanArea", do_trojkata + "nan" + reszta_po_drugim, true},
        Zapis{"SignedNan", do_trojkata + "-nan" + reszta_po_drugim, false},
        Zapis{"TrailingZero", do_trojkata + "1.50" + reszta_po_drugim, false},
        Zapis{"SevenDigits", do_trojkata + "1.234567" + reszta_po_drugim, false},
        Zapis{"NegativeTriangle", do_trojkata + "-1" + reszta_po_drugim, false},
        Zapis{"FailedThenAsksOn",
              "Wprowadz temperature: \nIle katow ma interesujaca Cie figura? (3+): Wprowadz "
              "dlugosc boku: " +
                  reszta_po_drugim,
              false},
        Zapis{"NothingRead",
              "Wprowadz temperature: \nIle katow ma interesujaca Cie figura? (3+): " +
                  reszta_po_drugim,
              true},
        Zapis{"VerdictAfterAFailedRead",
              "Wprowadz temperature: \nIle katow ma interesujaca Cie figura? (3+): \nProgram "
              "sprawdza czy liczba jest parzysta.\nWprowadz liczbe: Liczba jest parzysta.\n"
              "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: ",
              false},
        Zapis{"ExtraLineEnd", do_trojkata + "nan\n" + reszta_po_drugim, false},
        Zapis{"FinalLineEnd", do_trojkata + "nan" + reszta_po_drugim + "\n", false}),
    [](const auto &info) { return std::string(info.param.nazwa); });

} // namespace
