// The pause explored rather than enumerated: RapidCheck draws random sessions of keys,
// answers, signals and job control, the program runs each on a pseudo-terminal, as a job
// under the harness's job-control shell or under a real interactive shell (bash, zsh, fish,
// mksh, dash: those installed), and after every action the session is checked against what
// must hold whatever came before:
// 1. while the program is stopped, and once it is gone however it ended (a hang-up aside),
//    the terminal has the mode the shell last set; under a real shell, a line typed at it
//    is echoed and run, and its commands get the mode they had before the run;
// 2. while a pause waits in the foreground, the terminal has the pause's mode, and at a
//    prompt the shell's: an answer is echoed, and Backspace edits it;
// 3. each key press ends exactly one pause, and the next answer reaches its prompt;
// 4. the program uses next to no processor time while it waits or is stopped;
// 5. the run ends as its actions say, as the shell reports it: status 0 after the last key,
//    or the signal that ended the job;
// 6. no process of the run outlives it.
// Every check waits for a state (the screen's text, the process's state in /proc, the
// terminal's mode), never for a time: a slow machine makes a session slower, not wrong.
// Only the idle window of 4 is timed, and a slow machine can only make it pass.
//
//   cwiczenia_badacz_pauzy [--seed N] [--sekundy S]
//
// explores for S seconds (default 20) from seed N (default: a new one, printed), prints the
// number of sessions run, and a failing seed replays exactly. A failing session is shrunk
// for at most S more seconds (10 minutes at most). RC_PARAMS takes RapidCheck's own
// settings (max_size=N for longer sessions, max_success=N to stop after N sessions).

#include "proces.h"
#include "teksty.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long a state may take to come, however busy the machine.
constexpr auto na_stan = 5s;

// ---- How the program is started ----

enum class Rodzaj {
    zadanie,               // a job under the shell
    zadanie_w_przestrzeni, // `unshare --pid --fork cwiczenia` as a job: the group lies outside
    kontener,              // a container's first process, leading its own group
};

// A signal that sygnal_w_kroku.cpp, preloaded, raises in the program just before or just
// after the k-th terminal call of its pauses, counted over the whole run.
struct SygnalWKroku {
    int krok = 0; // 0: not preloaded
    bool przed = false;
    int sygnal = SIGCONT;
};

struct Uruchomienie {
    std::string powloka; // a real shell's name; empty: the harness's own
    Rodzaj rodzaj = Rodzaj::zadanie;
    bool z_pliku = false;               // answers from a file, the keys from the terminal
    bool w_tle = false;                 // started with `&`
    bool przez_powloke = false;         // a job through `sh -c 'cwiczenia; true'`
    bool zatrzymanie_po_pauzie = false; // stopped just as the first pause puts the mode back
    SygnalWKroku w_kroku;
    std::vector<int> ignorowane; // by the caller, as nohup does
};

std::string plik_odpowiedzi; // the answers to all four exercises

bool przestrzen_dozwolona()
{
    static const bool dozwolona = [] {
        const bool tak = przestrzen_pid_dozwolona();
        if (!tak) {
            std::cout << "This process may not create a PID namespace (it needs CAP_SYS_ADMIN): "
                         "the starts in a namespace are left out.\n";
        }
        return tak;
    }();
    return dozwolona;
}

// A real interactive shell, as users run it (Powloka in proces.cpp).
struct PrawdziwaPowloka {
    const char *nazwa;
    // How a user there ends a stopped job: SIGTERM, then SIGCONT, to its process group.
    // dash's `kill %1` sends no SIGCONT, and fish's `kill` takes no %1. mksh's `kill %1`
    // sends SIGCONT first: a program that reads the terminal before SIGTERM comes stops
    // again, with SIGTERM waiting.
    const char *zabij;
    bool swoj_tryb;    // puts a mode of its own back when a job stops (not dash)
    bool edytor;       // echoes a command line itself, whatever the terminal's mode (not dash)
    bool status_po_fg; // `fg` ends with the job's status (fish's with 0)
};

const std::array<PrawdziwaPowloka, 5> prawdziwe = {{
    {"bash", "kill %1", true, true, true},
    {"zsh", "kill %1", true, true, true},
    {"fish", "kill -- -(jobs -g %1); kill -CONT -- -(jobs -g %1)", true, true, false},
    {"mksh", "kill -TERM -- -$(jobs -p %1); kill -CONT -- -$(jobs -p %1)", true, true, true},
    {"dash", "kill %1; kill -CONT %1", false, false, true},
}};

const PrawdziwaPowloka &opis(const std::string &nazwa)
{
    return *std::find_if(prawdziwe.begin(), prawdziwe.end(),
                         [&](const PrawdziwaPowloka &p) { return nazwa == p.nazwa; });
}

// The real shells installed here; one that is missing is never drawn, which is said once.
const std::vector<std::string> &zainstalowane()
{
    static const std::vector<std::string> nazwy = [] {
        std::vector<std::string> sa;
        std::string brak;
        for (const auto &p : prawdziwe) {
            if (Powloka::jest(p.nazwa)) {
                sa.emplace_back(p.nazwa);
            } else {
                brak += std::string(" ") + p.nazwa;
            }
        }
        if (!brak.empty()) {
            std::cout << "Not installed here, so never drawn:" << brak << "\n";
        }
        return sa;
    }();
    return nazwy;
}

// ---- The session as the user sees it ----

// The screen's text as Terminal::widoczne() gives it, without line ends.
std::string bez_konca_linii(const std::string &tekst)
{
    std::string wynik;
    std::copy_if(tekst.begin(), tekst.end(), std::back_inserter(wynik),
                 [](char c) { return c != '\n'; });
    return wynik;
}

struct Cwiczenie {
    std::string pytanie;   // up to its first prompt
    std::string odpowiedz; // typed there
    std::string reszta;    // the rest: the other prompts, answered at once, and the result
};

Cwiczenie cwiczenie(const std::string &pytanie, const std::string &odpowiedz,
                    const std::string &calosc)
{
    return {bez_konca_linii(pytanie), odpowiedz, bez_konca_linii(calosc.substr(pytanie.size()))};
}

const std::array<Cwiczenie, 4> &cwiczenia()
{
    static const std::array<Cwiczenie, 4> c = {
        cwiczenie(temperatura, "20 150", ok),
        cwiczenie(ile_katow, "5 2 1", piatka),
        cwiczenie(parzystosc, "7", nieparzysta),
        cwiczenie(podzielnosc, "12 4", podzielna),
    };
    return c;
}

const Cwiczenie &nr(int i)
{
    return cwiczenia().at(static_cast<std::size_t>(i));
}

// ---- Signals ----

enum class Skutek { smierc, stop, nic };

// The default action of a signal.
Skutek skutek(int sig)
{
    switch (sig) {
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
        return Skutek::stop;
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
        return Skutek::nic;
    default:
        return Skutek::smierc;
    }
}

bool zatrzymujacy(int sig)
{
    return skutek(sig) == Skutek::stop || sig == SIGCONT;
}

// Every signal a process can catch, real-time ones included (not those the C library
// keeps for itself, below SIGRTMIN).
std::vector<int> lapalne()
{
    std::vector<int> s;
    for (int sig = 1; sig < 32; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) {
            s.push_back(sig);
        }
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        s.push_back(sig);
    }
    return s;
}

// One of them, each default action as often: death, a stop, nothing. Drawn alike, the
// real-time signals, all deadly, would make nearly every kill the session's end.
rc::Gen<int> gen_lapalny()
{
    std::array<std::vector<int>, 3> wedlug_skutku;
    for (const int sig : lapalne()) {
        wedlug_skutku.at(static_cast<std::size_t>(skutek(sig))).push_back(sig);
    }
    return rc::gen::oneOf(rc::gen::elementOf(wedlug_skutku[0]),
                          rc::gen::elementOf(wedlug_skutku[1]),
                          rc::gen::elementOf(wedlug_skutku[2]));
}

std::string nazwa(int sig)
{
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) {
        return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    }
    const char *n = sigabbrev_np(sig);
    return n != nullptr ? std::string("SIG") + n : std::to_string(sig);
}

// ---- The model: what the session must look like ----

enum class Gdzie { pytanie, pauza, koniec };

constexpr cc_t ctrl_c = 0x03;
constexpr cc_t ctrl_z = 0x1a;
constexpr cc_t ctrl_backslash = 0x1c;

struct Model {
    Uruchomienie u;
    Gdzie gdzie = Gdzie::pytanie;
    int cwiczenie = 0;           // whose prompt or pause
    int naprzod = 0;             // answers waiting in the input for the next exercises
    bool zatrzymany = false;     // stopped, the shell having the terminal
    bool nowy_stop = false;      // the last action stopped it: the shell reports a stop
    bool sigstop = false;        // stopped by SIGSTOP, which no handler sees
    bool odlozony = false;       // stopped just as a pause ended: the rest comes at `fg`
    bool uzbrojony = false;      // the stop at the first put-back of the mode is still to come
    std::set<int> oczekujace;    // deadly signals sent while stopped
    cc_t intr = ctrl_c;          // the shell's interrupt key (`stty intr`)
    std::string ekran;           // the screen's text
    std::set<int> konczace;      // the end as the shell reports it: one of these signals, or
                                 // status 0 when empty
    bool rozlaczony = false;     // the end: the terminal hung up
    bool raport_powloki = false; // the end: a wrapper may write a line of its own after the
                                 // screen's text, on its child's death
    bool w_tle = false;          // continued in the background, up to its next stop
    bool koniec_w_tle = false;   // the end came there, so a shell's `$?` does not tell it

