// The built program as a whole process with no terminal: the pauses return at once,
// so a run with piped input goes through without keys.

#include "proces.h"
#include "przebieg_bez_terminala.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <locale.h>
#include <sys/wait.h>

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

std::string powtorz(const std::string &kawalek, int ile)
{
    std::string s;
    for (int i = 0; i < ile; ++i) {
        s += kawalek;
    }
    return s;
}

// The parts of a run, one exercise each, with the driver's line ends between them.
std::string przebieg(const std::string &pierwsze, const std::string &drugie,
                     const std::string &trzecie, const std::string &czwarte)
{
    return pierwsze + "\n" + drugie + "\n" + trzecie + "\n" + czwarte;
}

// 200,000 refused side lengths, and then the input ends: about 10 MB of output.
std::string wiele_odmow()
{
    return "99 199\n8\n" + powtorz("0 -1 ", 100000);
}

std::string po_wielu_odmowach()
{
    return "Wprowadz temperature: Wprowadz cisnienie: OK\n"
           "Ile katow ma interesujaca Cie figura? (3+): " +
           powtorz("Wprowadz dlugosc boku: Wprowadz dodatnia wartosc.\n", 200000) +
           "Wprowadz dlugosc boku: \n"
           "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: \n"
           "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: ";
}

// The command under test, run by the shell's command line as its arguments ("$@"), as in
// `sh -c 'exec "$@" < /' sh cwiczenia`.
std::vector<std::string> przez_powloke(const std::string &powloka,
                                       const std::string &polecenie_powloki)
{
    std::vector<std::string> argv = {powloka, "-c", polecenie_powloki, powloka};
    const std::vector<std::string> program = polecenie();
    argv.insert(argv.end(), program.begin(), program.end());
    return argv;
}

struct Rozmowa {
    const char *nazwa;
    std::vector<std::string> argumenty;
    std::string wejscie;
    std::string wyjscie;
    // A caller of its own: bash's command line that runs the program as "$@", with the
    // input on bash's standard input; empty for the program alone.
    std::string bash{};
    // A library preloaded into the program, which a Windows program cannot take.
    const char *biblioteka = nullptr;
};

void PrintTo(const Rozmowa &r, std::ostream *os)
{
    *os << r.nazwa;
}

class BezTerminala : public ::testing::TestWithParam<Rozmowa> {};

TEST_P(BezTerminala, WritesExactlyTheDialogueAndExitsWithZero)
{
    const Rozmowa &r = GetParam();
    if (r.biblioteka != nullptr && program_windows()) {
        GTEST_SKIP() << "a Windows program takes no preloaded library";
    }
    const std::vector<std::string> srodowisko =
        r.biblioteka != nullptr
            ? std::vector<std::string>{std::string("LD_PRELOAD=") + r.biblioteka}
            : std::vector<std::string>{};
    sprawdz_przebieg(r.bash.empty() ? polecenie(r.argumenty) : przez_powloke("bash", r.bash),
                     r.wejscie, r.wyjscie, srodowisko);
}

