// The built program on a pseudo-terminal, the way a user at a terminal meets it.

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

const std::string parzystosc_na_ekranie = crlf(parzystosc);
const std::string podzielnosc_na_ekranie = crlf(podzielnosc);

// The terminal is in the pause's mode once echo and line editing are off.
bool czeka_na_klawisz(const Terminal &t)
{
    for (int i = 0; i < 500; ++i) {
        const termios tryb = t.tryb();
        if ((tryb.c_lflag & (ECHO | ICANON)) == 0) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Nothing follows the text on screen: the program is waiting for a key.
void czeka_po(Terminal &t, const std::string &tekst)
{
    ASSERT_TRUE(t.czekaj_na(tekst)) << "screen so far:\n" << t.ekran();
    ASSERT_TRUE(czeka_na_klawisz(t));
    EXPECT_EQ(t.w_ciagu(300ms), "");
}

// One step of a session at the terminal.
struct Krok {
    std::string napis;  // what the program writes next
    std::string wpisz;  // then typed; Enter is a carriage return, as a terminal sends it
    bool pauza = false; // typed at a pause, so not echoed
};

// Goes through the steps, checking that each text is all that is on screen so far and
// that each pause waits.
void przejdz(Terminal &t, const std::vector<Krok> &kroki)
{
    std::string ekran;
    for (const auto &krok : kroki) {
        ekran += krok.napis;
        if (krok.pauza) {
            czeka_po(t, ekran);
        } else {
            ASSERT_TRUE(t.czekaj_na(ekran)) << "screen so far:\n" << t.ekran();
        }
        t.pisz(krok.wpisz);
        if (!krok.pauza) {
            ekran += krok.wpisz.substr(0, krok.wpisz.size() - 1) + "\r\n";
        }
    }
}

TEST(NaTerminalu, SampleSessionIsShownExactlyAndEachPauseWaitsForAKey)
{
    Terminal t;
    const termios przed = t.tryb();
    ASSERT_NO_FATAL_FAILURE(
        przejdz(t, {
                       {temperatura, "20\r"},
                       {cisnienie, "150\r"},
                       {"OK", "k", true},
                       {"\r\n" + ile_katow, "3\r"},
                       {"Wprowadz dlugosc pierwszego boku: ", "3\r"},
                       {"Wprowadz dlugosc drugiego boku: ", "0\r"},
                       {"Wprowadz dodatnia wartosc.\r\nWprowadz dlugosc drugiego boku: ", "4\r"},
                       {"Wprowadz dlugosc trzeciego boku: ", "5\r"},
                       {"Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6", "\r", true},
                       {"\r\n" + parzystosc_na_ekranie, "7\r"},
                       {"Liczba jest nieparzysta.", " ", true},
                       {"\r\n" + podzielnosc_na_ekranie, "12\r"},
                       {"Wprowadz b: ", "4\r"},
                       {"Liczba a jest podzielna przez b.", "q", true},
                   }));
    EXPECT_TRUE(zakonczyl_z_zerem(t.koniec()));
    // The console echoes what is typed at the prompts, never the keys of the pauses.
    EXPECT_EQ(t.ekran(), "Wprowadz temperature: 20\r\n"
                         "Wprowadz cisnienie: 150\r\n"
                         "OK\r\n"
                         "Ile katow ma interesujaca Cie figura? (3+): 3\r\n"
                         "Wprowadz dlugosc pierwszego boku: 3\r\n"
                         "Wprowadz dlugosc drugiego boku: 0\r\n"
                         "Wprowadz dodatnia wartosc.\r\n"
                         "Wprowadz dlugosc drugiego boku: 4\r\n"
                         "Wprowadz dlugosc trzeciego boku: 5\r\n"
                         "Pole trojkatu o bokach dlugosci 3, 4 i 5 wynosi 6\r\n"
                         "Program sprawdza czy liczba jest parzysta.\r\n"
                         "Wprowadz liczbe: 7\r\n"
                         "Liczba jest nieparzysta.\r\n"
                         "Program sprawdza czy liczba a jest podzielna przez b.\r\n"
                         "Wprowadz a: 12\r\n"
                         "Wprowadz b: 4\r\n"
                         "Liczba a jest podzielna przez b.");
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// Numbers typed ahead on one line stay with standard input: the pause still waits
// for a key, and then the next exercise takes its answer from them at once.
TEST(NaTerminalu, NumbersTypedAheadAnswerTheNextExercise)
{
    Terminal t;
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150 3\r");
    czeka_po(t, "OK");
    t.pisz("x");
    ASSERT_TRUE(t.czekaj_na(ile_katow + "Wprowadz dlugosc pierwszego boku: "));
    EXPECT_EQ(t.ekran(), temperatura + "20 150 3\r\n" + cisnienie + "OK\r\n" + ile_katow +
                             "Wprowadz dlugosc pierwszego boku: ");
}

// Standard input from a file at a terminal: the pauses still read the terminal.
TEST(NaTerminalu, PausesReadTheTerminalEvenWhenInputIsPiped)
{
    const std::string odpowiedzi = "20\n150\n5\n2 1\n7\n12 4\n";
    Terminal t(&odpowiedzi);
    const termios przed = t.tryb();
    czeka_po(t, temperatura + cisnienie + "OK");
    t.pisz("\r");
    czeka_po(t, "wynosi 5");
    t.pisz("\r");
    czeka_po(t, "nieparzysta.");
    t.pisz("\r");
    czeka_po(t, "podzielna przez b.");
    t.pisz("\r");
    EXPECT_TRUE(zakonczyl_z_zerem(t.koniec()));
    EXPECT_EQ(t.ekran(), temperatura + cisnienie + "OK\r\n" + ile_katow +
                             "Wprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                             "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5\r\n" +
                             parzystosc_na_ekranie + "Liczba jest nieparzysta.\r\n" +
                             podzielnosc_na_ekranie +
                             "Wprowadz b: Liczba a jest podzielna przez b.");
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// Ctrl+Z at a pause gives the shell back its own terminal mode while the program is
// stopped, and the pause takes up its mode again when the program is continued.
TEST(NaTerminalu, StoppedDuringAPauseTheTerminalIsTheShells)
{
    Terminal t(nullptr, true);
    const termios przed = t.tryb();
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    czeka_po(t, "OK");
    t.pisz("\x1a");
    ASSERT_TRUE(t.wstrzymany());
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
    t.wznow();
    czeka_po(t, "OK");
    t.pisz("x");
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow));
    t.pisz("5 2 1\r");
    czeka_po(t, "wynosi 5");
    EXPECT_EQ(t.ekran(), temperatura + "20 150\r\n" + cisnienie + "OK\r\n" + ile_katow +
                             "5 2 1\r\nWprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                             "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5");
}

// Every byte of one key press ends one pause, and none of them reaches a prompt
// or a later pause.
struct Klawisz {
    const char *nazwa;
    std::string bajty;
};

void PrintTo(const Klawisz &k, std::ostream *os)
{
    *os << k.nazwa;
}

class JedenKlawisz : public ::testing::TestWithParam<Klawisz> {};

TEST_P(JedenKlawisz, EndsExactlyOnePause)
{
    Terminal t;
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    czeka_po(t, "OK");
    t.pisz(GetParam().bajty);
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow));
    EXPECT_EQ(t.w_ciagu(300ms), "") << "part of the key answered the prompt";
    t.pisz("5 2 1\r");
    czeka_po(t, ile_katow + "5 2 1\r\nWprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                            "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5");
}

INSTANTIATE_TEST_SUITE_P(Keys, JedenKlawisz,
                         ::testing::Values(Klawisz{"Letter", "x"}, Klawisz{"Enter", "\r"},
                                           Klawisz{"CtrlD", "\x04"}, Klawisz{"Escape", "\x1b"},
                                           Klawisz{"AltX", "\x1bx"}, Klawisz{"ArrowUp", "\x1b[A"},
                                           Klawisz{"CtrlArrowLeft", "\x1b[1;5D"},
                                           Klawisz{"F1", "\x1bOP"}, Klawisz{"F5", "\x1b[15~"},
                                           Klawisz{"LinuxConsoleF1", "\x1b[[A"},
                                           Klawisz{"PolishA", "\xc4\x85"},
                                           Klawisz{"Euro", "\xe2\x82\xac"}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// A pause cut short by a signal puts the terminal's mode back before the signal takes
// its default effect, so the caller still learns which signal ended the program.
struct Przerwanie {
    const char *nazwa;
    std::string klawisz; // typed at the pause, or empty to send `sygnal` with kill
    int sygnal;
};

void PrintTo(const Przerwanie &p, std::ostream *os)
{
    *os << p.nazwa;
}

class Przerwana : public ::testing::TestWithParam<Przerwanie> {};

TEST_P(Przerwana, PauseLeavesTheTerminalAsItFoundIt)
{
    Terminal t;
    const termios przed = t.tryb();
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    czeka_po(t, "OK");
    if (GetParam().klawisz.empty()) {
        kill(t.pid(), GetParam().sygnal);
    } else {
        t.pisz(GetParam().klawisz);
    }
    const int status = t.koniec();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().sygnal);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
    EXPECT_EQ(t.ekran().find(ile_katow), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, Przerwana,
                         ::testing::Values(Przerwanie{"CtrlC", "\x03", SIGINT},
                                           Przerwanie{"CtrlBackslash", "\x1c", SIGQUIT},
                                           Przerwanie{"Term", "", SIGTERM},
                                           Przerwanie{"Hangup", "", SIGHUP}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

} // namespace