    bool w_przestrzeni() const { return u.rodzaj != Rodzaj::zadanie; }
    bool z_powloka() const { return u.rodzaj != Rodzaj::kontener; }
    bool dziala() const { return gdzie != Gdzie::koniec && !zatrzymany; }
    bool pauza_czeka() const { return dziala() && gdzie == Gdzie::pauza; }
    bool ignoruje(int sig) const
    {
        return std::find(u.ignorowane.begin(), u.ignorowane.end(), sig) != u.ignorowane.end();
    }
    // The preloaded SIGTSTP stops the job by itself, at a step no action chooses. The
    // session then has only keys, answers and window sizes, so that no other signal's
    // handler can hold it back: the stop comes as it is raised, and Sesja undoes it with
    // `fg` once the shell reports it.
    bool stop_w_kroku() const
    {
        return u.w_kroku.krok > 0 && u.w_kroku.sygnal == SIGTSTP && !ignoruje(SIGTSTP);
    }
    // Whether the signal ends the program: the kernel drops a namespace's first process's
    // signals left at their default, also the one its handler raises.
    bool zabija(int sig) const
    {
        return skutek(sig) == Skutek::smierc && !ignoruje(sig) && !w_przestrzeni();
    }

    void zakoncz(std::set<int> sygnaly)
    {
        gdzie = Gdzie::koniec;
        konczace = std::move(sygnaly);
        koniec_w_tle = w_tle;
    }
    void zatrzymaj()
    {
        zatrzymany = true;
        nowy_stop = true;
        w_tle = false;
    }

    // The next exercise runs up to its prompt, or through to its pause on answers
    // already given.
    void nastepne()
    {
        if (cwiczenie == 3) {
            zakoncz({});
            return;
        }
        const auto &c = nr(++cwiczenie);
        ekran += c.pytanie;
        gdzie = Gdzie::pytanie;
        if (naprzod > 0) {
            --naprzod;
            ekran += c.reszta;
            gdzie = Gdzie::pauza;
        }
    }

    void klawisz()
    {
        if (uzbrojony) {
            uzbrojony = false;
            odlozony = true;
            zatrzymaj();
            return;
        }
        nastepne();
    }

    void odpowiedz(int ile_naprzod)
    {
        const auto &c = nr(cwiczenie);
        for (int i = 0; i <= ile_naprzod; ++i) {
            ekran += (i > 0 ? " " : "") + nr(cwiczenie + i).odpowiedz;
        }
        ekran += c.reszta;
        naprzod = ile_naprzod;
        gdzie = Gdzie::pauza;
    }

    // The program dies of one of the signals. A wrapper outlives it and ends with status 0
    // (`; true`), which is what the shell reports.
    void program_ginie(std::set<int> sygnaly)
    {
        zakoncz(u.przez_powloke ? std::set<int>{} : std::move(sygnaly));
        raport_powloki = u.przez_powloke;
    }

    // A signal reaches the running job from the terminal: a wrapper, whose signals are at
    // their default or ignored as the program's are, dies or stops with the program.
    void dostaje(int sig)
    {
        if (zabija(sig)) {
            zakoncz({sig});
        } else {
            dostaje_sam(sig);
        }
    }

    // A signal reaches the running program alone (kill PID).
    void dostaje_sam(int sig)
    {
        if (zabija(sig)) {
            program_ginie({sig});
        } else if (skutek(sig) == Skutek::stop && !ignoruje(sig) && u.rodzaj == Rodzaj::zadanie) {
            zatrzymaj();
        }
    }

    // Continued by the shell, in the foreground or the background.
    void wznow(bool na_pierwszym_planie)
    {
        zatrzymany = false;
        sigstop = false;
        w_tle = !na_pierwszym_planie;
        if (!oczekujace.empty()) {
            program_ginie(oczekujace);
            return;
        }
        // A pause ends in the foreground only.
        if (odlozony && na_pierwszym_planie) {
            odlozony = false;
            nastepne();
        }
        // In the background its next read of the terminal stops it again.
        if (!na_pierwszym_planie && gdzie != Gdzie::koniec) {
            zatrzymaj();
        }
    }
};

Model poczatek(const Uruchomienie &u)
{
    Model m;
    m.u = u;
    m.ekran = nr(0).pytanie;
    if (u.z_pliku) {
        m.ekran += nr(0).reszta;
        m.gdzie = Gdzie::pauza;
        m.naprzod = 3;
    }
    m.uzbrojony = u.zatrzymanie_po_pauzie && !m.ignoruje(SIGTSTP);
    if (u.w_tle) {
        m.zatrzymaj();
    }
    return m;
}

// The modes the checks expect.
termios tryb_powloki(const termios &poczatkowy, const Model &m)
{
    termios t = poczatkowy;
    t.c_cc[VINTR] = m.intr;
    return t;
}

// As ten_sam_tryb, but for the counts of a raw read, which the pause sets as it needs.
bool zgodny(termios jest, termios ma_byc)
{
    for (termios *t : {&jest, &ma_byc}) {
        t->c_cc[VMIN] = 0;
        t->c_cc[VTIME] = 0;
    }
    return ten_sam_tryb(jest, ma_byc);
}

std::string opis_trybu(const termios &t)
{
    std::ostringstream o;
    o << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
      << " lflag " << t.c_lflag << " intr " << static_cast<int>(t.c_cc[VINTR]) << " min "
      << static_cast<int>(t.c_cc[VMIN]) << " time " << static_cast<int>(t.c_cc[VTIME]);
    return o.str();
}

std::string widoczny_zapis(const std::string &bajty)
{
    std::ostringstream o;
    for (const unsigned char c : bajty) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            o << c;
        } else {
            char x[8];
            std::snprintf(x, sizeof x, "\\x%02x", c);
            o << x;
        }
    }
    return o.str();
}

// ---- The system under test ----

