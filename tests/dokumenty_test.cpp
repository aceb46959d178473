// The documents' examples, run against the built program with no terminal: the sample
// sessions of the README and of both manual pages, and every run shown in the manual
// pages' rules. The example in the document is the test, so a document and the program
// cannot disagree without one failing.
//
// An example is a run as the terminal shows it, one exercise after another: what follows
// a prompt's ": " is typed, then Enter; a line ending in ":" is a prompt whose read
// found nothing it could take; every other line is the program's own. An example begins
// where an exercise begins; the exercises before it get the usual answers, and none
// after it gets any, so each later exercise writes its first prompt and ends. In the
// README an example is a fenced block marked `cwiczenia`, whose pause lines may carry
// "◀ key"; in a manual page it is an .EX block. A line that begins an exercise anywhere
// else is refused, so that no run of the program stands in a document untested.

#include "przebieg_bez_terminala.h"
#include "teksty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Przyklad {
    std::string gdzie; // "README.md:12", where the block begins
    std::string wejscie;
    std::string wyjscie;
};

struct Przyklady {
    std::vector<Przyklad> przyklady;
    std::vector<std::string> bledy; // "README.md:14: why"
};

// A block of a document that holds one example: the number of the line before its
// first, and its lines as the reader sees them.
struct Blok {
    std::size_t wiersz = 0;
    std::vector<std::string> wiersze;
};

struct Cwiczenie {
    std::string pytanie;    // its first prompt
    std::string odpowiedzi; // the usual answers
    std::string przebieg;   // what it writes for them
};

const std::array<Cwiczenie, 4> &cwiczenia()
{
    static const std::array<Cwiczenie, 4> c{{{temperatura, "20 150", ok},
                                             {ile_katow, "5 2 1", piatka},
                                             {parzystosc, "7", nieparzysta},
                                             {podzielnosc, "12 4", podzielna}}};
    return c;
}

// The first line an exercise writes, as a prompt ends: with its colon and space.
std::string pierwszy_wiersz(const Cwiczenie &c)
{
    return c.pytanie.substr(0, c.pytanie.find('\n'));
}