// bash gives the program "\xef\xbb\xbf20 " and, once it has asked for the pressure, writes
// that prompt on and gives "\xef\xbb\xbf150" to a read of its own; then the rest of the
// output. The program's descriptors are copied at once: bash closes a coprocess's own
// when it reaps it.
std::string bom_w_drugim_odczycie()
{
    return "coproc \"$@\"; program=$!\n"
           "exec {we}>&\"${COPROC[1]}\" {wy}<&\"${COPROC[0]}\" {COPROC[1]}>&- {COPROC[0]}<&-\n"
           "printf '\\357\\273\\27720 ' >&$we\n"
           "IFS= read -r -N " +
           std::to_string((temperatura + cisnienie).size()) +
           " -u $wy zachety && printf %s \"$zachety\"\n"
           "printf '\\357\\273\\277150' >&$we; exec {we}>&-\n"
           "cat <&$wy; wait $program\n";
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
        Rozmowa{"EndAfterManyRefusals", {}, wiele_odmow(), po_wielu_odmowach()},
        // A UTF-8 byte order mark, as a Windows editor saves a file of answers, is skipped
        // at the very start of the input, once, and nowhere else.
        Rozmowa{"ByteOrderMarkAtTheStart", {}, "\xef\xbb\xbf" + sesja, sesja_wynik},
        Rozmowa{
            "ByteOrderMarkTwice", {}, "\xef\xbb\xbf\xef\xbb\xbf" + sesja, same_pierwsze_zachety},
        Rozmowa{"ByteOrderMarkAfterSpace", {}, " \xef\xbb\xbf" + sesja, same_pierwsze_zachety},
        Rozmowa{"ByteOrderMarkBeforeTheSecondAnswer",
                {},
                "20 \xef\xbb\xbf"
                "150",
                przebieg(temperatura + cisnienie, ile_katow, parzystosc, podzielnosc)},
        Rozmowa{"ByteOrderMarkAtTheStartOfALaterRead",
                {},
                "",
                przebieg(temperatura + cisnienie, ile_katow, parzystosc, podzielnosc),
                bom_w_drugim_odczycie()},
        // write() takes at most 7 bytes a call, as it may: the rest must be written again,
        // not dropped.
        Rozmowa{"ShortWrites", {}, sesja, sesja_wynik, {}, KROTKIE_ZAPISY}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// A run whose figure exercise takes `odpowiedzi` and writes `wynik`; the other three
// answer as in the sample session.
Rozmowa z_figura(const char *nazwa, const std::string &odpowiedzi, const std::string &wynik)
{
    return {
        nazwa, {}, "20 150 " + odpowiedzi + " 7 12 4", przebieg(ok, wynik, nieparzysta, podzielna)};
}

// The same, when a read of the figure exercise fails: the later two end at their first
// prompt.
Rozmowa bez_figury(const char *nazwa, const std::string &odpowiedzi, const std::string &wynik)
{
    return {nazwa,
            {},
            "20 150 " + odpowiedzi + " 7 12 4",
            przebieg(ok, wynik, parzystosc, podzielnosc)};
}

// Tokens that number parsers tell apart, in every position: a whole number where the
// temperature, the count and the parity are asked, a real where a length is. Every build
// reads them alike.
std::vector<Rozmowa> dziwne_slowa()
{
    const std::string nic_dalej =
        przebieg(temperatura + cisnienie, ile_katow, parzystosc, podzielnosc);
    return {
        {"TemperatureInf", {}, "inf 150 5 2 1 7 12 4", same_pierwsze_zachety},
        {"TemperatureNan", {}, "nan 150 5 2 1 7 12 4", same_pierwsze_zachety},
        {"TemperatureHexStopsAtX", {}, "0x1p3 150", nic_dalej},
        {"TemperatureStopsAtExponent", {}, "1E3 150", nic_dalej},
        {"TemperatureStopsAtPoint", {}, "2.5e-324 150", nic_dalej},
        {"TemperatureSigns",
         {},
         "+100 -0 5 2 1 7 12 4",
         przebieg(temperatura + cisnienie + "Ostrzezenie", piatka, nieparzysta, podzielna)},
        {"CountNan", {}, "20 150 nan 5 2 1", przebieg(ok, ile_katow, parzystosc, podzielnosc)},
        {"CountHexStopsAtX",
         {},
         "20 150 0x1p3 2 1",
         przebieg(ok, ile_katow + bok, parzystosc, podzielnosc)},
        {"CountStopsAtExponent",
         {},
         "20 150 5e2 2 1",
         przebieg(ok, ile_katow + bok, parzystosc, podzielnosc)},
        bez_figury("LengthInf", "5 inf 1", ile_katow + bok),
        bez_figury("LengthNegativeInf", "5 -inf 1", ile_katow + bok),
        bez_figury("LengthNan", "5 nan 1", ile_katow + bok),
        bez_figury("LengthHexIsZero", "5 0x1p3 1", ile_katow + bok + ponownie + bok),
        bez_figury("LengthUpperHexIsZero", "5 0X1 1", ile_katow + bok + ponownie + bok),
        bez_figury("LengthExponentThenLetter", "5 1E3x 1", ile_katow + bok + promien),
        z_figura("LengthBelowTheSmallestSubnormalIsZero", "5 1e-400 2 1",
                 ile_katow + bok + ponownie + piatka.substr(ile_katow.size())),
        z_figura("LengthSubnormal", "5 2.5e-324 2",
                 figura + "Pole 5-katnej figury o dlugosci boku 4.94066e-324 i promieniu 2 "
                          "wynosi 2.47033e-323"),
        bez_figury("ExponentWithoutDigits", "5 1e 2", ile_katow + bok),
        bez_figury("ExponentSignWithoutDigits", "5 1e+ 2", ile_katow + bok),
        bez_figury("BeyondTheLargestDouble", "5 1e309 2", ile_katow + bok),
        z_figura("TheLargestDouble", "5 1.7976931348623157e308 0.25",
                 figura + "Pole 5-katnej figury o dlugosci boku 1.79769e+308 i promieniu 0.25 "
                          "wynosi 1.12356e+308"),
        z_figura("PointForms", "5 .5 5.",
                 figura + "Pole 5-katnej figury o dlugosci boku 0.5 i promieniu 5 wynosi 6.25"),
        z_figura("SignedPointForms", "5 -.5 +.5 2",
                 ile_katow + bok + ponownie + bok + promien +
                     "Pole 5-katnej figury o dlugosci boku 0.5 i promieniu 2 wynosi 2.5"),
        {"ParityInf", {}, "20 150 5 2 1 inf 12 4", przebieg(ok, piatka, parzystosc, podzielnosc)},
        {"ParityHexStopsAtX",
         {},
         "20 150 5 2 1 0x11 12 4",
         przebieg(ok, piatka, parzystosc + "Liczba jest parzysta.", podzielnosc)},
        {"ParityStopsAtExponent",
         {},
         "20 150 5 2 1 1e3 12 4",
         przebieg(ok, piatka, nieparzysta, podzielnosc)},
    };
}

INSTANTIATE_TEST_SUITE_P(OddTokens, BezTerminala, ::testing::ValuesIn(dziwne_slowa()),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// Areas whose intermediate results leave the range of doubles, and areas at its ends.
INSTANTIATE_TEST_SUITE_P(
    AreasOverTheWholeRange, BezTerminala,
    ::testing::Values(
        z_figura("TriangleNearTheLargestDouble", "3 1e308 1e308 1",
                 ile_katow + bok1 + bok2 + bok3 +
                     "Pole trojkatu o bokach dlugosci 1e+308, 1e+308 i 1 wynosi 5e+307"),
        z_figura("TriangleHugeAndTiny", "3 1e308 1e-300 1e308",
                 ile_katow + bok1 + bok2 + bok3 +
                     "Pole trojkatu o bokach dlugosci 1e+308, 1e-300 i 1e+308 wynosi 5e+07"),
        z_figura("FigureWhoseProductOverflows", "5 7e307 1",
                 figura + "Pole 5-katnej figury o dlugosci boku 7e+307 i promieniu 1 wynosi "
                          "1.75e+308"),
        z_figura("TwoSidedFigureNearTheLargestDouble", "2 1.5e308 1",
                 figura + "Pole 2-katnej figury o dlugosci boku 1.5e+308 i promieniu 1 wynosi "
                          "1.5e+308"),
        z_figura("QuadrilateralOfTinyFactors", "4 3.09e57 7.61e-135 7.37e-223",
                 ile_katow + przekatna1 + przekatna2 + kat +
                     "Pole czworokatu o przekatnych 3.09e+57 i 7.61e-135 oraz kacia miedzy "
                     "przekatnymi 7.37e-223 wynosi 1.51237e-301"),
        z_figura("AreaBeyondTheLargestDouble", "5 1e300 1e300",
                 figura + "Pole 5-katnej figury o dlugosci boku 1e+300 i promieniu 1e+300 "
                          "wynosi inf"),
        z_figura("NegativeAreaBeyondTheLargestDouble", "-5 1e300 1e300",
                 figura + "Pole -5-katnej figury o dlugosci boku 1e+300 i promieniu 1e+300 "
                          "wynosi -inf"),
        z_figura("SubnormalArea", "5 1e-160 1e-160",
                 figura + "Pole 5-katnej figury o dlugosci boku 1e-160 i promieniu 1e-160 "
                          "wynosi 2.49997e-320"),
        z_figura("AreaBelowTheSmallestSubnormal", "5 1e-170 1e-170",
                 figura + "Pole 5-katnej figury o dlugosci boku 1e-170 i promieniu 1e-170 "
                          "wynosi 0")),
    [](const auto &info) { return std::string(info.param.nazwa); });

// Output that cannot be written is reported on standard error and fails the run; input
// that cannot be read does not.
TEST(BezTerminalaBladWyjscia, AFullDiskIsReportedAndFailsTheRun)
{
    const Wynik w = bez_terminala(polecenie(), sesja, {}, 20s, "/dev/full");
    ASSERT_TRUE(w.zdazyl);
    ASSERT_TRUE(WIFEXITED(w.status)) << "status " << w.status;
    EXPECT_NE(WEXITSTATUS(w.status), 0);
    EXPECT_EQ(w.bledy, na_wyjsciu(blad_wyjscia));
}

// A pipe whose reader has gone ends the program by SIGPIPE, as it does any Unix tool.
TEST(BezTerminalaBladWyjscia, AClosedPipeEndsTheRunBySigpipe)
{
    if (program_windows()) {
        GTEST_SKIP() << "Windows has no SIGPIPE";
    }
    const Wynik w = bez_terminala(polecenie(), sesja, {}, 20s, "|");
    ASSERT_TRUE(w.zdazyl);
    ASSERT_TRUE(WIFSIGNALED(w.status)) << "status " << w.status;
    EXPECT_EQ(WTERMSIG(w.status), SIGPIPE);
}

// Standard input that cannot be read ends reading as its end does: each exercise writes
// its first prompt, as with no input at all. The error is reported once, and fails the run.
// The name of a case, and the shell's redirection of standard input.
using Nieczytelne = std::pair<const char *, const char *>;

class BladWejscia : public ::testing::TestWithParam<Nieczytelne> {};

TEST_P(BladWejscia, EndsReadingIsReportedOnceAndFailsTheRun)
{
    const Wynik w =
        bez_terminala(przez_powloke("sh", std::string("exec \"$@\" ") + GetParam().second), sesja);
    ASSERT_TRUE(w.zdazyl);
    ASSERT_TRUE(WIFEXITED(w.status)) << "status " << w.status;
    EXPECT_EQ(WEXITSTATUS(w.status), 1);
    EXPECT_EQ(w.wyjscie, na_wyjsciu(same_pierwsze_zachety));
    EXPECT_EQ(w.bledy, na_wyjsciu(blad_wejscia));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BladWejscia,
                         ::testing::Values(Nieczytelne{"Directory", "< /"},
                                           Nieczytelne{"Closed", "<&-"},
                                           Nieczytelne{"WriteOnly", "0>/dev/null"}),
                         [](const auto &info) { return std::string(info.param.first); });

// A pipe left non-blocking (a process manager may share one) that is not ready is waited
// for: nothing is lost, and the run succeeds. The other end comes 2 seconds late.
class Nieblokujacy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (program_windows()) {
            GTEST_SKIP() << "the Windows C runtime has no non-blocking pipes";
        }
    }

    // The program with the descriptor non-blocking, inside the shell's pipeline.
    static std::string program(int deskryptor)
    {
        return std::string(NIEBLOKUJACE) + " " + std::to_string(deskryptor) + " \"$@\"";
    }
};

