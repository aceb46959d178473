// The built program on a pseudo-terminal, the way a user at a terminal meets it.

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string parzystosc_na_ekranie = crlf(parzystosc);
const std::string podzielnosc_na_ekranie = crlf(podzielnosc);
const std::string blad_wyjscia_tekst = crlf(blad_wyjscia);
const std::string blad_wejscia_na_ekranie = crlf(blad_wejscia);

// The terminal is in the pause's mode once echo and line editing are off.
bool czeka_na_klawisz(const Terminal &t)
{
    return spelni_sie([&] { return (t.tryb().c_lflag & (ECHO | ICANON)) == 0; });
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
    const termios przed = t.tryb_na_poczatku();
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

// The four pauses of a run whose answers come from a pipe, each ended by a key, and the
// whole screen: only the prompts and results, with the driver's line ends.
void cztery_pauzy_z_potoku(Terminal &t)
{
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
}

const std::string odpowiedzi_z_potoku = "20\n150\n5\n2 1\n7\n12 4\n";

// Standard input from a file at a terminal: the pauses still read the terminal.
TEST(NaTerminalu, PausesReadTheTerminalEvenWhenInputIsPiped)
{
    Start start;
    start.wejscie_z_potoku = &odpowiedzi_z_potoku;
    Terminal t(start);
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(cztery_pauzy_z_potoku(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// A job at the pause after the first exercise.
void do_pauzy(Terminal &t)
{
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    czeka_po(t, "OK");
}

// After the pause, the next exercise goes on as usual.
void po_pauzie(Terminal &t, const std::string &klawisz)
{
    t.pisz(klawisz);
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow));
    t.pisz("5 2 1\r");
    czeka_po(t, "wynosi 5");
    EXPECT_EQ(t.ekran(), temperatura + "20 150\r\n" + cisnienie + "OK\r\n" + ile_katow +
                             "5 2 1\r\nWprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                             "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5");
}

// From the pause after the figure's area to the end: the last two exercises, each with
// its pause, and a clean exit.
void do_konca(Terminal &t)
{
    t.pisz("x");
    ASSERT_TRUE(t.czekaj_na(parzystosc_na_ekranie));
    t.pisz("7\r");
    czeka_po(t, "Liczba jest nieparzysta.");
    t.pisz("x");
    ASSERT_TRUE(t.czekaj_na(podzielnosc_na_ekranie));
    t.pisz("12 4\r");
    czeka_po(t, "Liczba a jest podzielna przez b.");
    t.pisz("x");
    EXPECT_TRUE(zakonczyl_z_zerem(t.koniec()));
}

// `stty intr` at the shell while the job is stopped: the shell's mode once it is set.
termios po_stty_intr(const Terminal &t, char znak)
{
    t.stty_intr(znak);
    return t.tryb();
}

Start jako_zadanie(std::vector<std::string> srodowisko = {})
{
    Start start;
    start.jako_zadanie = true;
    start.srodowisko = std::move(srodowisko);
    return start;
}

// A job stopped by Ctrl+Z at the pause after the first exercise. The shell has its own
// terminal mode back while the program is stopped.
class JakoZadanie : public ::testing::Test {
protected:
    void SetUp() override
    {
        przed_ = t_.tryb();
        ASSERT_NO_FATAL_FAILURE(do_pauzy(t_));
        t_.pisz("\x1a");
        ASSERT_TRUE(t_.wstrzymany());
        EXPECT_TRUE(ten_sam_tryb(t_.tryb(), przed_));
    }

    Terminal t_{jako_zadanie()};
    termios przed_{};
};

// `fg`: the pause takes up its mode again and waits for its one key.
TEST_F(JakoZadanie, ContinuedInTheForegroundWaitsForItsKey)
{
    t_.na_pierwszy_plan();
    czeka_po(t_, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t_, "x"));
}

// Stopped again at the same pause after `fg`: the stop is handled as the first was, so
// the shell has its own mode back both times, and `fg` makes the pause wait again.
TEST_F(JakoZadanie, StoppedTwiceAtOnePauseLeavesTheShellItsModeBothTimes)
{
    t_.na_pierwszy_plan();
    czeka_po(t_, "OK");
    t_.pisz("\x1a");
    ASSERT_TRUE(t_.wstrzymany());
    EXPECT_TRUE(ten_sam_tryb(t_.tryb(), przed_)) << "stopped in the pause's mode";
    t_.na_pierwszy_plan();
    czeka_po(t_, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t_, "x"));
}

// `kill %1`: SIGTERM and SIGCONT end the stopped job at once, and the terminal keeps the
// shell's mode.
TEST_F(JakoZadanie, KilledWhileStoppedEndsAtOnceBySigterm)
{
    t_.zabij();
    const int status = t_.koniec(2s);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(ten_sam_tryb(t_.tryb(), przed_));
}

// `bg`: in the background the pause touches no mode, and its read of the terminal stops
// it again; after `fg` it waits for its one key, unechoed.
TEST_F(JakoZadanie, ContinuedInTheBackgroundWaitsForFg)
{
    t_.w_tle();
    ASSERT_TRUE(t_.wstrzymany()) << "a read in the background stops the job";
    EXPECT_TRUE(ten_sam_tryb(t_.tryb(), przed_));
    t_.na_pierwszy_plan();
    czeka_po(t_, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t_, "x"));
}

// `stty intr ^K` at the shell while the job is stopped: the pause takes the terminal's
// mode afresh when continued, and puts back the shell's mode as it is now, not as it was
// when the pause began.
TEST_F(JakoZadanie, ASettingChangedAtTheShellWhileStoppedIsKept)
{
    t_.stty_intr('\x0b');
    const termios powloki = t_.tryb();
    ASSERT_EQ(powloki.c_cc[VINTR], '\x0b');
    t_.na_pierwszy_plan();
    czeka_po(t_, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t_, "x"));
    ASSERT_NO_FATAL_FAILURE(do_konca(t_));
    EXPECT_TRUE(ten_sam_tryb(t_.tryb(), powloki)) << "the interrupt key is back at Ctrl+C";
}

// Found by the pause explorer (badacz_pauzy_test.cpp): stopped by SIGSTOP, which no
// handler sees, then `stty intr ^K` at the shell and a deadly signal that waits for the
// continue. On `fg` the program dies by it, and leaves the shell's mode as the shell set
// it, not as it was when the pause began.
TEST(NaTerminalu, ADeadlySignalAfterSigstopAndSttyLeavesTheShellsNewMode)
{
    Terminal t(jako_zadanie());
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    kill(t.pid(), SIGSTOP);
    ASSERT_TRUE(t.wstrzymany());
    const termios powloki = po_stty_intr(t, '\x0b');
    kill(t.pid(), SIGUSR1);
    t.na_pierwszy_plan();
    const int status = t.koniec();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), powloki)) << "the interrupt key is back at Ctrl+C";
}