template <typename Warunek> bool czekaj(Warunek warunek)
{
    const auto do_kiedy = std::chrono::steady_clock::now() + na_stan;
    while (!warunek()) {
        if (std::chrono::steady_clock::now() > do_kiedy) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Reaps whatever ended of the runs so far; true when nothing is left.
bool nikogo_nie_ma()
{
    for (;;) {
        const pid_t p = waitpid(-1, nullptr, WNOHANG);
        if (p > 0 || (p < 0 && errno == EINTR)) {
            continue;
        }
        return p < 0 && errno == ECHILD;
    }
}

// Ends whatever a run left: this process is the subreaper of its runs, so each of their
// processes is its child or a child's descendant, and becomes its child once the parent is
// gone. A round per generation, bounded.
void zabij_pozostalych()
{
    for (int runda = 0; runda < 16 && !nikogo_nie_ma(); ++runda) {
        const auto pidy = dzieci(getpid());
        for (const pid_t pid : pidy) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : pidy) {
            waitpid(pid, nullptr, 0);
        }
    }
}

// Every process of a finished run has ended: this process is their subreaper, so
// whatever outlived its parent is now this process's child. What did not end is killed,
// so that it outlives neither the session nor the test.
bool nikt_nie_zostal()
{
    if (czekaj(nikogo_nie_ma)) {
        return true;
    }
    zabij_pozostalych();
    return false;
}

// The steps file of sygnal_w_kroku.cpp, made empty for a session that preloads it and
// removed with the session.
class Kroki {
public:
    explicit Kroki(bool potrzebny)
    {
        char nazwa[] = "/tmp/cwiczenia-badacz-kroki-XXXXXX";
        const int fd = potrzebny ? mkstemp(nazwa) : -1;
        if (fd >= 0) {
            close(fd);
            sciezka_ = nazwa;
        }
    }
    ~Kroki()
    {
        if (!sciezka_.empty()) {
            unlink(sciezka_.c_str());
        }
    }
    Kroki(const Kroki &) = delete;
    Kroki &operator=(const Kroki &) = delete;

    const std::string &sciezka() const { return sciezka_; }
    // The calls so far, one letter each, up to a bound: the marker comes within the first
    // few dozen, whatever the program does after it.
    std::string tresc() const
    {
        std::ifstream plik(sciezka_);
        std::string t(4096, '\0');
        plik.read(t.data(), static_cast<std::streamsize>(t.size()));
        t.resize(static_cast<std::size_t>(plik.gcount()));
        return t;
    }
    // Whether the signal has been raised.
    bool wyzwolony() const { return !sciezka_.empty() && tresc().find('!') != std::string::npos; }

private:
    std::string sciezka_;
};

// The program's environment: the preload a session asks for.
std::vector<std::string> srodowisko(const Uruchomienie &u, const std::string &kroki)
{
    if (u.zatrzymanie_po_pauzie) {
        return {std::string("LD_PRELOAD=") + ZATRZYMANIE_PO_PAUZIE};
    }
    if (u.w_kroku.krok > 0) {
        return {std::string("LD_PRELOAD=") + SYGNAL_W_KROKU,
                "CWICZENIA_KROK=" + std::to_string(u.w_kroku.krok),
                std::string("CWICZENIA_KIEDY=") + (u.w_kroku.przed ? "przed" : "po"),
                "CWICZENIA_SYGNAL=" + std::to_string(u.w_kroku.sygnal), "CWICZENIA_KROKI=" + kroki};
    }
    return {};
}

Start start_z(const Uruchomienie &u, const std::string &kroki)
{
    Start s;
    s.jako_zadanie = u.rodzaj != Rodzaj::kontener;
    s.pierwszy_w_przestrzeni_pid = u.rodzaj != Rodzaj::zadanie;
    s.w_tle = u.w_tle;
    s.przez_powloke = u.przez_powloke;
    s.wejscie_z_pliku = u.z_pliku ? plik_odpowiedzi.c_str() : nullptr;
    s.ignorowane = u.ignorowane;
    s.srodowisko = srodowisko(u, kroki);
    return s;
}

// The same start typed at a real shell's prompt: `env` ignores the signals and sets the
// environment, then runs the program in its own place (so the job is the program, or the
// wrapper of it, as under the harness's shell).
std::string wiersz_polecenia(const Uruchomienie &u, const std::string &kroki)
{
    std::string linia = "env";
    for (std::size_t i = 0; i < u.ignorowane.size(); ++i) {
        linia += (i == 0 ? " --ignore-signal=" : ",") + std::to_string(u.ignorowane[i]);
    }
    for (const auto &wpis : srodowisko(u, kroki)) {
        linia += " '" + wpis + "'";
    }
    if (u.przez_powloke) {
        linia += R"( sh -c '"$@"; true' sh)";
    }
    for (const auto &slowo : polecenie()) {
        linia += " '" + slowo + "'";
    }
    if (u.z_pliku) {
        linia += " < '" + plik_odpowiedzi + "'";
    }
    return linia + (u.w_tle ? " &" : "");
}

// The shell's mode as every session begins: a new terminal's, read where no program has
// had the time to change it (a program with its answers in a file reaches its first pause
// at once).
const termios &tryb_poczatkowy()
{
    static const termios tryb = [] {
        Start s;
        s.polecenie = {"true"};
        Terminal pusty(s);
        pusty.koniec();
        return pusty.tryb();
    }();
    return tryb;
}

// The mode a real shell gives the commands it runs, as a line typed at its prompt shows it
// on a new terminal; read once for each shell. fish's has flow control off.
struct TrybKomend {
    termios tryb{};
    std::string stty; // as `stty -g` writes it
};

const TrybKomend &tryb_komend(const std::string &nazwa)
{
    static std::map<std::string, TrybKomend> tryby;
    auto t = tryby.find(nazwa);
    if (t == tryby.end()) {
        Powloka p(nazwa);
        const auto proba = p.przy_zachecie() ? p.proba() : Powloka::Proba{};
        if (!proba.dziala) {
            throw std::runtime_error(nazwa +
                                     ": a line typed at its prompt was not echoed or not "
                                     "run; screen:\n" +
                                     bez_sterowania(p.ekran()));
        }
        t = tryby.emplace(nazwa, TrybKomend{ze_stty(proba.tryb), proba.tryb}).first;
    }
    return t->second;
}

// The length of the shell's own text at `i` of the screen's visible text, or 0: what a real
// shell writes while its job runs in the background (after `&` or `bg`) may come between
// two writes of the program. A line end, the prompt, the mark of a line left unended
// (zsh's % or #, fish's ⏎) with the spaces after it, or a whole line of a report on a job.
std::size_t tekst_powloki(const std::string &w, std::size_t i)
{
    if (w[i] == '\n') {
        return 1;
    }
    if (w.compare(i, 3, "@@ ") == 0) {
        return 3;
    }
    static const std::array<std::string, 3> znaki = {"%", "#", "\u23ce"};
    for (const auto &znak : znaki) {
        const std::size_t za = i + znak.size();
        if (w.compare(i, znak.size(), znak) == 0 && za < w.size() && w[za] == ' ') {
            const std::size_t dalej = w.find_first_not_of(' ', za);
            return (dalej == std::string::npos ? w.size() : dalej) - i;
        }
    }
    const bool raport = (w[i] == '[' && i + 1 < w.size() && std::isdigit(w[i + 1]) != 0) ||
                        w.compare(i, 6, "fish: ") == 0 || w.compare(i, 5, "zsh: ") == 0 ||
                        w.compare(i, 9, "Send job ") == 0;
    const std::size_t koniec = raport ? w.find('\n', i) : std::string::npos;
    return koniec == std::string::npos ? 0 : koniec + 1 - i;
}

// Where the program's text ends in the visible text, found from `od` on with only the
// shell's own text (above) between its characters; nullopt where it is not there.
std::optional<std::size_t> po_tekscie(const std::string &w, std::size_t od,
                                      const std::string &tekst)
{
    for (std::size_t poczatek = od; poczatek < w.size(); ++poczatek) {
        std::size_t i = poczatek;
        std::size_t j = 0;
        while (j < tekst.size() && i < w.size()) {
            const std::size_t wtracone = j > 0 ? tekst_powloki(w, i) : 0;
            if (wtracone > 0) {
                i += wtracone;
            } else if (w[i] == tekst[j]) {
                ++i;
                ++j;
            } else {
                break;
            }
        }
        if (j == tekst.size()) {
            return i;
        }
    }
    return std::nullopt;
}

// Where a session's program runs, and how the user there sees and moves it.
class Otoczenie {
public:
    Otoczenie() = default;
    virtual ~Otoczenie() = default;
    Otoczenie(const Otoczenie &) = delete;
    Otoczenie &operator=(const Otoczenie &) = delete;

    using Wymagaj = std::function<void(bool, const std::string &)>;

    virtual void pisz(const std::string &bajty) = 0;
    virtual pid_t pid() const = 0; // the program's
    char stan() const { return stan_procesu(pid()); }
    virtual termios tryb() const = 0;
    // The screen so far, for a failure's message.
    virtual std::string ekran() const = 0;
    // Whether the text shows within the limit, after the text shown last.
    virtual bool pokazany(const std::string &tekst, std::chrono::milliseconds limit) = 0;
    // Whatever is written within the time.
    virtual std::string w_ciagu(std::chrono::milliseconds czas) = 0;
    // The screen's whole visible text, where the program alone writes on it; nullopt where
    // a shell writes there too.
    virtual std::optional<std::string> sam_program() const = 0;
    // The mode the terminal must have now, the job stopped or not; nullopt where the
    // terminal is a real shell's, whose line editor has a mode of its own.
    virtual std::optional<termios> oczekiwany_tryb(const Model &m, bool zatrzymany) const = 0;
    // Whether the job holds the terminal, once it runs in the foreground.
    virtual bool na_pierwszym_planie() const = 0;
    // A stop of the job that the shell has taken the terminal back from, within the limit;
    // each is reported once.
    virtual bool wstrzymany(std::chrono::milliseconds limit) = 0;

    virtual void stop() = 0; // kill -STOP to the job's group, which no handler sees
    virtual void fg() = 0;
    virtual void bg() = 0;
    virtual void wznow_z_zewnatrz() = 0; // SIGCONT to the program, from elsewhere than its shell
    virtual void zabij_zadanie() = 0;    // kill %1
    // A command line typed at the shell while the job is stopped arrives whole.
    virtual void linia(const Model &m) = 0;
    virtual void rozlacz() = 0;
    virtual void zmien_okno(unsigned short wiersze, unsigned short kolumny) = 0;

    // Once the run has ended: how the shell reports it, what the program left, and that
    // nothing of the run is left.
    virtual void sprawdz_koniec(const Model &m, const Wymagaj &wymagaj) = 0;
};

// The harness's own job-control shell (Terminal), which can also run the program in a PID
// namespace: told through pipes what to do, it keeps no job's mode and, as bash does,
// puts its own back once the job stops.
class Zastepcza final : public Otoczenie {
public:
    Zastepcza(const Uruchomienie &u, const std::string &kroki) : t_(start_z(u, kroki)) {}

    Terminal &terminal() { return t_; }

    void pisz(const std::string &bajty) override { t_.pisz(bajty); }
    pid_t pid() const override { return t_.pid(); }
    termios tryb() const override { return t_.tryb(); }
    std::string ekran() const override { return widoczny_zapis(t_.ekran()); }
    bool pokazany(const std::string &tekst, std::chrono::milliseconds limit) override
    {
        return t_.czekaj_na_widoczne(tekst, limit);
    }
    std::string w_ciagu(std::chrono::milliseconds czas) override { return t_.w_ciagu(czas); }
    std::optional<std::string> sam_program() const override { return t_.widoczne(); }
    std::optional<termios> oczekiwany_tryb(const Model &m, bool zatrzymany) const override
    {
        const termios powloki = tryb_powloki(tryb_poczatkowy(), m);
        if (zatrzymany) {
            // Stopped by SIGSTOP with no shell: nobody could put the mode back.
            return m.sigstop && !m.z_powloka() ? std::nullopt : std::optional<termios>(powloki);
        }
        return m.gdzie == Gdzie::pauza ? tryb_pauzy(powloki) : powloki;
    }
    // It gives the job the terminal before it continues it.
    bool na_pierwszym_planie() const override { return true; }
    bool wstrzymany(std::chrono::milliseconds limit) override { return t_.wstrzymany(limit); }

    void stop() override
    {
        kill(-getpgid(t_.pid()), SIGSTOP);
        if (t_.wstrzymany(na_stan)) {
            t_.przywroc_tryb();
        }
    }
    void fg() override { t_.na_pierwszy_plan(); }
    void bg() override { t_.w_tle(); }
    void wznow_z_zewnatrz() override { kill(t_.pid(), SIGCONT); }
    void zabij_zadanie() override { t_.zabij(); }
    void linia(const Model & /*m*/) override
    {
        t_.pisz("stty -a\r");
        const std::string linia = t_.linia_powloki(na_stan);
        if (linia != "stty -a\n") {
            RC_FAIL("the shell read \"" + widoczny_zapis(linia) + "\", not the line typed");
        }
    }
    void rozlacz() override { t_.rozlacz(); }
    void zmien_okno(unsigned short wiersze, unsigned short kolumny) override
    {
        t_.zmien_okno(wiersze, kolumny);
    }

    void sprawdz_koniec(const Model &m, const Wymagaj &wymagaj) override
    {
        const int status = t_.koniec(na_stan);
        wymagaj(status != -1, "it did not end");
        if (m.rozlaczony) {
            wymagaj(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP),
                    "after the hang-up, status " + std::to_string(status));
        } else if (m.konczace.empty()) {
            wymagaj(zakonczyl_z_zerem(status), "status " + std::to_string(status) + ", not 0");
        } else {
            std::string jakie;
            for (const int sig : m.konczace) {
                jakie += " " + nazwa(sig);
            }
            wymagaj(WIFSIGNALED(status) && m.konczace.count(WTERMSIG(status)) == 1,
                    "status " + std::to_string(status) + ", not a death by" + jakie);
        }
        const std::string ekran = t_.widoczne();
        if (!m.rozlaczony) {
            wymagaj(m.raport_powloki ? ekran.compare(0, m.ekran.size(), m.ekran) == 0
                                     : ekran == m.ekran,
                    "the screen is not as expected: " + m.ekran);
        }
        wymagaj(nikt_nie_zostal(), "a process of the run outlived it");
        if (!m.rozlaczony) {
            wymagaj(ten_sam_tryb(t_.tryb(), tryb_powloki(tryb_poczatkowy(), m)),
                    "ended without the shell's mode: " + opis_trybu(t_.tryb()));
        }
    }

private:
    Terminal t_;
};

