// The program at a pause under the real interactive shells users run, each with its own
// line editor (bash's readline, zsh's zle, fish's, mksh's) or none (dash), driven as a
// user at a terminal drives them: whatever the user does to the program at a pause (stop
// it, continue it, end it, or kill the wrapper it was started through), a line typed at
// the shell afterwards is echoed and run. A shell that keeps no mode of its own (dash,
// mksh) gives its commands the mode the program left, which must be the one from before
// the run, or the one the user set; the others put theirs back themselves.

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

struct Powloki {
    const char *nazwa;
    // How a user there ends a stopped job. dash's `kill %1` sends no SIGCONT, and fish's
    // `kill` takes no %1, so there the job is continued too, for its SIGTERM to act.
    const char *zabij;
    bool swoj_tryb; // keeps a mode of its own, which it puts back itself
};

void PrintTo(const Powloki &p, std::ostream *os)
{
    *os << p.nazwa;
}

// A line whose output shows that it was read and run, and the mode the shell gives the
// commands it runs.
const std::string proba = "echo zy\"\"xw; stty -g";
const std::string wynik_proby = "\nzyxw\n";

// One shell and one run of the program in it.
struct Sesja {
    explicit Sesja(const Powloki &powloka_) : powloka(powloka_), p(powloka.nazwa) {}
    const Powloki &powloka;
    Powloka p;
    pid_t program = -1;
    std::string tryb;                   // the shell's mode for its commands, as `stty -g` writes it
    std::uint64_t przy_zatrzymaniu = 0; // the program's context switches when it stopped
};