// SIGSTOP cannot be caught: the job stops with the pause's mode on, and the shell puts
// its own back, as bash does. On `fg` the pause takes its mode again, so one key, not
// echoed, ends it.
TEST(NaTerminalu, StoppedBySigstopThePauseTakesItsModeAgainOnFg)
{
    Terminal t(jako_zadanie());
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    kill(t.pid(), SIGSTOP);
    ASSERT_TRUE(t.wstrzymany());
    t.przywroc_tryb();
    t.na_pierwszy_plan();
    czeka_po(t, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

// A stop that comes just as a pause ends, after it has put the shell's mode back (the
// preloaded library stops the program at exactly that instant): once continued, the next
// prompt reads a line in the shell's mode, and the shell's mode is intact at the end.
TEST(NaTerminalu, StoppedJustAsAPauseEndsTheNextPromptKeepsTheShellsMode)
{
    Terminal t(jako_zadanie({std::string("LD_PRELOAD=") + ZATRZYMANIE_PO_PAUZIE}));
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("x");
    ASSERT_TRUE(t.wstrzymany());
    t.na_pierwszy_plan();
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed)) << "the count prompt is not in the shell's mode";
    t.pisz("5 2 1\r");
    czeka_po(t, ile_katow + "5 2 1\r\nWprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                            "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5");
    ASSERT_NO_FATAL_FAILURE(do_konca(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// Every byte of one key press ends one pause, and none of them reaches a prompt
// or a later pause.
struct Klawisz {
    const char *nazwa;
    std::string bajty;
};

const std::vector<Klawisz> klawisze = {
    {"Letter", "x"},
    {"Enter", "\r"},
    {"CtrlD", "\x04"},
    // Flow control (Ctrl+S, Ctrl+Q), literal next and discard (Ctrl+V, Ctrl+O on macOS
    // and the BSDs): the terminal driver's own in the shell's mode, keys at a pause
    {"CtrlS", "\x13"},
    {"CtrlQ", "\x11"},
    {"CtrlV", "\x16"},
    {"CtrlO", "\x0f"},
    {"Escape", "\x1b"},
    {"AltX", "\x1bx"},
    {"ArrowUp", "\x1b[A"},
    {"CtrlArrowLeft", "\x1b[1;5D"},
    {"F1", "\x1bOP"},
    {"F5", "\x1b[15~"},
    {"LinuxConsoleF1", "\x1b[[A"},
    {"PolishA", "\xc4\x85"},
    {"Euro", "\xe2\x82\xac"},
    // Alt as an ESC before a key that is itself a sequence (rxvt, urxvt)
    {"AltArrowUp", "\x1b\x1b[A"},
    {"AltF5", "\x1b\x1b[15~"},
    {"AltF1", "\x1b\x1bOP"},
    // SS3 with parameters
    {"ShiftF1", "\x1bO2P"},
    {"ShiftF1Long", "\x1bO1;2P"},
    {"AltPolishA", "\x1b\xc4\x85"},
};

void PrintTo(const Klawisz &k, std::ostream *os)
{
    *os << k.nazwa;
}

// How the program is started for a key: as usual; as macOS gets it, waiting in select(),
// with macOS's poll() standing in, which answers POLLNVAL for a terminal at once; with
// descriptors up to 1030 left open by its caller, so that the terminal it opens lies above
// select()'s FD_SETSIZE; or as macOS gets it with the terminal at descriptor 1024 exactly,
// the first that select() cannot watch, where it looks at the terminal on a clock. Each way
// the rest of a key must still be waited for and read with its first byte, and Esc alone
// must not wait for a byte that never comes.
enum class Uruchomienie { zwykle, poll_jak_macos, wysoki_deskryptor, zegar_jak_macos };

const char *przyrostek(Uruchomienie u)
{
    switch (u) {
    case Uruchomienie::poll_jak_macos:
        return "_PollAsOnMacOs";
    case Uruchomienie::wysoki_deskryptor:
        return "_AboveFdSetsize";
    case Uruchomienie::zegar_jak_macos:
        return "_AtFdSetsizeAsOnMacOs";
    default:
        return "";
    }
}

Start uruchomienie_klawisza(Uruchomienie uruchomienie)
{
    Start start;
    if (uruchomienie == Uruchomienie::poll_jak_macos ||
        uruchomienie == Uruchomienie::zegar_jak_macos) {
        start.polecenie = {CWICZENIA_JAK_MACOS};
    }
    if (uruchomienie == Uruchomienie::poll_jak_macos) {
        start.srodowisko = {std::string("LD_PRELOAD=") + POLL_JAK_MACOS};
    } else if (uruchomienie == Uruchomienie::wysoki_deskryptor) {
        start.otwarte_deskryptory = 1028;
    } else if (uruchomienie == Uruchomienie::zegar_jak_macos) {
        start.otwarte_deskryptory = FD_SETSIZE - 3; // after 0 to 2, the terminal at FD_SETSIZE
    }
    return start;
}

const auto uruchomienia =
    ::testing::Values(Uruchomienie::zwykle, Uruchomienie::poll_jak_macos,
                      Uruchomienie::wysoki_deskryptor, Uruchomienie::zegar_jak_macos);

class JedenKlawisz : public ::testing::TestWithParam<std::tuple<Klawisz, Uruchomienie>> {};

TEST_P(JedenKlawisz, EndsExactlyOnePause)
{
    const auto &[klawisz, uruchomienie] = GetParam();
    Terminal t(uruchomienie_klawisza(uruchomienie));
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    // The pause reads the first byte alone; the rest arrives while it waits for more.
    t.pisz(klawisz.bajty.substr(0, 1));
    if (klawisz.bajty.size() > 1) {
        std::this_thread::sleep_for(20ms);
        t.pisz(klawisz.bajty.substr(1));
    }
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow));
    EXPECT_EQ(t.w_ciagu(300ms), "") << "part of the key answered the prompt";
    t.pisz("5 2 1\r");
    czeka_po(t, ile_katow + "5 2 1\r\nWprowadz dlugosc boku: Wprowadz dlugosc promienia: "
                            "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5");
}

INSTANTIATE_TEST_SUITE_P(Keys, JedenKlawisz,
                         ::testing::Combine(::testing::ValuesIn(klawisze), uruchomienia),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).nazwa) +
                                    przyrostek(std::get<1>(info.param));
                         });

// A key ends its pause at once: the pause waits on the terminal (or, as on macOS at
// FD_SETSIZE and above, looks at it every 50 ms), not on a slower clock, and Esc alone waits only
// 100 ms for the rest of a key. The key is typed as soon as the pause's mode is on, when its wait
// has just begun, so that a pause left waiting on a clock shows its whole period (a
// second, or half of one); the bound is far from both that and the pause's own time.
class KlawiszOdRazu : public ::testing::TestWithParam<std::tuple<Klawisz, Uruchomienie>> {};

TEST_P(KlawiszOdRazu, EndsItsPauseWithinAFractionOfASecond)
{
    const auto &[klawisz, uruchomienie] = GetParam();
    Terminal t(uruchomienie_klawisza(uruchomienie));
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    ASSERT_TRUE(t.czekaj_na("OK") && czeka_na_klawisz(t));
    const auto od = std::chrono::steady_clock::now();
    t.pisz(klawisz.bajty);
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow));
    EXPECT_LT(std::chrono::steady_clock::now() - od, 300ms);
}

INSTANTIATE_TEST_SUITE_P(Keys, KlawiszOdRazu,
                         ::testing::Combine(::testing::Values(Klawisz{"Letter", "x"},
                                                              Klawisz{"Escape", "\x1b"}),
                                            uruchomienia),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).nazwa) +
                                    przyrostek(std::get<1>(info.param));
                         });

// A signal at a pause that waits on a clock, as on macOS at FD_SETSIZE and above, acts at
// once, as everywhere else: the clock's sleep lets signals in.
class NaZegarze : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(NaZegarze, ASignalActsAtOnce)
{
    const auto &[klawisz, sygnal] = GetParam();
    Terminal t(uruchomienie_klawisza(Uruchomienie::zegar_jak_macos));
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    if (klawisz.empty()) {
        kill(t.pid(), sygnal);
    } else {
        t.pisz(klawisz);
    }
    const int status = t.koniec();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sygnal);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

INSTANTIATE_TEST_SUITE_P(Signals, NaZegarze,
                         ::testing::Values(std::make_tuple("\x03", SIGINT),
                                           std::make_tuple("", SIGTERM)),
                         [](const auto &info) {
                             return std::get<0>(info.param).empty() ? "Term" : "CtrlC";
                         });

// Between the bytes of one key, held there by the preloaded reszta_klawisza.cpp: after
// Esc, the rest of a key is waited for once, 100 ms, so the answer typed once that wait has
// run out reaches the next prompt, not the pause as Alt and a key; and a wait that a
// signal the pause goes on after cut short (a SIGCONT with no stop) is waited again, so
// the rest of an arrow typed then still belongs to it.
const std::string odpowiedz = "5 2 1\r";

struct MiedzyBajtami {
    const char *nazwa;
    int sygnal;         // raised just before the wait for the rest, or 0
    char po;            // how that wait ends: 't' its time ran out, 'i' the signal
    std::string reszta; // typed then: the rest of the key, or the answer to the next prompt
};

void PrintTo(const MiedzyBajtami &m, std::ostream *os)
{
    *os << m.nazwa;
}

class ResztaKlawisza : public ::testing::TestWithParam<std::tuple<MiedzyBajtami, Uruchomienie>> {};

// Started the given way with the preload, which notes the waits in `zapis`.
Start z_reszta(const MiedzyBajtami &m, Uruchomienie uruchomienie, const Plik &zapis)
{
    Start start = uruchomienie_klawisza(uruchomienie);
    start.srodowisko = {std::string("LD_PRELOAD=") + RESZTA_KLAWISZA,
                        std::string("CWICZENIA_RESZTA=") + zapis.nazwa()};
    if (m.sygnal != 0) {
        start.srodowisko.push_back("CWICZENIA_RESZTA_SYGNAL=" + std::to_string(m.sygnal));
    }
    return start;
}

TEST_P(ResztaKlawisza, IsWaitedForOnceAndNotCutShortByASignal)
{
    const auto &[m, uruchomienie] = GetParam();
    Plik zapis;
    Terminal t(z_reszta(m, uruchomienie, zapis));
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("\x1b");
    ASSERT_TRUE(spelni_sie([&] { return !zapis.tresc().empty(); })) << "no wait for the rest";
    ASSERT_EQ(zapis.tresc()[0], m.po) << "the waits: " << zapis.tresc();
    t.pisz(m.reszta);
    if (m.reszta != odpowiedz) {
        ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
        t.pisz(odpowiedz);
    }
    ASSERT_TRUE(t.czekaj_na("o dlugosci boku 2 i promieniu 1 wynosi 5"))
        << "the count did not get 5 2 1; screen so far:\n"
        << t.ekran();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ResztaKlawisza,
    ::testing::Combine(::testing::Values(MiedzyBajtami{"EscThenAnAnswer", 0, 't', odpowiedz},
                                         MiedzyBajtami{"UpWithSigcontBetween", SIGCONT, 'i', "[A"}),
                       ::testing::Values(Uruchomienie::zwykle, Uruchomienie::poll_jak_macos,
                                         Uruchomienie::wysoki_deskryptor)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).nazwa) + przyrostek(std::get<1>(info.param));
    });

// At wine's console: waits until the text is on screen, the console reads the terminal's
// keys raw, and the screen has been still a while, then types. Keys typed the moment the
// text appeared were once lost in CI (the 32-bit program under qemu, on a new prefix).
void na_konsoli(Terminal &t, const std::string &napis, const std::string &wpisz)
{
    ASSERT_TRUE(t.czekaj_na_widoczne(napis, 30s)) << "not on screen: " << napis << "\n"
                                                  << t.widoczne();
    ASSERT_TRUE(czeka_na_klawisz(t));
    int spokojne = 0;
    for (int proby = 0; proby < 20 && spokojne == 0; ++proby) {
        spokojne = t.w_ciagu(1500ms).empty() ? 1 : 0;
    }
    ASSERT_EQ(spokojne, 1) << "the screen never stood still";
    t.pisz(wpisz);
}

// The keys typed at the four pauses of one session.
struct KlawiszeKonsoli {
    const char *nazwa;
    std::array<std::string, 4> klawisze;
};

void PrintTo(const KlawiszeKonsoli &k, std::ostream *os)
{
    *os << k.nazwa;
}

// The Windows program at wine's console (the command in CWICZENIA_POLECENIE), which draws
// with control sequences of its own: every key press, also one the console delivers in
// several records, ends exactly one pause, and the number typed next reaches its prompt.
class KonsolaWindows : public ::testing::TestWithParam<KlawiszeKonsoli> {};