// Once a run under a real shell has ended, the shell alone is left: in its session, and
// among this process's children, where whatever outlived its parent comes (the subreaper).
// What is left is killed with the shell's session, or by the next session.
bool sama_powloka(pid_t powloka)
{
    const std::vector<pid_t> sama = {powloka};
    return czekaj([&] {
        nikogo_nie_ma(); // reaps what has ended
        return dzieci(getpid()) == sama && sesji(powloka) == sama;
    });
}

// A real interactive shell (Powloka), the program typed at its prompt as a user types it.
// The shell writes on the screen too (its prompt, the commands typed, its reports on the
// job), puts a mode of its own on for its line editor, and fish and mksh put back at `fg`
// the mode a job stopped in.
class PodPowloka final : public Otoczenie {
public:
    PodPowloka(const Uruchomienie &u, const std::string &kroki)
        : opis_(opis(u.powloka)), komend_(tryb_komend(u.powloka)), p_(u.powloka), w_tle_(u.w_tle)
    {
        if (!p_.przy_zachecie()) {
            throw std::runtime_error(u.powloka + " showed no prompt");
        }
        p_.pisz(wiersz_polecenia(u, kroki) + "\r");
        if (!czekaj([&] { return (program_ = program_w_sesji(p_.pid())) > 0; })) {
            throw std::runtime_error("the program did not start under " + u.powloka);
        }
    }

    void pisz(const std::string &bajty) override { p_.pisz(bajty); }
    pid_t pid() const override { return program_; }
    termios tryb() const override { return p_.tryb(); }
    std::string ekran() const override { return bez_sterowania(p_.ekran()); }
    bool pokazany(const std::string &tekst, std::chrono::milliseconds limit) override
    {
        const auto do_kiedy = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto koniec = po_tekscie(bez_sterowania(p_.ekran()), widoczne_od_, tekst)) {
                widoczne_od_ = *koniec;
                return true;
            }
            const auto zostalo = std::chrono::duration_cast<std::chrono::milliseconds>(
                do_kiedy - std::chrono::steady_clock::now());
            if (zostalo <= 0ms) {
                return false;
            }
            const std::size_t bylo = p_.ekran().size();
            p_.czekaj([&](const std::string & /*t*/) { return p_.ekran().size() > bylo; }, zostalo);
        }
    }
    std::string w_ciagu(std::chrono::milliseconds czas) override
    {
        const std::size_t bylo = p_.ekran().size();
        p_.czekaj([](const std::string & /*t*/) { return false; }, czas);
        return p_.ekran().substr(bylo);
    }
    std::optional<std::string> sam_program() const override { return std::nullopt; }
    std::optional<termios> oczekiwany_tryb(const Model &m, bool zatrzymany) const override
    {
        if (zatrzymany) {
            return std::nullopt;
        }
        return m.gdzie == Gdzie::pauza ? tryb_pauzy(komend_.tryb) : komend_.tryb;
    }
    bool na_pierwszym_planie() const override { return p_.pierwszy_plan() == getpgid(program_); }
    // The program has stopped since it last ran (its context switches grow only while it
    // runs), and the shell has the terminal back and knows of the stop: where it took the
    // terminal from the job, it shows its prompt again; a job that stops in the background
    // leaves the shell at its prompt, to learn of the stop whenever it takes its SIGCHLD.
    bool wstrzymany(std::chrono::milliseconds limit) override
    {
        // The switches first: grown, the program has run since the last stop taken, and a
        // state read after them that is 'T' is a stop since. Read the other way round, the
        // state could be the last stop's and the switches those of a continue after it.
        const bool nowy = spelni_sie(
            [&] {
                return przelaczenia(program_) != przy_stopie_ && stan() == 'T' &&
                       p_.pierwszy_plan() == p_.pid();
            },
            limit);
        if (!nowy) {
            return false;
        }
        przy_stopie_ = przelaczenia(program_);
        return w_tle_ ? zna_stop() : p_.przy_zachecie(na_stan);
    }

    void stop() override
    {
        p_.oznacz();
        kill(-getpgid(program_), SIGSTOP);
        if (!wstrzymany(na_stan)) {
            RC_FAIL("kill -STOP: the job did not stop, or " + std::string(opis_.nazwa) +
                    " showed no prompt; screen:\n" + ekran());
        }
    }
    // The shell writes what it writes for `fg` before it hands the job the terminal, or
    // before its prompt where the job dies of a signal that waited: read here, so that the
    // checks that nothing is written while the pause waits see only the program's.
    void fg() override
    {
        w_tle_ = false;
        po_fg_ = true;
        p_.pisz("fg\r");
        spelni_sie([&] { return na_pierwszym_planie() || skonczony(stan()); });
        p_.czekaj([](const std::string & /*t*/) { return false; }, 10ms);
    }
    void bg() override
    {
        w_tle_ = true;
        p_.pisz("bg\r");
    }
    void wznow_z_zewnatrz() override
    {
        w_tle_ = true;
        kill(program_, SIGCONT);
    }
    void zabij_zadanie() override
    {
        w_tle_ = true;
        p_.pisz(std::string(opis_.zabij) + "\r");
    }
    void linia(const Model &m) override
    {
        const auto proba = p_.proba();
        if (!proba.dziala) {
            RC_FAIL("a line typed at the shell was not echoed or not run; screen:\n" + ekran());
        }
        if (tryb_komend_znany(m) && proba.tryb != komend_.stty) {
            RC_FAIL("the shell's commands get the mode " + proba.tryb + ", not " + komend_.stty);
        }
    }
    void rozlacz() override { p_.rozlacz(); }
    void zmien_okno(unsigned short wiersze, unsigned short kolumny) override
    {
        p_.zmien_okno(wiersze, kolumny);
    }

    void sprawdz_koniec(const Model &m, const Wymagaj &wymagaj) override
    {
        if (m.rozlaczony) { // the shell, too, dies of it
            wymagaj(nikt_nie_zostal(), "the shell or a process of the run outlived the hang-up");
            return;
        }
        // Reading the screen meanwhile, so that a failure shows what the shell wrote.
        wymagaj(
            p_.czekaj([&](const std::string & /*od_znaku*/) { return skonczony(stan()); }, na_stan),
            "it did not end");
        // The shell never left its prompt where the job ended in the background (and a
        // wrapper may write after it).
        wymagaj(m.koniec_w_tle ? czekaj([&] { return p_.pierwszy_plan() == p_.pid(); })
                               : p_.przy_zachecie(na_stan),
                "no prompt once the run ended");
        // Every process of the run gone first: a wrapper continued in the background reports
        // its child's death when it gets to it, which would come amid the line's output.
        wymagaj(sama_powloka(p_.pid()), "a process of the run outlived it");
        const auto proba = p_.proba();
        wymagaj(proba.dziala, "after the run, a line typed at the shell was not echoed or not run");
        // A job that ended in the background leaves `$?` to the command typed last.
        if (!m.koniec_w_tle && (opis_.status_po_fg || !po_fg_)) {
            std::set<std::string> statusy;
            for (const int sig : m.konczace) {
                statusy.insert(std::to_string(128 + sig));
            }
            if (statusy.empty()) {
                statusy.insert("0");
            }
            wymagaj(statusy.count(proba.status) == 1,
                    "the shell reports the run's status as " + proba.status);
        }
        wymagaj(proba.tryb == komend_.stty, "after the run, the shell's commands get the mode " +
                                                proba.tryb + ", not " + komend_.stty);
    }

private:
    // `jobs` until it says that the job has stopped, as a user looks before moving it: a
    // shell moves a job by what it knows of it (mksh's `kill %1` continues only a job it
    // knows stopped).
    bool zna_stop()
    {
        return czekaj([&] {
            p_.pisz("jobs\r");
            if (!p_.przy_zachecie()) {
                return false;
            }
            const std::string jobs = p_.od_znaku();
            return jobs.find("topped") != std::string::npos ||
                   jobs.find("suspended") != std::string::npos;
        });
    }

    // Whether the shell's commands have their mode while the job is stopped: not after
    // SIGSTOP at a pause under a shell that keeps no mode of its own (dash), since no
    // handler could put the shell's back.
    bool tryb_komend_znany(const Model &m) const
    {
        return opis_.swoj_tryb || !(m.sigstop && m.gdzie == Gdzie::pauza);
    }

    const PrawdziwaPowloka &opis_;
    const TrybKomend &komend_;
    Powloka p_;
    pid_t program_ = -1;
    bool w_tle_;                    // continued, or started, in the background
    bool po_fg_ = false;            // continued in the foreground by `fg` at least once
    std::uint64_t przy_stopie_ = 0; // the program's context switches at the last stop taken
    std::size_t widoczne_od_ = 0;   // where the text shown last ends, in the visible text
};

