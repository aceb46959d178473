// The program at a pause under the real interactive shells users run, each with its own
// line editor (bash's readline, zsh's zle, fish's, mksh's) or none (dash), driven as a
// user at a terminal drives them: whatever the user does to the program at a pause (stop
// it, continue it, end it, or kill the wrapper it was started through), the answers typed
// at the program's later prompts are echoed and can be edited, and a line typed at the
// shell afterwards is echoed and run, its commands given the mode they had before the run
// or the one the user set, as that shell gives it them (`Powloki`).

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

// A shell, as runs of it show it (the design notes have each fact). While a job is stopped,
// each gives its commands its own mode: bash, zsh, fish and mksh put it back at the stop,
// and dash, which keeps none, the terminal's, which the program must have left as the
// shell's.
struct Powloki {
    const char *nazwa;
    // How a user there ends a stopped job. dash's `kill %1` sends no SIGCONT, and fish's
    // `kill` takes no %1, so there the job is continued too, for its SIGTERM to act.
    // mksh's `kill %1` sends SIGCONT first, then SIGTERM: a program that reads the
    // terminal in between stops again (tty input), with SIGTERM waiting for the next
    // continue; there the job's group gets SIGTERM, then SIGCONT, as bash sends them.
    const char *zabij;
    // Puts back at `fg` the mode the job stopped in (fish, mksh): a `stty` typed at it
    // while the job is stopped reaches its own commands, not the job.
    bool tryb_zadania_przy_fg;
    // The mode its commands get once a job is over, from the one they had (`swoj`), the
    // one the terminal had as the job ended (`zadania`), and whether the job was stopped
    // or killed on the way rather than running to its end.
    termios (*po_zadaniu)(termios swoj, const termios &zadania, bool przerwany);
};

// Takes the mode of a job that ran to its end without a stop as its own, and else puts its
// own back (bash; mksh, which takes it only after status 0, the program's).
termios jak_bash(termios swoj, const termios &zadania, bool przerwany)
{
    return przerwany ? swoj : zadania;
}

// The job's mode, but for the local and output flags given, which it puts back its own.
termios zadania_poza(const termios &swoj, termios zadania, tcflag_t lokalne, tcflag_t wyjsciowe)
{
    zadania.c_lflag = (zadania.c_lflag & ~lokalne) | (swoj.c_lflag & lokalne);
    zadania.c_oflag = (zadania.c_oflag & ~wyjsciowe) | (swoj.c_oflag & wyjsciowe);
    return zadania;
}

const std::vector<Powloki> powloki = {
    {"bash", "kill %1", false, jak_bash},
    // Takes the job's, but for echo and line editing.
    {"zsh", "kill %1", false,
     [](termios swoj, const termios &zadania, bool /*przerwany*/) {
         return zadania_poza(swoj, zadania, ECHO | ICANON, 0);
     }},
    // Takes the job's, but for echo, line editing, IEXTEN and output processing.
    {"fish", "kill (jobs -p %1); kill -CONT (jobs -p %1)", true,
     [](termios swoj, const termios &zadania, bool /*przerwany*/) {
         return zadania_poza(swoj, zadania, ECHO | ICANON | IEXTEN, OPOST);
     }},
    {"mksh", "kill -TERM -- -$(jobs -p %1); kill -CONT -- -$(jobs -p %1)", true, jak_bash},
    // Keeps no mode: its commands get the terminal's, which the program leaves as the
    // shell's wherever it can.
    {"dash", "kill %1; kill -CONT %1", false,
     [](termios swoj, const termios & /*zadania*/, bool /*przerwany*/) { return swoj; }}};

void PrintTo(const Powloki &p, std::ostream *os)
{
    *os << p.nazwa;
}

// One shell and one run of the program in it.
struct Sesja {
    explicit Sesja(const Powloki &powloka_) : powloka(powloka_), p(powloka.nazwa) {}
    const Powloki &powloka;
    Powloka p;
    pid_t program = -1;
    std::string tryb; // the shell's mode for its commands, as `stty -g` writes it
    // The terminal's mode as the job ends, where it is not that one: the user's `stty`
    // that the shell did not give the job, or the pause's own.
    std::optional<termios> zadania;
    bool przerwany = false;             // the job was stopped or killed on the way
    std::uint64_t przy_zatrzymaniu = 0; // the program's context switches when it stopped
    Plik kroki;                         // the preloaded program's terminal calls, where it is held
    Plik puszczenie;                    // written to let the held program go on
};