TEST_P(KonsolaWindows, EveryKeyEndsExactlyOnePause)
{
    if (!program_windows()) {
        GTEST_SKIP() << "for the Windows program under wine";
    }
    const auto &klawisze = GetParam().klawisze;
    // A UTF-8 terminal, as today's are: in the C locale wine's console reads a byte with
    // its high bit set as Meta with the low seven bits.
    Start start;
    start.srodowisko = {"LC_ALL=C.UTF-8"};
    Terminal t(start);
    const std::vector<std::pair<std::string, std::string>> kroki = {
        {"Wprowadz temperature:", "20 150\r"},
        {"OK", klawisze[0]},
        {"Ile katow ma interesujaca Cie figura? (3+):", "5 2 1\r"},
        {"wynosi 5", klawisze[1]},
        {"Wprowadz liczbe:", "7\r"},
        {"Liczba jest nieparzysta.", klawisze[2]},
        {"Wprowadz a:", "12 4\r"},
        {"Liczba a jest podzielna przez b.", klawisze[3]},
    };
    for (const auto &[napis, wpisz] : kroki) {
        ASSERT_NO_FATAL_FAILURE(na_konsoli(t, napis, wpisz));
    }
    EXPECT_TRUE(zakonczyl_z_zerem(t.koniec(10s))) << t.widoczne();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KonsolaWindows,
    ::testing::Values(
        KlawiszeKonsoli{"ArrowAndFunctionKeys", {"\x1b[A", "\x1bOP", "\x1b[15~", "\x1b[24~"}},
        // Outside the Basic Multilingual Plane: two records, a surrogate pair
        KlawiszeKonsoli{"Emoji", {"\xf0\x9f\x98\x80", "x", "\xf0\x9f\x91\x8d", "x"}},
        // One character in several code points, as an emoji panel types it: a heart and its
        // variation selector (U+2764 U+FE0F), a thumb and its skin tone (U+1F44D U+1F3FD), a
        // flag's two regional indicators (U+1F1F5 U+1F1F1), a keycap (1 U+FE0F U+20E3), and
        // a woman technologist with a skin tone, joined by U+200D to her computer
        KlawiszeKonsoli{"Heart",
                        {"\xe2\x9d\xa4\xef\xb8\x8f", "x", "\xe2\x9d\xa4\xef\xb8\x8f", "x"}},
        KlawiszeKonsoli{
            "ThumbWithSkinTone",
            {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "x", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "x"}},
        KlawiszeKonsoli{
            "Flag",
            {"\xf0\x9f\x87\xb5\xf0\x9f\x87\xb1", "x", "\xf0\x9f\x87\xb5\xf0\x9f\x87\xb1", "x"}},
        KlawiszeKonsoli{"Keycap",
                        {"1\xef\xb8\x8f\xe2\x83\xa3", "x", "1\xef\xb8\x8f\xe2\x83\xa3", "x"}},
        KlawiszeKonsoli{"ZeroWidthJoiner",
                        {"\xf0\x9f\x91\xa9\xf0\x9f\x8f\xbd\xe2\x80\x8d"
                         "\xf0\x9f\x92\xbb",
                         "x",
                         "\xf0\x9f\x91\xa9\xf0\x9f\x8f\xbd\xe2\x80\x8d"
                         "\xf0\x9f\x92\xbb",
                         "x"}}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// The Windows key read fed console records directly (tests/klawisz_windows_test.cpp):
// presses in several records, events that are no key, and keys typed ahead, those that no
// terminal can type into wine's console included.
TEST(KonsolaWindowsRekordy, EveryPressIsTakenWithAllItsRecords)
{
    Start start;
    start.polecenie = polecenie_z("CWICZENIA_TEST_KLAWISZA");
    if (start.polecenie.empty()) {
        GTEST_SKIP() << "for the Windows key read under wine";
    }
    Terminal t(start);
    const int status = t.koniec(60s);
    EXPECT_TRUE(zakonczyl_z_zerem(status)) << "status " << status << "\n" << t.widoczne();
}

// With standard input from a file, the Windows program's pause reads the console, not
// the file: `cwiczenia.exe < answers.txt` waits at its first pause. On Windows a key
// ends it; wine's console reads the terminal only while standard input is the terminal,
// so here no key can, and the test can only see that the pause waits.
TEST(KonsolaWindowsPlik, WithInputFromAFileThePauseWaitsForTheConsole)
{
    if (!program_windows()) {
        GTEST_SKIP() << "for the Windows program under wine";
    }
    char plik[] = "/tmp/cwiczenia-odpowiedzi-XXXXXX";
    const int fd = mkstemp(plik);
    ASSERT_GE(fd, 0);
    const std::string odpowiedzi = "20 150\n5 2 1\n7\n12 4\n";
    const bool zapisane =
        write(fd, odpowiedzi.data(), odpowiedzi.size()) == static_cast<ssize_t>(odpowiedzi.size());
    close(fd);
    Start start;
    start.wejscie_z_pliku = plik;
    Terminal t(start);
    const bool ok = t.czekaj_na_widoczne("OK", 30s);
    unlink(plik); // only now: the program opens it once started
    ASSERT_TRUE(zapisane);
    ASSERT_TRUE(ok) << t.widoczne();
    EXPECT_FALSE(t.czekaj_na_widoczne("Ile katow", 5s)) << "the pause did not wait";
    EXPECT_EQ(t.koniec(0ms), -1) << "the program ended without a key";
}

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
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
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

std::vector<Przerwanie> konczace()
{
    std::vector<Przerwanie> p = {
        {"CtrlC", "\x03", SIGINT}, {"CtrlBackslash", "\x1c", SIGQUIT},
        {"Term", "", SIGTERM},     {"Hangup", "", SIGHUP},
        {"Usr1", "", SIGUSR1},     {"Usr2", "", SIGUSR2},
        {"Alrm", "", SIGALRM},     {"Vtalrm", "", SIGVTALRM},
        {"Prof", "", SIGPROF},     {"Xcpu", "", SIGXCPU},
        {"Xfsz", "", SIGXFSZ},     {"Abrt", "", SIGABRT},
        {"Segv", "", SIGSEGV},     {"Bus", "", SIGBUS},
        {"Fpe", "", SIGFPE},       {"Ill", "", SIGILL},
        {"Sys", "", SIGSYS},       {"Trap", "", SIGTRAP},
        {"Pipe", "", SIGPIPE},
    };
#ifdef SIGIO
    p.push_back({"Io", "", SIGIO});
#endif
#ifdef SIGPWR
    p.push_back({"Pwr", "", SIGPWR});
#endif
#ifdef SIGSTKFLT
    p.push_back({"Stkflt", "", SIGSTKFLT});
#endif
#ifdef SIGRTMIN
    p.push_back({"RealTimeMin", "", SIGRTMIN});
    p.push_back({"RealTimeMax", "", SIGRTMAX});
#endif
    return p;
}

INSTANTIATE_TEST_SUITE_P(Signals, Przerwana, ::testing::ValuesIn(konczace()),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// Signals whose default is to do nothing leave the pause waiting for its key.
class Niegrozny : public ::testing::TestWithParam<Przerwanie> {};

TEST_P(Niegrozny, LeavesThePauseWaiting)
{
    Terminal t;
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    kill(t.pid(), GetParam().sygnal);
    ASSERT_NO_FATAL_FAILURE(czeka_po(t, "OK"));
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

INSTANTIATE_TEST_SUITE_P(Signals, Niegrozny,
                         ::testing::Values(Przerwanie{"Winch", "", SIGWINCH},
                                           Przerwanie{"Chld", "", SIGCHLD},
                                           Przerwanie{"Urg", "", SIGURG},
                                           Przerwanie{"Cont", "", SIGCONT}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// Whether the terminal comes to have the mode.
bool czeka_na_tryb(const Terminal &t, const termios &tryb)
{
    return spelni_sie([&] { return ten_sam_tryb(t.tryb(), tryb); });
}

bool bez_przestrzeni_pid()
{
    return !przestrzen_pid_dozwolona();
}
constexpr const char *bez_przestrzeni_pid_powod =
    "this process may not create a PID namespace (it needs CAP_SYS_ADMIN)";

// The first process of a PID namespace, as in a container started without an init
// (`docker run -it`), where it leads its own process group: the kernel drops a signal
// left at its default there, so Ctrl+C and Ctrl+Z at a pause do nothing, as they do at
// a prompt. The pause keeps its mode and its handler: one key, not echoed, ends it and
// the session goes on.
class JakoPierwszyWKontenerze : public ::testing::TestWithParam<Klawisz> {};

TEST_P(JakoPierwszyWKontenerze, ASignalKeyAtAPauseDoesNothing)
{
    if (bez_przestrzeni_pid()) {
        GTEST_SKIP() << bez_przestrzeni_pid_powod;
    }
    Start start;
    start.pierwszy_w_przestrzeni_pid = true;
    Terminal t(start);
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz(GetParam().bajty);
    czeka_po(t, "OK");
    t.pisz(GetParam().bajty); // the handler is still there, and so is the pause's mode
    czeka_po(t, "OK");
    po_pauzie(t, "x");
    do_konca(t);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

INSTANTIATE_TEST_SUITE_P(Keys, JakoPierwszyWKontenerze,
                         ::testing::Values(Klawisz{"CtrlC", "\x03"}, Klawisz{"CtrlZ", "\x1a"}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// `unshare --pid --fork cwiczenia` typed at a shell: the program is its namespace's first
// process, but its job, unshare's, was made outside, so it sees neither its own process
// group nor the terminal's foreground one, and the kernel drops its stops. Still it
// waits out its job's stop like any program: it neither reads the terminal nor changes
// its mode until the job is continued in the foreground.
Start jak_unshare_w_powloce(const std::string *odpowiedzi = nullptr, bool w_tle = false)
{
    Start start = jako_zadanie();
    start.pierwszy_w_przestrzeni_pid = true;
    start.wejscie_z_potoku = odpowiedzi;
    start.w_tle = w_tle;
    return start;
}

class JakoUnshare : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (bez_przestrzeni_pid()) {
            GTEST_SKIP() << bez_przestrzeni_pid_powod;
        }
    }
};

// The cure the manual pages give: an init, a shell that starts the program and waits for
// it, `unshare --pid --fork sh -c 'cwiczenia; exit'`. The program is then no namespace's
// first process, and its signals act as anywhere else: Ctrl+C at a pause ends the run,
// and Ctrl+Z stops the job with the shell's mode back until `fg`.
Start pod_initem()
{
    Start start = jak_unshare_w_powloce();
    start.polecenie = {"sh", "-c", "\"$@\"; exit", "sh"};
    const std::vector<std::string> program = polecenie();
    start.polecenie.insert(start.polecenie.end(), program.begin(), program.end());
    return start;
}

TEST_F(JakoUnshare, UnderAnInitCtrlCEndsTheRun)
{
    Terminal t(pod_initem());
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("\x03");
    ASSERT_NE(t.koniec(), -1) << "the run did not end; screen so far:\n" << t.ekran();
    EXPECT_EQ(t.ekran().find(ile_katow), std::string::npos) << "the run went on";
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

TEST_F(JakoUnshare, UnderAnInitCtrlZStopsTheJobUntilFg)
{
    Terminal t(pod_initem());
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("\x1a");
    ASSERT_TRUE(t.wstrzymany()) << "screen so far:\n" << t.ekran();
    // The shell is told of unshare's stop, which can come before the program's handler has
    // given the shell its mode back and stopped it: `fg` comes once the program is stopped,
    // as a user's comes once the prompt is back. (The namespace's first process is the init.)
    const pid_t program = program_w_sesji(getsid(t.pid()));
    ASSERT_TRUE(spelni_sie([&] { return stan_procesu(program) == 'T'; }))
        << "the program did not stop";
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
    t.na_pierwszy_plan();
    ASSERT_TRUE(czeka_na_tryb(t, tryb_pauzy(przed))) << "the pause did not take its mode again";
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
    ASSERT_NO_FATAL_FAILURE(do_konca(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// The job has stopped, and the program waits out the stop, the terminal in the shell's
// mode.
void czeka_zatrzymany(Terminal &t, const termios &powloki)
{
    ASSERT_TRUE(t.wstrzymany()) << "screen so far:\n" << t.ekran();
    EXPECT_EQ(t.ustalony_stan(), 'S') << "not waiting while its job is stopped";
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), powloki));
}

// Started in the background with its answers from a pipe, the job stops at the first
// pause rather than take the terminal's mode, and after `fg` it runs to its end.
TEST_F(JakoUnshare, StartedInTheBackgroundWaitsForFgAndRunsToItsEnd)
{
    Terminal t(jak_unshare_w_powloce(&odpowiedzi_z_potoku, true));
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(czeka_zatrzymany(t, przed));
    t.na_pierwszy_plan();
    ASSERT_NO_FATAL_FAILURE(cztery_pauzy_z_potoku(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// While the job is stopped the shell has the terminal: a line typed at it arrives whole,
// and the program uses no processor time meanwhile.
void powloka_ma_terminal(Terminal &t, const termios &powloki)
{
    const auto czas = t.czas_procesora_teraz();
    t.pisz("stty -a\r");
    EXPECT_EQ(t.linia_powloki(), "stty -a\n");
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), powloki));
    std::this_thread::sleep_for(300ms); // long enough for a spinning program to show
    EXPECT_LT(t.czas_procesora_teraz() - czas, 100ms) << "busy while its job is stopped";
}

// Ctrl+Z at a pause: the shell has the terminal while the job is stopped; `fg` and one
// key end the pause.
TEST_F(JakoUnshare, StoppedAtAPauseLeavesTheTerminalToTheShell)
{
    Terminal t(jak_unshare_w_powloce());
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("\x1a");
    ASSERT_NO_FATAL_FAILURE(czeka_zatrzymany(t, przed));
    ASSERT_NO_FATAL_FAILURE(powloka_ma_terminal(t, przed));
    t.na_pierwszy_plan();
    czeka_po(t, "OKstty -a\r\n");
    t.pisz("x");
    ASSERT_TRUE(t.czekaj_na("stty -a\r\n\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    t.pisz("5 2 1\r");
    czeka_po(t, "wynosi 5");
    ASSERT_NO_FATAL_FAILURE(do_konca(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

// `fg` gives the pause its mode at once, also when the job stopped long before: the
// program, which waits a second at a time for its job's continue, is woken by SIGCONT.
// `fg` comes just as such a wait begins: after a change of mode refused from the
// background (the preload logs it), with which each one begins.
TEST_F(JakoUnshare, FgGivesThePauseItsModeAtOnce)
{
    Plik kroki;
    Start start = jak_unshare_w_powloce();
    start.srodowisko = {std::string("LD_PRELOAD=") + SYGNAL_W_KROKU,
                        std::string("CWICZENIA_KROKI=") + kroki.nazwa()};
    Terminal t(start);
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.pisz("\x1a");
    ASSERT_TRUE(t.wstrzymany());
    const auto zmiany = [&] {
        const std::string zapis = kroki.tresc();
        return std::count(zapis.begin(), zapis.end(), 's');
    };
    const auto przed = zmiany();
    ASSERT_TRUE(spelni_sie([&] { return zmiany() > przed; }))
        << "no change tried while stopped: " << kroki.tresc();
    const auto od = std::chrono::steady_clock::now();
    t.na_pierwszy_plan();
    ASSERT_TRUE(czeka_na_klawisz(t));
    EXPECT_LT(std::chrono::steady_clock::now() - od, 300ms) << "the pause's mode came late";
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

// Ctrl+Z at the first pause, then `bg`: the pause's read in the background stops the job
// again, and the program waits out that stop too. Anything else comes only then, as at a
// shell's prompt: the job stops the moment a change of mode of the program's is refused,
// before the program is done (where `bg` came before it saw Ctrl+Z, it then puts the
// shell's mode back, over whatever a stty has set meanwhile).
void zatrzymany_w_tle(Terminal &t)
{
    czeka_po(t, "OK");
    t.pisz("\x1a");
    ASSERT_TRUE(t.wstrzymany());
    t.w_tle();
    ASSERT_TRUE(t.wstrzymany()) << "a read in the background stops the job";
    ASSERT_EQ(t.ustalony_stan(), 'S') << "not waiting while its job is stopped";
}

// Found by the pause explorer (badacz_pauzy_test.cpp): stopped at a pause, continued in
// the background, where its read stops it again, then `stty intr ^G` at the shell and a
// signal that waits for the continue. After `fg` the pauses take the shell's mode as the
// shell left it, and that is the mode the run ends with.
TEST_F(JakoUnshare, ASettingChangedAtTheShellIsKeptThroughASignalThatWaitedForFg)
{
    Terminal t(jak_unshare_w_powloce(&odpowiedzi_z_potoku));
    ASSERT_NO_FATAL_FAILURE(zatrzymany_w_tle(t));
    const termios powloki = po_stty_intr(t, '\x07');
    // The program looks at the terminal once a second while its job is stopped. `fg` comes
    // once it waits again, as it long has when a user types `fg`: a mode it read before
    // the stty would otherwise reach the terminal once the job has it.
    ASSERT_EQ(t.ustalony_stan(), 'S') << "not waiting while its job is stopped";
    kill(t.pid(), SIGALRM);
    t.na_pierwszy_plan();
    ASSERT_NO_FATAL_FAILURE(cztery_pauzy_z_potoku(t));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), powloki)) << "the interrupt key is back at Ctrl+C";
}

// Continued in the background, with SIGTTOU at its default or ignored (`trap '' TTOU` at
// the shell): the program cannot see whether it is in the foreground, and the pause
// changes no mode from the background while the job is there, not even for an instant
// (the preload logs every change the terminal took). `fg` gives it its mode again.
class JakoUnshareWTle : public JakoUnshare, public ::testing::WithParamInterface<bool> {};

Start unshare_z_zapisem_zmian(const Plik &zmiany, bool ttou_ignorowany)
{
    Start start = jak_unshare_w_powloce();
    start.srodowisko = {std::string("LD_PRELOAD=") + SYGNAL_W_KROKU,
                        std::string("CWICZENIA_ZMIANY=") + zmiany.nazwa()};
    if (ttou_ignorowany) {
        start.ignorowane = {SIGTTOU};
    }
    return start;
}

TEST_P(JakoUnshareWTle, ThePauseChangesNoModeFromTheBackground)
{
    Plik zmiany;
    Terminal t(unshare_z_zapisem_zmian(zmiany, GetParam()));
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    ASSERT_NO_FATAL_FAILURE(zatrzymany_w_tle(t));
    std::this_thread::sleep_for(2500ms); // the pause looks again every second there
    EXPECT_EQ(zmiany.tresc(), "s") << "a mode put on from the background";
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
    t.na_pierwszy_plan();
    czeka_po(t, "OK");
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

INSTANTIATE_TEST_SUITE_P(Sigttou, JakoUnshareWTle, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Ignored" : "Default"; });

// A pause waiting for its key keeps no processor busy: it looks at the terminal a few
// times a second, at next to no cost.
TEST(NaTerminalu, APauseWaitingKeepsNoProcessorBusy)
{
    Terminal t;
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    const auto czas = t.czas_procesora_teraz();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(t.czas_procesora_teraz() - czas, 100ms);
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

// After `stty -isig` the terminal sends no signal for the signal keys: at a pause each is
// a key like any other, which ends that pause, and the run goes on.
class BezIsig : public ::testing::TestWithParam<Klawisz> {};

TEST_P(BezIsig, ASignalKeyEndsThePauseLikeAnyOther)
{
    Start start;
    start.bez_isig = true;
    Terminal t(start);
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, GetParam().bajty));
    do_konca(t);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

INSTANTIATE_TEST_SUITE_P(Keys, BezIsig,
                         ::testing::Values(Klawisz{"CtrlC", "\x03"},
                                           Klawisz{"CtrlBackslash", "\x1c"},
                                           Klawisz{"CtrlZ", "\x1a"}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// A signal the caller ignores stays ignored during a pause.
TEST(NaTerminalu, ASignalTheCallerIgnoresLeavesThePauseWaiting)
{
    Start start;
    start.ignorowane = {SIGUSR1, SIGTERM};
    Terminal t(start);
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    kill(t.pid(), SIGUSR1);
    kill(t.pid(), SIGTERM);
    ASSERT_NO_FATAL_FAILURE(czeka_po(t, "OK"));
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
}

// A pause whose terminal is put back into line mode from elsewhere (`stty icanon -F` at
// another terminal) reads what the terminal then says is there: Ctrl+D, the end of input
// in line mode, ends the pause, rather than leave it woken again and again by input it
// never reads, or never see it, at any descriptor number.
class LiniaZZewnatrz : public ::testing::TestWithParam<Uruchomienie> {};

TEST_P(LiniaZZewnatrz, LetsCtrlDEndThePause)
{
    Terminal t(uruchomienie_klawisza(GetParam()));
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    termios tryb = t.tryb();
    tryb.c_lflag |= ICANON;
    t.z_zewnatrz(tryb);
    const auto czas = t.czas_procesora_teraz();
    t.pisz("\x04");
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    EXPECT_LT(t.czas_procesora_teraz() - czas, 100ms);
}

// (A clock, as on macOS at FD_SETSIZE, sees only queued bytes: not the end of input.)
INSTANTIATE_TEST_SUITE_P(LineModeSetFromElsewhere, LiniaZZewnatrz,
                         ::testing::Values(Uruchomienie::zwykle, Uruchomienie::poll_jak_macos,
                                           Uruchomienie::wysoki_deskryptor),
                         [](const auto &info) {
                             return std::string("CtrlD") + przyrostek(info.param);
                         });

// Answers pasted one per line before a pause starts: the pause reads the first byte
// waiting for it, as the console program always has, and the next prompt waits.
TEST(NaTerminalu, KeysTypedBeforeAPauseAreReadByIt)
{
    Terminal t;
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20\r150\r3\r");
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    EXPECT_EQ(t.w_ciagu(300ms), "") << "the 3 answered the count";
    EXPECT_NE(t.tryb().c_lflag & ICANON, 0U) << "the count prompt reads a line";
}

// The terminal goes away during a pause, as when its window is closed: the program ends
// promptly, without spinning on a terminal that gives nothing more.
TEST(NaTerminalu, HangUpDuringAPauseEndsTheProgram)
{
    Terminal t;
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    t.rozlacz();
    const int status = t.koniec(2s);
    ASSERT_NE(status, -1) << "still running after the hang-up";
    EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP))
        << "status " << status;
    EXPECT_LT(t.czas_procesora(), 500ms);
}

// A hang-up at a number prompt with SIGHUP ignored (nohup's): the terminal answers the read
// with an error, which ends reading as the end of input does; the program ends promptly
// with a failure, without aborting.
TEST(NaTerminalu, HangUpAtAPromptWithSighupIgnoredEndsTheRunWithAFailure)
{
    Start start;
    start.ignorowane = {SIGHUP};
    Terminal t(start);
    ASSERT_TRUE(t.czekaj_na(temperatura)) << "screen so far:\n" << t.ekran();
    t.rozlacz();
    const int status = t.koniec(5s);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_LT(t.czas_procesora(), 500ms);
}

// Output that cannot be written is reported on standard error, and the program stops
// with a failure instead of asking for answers nobody sees.
struct Wyjscie {
    const char *nazwa;
    const char *plik;
};

void PrintTo(const Wyjscie &w, std::ostream *os)
{
    *os << w.nazwa;
}

class BladWyjscia : public ::testing::TestWithParam<Wyjscie> {};

TEST_P(BladWyjscia, IsReportedAndEndsTheProgramWithAFailure)
{
    Start start;
    start.wyjscie_do = GetParam().plik;
    Terminal t(start);
    const termios przed = t.tryb_na_poczatku();
    ASSERT_TRUE(t.czekaj_na(blad_wyjscia_tekst)) << "screen so far:\n" << t.ekran();
    const int status = t.koniec(2s);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(t.ekran(), blad_wyjscia_tekst);
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
}

INSTANTIATE_TEST_SUITE_P(Outputs, BladWyjscia,
                         ::testing::Values(Wyjscie{"DiskFull", "/dev/full"}, Wyjscie{"Closed", ""}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// `nohup cwiczenia > plik` at a terminal: nohup leaves standard input unreadable. Reading
// ends as at the end of input, the error is reported once, and each pause still waits for
// its key at the terminal.
TEST(NaTerminalu, UnderNohupStandardInputCannotBeReadAndTheRunFails)
{
    Plik wyjscie;
    Plik bledy;
    Start start;
    start.polecenie = polecenie();
    start.polecenie.insert(start.polecenie.begin(), "nohup");
    start.wyjscie_do = wyjscie.nazwa();
    start.bledy_do = bledy.nazwa();
    Terminal t(start);
    ASSERT_TRUE(czeka_na_klawisz(t)) << "no pause";
    t.pisz("xxxx"); // one key for each pause; those typed early wait for theirs
    const int status = t.koniec();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(wyjscie.tresc(), same_pierwsze_zachety);
    // nohup says on standard error that it ignores the input; the rest is the program's.
    std::string program_napisal = bledy.tresc();
    const std::string nohup = "nohup: ignoring input\n";
    if (program_napisal.compare(0, nohup.size(), nohup) == 0) {
        program_napisal.erase(0, nohup.size());
    }
    EXPECT_EQ(program_napisal, blad_wejscia);
}

// Started through a wrapper (a script, `sh -c`, make, timeout, xargs), under a shell that
// does not put its own mode back when a job stops (dash): the shell waits for the wrapper,
// which may stop or die of the key first, so that the shell takes the terminal back
// before the program's handler runs. Here the wrapper always goes first: the program
// meets the signal in the background, and must still put the shell's mode back.
struct PrzezWrapper {
    const char *nazwa;
    int wrapperowi; // what ends the wrapper's part first: a stop, or its death (xargs dies
                    // of Ctrl+C at once; sh waits for its child)
    int programowi; // then the key's signal reaches the program
};

void PrintTo(const PrzezWrapper &p, std::ostream *os)
{
    *os << p.nazwa;
}

class JakoWnuk : public ::testing::TestWithParam<PrzezWrapper> {};

TEST_P(JakoWnuk, TheSignalMetInTheBackgroundLeavesTheShellsMode)
{
    Start start = jako_zadanie();
    start.przez_powloke = true;
    Terminal t(start);
    const termios przed = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    const auto &p = GetParam();
    kill(t.zadanie(), p.wrapperowi);
    if (p.wrapperowi == SIGTSTP) {
        ASSERT_TRUE(t.wstrzymany());
    } else {
        t.koniec(); // the shell has the terminal back once its job is done
    }
    kill(t.pid(), p.programowi);
    const char stan = t.ustalony_stan();
    if (p.programowi == SIGTSTP) {
        ASSERT_EQ(stan, 'T');
    } else {
        ASSERT_TRUE(stan == 'Z' || stan == '?') << "state " << stan;
    }
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed)) << "the shell is left in the pause's mode";
    if (p.programowi == SIGTSTP) {
        t.na_pierwszy_plan();
        czeka_po(t, "OK");
        ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
        ASSERT_NO_FATAL_FAILURE(do_konca(t));
        EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, JakoWnuk,
                         ::testing::Values(PrzezWrapper{"CtrlZ", SIGTSTP, SIGTSTP},
                                           PrzezWrapper{"CtrlC", SIGKILL, SIGINT}),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// ---- A signal between any two steps of a pause ----
//
// The preloaded sygnal_w_kroku.cpp counts the pause's terminal calls (tcgetattr, tcsetattr,
// read) and raises one signal just before or just after the k-th. A dry run lists the
// calls the first pause makes for an arrow key, so that the table grows with the pause by
// itself; then every call, both sides, takes each signal in turn, and the session must
// hold what it holds without one: a stop leaves the shell its mode, the key is one press
// and unechoed, the answers after it are echoed, and the run ends with the shell's mode
// and the right status.

const std::string strzalka = "\x1b[A";

// The program as a job, with the preload's settings: `najpierw`, when not 0, is a signal
// raised as the pause first reads, whose handler's calls are then steps too.
Start z_sygnalem_w_kroku(const Plik &kroki, int najpierw, std::vector<std::string> ustawienia = {})
{
    ustawienia.push_back(std::string("LD_PRELOAD=") + SYGNAL_W_KROKU);
    ustawienia.push_back(std::string("CWICZENIA_KROKI=") + kroki.nazwa());
    ustawienia.push_back("CWICZENIA_NAJPIERW=" + std::to_string(najpierw));
    return jako_zadanie(std::move(ustawienia));
}

// The calls of the first pause, one letter each, as the preload logs them.
std::string kroki_pierwszej_pauzy(int najpierw)
{
    Plik kroki;
    Terminal t(z_sygnalem_w_kroku(kroki, najpierw));
    do_pauzy(t);
    t.pisz(strzalka);
    if (!t.czekaj_na("OK\r\n" + ile_katow)) {
        return "";
    }
    return kroki.tresc();
}

// Waits for the preload to have raised its signal.
bool wyslany(const Plik &kroki)
{
    return spelni_sie([&] { return kroki.tresc().find('!') != std::string::npos; });
}

struct SygnalWKroku {
    const char *nazwa;
    int sygnal;
    bool przed; // just before the call, or just after it
};

void PrintTo(const SygnalWKroku &s, std::ostream *os)
{
    *os << s.nazwa;
}

// A stop raised in the pause: the shell has its own mode while the program is stopped,
// and after SIGSTOP, which no handler sees, sets a new one (`stty intr ^K`). Then `fg`.
void zatrzymany(Terminal &t, int sygnal, const termios &przed, termios &powloki)
{
    ASSERT_TRUE(t.wstrzymany()) << "not stopped";
    if (sygnal == SIGSTOP) {
        powloki = po_stty_intr(t, '\x0b');
    } else {
        EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed)) << "stopped in the pause's mode";
    }
    t.na_pierwszy_plan();
}

void zabity(Terminal &t, int sygnal, const termios &przed)
{
    const int status = t.koniec();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sygnal) << "status " << status;
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), przed)) << "left in the pause's mode";
}

// From the end of the first pause to the end of the run: the whole arrow was one press,
// and the count prompt reads a line that is echoed.
void po_strzalce(Terminal &t)
{
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    t.pisz("5 2 1\r");
    ASSERT_TRUE(t.czekaj_na(ile_katow + "5 2 1\r\nWprowadz dlugosc boku: "
                                        "Wprowadz dlugosc promienia: Pole 5-katnej "
                                        "figury o dlugosci boku 2 i promieniu 1 wynosi 5"))
        << "screen so far:\n"
        << t.ekran();
    ASSERT_TRUE(czeka_na_klawisz(t));
    ASSERT_NO_FATAL_FAILURE(do_konca(t));
}

bool smiertelny(int sygnal)
{
    return sygnal == SIGINT || sygnal == SIGTERM;
}

// The first answers, and the key where the pause needs it before the signal, up to the
// signal's raising.
void do_sygnalu(Terminal &t, const Plik &kroki, bool bez_klawisza)
{
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    if (!bez_klawisza) {
        ASSERT_TRUE(t.czekaj_na("OK") && czeka_na_klawisz(t));
        t.pisz(strzalka);
    }
    ASSERT_TRUE(wyslany(kroki)) << "calls: " << kroki.tresc();
}

// Runs a step of a session, which reports its own failures; whether it reported none.
template <typename Krok> bool udany(Krok krok)
{
    const auto *wynik = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int bylo = wynik->total_part_count();
    krok();
    return wynik->total_part_count() == bylo;
}

// A signal that leaves the program running: after a stop and `fg`, or at once, the pause
// waits for its key in its mode, unless it has it already, and the run goes on.
void po_sygnale(Terminal &t, int sygnal, const termios &przed, termios &powloki, bool bez_klawisza)
{
    if ((sygnal == SIGTSTP || sygnal == SIGTTOU || sygnal == SIGSTOP) &&
        !udany([&] { zatrzymany(t, sygnal, przed, powloki); })) {
        return;
    }
    if (bez_klawisza) {
        ASSERT_TRUE(czeka_na_klawisz(t)) << "the pause's mode is not on";
        t.pisz(strzalka);
    }
    po_strzalce(t);
}

// The signal at a step, and 0 or a signal whose handler runs first, at the first read:
// SIGCONT's, whose steps are those of every handler once its default action is past.
class KazdyKrok : public ::testing::TestWithParam<std::tuple<SygnalWKroku, int>> {
protected:
    void SetUp() override
    {
        const std::string zapis = kroki_pierwszej_pauzy(std::get<1>(GetParam()));
        ASSERT_NE(zapis.find('S'), std::string::npos) << "the dry run: " << zapis;
        // The pause reads only a byte that is there, so its first read, and a signal
        // raised then ('+'), come only once the key has been typed.
        klawisz_od_ = zapis.find_first_of("+r") + 1;
        std::remove_copy(zapis.begin(), zapis.end(), std::back_inserter(kroki_), '+');
    }

    // One session, the signal at call k.
    void sesja(std::size_t k) const
    {
        const auto &[w_kroku, najpierw] = GetParam();
        const int sygnal = w_kroku.sygnal;
        const bool przed_wywolaniem = w_kroku.przed;
        Plik kroki;
        Terminal t(z_sygnalem_w_kroku(
            kroki, najpierw,
            {"CWICZENIA_KROK=" + std::to_string(k),
             std::string("CWICZENIA_KIEDY=") + (przed_wywolaniem ? "przed" : "po"),
             "CWICZENIA_SYGNAL=" + std::to_string(sygnal)}));
        const termios przed = t.tryb_na_poczatku();
        termios powloki = przed; // and after `stty` at the shell, the shell's new mode
        const bool bez_klawisza = k < klawisz_od_;
        if (!udany([&] { do_sygnalu(t, kroki, bez_klawisza); })) {
            return;
        }
        if (smiertelny(sygnal)) {
            zabity(t, sygnal, przed);
            return;
        }
        if (!udany([&] { po_sygnale(t, sygnal, przed, powloki, bez_klawisza); })) {
            return;
        }
        // A stop between the pause's reading of the terminal and its change of it cannot
        // be told from the pause's side: either the shell's mode or its new one.
        const termios po = t.tryb();
        EXPECT_TRUE(ten_sam_tryb(po, powloki) || ten_sam_tryb(po, przed))
            << "not the shell's mode at the end";
    }

    std::string kroki_;
    std::size_t klawisz_od_ = 0; // the first call that needs the key
};

TEST_P(KazdyKrok, LeavesThePauseWhole)
{
    for (std::size_t k = 1; k <= kroki_.size(); ++k) {
        SCOPED_TRACE("call " + std::to_string(k) + " of " + kroki_);
        EXPECT_NO_FATAL_FAILURE(sesja(k));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, KazdyKrok,
    ::testing::Combine(
        ::testing::Values(
            SygnalWKroku{"TstpBefore", SIGTSTP, true}, SygnalWKroku{"TstpAfter", SIGTSTP, false},
            SygnalWKroku{"TtouBefore", SIGTTOU, true}, SygnalWKroku{"TtouAfter", SIGTTOU, false},
            SygnalWKroku{"StopBefore", SIGSTOP, true}, SygnalWKroku{"StopAfter", SIGSTOP, false},
            SygnalWKroku{"IntBefore", SIGINT, true}, SygnalWKroku{"IntAfter", SIGINT, false},
            SygnalWKroku{"TermBefore", SIGTERM, true}, SygnalWKroku{"TermAfter", SIGTERM, false},
            SygnalWKroku{"WinchBefore", SIGWINCH, true},
            SygnalWKroku{"WinchAfter", SIGWINCH, false}, SygnalWKroku{"ContBefore", SIGCONT, true},
            SygnalWKroku{"ContAfter", SIGCONT, false}),
        ::testing::Values(0, SIGCONT)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).nazwa) +
               (std::get<1>(info.param) != 0 ? "_InAHandler" : "");
    });

// ---- Whose mode the terminal has ----
//
// The pause does not guess from the terminal's looks whether a mode is its own: after a
// stop its handler saw, whatever the terminal has is the shell's, and after SIGSTOP,
// which no handler sees, the settings the pause changes are the shell's from before and
// every other one is as the shell left it.

// A text of the run, and then an answer, or where there is none, a key at the pause that
// follows, once the terminal has the pause's mode.
void dalej_w_trybie(Terminal &t, const std::string &napis, const std::string &odpowiedz,
                    const termios &pauzy)
{
    ASSERT_TRUE(t.czekaj_na(napis)) << "screen so far:\n" << t.ekran();
    if (odpowiedz.empty()) {
        ASSERT_TRUE(czeka_na_tryb(t, pauzy)) << "the pause after " << napis;
    }
    t.pisz(odpowiedz.empty() ? "x" : odpowiedz);
}

// From the first pause to the end, in whatever mode the shell has set (echo, line ends
// and line editing as it chose): each pause in the mode made from the shell's, each
// answer at its prompt, status 0, and the shell's mode at the end.
// From the count's prompt after it, where `od` is 1.
void do_konca_w_trybie(Terminal &t, const termios &powloki, std::size_t od = 0)
{
    // The first pause is on already: an empty text is at the end of any screen.
    const std::vector<std::pair<std::string, std::string>> dalej = {{"", ""},
                                                                    {ile_katow, "5 2 1\r"},
                                                                    {"wynosi 5", ""},
                                                                    {"Wprowadz liczbe: ", "7\r"},
                                                                    {"nieparzysta.", ""},
                                                                    {"Wprowadz a: ", "12 4\r"},
                                                                    {"przez b.", ""}};
    for (auto krok = dalej.begin() + static_cast<std::ptrdiff_t>(od); krok != dalej.end(); ++krok) {
        ASSERT_NO_FATAL_FAILURE(dalej_w_trybie(t, krok->first, krok->second, tryb_pauzy(powloki)));
    }
    EXPECT_TRUE(zakonczyl_z_zerem(t.koniec()));
    EXPECT_TRUE(ten_sam_tryb(t.tryb(), powloki)) << "not the shell's mode at the end";
}

void pauza_podobna(termios &tryb)
{
    tryb = tryb_pauzy(tryb);
}

struct SttyPrzyZatrzymaniu {
    const char *nazwa;
    int sygnal;               // Ctrl+Z's SIGTSTP, or SIGSTOP, which no handler sees
    void (*przed)(termios &); // the shell's mode before the run, or nullptr
    void (*stty)(termios &);  // run at the shell while the job is stopped
    int smiertelny = 0;       // sent while the job is stopped, it ends the program at `fg`
    // The stty gives the terminal exactly the pause's mode, every field of it, which the
    // pause then takes for its own: the run ends with the shell's mode from before.
    bool jak_pauza = false;
};

void PrintTo(const SttyPrzyZatrzymaniu &s, std::ostream *os)
{
    *os << s.nazwa;
}

class SttyWZatrzymaniu : public ::testing::TestWithParam<SttyPrzyZatrzymaniu> {};

// Stopped at a pause, a `stty` at the shell (dash's: on the terminal's mode as it is,
// which after SIGSTOP is the pause's), `fg` and the run to its end, or the end by a
// deadly signal sent meanwhile: the shell's mode before the pause, changed as the stty
// changed it, is the one the run ends with.
TEST_P(SttyWZatrzymaniu, IsKeptUnlessExactlyThePauses)
{
    const auto &p = GetParam();
    Start start = jako_zadanie();
    start.stty = p.przed;
    Terminal t(start);
    termios powloki = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    if (p.sygnal == SIGTSTP) {
        t.pisz("\x1a");
    } else {
        kill(t.pid(), SIGSTOP);
    }
    ASSERT_TRUE(t.wstrzymany());
    termios teraz = t.tryb();
    p.stty(teraz);
    t.stty(teraz);
    if (!p.jak_pauza) {
        p.stty(powloki);
    }
    if (p.smiertelny != 0) {
        kill(t.pid(), p.smiertelny);
    }
    t.na_pierwszy_plan();
    if (p.smiertelny != 0) {
        zabity(t, p.smiertelny, powloki);
    } else {
        ASSERT_NO_FATAL_FAILURE(do_konca_w_trybie(t, powloki));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SttyWZatrzymaniu,
    ::testing::Values(
        // Exactly the pause's mode: not kept. A shell that keeps the mode a job stopped in
        // and puts it back at `fg` (fish, mksh) may read it before the handler has given
        // the shell its mode back (through a wrapper, which stops at once), and puts back
        // the pause's own, which nothing tells from a user's stty. A user who types exactly
        // the pause's mode is the rarer of the two.
        SttyPrzyZatrzymaniu{"ThePausesFlags", SIGTSTP, nullptr, pauza_podobna, 0, true},
        SttyPrzyZatrzymaniu{"ThePausesFlagsAndOpost", SIGTSTP, nullptr,
                            [](termios &t) {
                                pauza_podobna(t);
                                t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
                            }},
        SttyPrzyZatrzymaniu{"ThePausesFlagsWhereTheShellHadIxonOff", SIGTSTP,
                            [](termios &t) { t.c_iflag &= ~static_cast<tcflag_t>(IXON); },
                            pauza_podobna, 0, true},
        SttyPrzyZatrzymaniu{"EchoOff", SIGTSTP, nullptr,
                            [](termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO); }},
        SttyPrzyZatrzymaniu{"IsigOff", SIGTSTP, nullptr,
                            [](termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }},
        SttyPrzyZatrzymaniu{"OpostOff", SIGTSTP, nullptr,
                            [](termios &t) { t.c_oflag &= ~static_cast<tcflag_t>(OPOST); }},
        SttyPrzyZatrzymaniu{"RawShellOpostOff", SIGTSTP, pauza_podobna,
                            [](termios &t) { t.c_oflag &= ~static_cast<tcflag_t>(OPOST); }},
        SttyPrzyZatrzymaniu{"RawShellOnlcrOff", SIGTSTP, pauza_podobna,
                            [](termios &t) { t.c_oflag &= ~static_cast<tcflag_t>(ONLCR); }},
        SttyPrzyZatrzymaniu{"RawShellTime5", SIGTSTP, pauza_podobna,
                            [](termios &t) { t.c_cc[VTIME] = 5; }},
        SttyPrzyZatrzymaniu{"SigstopNothing", SIGSTOP, nullptr, [](termios &) {}},
        SttyPrzyZatrzymaniu{"SigstopIntrCtrlX", SIGSTOP, nullptr,
                            [](termios &t) { t.c_cc[VINTR] = '\x18'; }},
        // Neither the pause's mode nor the shell's at `fg`: the pause's settings undone
        // in the foreground before the signal ends the program.
        SttyPrzyZatrzymaniu{"SigstopIntrCtrlXThenTerm", SIGSTOP, nullptr,
                            [](termios &t) { t.c_cc[VINTR] = '\x18'; }, SIGTERM},
        SttyPrzyZatrzymaniu{"SigstopIsigOff", SIGSTOP, nullptr,
                            [](termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }},
        SttyPrzyZatrzymaniu{"SigstopOpostOff", SIGSTOP, nullptr,
                            [](termios &t) { t.c_oflag &= ~static_cast<tcflag_t>(OPOST); }},
        // One of the pause's own settings, set otherwise than the pause had it: kept too.
        SttyPrzyZatrzymaniu{"SigstopIxonWhereTheShellHadItOff", SIGSTOP,
                            [](termios &t) { t.c_iflag &= ~static_cast<tcflag_t>(IXON); },
                            [](termios &t) { t.c_iflag |= IXON; }},
        SttyPrzyZatrzymaniu{"SigstopIextenWhereTheShellHadItOff", SIGSTOP,
                            [](termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN); },
                            [](termios &t) { t.c_lflag |= IEXTEN; }},
        SttyPrzyZatrzymaniu{"SigstopTime5", SIGSTOP, nullptr,
                            [](termios &t) { t.c_cc[VTIME] = 5; }}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// The terminal's mode changed from elsewhere while a pause waits (`stty -F` at another
// terminal), with no stop: what was changed is kept, and each of the pause's own settings
// that still has the value the pause gave it goes back to the shell's. The rest of the run
// echoes its answers, each pause in the mode made from that one, which the run ends with.
struct ZmianaZZewnatrz {
    const char *nazwa;
    void (*przed)(termios &); // the shell's mode, as a `stty` made it before the run
    void (*zmiana)(termios &);
    std::string klawisz; // what ends the pause in the changed mode
};

void PrintTo(const ZmianaZZewnatrz &z, std::ostream *os)
{
    *os << z.nazwa;
}

class ZZewnatrz : public ::testing::TestWithParam<ZmianaZZewnatrz> {};

TEST_P(ZZewnatrz, KeepsTheChangeAndGivesTheShellTheRest)
{
    const auto &z = GetParam();
    Start start;
    start.stty = z.przed;
    Terminal t(start);
    termios powloki = t.tryb_na_poczatku();
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    termios tryb = t.tryb();
    z.zmiana(tryb);
    t.z_zewnatrz(tryb);
    z.zmiana(powloki);
    t.pisz(z.klawisz);
    ASSERT_TRUE(t.czekaj_na("OK\r\n" + ile_katow)) << "screen so far:\n" << t.ekran();
    ASSERT_TRUE(czeka_na_tryb(t, powloki)) << "the count's prompt is not in the shell's mode";
    ASSERT_NO_FATAL_FAILURE(do_konca_w_trybie(t, powloki, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZZewnatrz,
    ::testing::Values(
        // Line mode and flow control on, the shell's had flow control off (as zsh's has):
        // a key and Enter end the pause, and both settings are kept.
        ZmianaZZewnatrz{"LineModeAndFlowControl",
                        [](termios &t) { t.c_iflag &= ~static_cast<tcflag_t>(IXON); },
                        [](termios &t) {
                            t.c_lflag |= ICANON;
                            t.c_iflag |= IXON;
                        },
                        "x\r"},
        // A setting the pause does not touch.
        ZmianaZZewnatrz{"IsigOff", nullptr,
                        [](termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, "x"},
        // One of the pause's own settings put back as the shell has it: kept, and the rest
        // of the pause's mode goes.
        ZmianaZZewnatrz{"IextenOn", nullptr, [](termios &t) { t.c_lflag |= IEXTEN; }, "x"}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// ---- The terminal let go ----

// At a pause, the shell takes the terminal back without any signal to the program: the
// wrapper it was started through (`sh -c 'cwiczenia; true'`) is killed alone from
// elsewhere, or Ctrl+\ ends unshare, whose stop and death the program cannot see. The
// pause gives the shell its mode back, takes no key typed at the shell, and ends as it
// does without a terminal, the rest of the run as for input that cannot be read.
struct BezSygnalu {
    const char *nazwa;
    bool unshare;               // or a wrapper
    termios (*edytor)(termios); // the shell's line editor's mode, put on once it has the
                                // terminal, or nullptr
};

void PrintTo(const BezSygnalu &b, std::ostream *os)
{
    *os << b.nazwa;
}

class UtraconyPierwszyPlan : public ::testing::TestWithParam<BezSygnalu> {};

// The first pause's calls up to the one where it meets the shell's takeover, its reading
// of the terminal: its mode read and its own put on, and where it cannot see the groups
// (unshare), a read at once, which finds nothing.
std::string do_przejecia(const BezSygnalu &b)
{
    return b.unshare ? "gsrg" : "gsg";
}

// The program held by the preload (sygnal_w_kroku.cpp) just before it reads the terminal
// at the shell's takeover, until the test lets it go: a shell's line editor that put its
// mode on between that reading and the pause's change from the background would be
// overwritten, an instant nothing can close. The test lets it go once the shell has put
// its mode on.
Start bez_sygnalu(const BezSygnalu &b, const Plik &kroki, const Plik &puszczenie)
{
    Start start = jako_zadanie({std::string("LD_PRELOAD=") + SYGNAL_W_KROKU,
                                std::string("CWICZENIA_KROKI=") + kroki.nazwa(),
                                "CWICZENIA_KROK=" + std::to_string(do_przejecia(b).size()),
                                "CWICZENIA_KIEDY=przed",
                                std::string("CWICZENIA_TRZYMAJ=") + puszczenie.nazwa()});
    start.pierwszy_w_przestrzeni_pid = b.unshare;
    start.przez_powloke = !b.unshare;
    start.powloka_zostaje = true;
    start.edytor_powloki = b.edytor;
    return start;
}

// Whether the program has ended by itself within 5 s (it is no child of the test's).
bool skonczyl_sie(const Terminal &t)
{
    return spelni_sie([&] { return skonczony(t.stan()); });
}

// The terminal let go: the shell's mode within a moment (the one it puts on itself, where
// it has one), the program's end, the rest of its run as when standard input cannot be
// read, and a line typed at the shell all the shell's.
void puszczony(Terminal &t, const termios &przed)
{
    EXPECT_TRUE(czeka_na_tryb(t, przed)) << "the shell is left in the pause's mode";
    EXPECT_TRUE(skonczyl_sie(t)) << "still waiting: " << t.stan();
    EXPECT_TRUE(t.czekaj_na(ile_katow + blad_wejscia_na_ekranie + "\r\n" + parzystosc_na_ekranie +
                            "\r\n" + podzielnosc_na_ekranie))
        << "screen so far:\n"
        << t.ekran();
    t.pisz("ls\n");
    const std::string linia = t.linia_powloki();
    EXPECT_TRUE(linia == "ls\n" && ten_sam_tryb(t.tryb(), przed))
        << "a key typed at the shell was taken: " << linia;
}

// At the first pause, the shell takes the terminal back without a signal to the program,
// which is held where its pause meets the takeover until the shell has its mode on.
void bez_sygnalu_do_programu(Terminal &t, const BezSygnalu &b, const Plik &kroki,
                             const termios &powloki)
{
    ASSERT_NO_FATAL_FAILURE(do_pauzy(t));
    if (b.unshare) {
        t.pisz("\x1c");
    } else {
        kill(t.zadanie(), SIGKILL);
    }
    ASSERT_TRUE(spelni_sie([&] { return kroki.tresc() == do_przejecia(b) + "!"; }))
        << "not held where the pause meets the shell's takeover; calls: " << kroki.tresc();
    if (b.edytor != nullptr) {
        ASSERT_TRUE(czeka_na_tryb(t, powloki)) << "the shell put no mode of its own on";
    }
}

TEST_P(UtraconyPierwszyPlan, ThePauseLetsTheTerminalGo)
{
    const bool unshare = GetParam().unshare;
    if (unshare && bez_przestrzeni_pid()) {
        GTEST_SKIP() << bez_przestrzeni_pid_powod;
    }
    Plik kroki;
    Plik puszczenie;
    Terminal t(bez_sygnalu(GetParam(), kroki, puszczenie));
    const termios przed = t.tryb_na_poczatku();
    const termios powloki = GetParam().edytor != nullptr ? GetParam().edytor(przed) : przed;
    ASSERT_NO_FATAL_FAILURE(bez_sygnalu_do_programu(t, GetParam(), kroki, powloki));
    std::ofstream(puszczenie.nazwa()) << "dalej";
    puszczony(t, powloki);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UtraconyPierwszyPlan,
    ::testing::Values(BezSygnalu{"WrapperKilledAlone", false, nullptr},
                      BezSygnalu{"WrapperKilledAloneUnderBashsEditor", false, edytor_basha},
                      BezSygnalu{"WrapperKilledAloneUnderFishsEditor", false, edytor_fisha},
                      BezSygnalu{"UnshareEndedByCtrlBackslash", true, nullptr},
                      BezSygnalu{"UnshareEndedUnderBashsEditor", true, edytor_basha}),
    [](const auto &info) { return std::string(info.param.nazwa); });

// The calls of the first pause, ended by Esc alone.
std::string kroki_z_esc()
{
    Plik kroki;
    Terminal t(z_sygnalem_w_kroku(kroki, 0));
    do_pauzy(t);
    t.pisz("\x1b");
    return t.czekaj_na("OK\r\n" + ile_katow) ? kroki.tresc() : "";
}

// The signal after call k, with Esc typed at the first pause: VMIN is 1 or more after it.
void esc_i_sygnal(std::size_t k, int sygnal)
{
    Plik kroki;
    Terminal t(z_sygnalem_w_kroku(kroki, 0,
                                  {"CWICZENIA_KROK=" + std::to_string(k), "CWICZENIA_KIEDY=po",
                                   "CWICZENIA_SYGNAL=" + std::to_string(sygnal)}));
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    ASSERT_TRUE(t.czekaj_na("OK"));
    t.pisz("\x1b");
    ASSERT_TRUE(wyslany(kroki)) << "calls: " << kroki.tresc();
    if (sygnal == SIGSTOP) {
        ASSERT_TRUE(t.wstrzymany());
    } else {
        t.koniec();
    }
    EXPECT_GE(t.tryb().c_cc[VMIN], 1);
}

// While the pause waits for the rest of a key (after Esc here), a signal no handler sees
// leaves the terminal in a mode a shell can read from: VMIN 0 would give the shell's
// read nothing, which it takes for the end of its input, and it exits. SIGKILL and
// SIGSTOP after each call of the first pause.
TEST(NaTerminalu, NoInstantOfAPauseLeavesAModeThatReadsNothing)
{
    const std::string kroki = kroki_z_esc();
    ASSERT_NE(kroki.find('S'), std::string::npos) << kroki;
    for (std::size_t k = 1; k <= 2 * kroki.size(); ++k) {
        const int sygnal = k <= kroki.size() ? SIGKILL : SIGSTOP;
        const std::size_t krok = (k - 1) % kroki.size() + 1;
        SCOPED_TRACE(std::to_string(sygnal) + " after call " + std::to_string(krok) + " of " +
                     kroki);
        EXPECT_NO_FATAL_FAILURE(esc_i_sygnal(krok, sygnal));
    }
}

// SIGSTOP after the k-th call of the first pause, with Esc typed; then, as at dash, maybe
// a `stty echo` on whatever mode the terminal has, and `kill %1` (SIGTERM, then SIGCONT):
// the program dies of SIGTERM in the background. The shell has the terminal once the job
// has stopped, so whatever it has then, but the pause's own mode untouched, is the
// shell's or the user's: from the background the pause gives the shell its mode only in
// place of its own as it put it. Without the `stty` the shell has its mode back; with it,
// the user keeps exactly the mode they set, the rest of the pause's settings included
// where they undid only echo, unless the stop came between the pause's reading of the
// terminal and the change it decided on (`przed_zmiana`), which then overwrites the
// user's with the shell's.
void stop_i_kill(std::size_t k, bool stty_echo, bool przed_zmiana)
{
    Plik kroki;
    Terminal t(z_sygnalem_w_kroku(kroki, 0,
                                  {"CWICZENIA_KROK=" + std::to_string(k), "CWICZENIA_KIEDY=po",
                                   "CWICZENIA_SYGNAL=" + std::to_string(SIGSTOP)}));
    const termios przed = t.tryb_na_poczatku();
    termios koncowy = przed;
    ASSERT_TRUE(t.czekaj_na(temperatura));
    t.pisz("20 150\r");
    ASSERT_TRUE(t.czekaj_na("OK"));
    t.pisz("\x1b");
    ASSERT_TRUE(t.wstrzymany());
    if (stty_echo) {
        koncowy = t.tryb();
        koncowy.c_lflag |= ECHO;
        t.stty(koncowy);
    }
    t.zabij();
    const int status = t.koniec();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    const termios po = t.tryb();
    EXPECT_TRUE(ten_sam_tryb(po, koncowy) || (przed_zmiana && ten_sam_tryb(po, przed)))
        << (stty_echo ? "not the mode the user set" : "not the shell's mode");
}

// A stop no handler saw, at every step of a pause, then maybe a `stty echo` at the shell,
// and the end by `kill %1` in the background, where SIGTERM comes before SIGCONT's
// handler.
class StopIKill : public ::testing::TestWithParam<bool> {};

TEST_P(StopIKill, LeavesTheShellsOrTheUsersMode)
{
    const std::string kroki = kroki_z_esc();
    ASSERT_NE(kroki.find('S'), std::string::npos) << kroki;
    for (std::size_t k = 1; k <= kroki.size(); ++k) {
        SCOPED_TRACE("after call " + std::to_string(k) + " of " + kroki);
        const bool przed_zmiana = kroki[k - 1] == 'g' && kroki.find_first_of("sS", k) == k;
        EXPECT_NO_FATAL_FAILURE(stop_i_kill(k, GetParam(), przed_zmiana));
    }
}

INSTANTIATE_TEST_SUITE_P(SigstopAtEveryStepThenKill, StopIKill, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "SttyEcho" : "Nothing"; });

// Whether a signal sent to the process waits for it, as /proc says (Linux).
bool oczekuje(pid_t pid, int sygnal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string linia;
    unsigned long long oczekujace = 0;
    while (std::getline(status, linia)) {
        if (linia.rfind("ShdPnd:", 0) == 0) {
            oczekujace = std::stoull(linia.substr(7), nullptr, 16);
        }
    }
    return (oczekujace & (1ULL << (sygnal - 1))) != 0;
}

// Started with SIGTTOU blocked: a SIGTTOU sent before a pause stays pending, as the
// caller asked, through the pause's taking of its mode, and the run goes on.
TEST(NaTerminalu, ASigttouPendingAtAPauseStaysPending)
{
    Start start;
    start.zablokowane = {SIGTTOU};
    Terminal t(start);
    ASSERT_TRUE(t.czekaj_na(temperatura));
    kill(t.pid(), SIGTTOU);
    t.pisz("20 150\r");
    czeka_po(t, "OK");
    EXPECT_TRUE(oczekuje(t.pid(), SIGTTOU)) << "SIGTTOU was taken";
    ASSERT_NO_FATAL_FAILURE(po_pauzie(t, "x"));
    ASSERT_NO_FATAL_FAILURE(do_konca(t));
}

} // namespace