class Sesja {
public:
    explicit Sesja(const Model &m)
        : kroki_(m.u.w_kroku.krok > 0), o_(otoczenie(m.u, kroki_.sciezka()))
    {
        sprawdz(m);
    }

    Otoczenie &o() { return *o_; }
    const Model &model() const { return m_; }

    void wymagaj(bool warunek, const std::string &co) const
    {
        if (!warunek) {
            const std::string kroki =
                m_.u.w_kroku.krok > 0 ? "\nthe pause's calls: " + kroki_.tresc() : "";
            RC_FAIL(co + kroki + "\nscreen so far:\n" + o_->ekran());
        }
    }

    // Checks the session against the model after an action. A pass that met the stop of
    // the preloaded SIGTSTP has undone it, and the next one checks again from there: there
    // is one such stop in a run.
    void sprawdz(const Model &m)
    {
        m_ = m;
        for (int przebieg = 0; przebieg < 2 && !sprawdz_raz(m); ++przebieg) {
        }
    }

private:
    static std::unique_ptr<Otoczenie> otoczenie(const Uruchomienie &u, const std::string &kroki)
    {
        if (u.powloka.empty()) {
            return std::make_unique<Zastepcza>(u, kroki);
        }
        return std::make_unique<PodPowloka>(u, kroki);
    }

    // The stop of the preloaded SIGTSTP, which comes once its marker is in the steps file,
    // after the report that has just been read: the shell has its mode and the program is
    // stopped, as after any stop; `fg` then undoes it, as a user would.
    void cofnij_stop_w_kroku()
    {
        wymagaj(mozliwy_stop_w_kroku(), "the job stopped by itself");
        przyjety_ = true;
        if (const auto powloki = o_->oczekiwany_tryb(m_, true)) {
            wymagaj(czekaj([&] { return zgodny(o_->tryb(), *powloki); }),
                    "stopped by the SIGTSTP raised in a step, not the shell's mode: " +
                        opis_trybu(o_->tryb()) + ", expected " + opis_trybu(*powloki));
        }
        wymagaj(czekaj([&] { return o_->stan() == 'T'; }),
                std::string("stopped by the SIGTSTP raised in a step, process state ") +
                    o_->stan());
        o_->fg();
    }
    bool mozliwy_stop_w_kroku() const
    {
        return m_.stop_w_kroku() && !przyjety_ && kroki_.wyzwolony();
    }
    // Undoes the stop of the preloaded SIGTSTP when it is reported within the limit.
    bool stop_w_kroku(std::chrono::milliseconds limit)
    {
        if (!mozliwy_stop_w_kroku() || !o_->wstrzymany(limit)) {
            return false;
        }
        cofnij_stop_w_kroku();
        przerwany_ = true;
        return true;
    }
    // For the conditions waited for: whether this pass met that stop.
    bool przerwany() { return stop_w_kroku(0ms) || przerwany_; }
    // A check of a pass: where it fails on that stop, the stop is undone and the pass ends.
    bool zgadza_sie(bool warunek, const std::string &co)
    {
        if (!warunek && !stop_w_kroku(na_stan)) {
            wymagaj(false, co);
        }
        return warunek;
    }

    // One pass of the checks; false when it met the stop of the preloaded SIGTSTP.
    bool sprawdz_raz(const Model &m)
    {
        przerwany_ = false;
        if (!sprawdz_ekran(m)) {
            return false;
        }
        if (m.gdzie == Gdzie::koniec) {
            sprawdz_koniec(m);
            return true;
        }
        return sprawdz_stan(m) && sprawdz_bezczynnosc(m);
    }

    bool sprawdz_ekran(const Model &m)
    {
        if (m.ekran.size() > pokazane_) {
            const std::string nowe = m.ekran.substr(pokazane_);
            const bool pokazany = czekaj([&] { return przerwany() || o_->pokazany(nowe, 20ms); });
            if (przerwany_ || !zgadza_sie(pokazany, "never shown: " + nowe)) {
                return false;
            }
        }
        pokazane_ = m.ekran.size();
        return true;
    }

    bool tryb_zgodny(const Model &m) const
    {
        const auto tryb = o_->oczekiwany_tryb(m, m.zatrzymany);
        return !tryb || zgodny(o_->tryb(), *tryb);
    }
    std::string opis_oczekiwanego(const Model &m) const
    {
        const auto tryb = o_->oczekiwany_tryb(m, m.zatrzymany);
        return tryb ? opis_trybu(*tryb) : "none";
    }

    bool sprawdz_stan(const Model &m)
    {
        if (m.nowy_stop) {
            wymagaj(o_->wstrzymany(na_stan), "the job did not stop");
        }
        const bool pauza = m.gdzie == Gdzie::pauza && !m.zatrzymany;
        const bool w_trybie = czekaj([&] { return przerwany() || tryb_zgodny(m); });
        if (przerwany_ ||
            !zgadza_sie(w_trybie,
                        std::string(pauza ? "not the pause's mode" : "not the shell's mode") +
                            ": " + opis_trybu(o_->tryb()) + ", expected " + opis_oczekiwanego(m))) {
            return false;
        }
        // A namespace's first process waits out a stop it cannot take.
        const std::string stany = !m.zatrzymany                                 ? "S"
                                  : m.u.rodzaj == Rodzaj::zadanie_w_przestrzeni ? "ST"
                                                                                : "T";
        const bool w_stanie = czekaj([&] {
            return przerwany() || (stany.find(o_->stan()) != std::string::npos &&
                                   (m.zatrzymany || o_->na_pierwszym_planie()));
        });
        return !przerwany_ &&
               zgadza_sie(w_stanie, std::string("process state ") + o_->stan() +
                                        ", expected one of " + stany +
                                        (o_->na_pierwszym_planie() ? "" : ", in the background"));
    }

    // Idle: nothing more comes, no processor time goes, the job does not stop.
    bool sprawdz_bezczynnosc(const Model &m)
    {
        const auto przedtem = czas_procesora(o_->pid());
        const std::string wiecej = o_->w_ciagu(50ms);
        const auto potem = czas_procesora(o_->pid());
        // A real shell writes while the job is stopped: its reports, a prompt redrawn.
        const auto sam_program = o_->sam_program();
        wymagaj(wiecej.empty() || (!sam_program && m.zatrzymany),
                "written while it should wait: " + widoczny_zapis(wiecej));
        wymagaj(potem - przedtem <= 20ms,
                "processor time while waiting: " + std::to_string((potem - przedtem).count()) +
                    " us in 50 ms");
        if (m.z_powloka() && o_->wstrzymany(0ms)) {
            cofnij_stop_w_kroku();
            return false;
        }
        return zgadza_sie(tryb_zgodny(m),
                          "the mode changed while it waited: " + opis_trybu(o_->tryb())) &&
               zgadza_sie(!sam_program || *sam_program == m.ekran,
                          "the screen is not as expected: " + m.ekran);
    }

    // The end as the shell reports it, then, once every process is gone, what the program
    // left: the shell's last mode (a hung-up terminal has none to keep).
    void sprawdz_koniec(const Model &m)
    {
        if (m.stop_w_kroku()) {
            czekaj([&] { return stop_w_kroku(0ms) || skonczony(o_->stan()); });
        }
        o_->sprawdz_koniec(m,
                           [this](bool warunek, const std::string &co) { wymagaj(warunek, co); });
        wymagaj(!mozliwy_stop_w_kroku(), "the SIGTSTP raised in a step never stopped the job");
    }

    Kroki kroki_; // before the program, which appends to it
    std::unique_ptr<Otoczenie> o_;
    Model m_;
    std::size_t pokazane_ = 0;
    bool przyjety_ = false;  // the stop of the preloaded SIGTSTP has come and been undone
    bool przerwany_ = false; // this pass of the checks met it
};

// ---- The actions ----

struct Akcja : rc::state::Command<Model, Sesja> {
    void apply(Model &m) const final
    {
        m.nowy_stop = false;
        zmien(m);
    }
    void run(const Model &przed, Sesja &s) const final
    {
        Model po = przed;
        apply(po);
        wykonaj(przed, s.o());
        s.sprawdz(po);
    }
    virtual void zmien(Model &m) const = 0;
    virtual void wykonaj(const Model &przed, Otoczenie &o) const = 0;
};

// Drawn only where it may come next; checked again for a shrunk sequence.
#define GDY(warunek)                                                                               \
    void checkPreconditions(const Model &m) const override                                         \
    {                                                                                              \
        RC_PRE(warunek);                                                                           \
    }