// A line typed at the prompt is echoed, ends at Enter and runs; the shell's mode for its
// commands, as `stty -g` wrote it.
std::string sprawdz(Powloka &p)
{
    p.pisz(proba + "\r");
    std::string tryb;
    const bool dziala = p.czekaj([&](const std::string &t) {
        const auto echo = t.find(proba);
        const auto wynik = echo == std::string::npos ? echo : t.find(wynik_proby, echo);
        const auto od = wynik + wynik_proby.size();
        const auto koniec = wynik == std::string::npos ? wynik : t.find('\n', od);
        if (koniec == std::string::npos) {
            return false;
        }
        tryb = t.substr(od, koniec - od);
        return true;
    });
    EXPECT_TRUE(dziala) << "a line typed at the shell was not echoed or not run; screen:\n"
                        << bez_sterowania(p.ekran());
    EXPECT_TRUE(p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(p.ekran());
    return tryb;
}

void sprawdz_tryb(Sesja &s)
{
    const std::string tryb = sprawdz(s.p);
    if (!s.powloka.swoj_tryb) {
        EXPECT_EQ(tryb, s.tryb) << "not the shell's mode";
    }
}

// The program's pause waits for a key: the program holds the terminal, in the pause's
// mode.
bool przy_pauzie(const Sesja &s)
{
    for (int i = 0; i < 500; ++i) {
        if (s.p.pierwszy_plan() == getpgid(s.program) &&
            (s.p.tryb().c_lflag & (ECHO | ICANON)) == 0) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

template <typename Warunek> bool w_ciagu_5_s(Warunek warunek)
{
    for (int i = 0; i < 500; ++i) {
        if (warunek()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

bool skonczyl(const Sesja &s)
{
    return w_ciagu_5_s([&] { return skonczony(stan_procesu(s.program)); });
}

// Stopped, and the shell at its prompt.
void zatrzymany(Sesja &s)
{
    ASSERT_TRUE(w_ciagu_5_s([&] { return stan_procesu(s.program) == 'T'; })) << "not stopped";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// Continued in the background, the program has run (its context switches have grown) and
// stopped again: its read there brought SIGTTIN.
void znow_zatrzymany(const Sesja &s, std::uint64_t przy_zatrzymaniu)
{
    ASSERT_TRUE(w_ciagu_5_s([&] {
        return przelaczenia(s.program) > przy_zatrzymaniu && stan_procesu(s.program) == 'T';
    })) << "not stopped again by its read in the background";
}

// Typed at the shell, up to the program's first pause: through `sh -c` as a script,
// make or timeout start it, or as it is.
void do_pauzy(Sesja &s, bool przez_sh)
{
    std::string linia;
    for (const auto &slowo : polecenie()) {
        linia += (linia.empty() ? "'" : " '") + slowo + "'";
    }
    s.p.pisz((przez_sh ? "sh -c \"" + linia + "; true\"" : linia) + "\r");
    ASSERT_TRUE(s.p.czekaj_na(temperatura)) << "screen:\n" << bez_sterowania(s.p.ekran());
    s.p.pisz("20 150\r");
    ASSERT_TRUE(s.p.czekaj_na("OK")) << "screen:\n" << bez_sterowania(s.p.ekran());
    s.program = program_w_sesji(s.p.pid());
    ASSERT_GT(s.program, 0);
    ASSERT_TRUE(przy_pauzie(s)) << "no pause";
}

// From a waiting pause to the end of the run, and the shell's prompt.
void do_konca(Sesja &s)
{
    const std::vector<std::pair<std::string, std::string>> kroki = {{"", "x"},
                                                                    {ile_katow, "5 2 1\r"},
                                                                    {"wynosi 5", "x"},
                                                                    {"Wprowadz liczbe: ", "7\r"},
                                                                    {"nieparzysta.", "x"},
                                                                    {"Wprowadz a: ", "12 4\r"},
                                                                    {"przez b.", "x"}};
    for (const auto &[napis, wpisz] : kroki) {
        ASSERT_TRUE(s.p.czekaj_na(napis)) << "screen:\n" << bez_sterowania(s.p.ekran());
        if (wpisz == "x") {
            ASSERT_TRUE(przy_pauzie(s)) << "no pause after " << napis;
        }
        s.p.pisz(wpisz);
    }
    ASSERT_TRUE(skonczyl(s)) << "the program has not ended";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// ---- The steps of the actions, each ending where the next begins ----

// `fg`, and the run to its end from the pause that then waits.
void fg(Sesja &s)
{
    s.p.pisz("fg\r");
    ASSERT_TRUE(przy_pauzie(s)) << "no pause after fg; screen:\n" << bez_sterowania(s.p.ekran());
    do_konca(s);
}

void ctrl_z(Sesja &s)
{
    s.p.pisz("\x1a");
    zatrzymany(s);
}

void sigstop(Sesja &s)
{
    s.p.oznacz();
    kill(s.program, SIGSTOP);
    zatrzymany(s);
    s.przy_zatrzymaniu = przelaczenia(s.program);
}

// While stopped: the user's mode from then on.
void stty_intr(Sesja &s)
{
    s.p.pisz("stty intr '^X'\r");
    ASSERT_TRUE(s.p.przy_zachecie()) << "screen:\n" << bez_sterowania(s.p.ekran());
    const std::string przed = s.tryb;
    s.tryb = sprawdz(s.p);
    ASSERT_NE(s.tryb, przed) << "stty changed nothing";
}

// Continued in the background, by the shell's `bg` or by a SIGCONT from elsewhere.
void bg(Sesja &s)
{
    s.p.pisz("bg\r");
    ASSERT_TRUE(s.p.przy_zachecie()) << "screen:\n" << bez_sterowania(s.p.ekran());
    znow_zatrzymany(s, s.przy_zatrzymaniu);
}

void kill_cont(Sesja &s)
{
    kill(s.program, SIGCONT);
    znow_zatrzymany(s, s.przy_zatrzymaniu);
}

// The shell's way to end a stopped job.
void zabij(Sesja &s)
{
    s.p.pisz(std::string(s.powloka.zabij) + "\r");
    ASSERT_TRUE(skonczyl(s)) << "not ended by kill; screen:\n" << bez_sterowania(s.p.ekran());
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

void ctrl_c(Sesja &s)
{
    s.p.pisz("\x03");
    ASSERT_TRUE(skonczyl(s)) << "not ended by Ctrl+C";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// The wrapper killed alone from elsewhere: the shell takes the terminal back with no
// signal to the program, which lets the terminal go within about a second, and its run
// ends as for input that cannot be read, writing after the shell's prompt. Enter then
// brings a fresh prompt.
void wrapper_zabity(Sesja &s)
{
    const pid_t wrapper = rodzic(s.program);
    ASSERT_GT(wrapper, 1);
    kill(wrapper, SIGKILL);
    ASSERT_TRUE(skonczyl(s)) << "the program has not let the terminal go";
    s.p.pisz("\r");
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// What the user does at the pause, to the program's end, step by step.
struct Akcja {
    const char *nazwa;
    std::vector<void (*)(Sesja &)> kroki;
    bool przez_sh = false; // started through a wrapper
};

void PrintTo(const Akcja &a, std::ostream *os)
{
    *os << a.nazwa;
}

class PoAkcji : public ::testing::TestWithParam<std::tuple<Powloki, Akcja>> {};

TEST_P(PoAkcji, TheShellWorksAsBefore)
{
    const auto &[powloka, akcja] = GetParam();
    if (!Powloka::jest(powloka.nazwa)) {
        GTEST_SKIP() << powloka.nazwa << " is not installed here: this row is not run";
    }
    Sesja s(powloka);
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
    s.tryb = sprawdz(s.p);
    ASSERT_FALSE(s.tryb.empty());
    do_pauzy(s, akcja.przez_sh);
    for (const auto krok : akcja.kroki) {
        if (HasFailure()) {
            return;
        }
        krok(s);
    }
    if (!HasFailure()) {
        sprawdz_tryb(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealShells, PoAkcji,
    ::testing::Combine(
        ::testing::Values(Powloki{"bash", "kill %1", true}, Powloki{"zsh", "kill %1", true},
                          Powloki{"fish", "kill (jobs -p %1); kill -CONT (jobs -p %1)", true},
                          Powloki{"mksh", "kill %1", false},
                          Powloki{"dash", "kill %1; kill -CONT %1", false}),
        ::testing::Values(Akcja{"CtrlZThenFg", {ctrl_z, sprawdz_tryb, fg}},
                          Akcja{"CtrlZSttyThenFg", {ctrl_z, stty_intr, fg}},
                          Akcja{"SigstopThenFg", {sigstop, fg}},
                          Akcja{"SigstopThenBg", {sigstop, bg, sprawdz_tryb, fg}},
                          Akcja{"SigstopThenKillCont", {sigstop, kill_cont, sprawdz_tryb, fg}},
                          Akcja{"SigstopThenKill", {sigstop, zabij}}, Akcja{"CtrlC", {ctrl_c}},
                          Akcja{"WrapperKilledAlone", {wrapper_zabity}, true})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).nazwa) + "_" + std::get<1>(info.param).nazwa;
    });

} // namespace