// Which exercise a line of the screen begins, or -1.
int poczatek_cwiczenia(const std::string &pokazane)
{
    for (std::size_t i = 0; i < cwiczenia().size(); ++i) {
        if (pokazane == pierwszy_wiersz(cwiczenia()[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<std::string> wiersze(const std::string &tekst)
{
    std::vector<std::string> w;
    std::istringstream s(tekst);
    for (std::string wiersz; std::getline(s, wiersz);) {
        w.push_back(wiersz);
    }
    return w;
}

class Czytnik {
public:
    explicit Czytnik(std::string nazwa) : nazwa_(std::move(nazwa)) {}

    void blad(std::size_t wiersz, const std::string &dlaczego)
    {
        wynik_.bledy.push_back(nazwa_ + ":" + std::to_string(wiersz) + ": " + dlaczego);
    }

    // Fenced blocks marked `cwiczenia`.
    std::vector<Blok> bloki_markdown(const std::vector<std::string> &tekst)
    {
        std::vector<Blok> bloki;
        std::size_t wciecie = 0;
        bool w_bloku = false;
        bool przyklad = false;
        for (std::size_t i = 0; i < tekst.size(); ++i) {
            const std::string &w = tekst[i];
            const std::size_t plot = w.find_first_not_of(' ');
            const bool ogrodzenie = plot != std::string::npos && w.compare(plot, 3, "```") == 0;
            if (!w_bloku && ogrodzenie) {
                w_bloku = true;
                przyklad = w.substr(plot + 3) == "cwiczenia";
                wciecie = plot;
                if (przyklad) {
                    bloki.push_back({i + 1, {}});
                }
            } else if (w_bloku && ogrodzenie) {
                w_bloku = false;
            } else if (w_bloku && przyklad) {
                bloki.back().wiersze.push_back(
                    w.substr(std::min({wciecie, w.find_first_not_of(' '), w.size()})));
            } else {
                poza_przykladem(w, i + 1);
            }
        }
        if (w_bloku) {
            blad(tekst.size(), "a fenced block is not closed");
        }
        return bloki;
    }

    // .EX to .EE. Of roff's escapes only \- may stand there, the program's minus: a bare
    // - is a hyphen to roff, and a reader who copies it gets no minus.
    std::vector<Blok> bloki_roff(const std::vector<std::string> &tekst)
    {
        std::vector<Blok> bloki;
        bool w_bloku = false;
        for (std::size_t i = 0; i < tekst.size(); ++i) {
            const std::string &w = tekst[i];
            if (!w_bloku && w == ".EX") {
                w_bloku = true;
                bloki.push_back({i + 1, {}});
            } else if (!w_bloku) {
                poza_przykladem(w, i + 1);
            } else if (w == ".EE") {
                w_bloku = false;
            } else if (!w.empty() && (w[0] == '.' || w[0] == '\'')) {
                blad(i + 1, "a request inside an example");
            } else {
                bloki.back().wiersze.push_back(bez_ucieczek(w, i + 1));
            }
        }
        if (w_bloku) {
            blad(tekst.size(), "an .EX block is not closed by .EE");
        }
        return bloki;
    }

    // One block's run: the input it types and the output the program writes.
    void przyklad(const Blok &blok)
    {
        const std::size_t n = blok.wiersze.size();
        if (n == 0) {
            blad(blok.wiersz, "an empty example");
            return;
        }
        const std::size_t bledy = wynik_.bledy.size();
        Przyklad p{nazwa_ + ":" + std::to_string(blok.wiersz), "", ""};
        int pierwsze = -1;
        int ostatnie = -1;
        std::set<std::size_t> pauzy{n - 1}; // a pause ends every exercise
        std::set<std::size_t> znaczniki;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t nr = blok.wiersz + 1 + k;
            const Linia l = linia(blok.wiersze[k], nr);
            if (l.znacznik) {
                znaczniki.insert(k);
            }
            const int cwiczenie = poczatek_cwiczenia(l.pokazane);
            if (k == 0) {
                pierwsze = ostatnie = cwiczenie;
            } else if (cwiczenie >= 0) {
                pauzy.insert(k - 1);
            }
            if (k == 0 ? cwiczenie < 0 : cwiczenie >= 0 && cwiczenie != ostatnie + 1) {
                blad(nr, "an example begins where an exercise begins, and the exercises come "
                         "in their order, none left out");
            }
            ostatnie = std::max(ostatnie, cwiczenie);
            p.wyjscie += l.pokazane;
            if (!l.wpisane.empty()) {
                p.wejscie += l.wpisane + "\n"; // the Enter's line end is the terminal's echo
            } else if (k + 1 < n) {
                p.wyjscie += "\n";
            }
        }
        if (!znaczniki.empty() && znaczniki != pauzy) {
            blad(blok.wiersz, "\"" + znacznik +
                                  " key\" stands on every line after which the "
                                  "program waits for a key, and on no other");
        }
        if (wynik_.bledy.size() == bledy) {
            wynik_.przyklady.push_back(w_calym_przebiegu(p, pierwsze, ostatnie));
        }
    }

    Przyklady wynik() &&
    {
        if (wynik_.przyklady.empty() && wynik_.bledy.empty()) {
            blad(1, "no example found");
        }
        return std::move(wynik_);
    }

private:
    inline static const std::string znacznik = "\xe2\x97\x80"; // ◀

    // A run of the program stands only where the tests find it: a line outside the
    // examples that begins an exercise is one in an unmarked block, or a mistyped mark.
    void poza_przykladem(const std::string &w, std::size_t nr)
    {
        const std::size_t od = w.find_first_not_of(" \t");
        for (const Cwiczenie &c : cwiczenia()) {
            std::string poczatek = pierwszy_wiersz(c);
            poczatek.erase(poczatek.find_last_not_of(' ') + 1);
            if (od != std::string::npos && w.compare(od, poczatek.size(), poczatek) == 0) {
                blad(nr, "a run of the program outside an example, where no test runs it");
            }
        }
    }

    // One line of a run as the terminal shows it.
    struct Linia {
        std::string pokazane;  // what the program wrote
        std::string wpisane;   // what was typed after it, if anything
        bool znacznik = false; // marked as a pause
    };

    Linia linia(std::string w, std::size_t nr)
    {
        Linia l;
        const std::size_t z = w.find(znacznik);
        if (z != std::string::npos) {
            if (w.compare(z, std::string::npos, znacznik + " key") != 0 || z == 0 ||
                w[z - 1] != ' ') {
                blad(nr, "the pause mark is \"" + znacznik + " key\" at the line's end");
            }
            l.znacznik = true;
            w.erase(w.find_last_not_of(' ', z - 1) + 1);
        }
        if (w.empty() || w.back() == ' ' || w.back() == '\t') {
            blad(nr, "an empty line, or a blank at a line's end: the one the program never "
                     "writes, the other no reader sees");
            return l;
        }
        l.pokazane = w;
        const std::size_t dwukropek = w.find(": ");
        if (w.back() == ':') {
            l.pokazane += ' ';
        } else if (dwukropek != std::string::npos) {
            l.pokazane = w.substr(0, dwukropek + 2);
            l.wpisane = w.substr(dwukropek + 2);
            if (l.wpisane.find_first_of(" \t") != std::string::npos) {
                blad(nr, "one answer a line: \"" + l.wpisane + "\"");
            }
        }
        return l;
    }

    // The run of the exercises from the first to the last one the example shows: those
    // before it get the usual answers, those after it none, so each writes its first
    // prompt and ends.
    static Przyklad w_calym_przebiegu(const Przyklad &p, int pierwsze, int ostatnie)
    {
        Przyklad calosc{p.gdzie, "", ""};
        for (std::size_t i = 0; i < static_cast<std::size_t>(pierwsze); ++i) {
            calosc.wejscie += cwiczenia().at(i).odpowiedzi + "\n";
            calosc.wyjscie += cwiczenia().at(i).przebieg + "\n";
        }
        calosc.wejscie += p.wejscie;
        calosc.wyjscie += p.wyjscie;
        for (auto i = static_cast<std::size_t>(ostatnie) + 1; i < cwiczenia().size(); ++i) {
            calosc.wyjscie += "\n" + cwiczenia().at(i).pytanie;
        }
        return calosc;
    }

    std::string bez_ucieczek(const std::string &w, std::size_t nr)
    {
        std::string tekst;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] == '\\' && i + 1 < w.size() && w[i + 1] == '-') {
                tekst += '-';
                ++i;
            } else if (w[i] == '\\') {
                blad(nr, "an escape other than \\- in an example");
            } else if (w[i] == '-') {
                blad(nr, "a bare - is a hyphen to roff: the program's minus is \\-");
            } else {
                tekst += w[i];
            }
        }
        return tekst;
    }

    std::string nazwa_;
    Przyklady wynik_;
};

// The examples of a document's text; the name's ending tells Markdown (.md) from roff.
Przyklady przyklady(const std::string &nazwa, const std::string &tekst)
{
    Czytnik czytnik(nazwa);
    const bool markdown = nazwa.size() > 3 && nazwa.compare(nazwa.size() - 3, 3, ".md") == 0;
    const auto w = wiersze(tekst);
    for (const Blok &blok : markdown ? czytnik.bloki_markdown(w) : czytnik.bloki_roff(w)) {
        czytnik.przyklad(blok);
    }
    return std::move(czytnik).wynik();
}

std::string plik(const std::string &sciezka)
{
    std::ifstream f(std::string(CWICZENIA_ZRODLA) + "/" + sciezka, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return f ? s.str() : std::string();
}

std::string nazwa_testu(const std::string &sciezka)
{
    std::string nazwa = sciezka;
    std::replace_if(
        nazwa.begin(), nazwa.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return nazwa;
}

class Dokument : public ::testing::TestWithParam<std::string> {};

TEST_P(Dokument, EveryExampleIsWhatTheProgramWrites)
{
    const std::string tekst = plik(GetParam());
    ASSERT_FALSE(tekst.empty()) << "cannot read " << GetParam();
    const Przyklady p = przyklady(GetParam(), tekst);
    for (const std::string &b : p.bledy) {
        ADD_FAILURE() << b;
    }
    for (const Przyklad &przyklad : p.przyklady) {
        SCOPED_TRACE("the example at " + przyklad.gdzie);
        sprawdz_przebieg(polecenie(), przyklad.wejscie, przyklad.wyjscie);
    }
}

INSTANTIATE_TEST_SUITE_P(Dokumenty, Dokument,
                         ::testing::Values("README.md", "doc/cwiczenia.en.1.in",
                                           "doc/cwiczenia.pl.1.in"),
                         [](const auto &info) { return nazwa_testu(info.param); });

// The manual pages as man(1) shows them at a terminal: no quoted program text, command
// or section name (the pages set them in bold or italic) is hyphenated at 60, 80 or 120
// columns, and every line fits 80 columns (below, with README.txt).

// One line of a formatted page: its characters, and which of them are bold or italic.
struct Wiersz {
    std::vector<std::string> znaki; // UTF-8, one character each
    std::vector<bool> wyroznione;
};

// groff's terminal output in its old form (grotty -c): a bold character is written as
// itself, a backspace and itself again, an italic one as an underscore, a backspace and
// the character.
std::vector<Wiersz> sformatowane_wiersze(const std::string &wyjscie)
{
    const auto znak = [&](std::size_t &i) {
        std::size_t dlugosc = 1;
        while (i + dlugosc < wyjscie.size() &&
               (static_cast<unsigned char>(wyjscie[i + dlugosc]) & 0xc0) == 0x80) {
            ++dlugosc;
        }
        std::string z = wyjscie.substr(i, dlugosc);
        i += dlugosc;
        return z;
    };
    std::vector<Wiersz> w(1);
    for (std::size_t i = 0; i < wyjscie.size();) {
        if (wyjscie[i] == '\n') {
            w.emplace_back();
            ++i;
            continue;
        }
        std::string z = znak(i);
        bool wyrozniony = false;
        while (i < wyjscie.size() && wyjscie[i] == '\b') {
            ++i;
            z = znak(i);
            wyrozniony = true;
        }
        w.back().znaki.push_back(z);
        w.back().wyroznione.push_back(wyrozniony);
    }
    return w;
}

std::string tekst_wiersza(const Wiersz &w)
{
    std::string t;
    for (const std::string &z : w.znaki) {
        t += z;
    }
    return t;
}

// The page as `MANWIDTH=szerokosc man -l` shows it: man-db formats for a width w at a
// line length of w*39/40, which is given to groff directly here, with nothing from the
// caller's environment, so that the page comes out alike on every machine.
std::vector<Wiersz> sformatowana_strona(const std::string &strona, int szerokosc)
{
    const std::string dlugosc = std::to_string(szerokosc * 39 / 40) + "n";
    const std::string groff = CWICZENIA_GROFF;
    const std::string katalog = groff.substr(0, groff.find_last_of('/'));
    const std::vector<std::string> polecenie{
        "env", "-i", "PATH=" + katalog + ":/usr/bin:/bin", "LC_ALL=C.UTF-8",
        // preconv for the Polish page's UTF-8, tbl as man-db runs it, the old overstrike
        // output that shows bold and italic
        groff, "-k", "-Kutf-8", "-t", "-man", "-Tutf8", "-P-c", "-rLL=" + dlugosc,
        "-rLT=" + dlugosc, std::string(CWICZENIA_BUDOWA) + "/" + strona};
    const Wynik w = bez_terminala(polecenie, "");
    EXPECT_TRUE(w.zdazyl && zakonczyl_z_zerem(w.status))
        << "groff, status " << w.status << ": " << w.bledy;
    EXPECT_NE(w.wyjscie, "") << "groff wrote nothing";
    return sformatowane_wiersze(w.wyjscie);
}

class StronaPodrecznika : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (std::string(CWICZENIA_GROFF).empty()) {
            GTEST_SKIP() << "groff not found: the pages cannot be formatted";
        }
    }
};

TEST_P(StronaPodrecznika, NoQuotedTextIsHyphenated)
{
    const std::set<std::string> lacznik{"-", "\xe2\x80\x90"}; // a hyphen, U+2010
    for (const int szerokosc : {60, 80, 120}) {
        const auto wiersze = sformatowana_strona(GetParam(), szerokosc);
        // Bold and italic must show, or there is nothing to check.
        EXPECT_TRUE(std::any_of(wiersze.begin(), wiersze.end(),
                                [](const Wiersz &w) {
                                    return std::find(w.wyroznione.begin(), w.wyroznione.end(),
                                                     true) != w.wyroznione.end();
                                }))
            << "no bold or italic text at MANWIDTH=" << szerokosc;
        for (std::size_t i = 0; i + 1 < wiersze.size(); ++i) {
            const Wiersz &w = wiersze[i];
            const std::size_t n = w.znaki.size();
            if (n >= 2 && lacznik.count(w.znaki[n - 1]) != 0 &&
                (w.wyroznione[n - 1] || w.wyroznione[n - 2])) {
                ADD_FAILURE() << "at MANWIDTH=" << szerokosc << ", a bold or italic text "
                              << "broken at a hyphen: " << tekst_wiersza(w) << " / "
                              << tekst_wiersza(wiersze[i + 1]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Strony, StronaPodrecznika,
                         ::testing::Values("man/man1/cwiczenia.1", "man/pl/man1/cwiczenia.1"),
                         [](const auto &info) { return nazwa_testu(info.param); });

// The number of characters (code points) in UTF-8 text: what a terminal or a console
// window gives a column each, where bytes would count a Polish letter twice.
std::size_t znaki(const std::string &tekst)
{
    return static_cast<std::size_t>(std::count_if(tekst.begin(), tekst.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    }));
}

// The zip's README.txt as the build writes it: the version filled in, without the byte
// order mark, which no window shows.
std::string readme_txt()
{
    std::string tekst = plik("packaging/README.txt");
    EXPECT_FALSE(tekst.empty()) << "cannot read packaging/README.txt";
    tekst = std::regex_replace(tekst, std::regex("@PROJECT_VERSION@"), CWICZENIA_WERSJA);
    std::smatch zmienna;
    EXPECT_FALSE(std::regex_search(tekst, zmienna, std::regex("@[A-Za-z_]+@")))
        << zmienna[0] << ": a variable this test does not fill in as the build does";
    const std::string bom = "\xef\xbb\xbf";
    if (tekst.rfind(bom, 0) == 0) {
        tekst.erase(0, bom.size());
    }
    return tekst;
}

// Every text a user reads in a window 80 columns wide fits it, so that no line wraps
// mid-word: each manual page as `MANWIDTH=80 man` shows it, and README.txt, both its
// halves, as `type README.txt` shows it in a cmd window of 80 columns.
struct Widok {
    std::string plik;
    bool strona; // a configured manual page, formatted; else a text shown as it stands
};

void PrintTo(const Widok &w, std::ostream *os)
{
    *os << w.plik;
}

class W80Kolumnach : public ::testing::TestWithParam<Widok> {};

TEST_P(W80Kolumnach, EveryLineFits)
{
    const Widok &widok = GetParam();
    std::vector<std::string> tekst;
    if (widok.strona) {
        if (std::string(CWICZENIA_GROFF).empty()) {
            GTEST_SKIP() << "groff not found: the pages cannot be formatted";
        }
        for (const Wiersz &w : sformatowana_strona(widok.plik, 80)) {
            tekst.push_back(tekst_wiersza(w));
        }
    } else {
        tekst = wiersze(readme_txt());
    }
    ASSERT_GT(tekst.size(), 1U) << "no text to check";
    for (std::size_t i = 0; i < tekst.size(); ++i) {
        EXPECT_LE(znaki(tekst[i]), 80U) << widok.plik << ", line " << i + 1 << " of the "
                                        << (widok.strona ? "page at MANWIDTH=80" : "text") << ": "
                                        << znaki(tekst[i]) << " columns: " << tekst[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Widoki, W80Kolumnach,
                         ::testing::Values(Widok{"man/man1/cwiczenia.1", true},
                                           Widok{"man/pl/man1/cwiczenia.1", true},
                                           Widok{"packaging/README.txt", false}),
                         [](const auto &info) { return nazwa_testu(info.param.plik); });

// The reader of the examples: what it makes of a well-formed one, and that it refuses
// a malformed one instead of passing over it.

struct Odczyt {
    const char *nazwa;
    std::string dokument; // its name: .md or roff
    std::string tekst;
    std::string wejscie;
    std::string wyjscie;
};

void PrintTo(const Odczyt &o, std::ostream *os)
{
    *os << o.nazwa;
}

class DobryPrzyklad : public ::testing::TestWithParam<Odczyt> {};

TEST_P(DobryPrzyklad, GivesTheInputTypedAndTheOutputWritten)
{
    const Przyklady p = przyklady(GetParam().dokument, GetParam().tekst);
    EXPECT_EQ(p.bledy, std::vector<std::string>{});
    ASSERT_EQ(p.przyklady.size(), 1U);
    EXPECT_EQ(p.przyklady[0].wejscie, GetParam().wejscie);
    EXPECT_EQ(p.przyklady[0].wyjscie, GetParam().wyjscie);
}

INSTANTIATE_TEST_SUITE_P(
    Czytnik, DobryPrzyklad,
    ::testing::Values(
        Odczyt{"ReadFailsAndTheLaterExercisesEndAtTheirFirstPrompt", "a.md",
               "text\n```sh\nls\n```\n```cwiczenia\nWprowadz temperature: 99.999\n"
               "Wprowadz cisnienie:\n```\n",
               "99.999\n",
               temperatura + cisnienie + "\n" + ile_katow + "\n" + parzystosc + "\n" + podzielnosc},
        Odczyt{"LastExerciseAfterTheUsualAnswers", "a.1",
               ".SH EXAMPLE\n.EX\nProgram sprawdza czy liczba a jest podzielna przez b.\n"
               "Wprowadz a: \\-4\nWprowadz b: 2\nLiczba a jest podzielna przez b.\n.EE\n",
               "20 150\n5 2 1\n7\n-4\n2\n",
               ok + "\n" + piatka + "\n" + nieparzysta + "\n" + podzielnosc + wprowadz_b +
                   "Liczba a jest podzielna przez b."},
        Odczyt{"PauseMarksInAnIndentedFence", "a.md",
               "- item:\n\n  ```cwiczenia\n  Wprowadz temperature: 100\n"
               "  Wprowadz cisnienie: 0\n  Ostrzezenie  \xe2\x97\x80 key\n"
               "  Ile katow ma interesujaca Cie figura? (3+): x  \xe2\x97\x80 key\n  ```\n",
               "100\n0\nx\n",
               temperatura + cisnienie + "Ostrzezenie\n" + ile_katow + "\n" + parzystosc + "\n" +
                   podzielnosc}),
    [](const auto &info) { return std::string(info.param.nazwa); });

class ZlyPrzyklad : public ::testing::TestWithParam<Odczyt> {};

TEST_P(ZlyPrzyklad, IsRefused)
{
    const Przyklady p = przyklady(GetParam().dokument, GetParam().tekst);
    EXPECT_FALSE(p.bledy.empty()) << "taken as " << ::testing::PrintToString(p.przyklady.size())
                                  << " example(s)";
}

std::vector<Odczyt> zle_przyklady()
{
    const std::string sesja = "Wprowadz temperature: 20\nWprowadz cisnienie: 150\nOK\n";
    // Each fault follows a good example, so that it is the fault that is refused and not
    // a document without examples.
    const auto md = [&](const char *nazwa, const std::string &reszta) {
        return Odczyt{nazwa, "a.md", "```cwiczenia\n" + sesja + "```\n" + reszta, "", ""};
    };
    const auto roff = [&](const char *nazwa, const std::string &reszta) {
        return Odczyt{nazwa, "a.1", ".EX\n" + sesja + ".EE\n" + reszta, "", ""};
    };
    const auto w_md = [&](const char *nazwa, const std::string &blok) {
        return md(nazwa, "```cwiczenia\n" + blok + "```\n");
    };
    const auto w_roff = [&](const char *nazwa, const std::string &blok) {
        return roff(nazwa, ".PP\n.EX\n" + blok + ".EE\n");
    };
    return {
        {"NoExampleInMarkdown", "a.md", "# title\n\n```sh\nls\n```\n", "", ""},
        {"NoExampleInRoff", "a.1", ".TH A 1\n.SH NAME\na \\- b\n", "", ""},
        md("RunInAnUnmarkedFence", "```\n" + sesja + "```\n"),
        md("RunInAnIndentedBlock", "Text.\n\n    Wprowadz temperature: 20\n"),
        md("RunUnderAMisspeltMark", "```cwiczenie\n" + sesja + "```\n"),
        md("FenceNotClosed", "```cwiczenia\n" + sesja),
        roff("RunInProse", ".PP\nType\nWprowadz temperature: 20\n"),
        roff("RunUnderAMisspeltEx", ".EX \n" + sesja + ".EE\n"),
        roff("RunInANoFillBlock", ".nf\n" + sesja + ".fi\n"),
        roff("ExNotClosed", ".EX\n" + sesja),
        w_md("EmptyBlock", ""),
        w_roff("RequestInside", sesja + ".PP\n"),
        w_roff("FontEscape", "Wprowadz temperature: \\fB20\\fP\n"),
        w_roff("BareHyphen", "Wprowadz temperature: -20\n"),
        w_md("BeginsInsideAnExercise", "Wprowadz cisnienie: 150\nOK\n"),
        w_md("TwoAnswersOnALine", "Wprowadz temperature: 20 150\nWprowadz cisnienie: OK\n"),
        w_md("EmptyLine", sesja + "\nIle katow ma interesujaca Cie figura? (3+): 3\n"),
        w_md("BlankAtTheEnd", "Wprowadz temperature: 20 \n"),
        w_md("ExerciseLeftOut", sesja + "Program sprawdza czy liczba jest parzysta.\n"),
        w_md("PauseMarkOnAPrompt", "Wprowadz temperature: 20  \xe2\x97\x80 key\n"
                                   "Wprowadz cisnienie: 150\nOK  \xe2\x97\x80 key\n"),
        w_md("PauseMarkMissing", sesja + "Ile katow ma interesujaca Cie figura? (3+): x  "
                                         "\xe2\x97\x80 key\n"),
        w_md("PauseMarkMisspelt", "Wprowadz temperature: 20\nWprowadz cisnienie: 150\n"
                                  "OK  \xe2\x97\x80 klawisz\n"),
    };
}

INSTANTIATE_TEST_SUITE_P(Czytnik, ZlyPrzyklad, ::testing::ValuesIn(zle_przyklady()),
                         [](const auto &info) { return std::string(info.param.nazwa); });

// The zip's README.txt as the build writes it: each title's underline is as long as
// the title, in characters, once the version is filled in.
TEST(ReadmeTxt, EveryUnderlineIsAsLongAsItsTitle)
{
    const auto w = wiersze(readme_txt());
    int podkreslen = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (!w[i].empty() && w[i].find_first_not_of('=') == std::string::npos) {
            ++podkreslen;
            EXPECT_EQ(znaki(w[i]), znaki(w[i - 1])) << "line " << i + 1 << " under " << w[i - 1];
        }
    }
    EXPECT_GT(podkreslen, 0) << "no underlined title";
}

} // namespace