// A key press at a waiting pause: a letter, a control key (Ctrl+S, Q, V, O, D, Esc...),
// a CSI or SS3 sequence (arrows, F-keys, with modifiers), the Linux console's F1 to F5, a
// UTF-8 character, or Alt with any of these.
rc::Gen<std::string> gen_klawisz()
{
    using rc::gen::element;
    using rc::gen::inRange;
    using rc::gen::map;
    const auto jeden = [](int c) { return std::string(1, static_cast<char>(c)); };
    const auto utf8 = [](std::uint32_t z) {
        std::string s;
        if (z < 0x800) {
            s = {static_cast<char>(0xc0 | (z >> 6))};
        } else if (z < 0x10000) {
            s = {static_cast<char>(0xe0 | (z >> 12)), static_cast<char>(0x80 | ((z >> 6) & 0x3f))};
        } else {
            s = {static_cast<char>(0xf0 | (z >> 18)), static_cast<char>(0x80 | ((z >> 12) & 0x3f)),
                 static_cast<char>(0x80 | ((z >> 6) & 0x3f))};
        }
        return s + static_cast<char>(0x80 | (z & 0x3f));
    };
    const auto sekwencja = [](const std::tuple<std::string, std::string, char> &k) {
        return "\x1b" + std::get<0>(k) + std::get<1>(k) + std::get<2>(k);
    };
    const auto zwykly = rc::gen::oneOf(
        map(inRange(0x20, 0x80), jeden), map(inRange(0x00, 0x20), jeden),
        map(rc::gen::tuple(element<std::string>("[", "O"),
                           element<std::string>("", "1", "15", "1;5", "2", "1;3"),
                           element('A', 'B', 'C', 'D', 'H', 'F', 'P', 'Q', 'R', 'S', 'Z', '~')),
            sekwencja),
        map(inRange('A', 'F'), [](char c) { return std::string("\x1b[[") + c; }),
        map(rc::gen::suchThat(inRange<std::uint32_t>(0x80, 0x110000),
                              [](std::uint32_t z) { return z < 0xd800 || z > 0xdfff; }),
            utf8));
    return rc::gen::oneOf(zwykly, map(zwykly, [](const std::string &k) { return "\x1b" + k; }));
}

// Not a key that the terminal turns into a signal.
bool bez_sygnalu(const Model &m, const std::string &bajty)
{
    return std::none_of(bajty.begin(), bajty.end(), [&](char c) {
        const auto b = static_cast<cc_t>(c);
        return b == m.intr || b == ctrl_backslash || b == ctrl_z;
    });
}

struct Klawisz : Akcja {
    std::string bajty;
    explicit Klawisz(const Model &m) : bajty(*gen_klawisz())
    {
        RC_PRE(m.pauza_czeka() && bez_sygnalu(m, bajty));
    }
    explicit Klawisz(std::string b) : bajty(std::move(b)) {}
    GDY(m.pauza_czeka() && bez_sygnalu(m, bajty))
    void zmien(Model &m) const override { m.klawisz(); }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override { o.pisz(bajty); }
    void show(std::ostream &os) const override { os << "key \"" << widoczny_zapis(bajty) << '"'; }
};

bool pytanie_czeka(const Model &m)
{
    return m.dziala() && m.gdzie == Gdzie::pytanie;
}

// The answer at a prompt, and the answers to the next exercises with it on one line, a
// digit typed first and erased by Backspace: the prompt echoes the line, and the program
// reads the answer alone. Alone as often as with others: each prompt that reads a line of
// its own shows the mode the program has given the terminal back.
struct Odpowiedz : Akcja {
    int naprzod = 0;
    explicit Odpowiedz(const Model &m)
    {
        RC_PRE(pytanie_czeka(m));
        naprzod = m.cwiczenie < 3 && *rc::gen::arbitrary<bool>()
                      ? *rc::gen::inRange(1, 4 - m.cwiczenie)
                      : 0;
    }
    explicit Odpowiedz(int n) : naprzod(n) {}
    GDY(pytanie_czeka(m) && m.cwiczenie + naprzod <= 3)
    void zmien(Model &m) const override { m.odpowiedz(naprzod); }
    void wykonaj(const Model &przed, Otoczenie &o) const override
    {
        std::string linia = "9\x7f";
        for (int i = przed.cwiczenie; i <= przed.cwiczenie + naprzod; ++i) {
            linia += (i == przed.cwiczenie ? "" : " ") + nr(i).odpowiedz;
        }
        o.pisz(linia + "\r");
    }
    void show(std::ostream &os) const override
    {
        os << "answer" << (naprzod > 0 ? " with " + std::to_string(naprzod) + " more ahead" : "");
    }
};

// Ctrl+C (or whatever `stty intr` made the interrupt key), Ctrl+\ and Ctrl+Z at a pause.
struct KlawiszSygnalu : Akcja {
    int sig = SIGINT;
    explicit KlawiszSygnalu(const Model &m) : sig(*rc::gen::element(SIGINT, SIGQUIT, SIGTSTP))
    {
        RC_PRE(dozwolony(m));
    }
    bool dozwolony(const Model &m) const
    {
        // Ctrl+\ would end unshare itself, which leaves its child behind as a real one does.
        return m.pauza_czeka() && !m.uzbrojony && !m.stop_w_kroku() &&
               !(sig == SIGQUIT && m.u.rodzaj == Rodzaj::zadanie_w_przestrzeni);
    }
    GDY(dozwolony(m))
    void zmien(Model &m) const override
    {
        if (sig == SIGTSTP && m.u.rodzaj == Rodzaj::zadanie_w_przestrzeni && !m.ignoruje(sig)) {
            m.zatrzymaj(); // the job is unshare's, which stops
            return;
        }
        m.dostaje(sig);
    }
    void wykonaj(const Model &przed, Otoczenie &o) const override
    {
        const cc_t znak = sig == SIGINT ? przed.intr : sig == SIGQUIT ? ctrl_backslash : ctrl_z;
        o.pisz(std::string(1, static_cast<char>(znak)));
    }
    void show(std::ostream &os) const override
    {
        os << (sig == SIGINT ? "the interrupt key" : sig == SIGQUIT ? "Ctrl+\\" : "Ctrl+Z");
    }
};

// kill -SIG PID with any signal the program can catch, while it runs or is stopped: to the
// program alone, not to a wrapper.
struct Zabij : Akcja {
    int sig = SIGTERM;
    explicit Zabij(const Model &m) : sig(*gen_lapalny()) { RC_PRE(dozwolony(m)); }
    bool dozwolony(const Model &m) const
    {
        if (m.gdzie == Gdzie::koniec || m.uzbrojony || m.stop_w_kroku()) {
            return false;
        }
        // A stopped job is moved by the shell; a namespace's first process sent a stop of
        // its own (not its job's) would wait for a continue that the shell never sends,
        // and so would a wrapper's child, whose wrapper goes on waiting for it.
        if (m.zatrzymany || m.u.rodzaj == Rodzaj::zadanie_w_przestrzeni) {
            return !zatrzymujacy(sig);
        }
        return !(m.u.przez_powloke && skutek(sig) == Skutek::stop);
    }
    GDY(dozwolony(m))
    void zmien(Model &m) const override
    {
        if (!m.zatrzymany) {
            m.dostaje_sam(sig);
        } else if (m.zabija(sig)) {
            m.oczekujace.insert(sig); // until the job is continued
        }
    }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override { kill(o.pid(), sig); }
    void show(std::ostream &os) const override { os << "kill -" << nazwa(sig); }
};

// kill -STOP %1, which no handler sees: the shell takes the terminal back. Not before the
// preloaded stop at the first pause's end under a shell that puts no mode of its own back
// (dash): continued in the background, the pause would give the shell its mode itself,
// and the preload would stop it there instead.
bool stop_dozwolony(const Model &m)
{
    return m.dziala() && !m.stop_w_kroku() &&
           !(m.uzbrojony && !m.u.powloka.empty() && !opis(m.u.powloka).swoj_tryb);
}

struct Stop : Akcja {
    explicit Stop(const Model &m) { RC_PRE(stop_dozwolony(m)); }
    GDY(stop_dozwolony(m))
    void zmien(Model &m) const override
    {
        m.zatrzymany = true;
        m.sigstop = true;
    }
    void wykonaj(const Model &przed, Otoczenie &o) const override
    {
        if (przed.z_powloka()) {
            o.stop();
        } else {
            kill(o.pid(), SIGSTOP);
        }
    }
    void show(std::ostream &os) const override { os << "kill -STOP"; }
};

bool zatrzymane_zadanie(const Model &m)
{
    return m.gdzie != Gdzie::koniec && m.zatrzymany && m.z_powloka();
}

// Left out: a namespace's first process whose group lies outside, continued in the
// background at a number prompt. Its read of the terminal there gets SIGTTIN, which the
// kernel drops for it, and restarts at once without end until `fg`: only a pause waits
// out such a stop.
bool w_tle_dozwolone(const Model &m)
{
    return !(m.u.rodzaj == Rodzaj::zadanie_w_przestrzeni && m.gdzie == Gdzie::pytanie);
}

// fg, bg, or for a container's stopped first process, kill -CONT.
struct Wznow : Akcja {
    bool na_pierwszy_plan = true;
    explicit Wznow(const Model &m) : na_pierwszy_plan(*rc::gen::arbitrary<bool>())
    {
        RC_PRE(dozwolony(m));
    }
    explicit Wznow(bool fg) : na_pierwszy_plan(fg) {}
    bool dozwolony(const Model &m) const
    {
        return m.gdzie != Gdzie::koniec && m.zatrzymany && (m.z_powloka() || na_pierwszy_plan) &&
               (na_pierwszy_plan || w_tle_dozwolone(m));
    }
    GDY(dozwolony(m))
    void zmien(Model &m) const override { m.wznow(na_pierwszy_plan); }
    void wykonaj(const Model &przed, Otoczenie &o) const override
    {
        if (!przed.z_powloka()) {
            o.wznow_z_zewnatrz();
        } else if (na_pierwszy_plan) {
            o.fg();
        } else {
            o.bg();
        }
    }
    void show(std::ostream &os) const override { os << (na_pierwszy_plan ? "fg" : "bg"); }
};