// A line typed at the prompt is echoed, ends at Enter and runs; the shell's mode for its
// commands, as `stty -g` wrote it.
std::string sprawdz(Powloka &p)
{
    const auto proba = p.proba();
    EXPECT_TRUE(proba.dziala) << "a line typed at the shell was not echoed, not run, or no "
                                 "prompt came back; screen:\n"
                              << bez_sterowania(p.ekran());
    return proba.tryb;
}

// While the job is stopped.
void sprawdz_tryb(Sesja &s)
{
    EXPECT_EQ(sprawdz(s.p), s.tryb) << "not the shell's mode";
}

// Once the job is over.
void sprawdz_po_zadaniu(Sesja &s)
{
    const termios swoj = ze_stty(s.tryb);
    const termios oczekiwany = s.powloka.po_zadaniu(swoj, s.zadania.value_or(swoj), s.przerwany);
    const std::string tryb = sprawdz(s.p);
    EXPECT_TRUE(ten_sam_tryb(ze_stty(tryb), oczekiwany))
        << "the shell's commands get " << tryb << ", from " << s.tryb;
}

// The program's pause waits for a key: the program holds the terminal, in the pause's
// mode.
bool przy_pauzie(const Sesja &s)
{
    return spelni_sie([&] {
        return s.p.pierwszy_plan() == getpgid(s.program) &&
               (s.p.tryb().c_lflag & (ECHO | ICANON)) == 0;
    });
}

// Reading the screen meanwhile, so that a failure shows what the shell wrote.
bool skonczyl(Sesja &s)
{
    return s.p.czekaj(
        [&](const std::string & /*ekran*/) { return skonczony(stan_procesu(s.program)); });
}