TEST_F(Nieblokujacy, InputFromALateWriter)
{
    const Wynik w = bez_terminala(
        przez_powloke("bash", "set -o pipefail; { sleep 2; exec cat; } | " + program(0)), sesja);
    ASSERT_TRUE(w.zdazyl);
    EXPECT_TRUE(zakonczyl_z_zerem(w.status)) << "status " << w.status;
    EXPECT_EQ(w.wyjscie, sesja_wynik);
    EXPECT_EQ(w.bledy, "");
}

// Its 200,000 refused answers and 10 MB of output take 10 to 14 s under valgrind beside a
// busy loop on each core, so with a few builds on the machine more than the usual bound,
// which is only a bound on a hang: here two minutes.
TEST_F(Nieblokujacy, OutputToALateReader)
{
    const Wynik w = bez_terminala(
        przez_powloke("bash", "set -o pipefail; " + program(1) + " | { sleep 2; exec cat; }"),
        wiele_odmow(), {}, 120s);
    ASSERT_TRUE(w.zdazyl);
    EXPECT_TRUE(zakonczyl_z_zerem(w.status)) << "status " << w.status;
    const std::string oczekiwane = po_wielu_odmowach();
    EXPECT_EQ(w.wyjscie.size(), oczekiwane.size());
    EXPECT_TRUE(w.wyjscie == oczekiwane);
    EXPECT_EQ(w.bledy, "");
}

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