// kill -CONT from another terminal to a job stopped under a real shell: it goes on in the
// background, where its next read of the terminal stops it again. Not to a wrapper's
// program, whose wrapper would stay stopped; not under the harness's shell, which takes
// only the stops of a job it continued itself.
bool z_zewnatrz_dozwolone(const Model &m)
{
    return zatrzymane_zadanie(m) && !m.u.powloka.empty() && !m.u.przez_powloke;
}

struct WznowZZewnatrz : Akcja {
    explicit WznowZZewnatrz(const Model &m) { RC_PRE(z_zewnatrz_dozwolone(m)); }
    GDY(z_zewnatrz_dozwolone(m))
    void zmien(Model &m) const override { m.wznow(false); }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override { o.wznow_z_zewnatrz(); }
    void show(std::ostream &os) const override { os << "kill -CONT"; }
};

// kill %1: SIGTERM and SIGCONT to the stopped job, a wrapper included, which dies of it.
struct ZabijZadanie : Akcja {
    explicit ZabijZadanie(const Model &m) { RC_PRE(zatrzymane_zadanie(m) && w_tle_dozwolone(m)); }
    GDY(zatrzymane_zadanie(m) && w_tle_dozwolone(m))
    void zmien(Model &m) const override
    {
        if (m.zabija(SIGTERM) && m.u.przez_powloke) {
            m.w_tle = true;
            m.zakoncz({SIGTERM});
            return;
        }
        if (m.zabija(SIGTERM)) {
            m.oczekujace.insert(SIGTERM);
        }
        m.wznow(false);
    }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override { o.zabij_zadanie(); }
    void show(std::ostream &os) const override { os << "kill %1"; }
};

// `stty intr ^K` (or ^G, or back to ^C) at the harness's shell while the job is stopped.
// Left out at the real shells: fish and mksh put back at `fg` the mode the job stopped in.
bool stty_dozwolone(const Model &m)
{
    return zatrzymane_zadanie(m) && m.u.powloka.empty();
}

struct SttyIntr : Akcja {
    cc_t znak = 0x0b;
    explicit SttyIntr(const Model &m) : znak(*rc::gen::element<cc_t>(0x0b, 0x07, ctrl_c))
    {
        RC_PRE(stty_dozwolone(m) && znak != m.intr);
    }
    GDY(stty_dozwolone(m))
    void zmien(Model &m) const override { m.intr = znak; }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override
    {
        dynamic_cast<Zastepcza &>(o).terminal().stty_intr(static_cast<char>(znak));
    }
    void show(std::ostream &os) const override
    {
        os << "stty intr ^" << static_cast<char>('@' + znak);
    }
};

// A command line typed at the shell while the job is stopped arrives whole. Not at dash
// after SIGSTOP at a pause: no handler could give it back its mode, in which it echoes.
bool linia_dozwolona(const Model &m)
{
    return zatrzymane_zadanie(m) && (m.u.powloka.empty() || opis(m.u.powloka).edytor ||
                                     !(m.sigstop && m.gdzie == Gdzie::pauza));
}

struct LiniaPowloki : Akcja {
    explicit LiniaPowloki(const Model &m) { RC_PRE(linia_dozwolona(m)); }
    GDY(linia_dozwolona(m))
    void zmien(Model &m) const override
    {
        if (m.u.powloka.empty()) { // the harness's shell writes nothing of its own
            m.ekran += "stty -a";
        }
    }
    void wykonaj(const Model &przed, Otoczenie &o) const override { o.linia(przed); }
    void show(std::ostream &os) const override { os << "a line typed at the shell"; }
};

// The window resized: SIGWINCH to the terminal's foreground group.
struct Okno : Akcja {
    unsigned short wiersze = 24;
    unsigned short kolumny = 80;
    explicit Okno(const Model &m)
        : wiersze(*rc::gen::inRange<unsigned short>(5, 100)),
          kolumny(*rc::gen::inRange<unsigned short>(200, 300))
    {
        RC_PRE(m.gdzie != Gdzie::koniec);
    }
    GDY(m.gdzie != Gdzie::koniec)
    void zmien(Model & /*m*/) const override {}
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override
    {
        o.zmien_okno(wiersze, kolumny);
    }
    void show(std::ostream &os) const override { os << "window " << kolumny << "x" << wiersze; }
};

// The terminal hung up, as when its window is closed. Not while the job is stopped under
// the harness's shell and ignores SIGHUP: the stand-in would wait for a command for ever. A
// real shell dies of it, and the kernel continues its stopped jobs.
bool rozlaczalny(const Model &m)
{
    return m.gdzie != Gdzie::koniec &&
           !(m.zatrzymany && m.ignoruje(SIGHUP) && m.u.powloka.empty()) && !m.stop_w_kroku();
}

struct Rozlacz : Akcja {
    explicit Rozlacz(const Model &m) { RC_PRE(rozlaczalny(m)); }
    GDY(rozlaczalny(m))
    void zmien(Model &m) const override
    {
        m.gdzie = Gdzie::koniec;
        m.rozlaczony = true;
    }
    void wykonaj(const Model & /*przed*/, Otoczenie &o) const override { o.rozlacz(); }
    void show(std::ostream &os) const override { os << "hang-up"; }
};

// After the drawn actions, the session is taken to its end as a user would.
void dokoncz(Sesja &s)
{
    for (int krok = 0; krok < 32 && s.model().gdzie != Gdzie::koniec; ++krok) {
        const Model &m = s.model();
        std::shared_ptr<const Akcja> a;
        if (m.zatrzymany) {
            a = std::make_shared<Wznow>(true);
        } else if (m.gdzie == Gdzie::pytanie) {
            a = std::make_shared<Odpowiedz>(0);
        } else {
            a = std::make_shared<Klawisz>(std::string("x"));
        }
        a->run(Model(m), s);
    }
    RC_ASSERT(s.model().gdzie == Gdzie::koniec);
}

using AkcjaSP = std::shared_ptr<const rc::state::Command<Model, Sesja>>;

template <typename A> AkcjaSP nowa(const Model &m)
{
    return std::make_shared<A>(m);
}

// The next action, each drawn as often as its weight says among those that may come next
// (one whose precondition fails is drawn again). Those that can end the run (a hang-up, a
// signal key, a kill) least: RapidCheck draws a session of a set length, and draws it again
// where its run ends before the last action, so they would leave mostly short sessions. At
// a pause a key and SIGSTOP, which no handler sees, most often; at a prompt the answer;
// while the job is stopped, a continue. The kind is drawn as RapidCheck's own execOneOf
// draws it, outside what shrinking changes.
rc::Gen<AkcjaSP> gen_akcji(const Model &m)
{
    using Tworz = AkcjaSP (*)(const Model &);
    static const std::array<std::pair<std::uint64_t, Tworz>, 12> akcje = {{
        {12, nowa<Klawisz>},
        {16, nowa<Odpowiedz>},
        {2, nowa<KlawiszSygnalu>},
        {2, nowa<Zabij>},
        {12, nowa<Stop>},
        {16, nowa<Wznow>},
        {8, nowa<WznowZZewnatrz>},
        {4, nowa<ZabijZadanie>},
        {4, nowa<SttyIntr>},
        {4, nowa<LiniaPowloki>},
        {4, nowa<Okno>},
        {1, nowa<Rozlacz>},
    }};
    return [m](const rc::Random &los, int rozmiar) {
        std::uint64_t suma = 0;
        for (const auto &a : akcje) {
            suma += a.first;
        }
        auto r = los;
        std::uint64_t wylosowana = r.split().next() % suma;
        Tworz tworz = akcje.back().second;
        for (const auto &[waga, t] : akcje) {
            if (wylosowana < waga) {
                tworz = t;
                break;
            }
            wylosowana -= waga;
        }
        return rc::gen::exec([m, tworz] { return tworz(m); })(r, rozmiar);
    };
}

// A pause makes about ten terminal calls; a run has four pauses, and signals add calls.
// SIGCONT and SIGWINCH change nothing the user sees; SIGTSTP, drawn as often as both,
// stops the job, which only a job started in the foreground reports at once.
rc::Gen<SygnalWKroku> gen_sygnal_w_kroku(bool z_zatrzymaniem)
{
    return rc::gen::exec([z_zatrzymaniem] {
        SygnalWKroku w;
        w.krok = *rc::gen::inRange(1, 46);
        w.przed = *rc::gen::arbitrary<bool>();
        w.sygnal = z_zatrzymaniem
                       ? *rc::gen::weightedElement<int>({{1, SIGCONT}, {1, SIGWINCH}, {2, SIGTSTP}})
                       : *rc::gen::element(SIGCONT, SIGWINCH);
        return w;
    });
}