// Stopped, and the shell at its prompt.
void zatrzymany(Sesja &s)
{
    s.przerwany = true;
    ASSERT_TRUE(spelni_sie([&] { return stan_procesu(s.program) == 'T'; })) << "not stopped";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// Continued in the background, the program has run (its context switches have grown) and
// stopped again: its read there brought SIGTTIN.
void znow_zatrzymany(const Sesja &s, std::uint64_t przy_zatrzymaniu)
{
    ASSERT_TRUE(spelni_sie([&] {
        return przelaczenia(s.program) > przy_zatrzymaniu && stan_procesu(s.program) == 'T';
    })) << "not stopped again by its read in the background";
}

// Typed at the shell, up to the program's first pause: through `sh -c` as a script,
// make or timeout start it, or as it is.
std::string wiersz_programu()
{
    std::string linia;
    for (const auto &slowo : polecenie()) {
        linia += (linia.empty() ? "'" : " '") + slowo + "'";
    }
    return linia;
}

// The command line typed, up to the result of the first exercise.
void do_wyniku(Sesja &s, const std::string &linia)
{
    s.p.pisz(linia + "\r");
    ASSERT_TRUE(s.p.czekaj_na(temperatura)) << "screen:\n" << bez_sterowania(s.p.ekran());
    s.p.pisz("20 150\r");
    ASSERT_TRUE(s.p.czekaj_na("OK")) << "screen:\n" << bez_sterowania(s.p.ekran());
    s.program = program_w_sesji(s.p.pid());
    ASSERT_GT(s.program, 0);
}

// The preload's settings (sygnal_w_kroku.cpp), as every one of the shells takes them before
// a command: its calls listed in `kroki`, and what it does at a step.
std::string z_preloadem(const Plik &kroki, const std::string &w_kroku = "")
{
    return std::string("LD_PRELOAD='") + SYGNAL_W_KROKU + "' CWICZENIA_KROKI='" + kroki.nazwa() +
           "' " + w_kroku;
}

// The program held by the preload just before its third terminal call, the first that
// follows the first pause's "gs" (its mode read, and its own put on): in the handler of a
// signal that comes at that pause.
std::string trzymany(const Sesja &s)
{
    return z_preloadem(s.kroki, std::string("CWICZENIA_KROK=3 CWICZENIA_KIEDY=przed "
                                            "CWICZENIA_TRZYMAJ='") +
                                    s.puszczenie.nazwa() + "' ");
}

void do_pauzy(Sesja &s, bool przez_sh, bool trzymany_w_kroku = false)
{
    const std::string linia = (trzymany_w_kroku ? trzymany(s) : "") + wiersz_programu();
    do_wyniku(s, przez_sh ? "sh -c \"" + linia + "; true\"" : linia);
    ASSERT_TRUE(!::testing::Test::HasFailure() && przy_pauzie(s)) << "no pause";
}

// An answer typed at one of the program's prompts, after a digit taken back by Backspace:
// the prompt reads a line that the terminal echoes and lets the user edit, whatever was
// done at the pause before. (Without line editing the digit and the Backspace would be
// read as part of the answer, and the run would go another way.)
void odpowiedz(Sesja &s, const std::string &odpowiedz)
{
    s.p.pisz("9\x7f" + odpowiedz + "\r");
    ASSERT_TRUE(s.p.czekaj_na(odpowiedz + "\n")) << "the answer was not echoed; screen:\n"
                                                 << bez_sterowania(s.p.ekran());
}

// A text of the run, then a key where a pause follows it ("x"), or else an answer.
void dalej(Sesja &s, const std::string &napis, const std::string &wpisz)
{
    ASSERT_TRUE(s.p.czekaj_na(napis)) << "screen:\n" << bez_sterowania(s.p.ekran());
    if (wpisz != "x") {
        odpowiedz(s, wpisz);
        return;
    }
    ASSERT_TRUE(przy_pauzie(s)) << "no pause after " << napis;
    s.p.pisz(wpisz);
}

// From a waiting pause to the end of the run, or from the count's prompt after it, and
// the shell's prompt.
void do_konca(Sesja &s, std::size_t od = 0)
{
    // A key at a pause, an answer at a prompt.
    const std::vector<std::pair<std::string, std::string>> kroki = {{"", "x"},
                                                                    {ile_katow, "5 2 1"},
                                                                    {"wynosi 5", "x"},
                                                                    {"Wprowadz liczbe: ", "7"},
                                                                    {"nieparzysta.", "x"},
                                                                    {"Wprowadz a: ", "12 4"},
                                                                    {"przez b.", "x"}};
    for (auto krok = kroki.begin() + static_cast<std::ptrdiff_t>(od); krok != kroki.end(); ++krok) {
        ASSERT_NO_FATAL_FAILURE(dalej(s, krok->first, krok->second));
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

// Ctrl+Z through a wrapper, which stops at once, and the program's handler held until the
// shell has taken the stop and shows its prompt: by then a shell that keeps the mode a job
// stopped in, to put it back at `fg` (fish, mksh), has read the pause's mode. Unheld, the
// handler wins that race most of the time.
void ctrl_z_przed_obsluga(Sesja &s)
{
    s.p.pisz("\x1a");
    ASSERT_TRUE(spelni_sie([&] { return s.kroki.tresc() == "gsg!"; }))
        << "not held in the handler; calls: " << s.kroki.tresc();
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
    std::ofstream(s.puszczenie.nazwa()) << "dalej";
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
    if (s.powloka.tryb_zadania_przy_fg) {
        s.zadania = ze_stty(przed);
    }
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
    s.przerwany = true;
    s.p.pisz(std::string(s.powloka.zabij) + "\r");
    ASSERT_TRUE(skonczyl(s)) << "not ended by kill; screen:\n" << bez_sterowania(s.p.ekran());
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

void ctrl_c(Sesja &s)
{
    s.przerwany = true;
    s.p.pisz("\x03");
    ASSERT_TRUE(skonczyl(s)) << "not ended by Ctrl+C";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// The wrapper killed alone from elsewhere: the shell takes the terminal back with no
// signal to the program, in the pause's mode, which the program then gives up within
// about a second, and its run ends as for input that cannot be read, writing after the
// shell's prompt. Enter then brings a fresh prompt.
void wrapper_zabity(Sesja &s)
{
    const pid_t wrapper = rodzic(s.program);
    ASSERT_GT(wrapper, 1);
    s.zadania = s.p.tryb();
    s.przerwany = true;
    kill(wrapper, SIGKILL);
    ASSERT_TRUE(skonczyl(s)) << "the program has not let the terminal go";
    s.p.pisz("\r");
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
}

// kill -9 at a pause, which no program can catch, then the manual pages' cure typed blind,
// where the shell was left without echo: a line typed at the shell afterwards is echoed
// and run, and its commands get echo, line editing, IEXTEN, signals and flow control.
void sigkill_i_stty_sane(Sesja &s)
{
    kill(s.program, SIGKILL);
    ASSERT_TRUE(skonczyl(s)) << "not ended by SIGKILL";
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
    s.p.pisz("stty sane ixon\r");
    ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
    s.tryb = sprawdz(s.p);
    const termios tryb = ze_stty(s.tryb);
    constexpr tcflag_t lokalne = ECHO | ICANON | IEXTEN | ISIG;
    EXPECT_EQ(tryb.c_lflag & lokalne, lokalne) << s.tryb;
    EXPECT_NE(tryb.c_iflag & IXON, 0U) << s.tryb;
    s.przerwany = false; // the last job, `stty`, ran to its end
}

// What the user does at the pause, to the program's end, step by step.
struct Akcja {
    const char *nazwa;
    std::vector<void (*)(Sesja &)> kroki;
    bool przez_sh = false; // started through a wrapper
    bool trzymany = false; // held by the preload in the handler of the first pause's signal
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
    do_pauzy(s, akcja.przez_sh, akcja.trzymany);
    for (const auto krok : akcja.kroki) {
        if (HasFailure()) {
            return;
        }
        krok(s);
    }
    if (!HasFailure()) {
        sprawdz_po_zadaniu(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealShells, PoAkcji,
    ::testing::Combine(
        ::testing::ValuesIn(powloki),
        ::testing::Values(Akcja{"KeysOnly", {[](Sesja &s) { do_konca(s); }}},
                          Akcja{"CtrlZThenFg", {ctrl_z, sprawdz_tryb, fg}},
                          Akcja{"CtrlZSttyThenFg", {ctrl_z, stty_intr, fg}},
                          Akcja{"SigstopThenFg", {sigstop, fg}},
                          Akcja{"SigstopThenBg", {sigstop, bg, sprawdz_tryb, fg}},
                          Akcja{"SigstopThenKillCont", {sigstop, kill_cont, sprawdz_tryb, fg}},
                          Akcja{"SigstopThenKill", {sigstop, zabij}}, Akcja{"CtrlC", {ctrl_c}},
                          Akcja{"WrapperKilledAlone", {wrapper_zabity}, true},
                          Akcja{"SigkillThenSttySaneIxon", {sigkill_i_stty_sane}},
                          Akcja{"CtrlZThroughAWrapperThenFg",
                                {ctrl_z_przed_obsluga, sprawdz_tryb, fg},
                                true,
                                true})),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).nazwa) + "_" + std::get<1>(info.param).nazwa;
    });

// ---- SIGSTOP at every step of a pause ----
//
// The preload (sygnal_w_kroku.cpp) stops the program just after the k-th terminal call of
// its first pause, which a plain key ends: before the pause's mode is on, once it is, with
// the key read, with the terminal read back just before the shell's mode goes on, and
// after. A dry run lists the calls, so the table grows with the pause. The user then
// continues the job in the background (`kill -CONT`), where the pause meets the shell's
// mode, its line editor's included, and then in the foreground; or ends it by the shell's
// `kill %1`. The shell must work afterwards as after the actions above.

// The command line, with the preload's settings before it: for call k, or for a dry run
// (k 0), which only lists the calls.
std::string z_preloadem(const Plik &kroki, std::size_t k)
{
    return z_preloadem(kroki, k == 0 ? ""
                                     : "CWICZENIA_KROK=" + std::to_string(k) +
                                           " CWICZENIA_KIEDY=po CWICZENIA_SYGNAL=" +
                                           std::to_string(SIGSTOP) + " ") +
           wiersz_programu();
}

// `fg`, and the run to its end: from the first pause, or where its key was read before the
// stop, from the count's prompt, once it is written and the program holds the terminal in
// a mode with echo and line editing. The pause ends only in the foreground, after `fg`,
// and may take its mode once more before it gives the shell's back: a line typed before
// the prompt is written would be neither echoed nor edited.
void fg_po_kroku(Sesja &s, bool klawisz_przeczytany)
{
    s.p.pisz("fg\r");
    if (!klawisz_przeczytany) {
        do_konca(s);
        return;
    }
    ASSERT_TRUE(s.p.czekaj([&](const std::string & /*od_znaku*/) {
        return bez_sterowania(s.p.ekran()).find(ile_katow) != std::string::npos &&
               s.p.pierwszy_plan() == getpgid(s.program) &&
               (s.p.tryb().c_lflag & (ECHO | ICANON)) == (ECHO | ICANON);
    })) << "the count's prompt does not read a line with echo; screen:\n"
        << bez_sterowania(s.p.ekran());
    ASSERT_NO_FATAL_FAILURE(odpowiedz(s, "5 2 1"));
    do_konca(s, 2);
}

// Up to the stop the preload makes, with the key typed where the pause needs it before,
// and the shell at its prompt.
void do_stopu(Sesja &s, const std::string &linia, const Plik &zapis, bool z_klawiszem)
{
    do_wyniku(s, linia);
    if (z_klawiszem && !::testing::Test::HasFailure()) {
        ASSERT_TRUE(przy_pauzie(s)) << "no pause";
        s.p.pisz("x");
    }
    ASSERT_TRUE(!::testing::Test::HasFailure() && spelni_sie([&] {
        return zapis.tresc().find('!') != std::string::npos;
    })) << "calls: "
        << zapis.tresc();
    zatrzymany(s);
    s.przy_zatrzymaniu = przelaczenia(s.program);
}

class StopWKroku : public ::testing::TestWithParam<std::tuple<Powloki, bool>> {
protected:
    void SetUp() override
    {
        if (!Powloka::jest(powloka().nazwa)) {
            GTEST_SKIP() << powloka().nazwa << " is not installed here: this row is not run";
        }
        Plik zapis;
        Sesja s(powloka());
        ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
        do_wyniku(s, z_preloadem(zapis, 0));
        ASSERT_TRUE(!HasFailure() && przy_pauzie(s)) << "no pause";
        s.p.pisz("x");
        ASSERT_TRUE(s.p.czekaj_na(ile_katow)) << "screen:\n" << bez_sterowania(s.p.ekran());
        kroki_ = zapis.tresc();
        ASSERT_NE(kroki_.find('S'), std::string::npos) << "the dry run: " << kroki_;
        // The pause reads only a byte that is there: its first read comes with the key.
        klawisz_od_ = kroki_.find('r') + 1;
    }

    static const Powloki &powloka() { return std::get<0>(GetParam()); }

    // One session, the stop just after call k.
    void sesja(std::size_t k) const
    {
        Plik zapis;
        Sesja s(powloka());
        ASSERT_TRUE(s.p.przy_zachecie()) << "no prompt; screen:\n" << bez_sterowania(s.p.ekran());
        s.tryb = sprawdz(s.p);
        const bool z_klawiszem = k >= klawisz_od_;
        do_stopu(s, z_preloadem(zapis, k), zapis, z_klawiszem);
        if (HasFailure()) {
            return;
        }
        if (std::get<1>(GetParam())) {
            zabij(s);
        } else {
            for (const auto krok : {kill_cont, sprawdz_tryb}) {
                if (!HasFailure()) {
                    krok(s);
                }
            }
            if (!HasFailure()) {
                fg_po_kroku(s, z_klawiszem);
            }
        }
        if (!HasFailure()) {
            sprawdz_po_zadaniu(s);
        }
    }

    std::string kroki_;
    std::size_t klawisz_od_ = 0; // the first call that needs the key
};

TEST_P(StopWKroku, TheShellWorksAsBefore)
{
    for (std::size_t k = 1; k <= kroki_.size(); ++k) {
        SCOPED_TRACE("SIGSTOP after call " + std::to_string(k) + " of " + kroki_);
        sesja(k);
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SigstopAtEveryStep, StopWKroku,
                         ::testing::Combine(::testing::ValuesIn(powloki), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).nazwa) +
                                    (std::get<1>(info.param) ? "_ThenKill" : "_ThenKillContAndFg");
                         });

} // namespace