rc::Gen<Uruchomienie> gen_uruchomienie()
{
    // A job twice as often: it has the most ways to start.
    std::vector<Rodzaj> rodzaje = {Rodzaj::zadanie, Rodzaj::zadanie};
    if (przestrzen_dozwolona()) {
        rodzaje.push_back(Rodzaj::zadanie_w_przestrzeni);
        rodzaje.push_back(Rodzaj::kontener);
    }
    const std::vector<std::string> &powloki = zainstalowane();
    return rc::gen::exec([rodzaje, powloki] {
        Uruchomienie u;
        // Under a real shell three times as often as under the harness's: each has a line
        // editor and job control of its own.
        if (!powloki.empty() && *rc::gen::weightedElement<bool>({{1, false}, {3, true}})) {
            u.powloka = *rc::gen::elementOf(powloki);
        }
        u.rodzaj = u.powloka.empty() ? *rc::gen::elementOf(rodzaje) : Rodzaj::zadanie;
        // There mostly from the terminal, whose mode the answers are typed in.
        u.z_pliku =
            *rc::gen::weightedElement<bool>({{u.powloka.empty() ? 1 : 3, false}, {1, true}});
        if (u.rodzaj != Rodzaj::kontener) {
            // In the background, an answer read from the terminal by unshare's program would
            // wait out a stop it cannot take at the prompt, outside any pause.
            u.w_tle = *rc::gen::arbitrary<bool>() && (u.z_pliku || u.rodzaj == Rodzaj::zadanie);
        }
        if (u.rodzaj == Rodzaj::zadanie) {
            u.przez_powloke = *rc::gen::weightedElement<bool>({{2, false}, {1, true}});
        }
        // The preloads act on the program alone: its own stop would not stop a wrapper.
        if (u.rodzaj == Rodzaj::zadanie && !u.przez_powloke && !u.w_tle) {
            u.zatrzymanie_po_pauzie = *rc::gen::weightedElement<bool>({{5, false}, {1, true}});
        }
        if (u.rodzaj == Rodzaj::zadanie && !u.przez_powloke && !u.zatrzymanie_po_pauzie &&
            *rc::gen::arbitrary<bool>()) {
            // A stop between a key typed and its read would give a real shell's line editor
            // the key.
            u.w_kroku = *gen_sygnal_w_kroku(!u.w_tle && u.powloka.empty());
        }
        u.ignorowane = *rc::gen::container<std::vector<int>>(
            rc::gen::element(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGTSTP));
        if (u.w_kroku.sygnal == SIGTSTP) { // raised to stop the job, not to be ignored
            u.ignorowane.erase(std::remove(u.ignorowane.begin(), u.ignorowane.end(), SIGTSTP),
                               u.ignorowane.end());
        }
        return u;
    });
}

// Found by RapidCheck, to show a start in a failing case.
void showValue(const Uruchomienie &u, std::ostream &os)
{
    os << (u.rodzaj == Rodzaj::zadanie                 ? "a job"
           : u.rodzaj == Rodzaj::zadanie_w_przestrzeni ? "a job in a PID namespace"
                                                       : "a container's first process")
       << (u.powloka.empty() ? "" : " under " + u.powloka)
       << (u.przez_powloke ? " through sh -c" : "") << (u.w_tle ? " started in the background" : "")
       << (u.z_pliku ? ", answers from a file" : ", answers from the terminal")
       << (u.zatrzymanie_po_pauzie ? ", stopped just as the first pause ends" : "");
    if (u.w_kroku.krok > 0) {
        os << ", " << nazwa(u.w_kroku.sygnal) << " raised just "
           << (u.w_kroku.przed ? "before" : "after") << " the pauses' terminal call "
           << u.w_kroku.krok;
    }
    if (!u.ignorowane.empty()) {
        os << ", ignoring";
        for (const int sig : u.ignorowane) {
            os << ' ' << nazwa(sig);
        }
    }
}

// The exploration's time, from --sekundy: once it is up, the remaining sessions pass unrun.
// A failing session is shrunk past it, up to a margin: each failing try can wait out a
// check, and shrinking has no bound of its own.
std::chrono::steady_clock::time_point od_kiedy;
std::chrono::steady_clock::time_point do_kiedy;
std::chrono::steady_clock::time_point do_kiedy_zmniejszania;
bool porazka = false; // a session has failed: RapidCheck is shrinking it
int sesje = 0;        // sessions run to their end before any failure
int proby = 0;        // tries run while shrinking
std::map<std::string, int> sesje_wedlug_startu;
// The smallest failing session so far, as RapidCheck shows it, and how it failed.
std::string najmniejsza;
std::string jej_blad;
bool zmniejszanie_uciete = false;

bool po_czasie(std::chrono::steady_clock::time_point kiedy)
{
    return std::chrono::steady_clock::now() > kiedy;
}

// Whether to run the session, once drawn. Past the shrinking's margin every try but the
// smallest failing session passes unrun: RapidCheck then rejects every further shrink at
// once, and runs that session once more to report it.
bool uruchomic(const std::string &sesja)
{
    if (!po_czasie(do_kiedy_zmniejszania) || sesja == najmniejsza) {
        return true;
    }
    if (!zmniejszanie_uciete) {
        zmniejszanie_uciete = true;
        std::cout << "Shrinking stopped at its time limit, after " << proby
                  << " tries: the failing session below is shrunk only partly\n"
                  << std::flush;
    }
    return false;
}

// A failing session: the first one starts the shrinking, and each is smaller than the last.
void zawiodla(const std::string &sesja, const std::string &blad)
{
    najmniejsza = sesja;
    jej_blad = blad;
    if (porazka) {
        return;
    }
    porazka = true;
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - od_kiedy);
    std::cout << "First failure in session " << sesje + 1 << ", after " << s.count()
              << " s; shrinking it\n"
              << std::flush;
}

std::string rodzaj_startu(const Uruchomienie &u)
{
    if (!u.powloka.empty()) {
        return "job under " + u.powloka;
    }
    if (u.rodzaj != Rodzaj::zadanie) {
        return u.rodzaj == Rodzaj::kontener ? "container" : "namespace job";
    }
    if (u.przez_powloke) {
        return "job through sh -c";
    }
    return u.w_kroku.krok > 0 ? "job with a signal in a step" : "job";
}

} // namespace

namespace rc {
template <> struct Arbitrary<Uruchomienie> {
    static Gen<Uruchomienie> arbitrary() { return gen_uruchomienie(); }
};
} // namespace rc

RC_GTEST_PROP(BadaczPauzy, EverySessionKeepsTheInvariants, (const Uruchomienie &u))
{
    if (!porazka && po_czasie(do_kiedy)) {
        RC_SUCCEED("out of time");
    }
    const auto akcje = *rc::state::gen::commands(poczatek(u), gen_akcji);
    const std::string sesja = rc::toString(u) + "\n" + rc::toString(akcje);
    if (porazka && !uruchomic(sesja)) {
        RC_SUCCEED("shrinking out of time");
    }
    proby += porazka ? 1 : 0;
    try {
        zabij_pozostalych(); // what a failed session left
        Sesja s(poczatek(u));
        rc::state::runAll(akcje, poczatek(u), s);
        dokoncz(s);
    } catch (const rc::detail::CaseResult &wynik) {
        // RapidCheck also throws a session it discards (a precondition no longer met).
        if (wynik.type == rc::detail::CaseResult::Type::Failure) {
            zawiodla(sesja, wynik.description);
        }
        throw;
    } catch (const rc::GenerationFailure &) {
        throw;
    } catch (const std::exception &e) {
        zawiodla(sesja, e.what());
        throw;
    } catch (...) {
        zawiodla(sesja, "an exception of unknown type");
        throw;
    }
    if (!porazka) {
        ++sesje;
        ++sesje_wedlug_startu[rodzaj_startu(u)];
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    unsigned long long seed = std::random_device{}();
    long sekundy = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--sekundy") == 0) {
            sekundy = std::strtol(argv[i + 1], nullptr, 10);
        }
    }
    // RapidCheck reads its settings from RC_PARAMS once, at its first use; ours come
    // first, so that the caller's override them.
    const char *rc_params = std::getenv("RC_PARAMS");
    const std::string ustawienia = "seed=" + std::to_string(seed) + " max_size=30 max_success=" +
                                   std::to_string(std::max(10000L, sekundy * 10)) + " " +
                                   (rc_params != nullptr ? rc_params : "");
    setenv("RC_PARAMS", ustawienia.c_str(), 1);
    std::cout << "Exploring for " << sekundy << " s; replay with --seed " << seed << "\n";
    od_kiedy = std::chrono::steady_clock::now();
    do_kiedy = od_kiedy + std::chrono::seconds(sekundy);
    do_kiedy_zmniejszania = do_kiedy + std::min(std::chrono::seconds(sekundy), 600s);

    // Orphans of a run come here, to be checked and reaped; a caller that ignored SIGCHLD
    // would have them reaped unseen.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::signal(SIGCHLD, SIG_DFL);
    // A failed write to a pipe is an error, not the end of the test.
    std::signal(SIGPIPE, SIG_IGN);
    char plik[] = "/tmp/cwiczenia-badacz-XXXXXX";
    const int fd = mkstemp(plik);
    const std::string odpowiedzi = "20 150\n5 2 1\n7\n12 4\n";
    if (fd < 0 || write(fd, odpowiedzi.data(), odpowiedzi.size()) !=
                      static_cast<ssize_t>(odpowiedzi.size())) {
        std::perror("answers file");
        return 1;
    }
    close(fd);
    plik_odpowiedzi = plik;
    tryb_poczatkowy();
    const int wynik = RUN_ALL_TESTS();
    unlink(plik);
    zabij_pozostalych();
    // RapidCheck counts the sessions passed unrun once the time was up; these ran.
    std::cout << sesje << " sessions run" << (porazka ? " and passed before the failure" : "")
              << ":";
    for (const auto &[rodzaj, ile] : sesje_wedlug_startu) {
        std::cout << " " << rodzaj << " " << ile << ";";
    }
    std::cout << "\n";
    if (porazka) {
        // A failure that depends on an instant may pass when RapidCheck runs the session
        // once more to report it.
        std::cout << proby << " tries while shrinking; the smallest failing session failed with:\n"
                  << jej_blad << "\nReplay with --seed " << seed
                  << " and as many seconds, or with the RC_PARAMS below\n";
    }
    return wynik;
}
