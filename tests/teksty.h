#pragma once

// The program's own texts, as the tests expect them byte for byte.

#include <cstddef>
#include <string>

// The most output a test collects from the exercises or the program: far more than any
// dialogue writes (the longest, 200,000 refusals, about 10 MB), so that one that writes
// without end fails fast instead of filling the memory.
inline constexpr std::size_t najwiecej_wyjscia = std::size_t{16} << 20;

inline const std::string temperatura = "Wprowadz temperature: ";
inline const std::string cisnienie = "Wprowadz cisnienie: ";
inline const std::string ile_katow = "Ile katow ma interesujaca Cie figura? (3+): ";
inline const std::string bok1 = "Wprowadz dlugosc pierwszego boku: ";
inline const std::string bok2 = "Wprowadz dlugosc drugiego boku: ";
inline const std::string bok3 = "Wprowadz dlugosc trzeciego boku: ";
inline const std::string przekatna1 = "Wprowadz dlugosc pierwszej przekatnej: ";
inline const std::string przekatna2 = "Wprowadz dlugosc drugiej przekatnej: ";
inline const std::string kat = "Wprowadz wielkosc kata miedzy przekatnymi: ";
inline const std::string bok = "Wprowadz dlugosc boku: ";
inline const std::string promien = "Wprowadz dlugosc promienia: ";
inline const std::string ponownie = "Wprowadz dodatnia wartosc.\n";
inline const std::string parzystosc =
    "Program sprawdza czy liczba jest parzysta.\nWprowadz liczbe: ";
inline const std::string podzielnosc =
    "Program sprawdza czy liczba a jest podzielna przez b.\nWprowadz a: ";
inline const std::string wprowadz_b = "Wprowadz b: ";

// Whole exercises, as they run on the usual answers: "20 150", "5 2 1", "7" and "12 4".
inline const std::string ok = temperatura + cisnienie + "OK";
inline const std::string figura = ile_katow + bok + promien;
inline const std::string piatka =
    figura + "Pole 5-katnej figury o dlugosci boku 2 i promieniu 1 wynosi 5";
inline const std::string nieparzysta = parzystosc + "Liczba jest nieparzysta.";
inline const std::string podzielna = podzielnosc + wprowadz_b + "Liczba a jest podzielna przez b.";

// Written on standard error when standard output cannot be written.
inline const std::string blad_wyjscia = "Blad: nie mozna pisac na standardowe wyjscie.\n";

// Written on standard error when standard input cannot be read.
inline const std::string blad_wejscia = "Blad: nie mozna czytac ze standardowego wejscia.\n";

// What a run writes when nothing can be read from the start: each exercise writes its
// first prompt and ends, and the driver's line ends still follow.
inline const std::string same_pierwsze_zachety =
    temperatura + "\n" + ile_katow + "\n" + parzystosc + "\n" + podzielnosc;

// The answers of the sample session, one a line.
inline const std::string sesja = "20\n150\n3\n3\n0\n4\n5\n7\n12\n4\n";

// The text as a terminal shows it: every line end becomes CR LF.
inline std::string crlf(const std::string &tekst)
{
    std::string wynik;
    for (const char c : tekst) {
        if (c == '\n') {
            wynik += '\r';
        }
        wynik += c;
    }
    return wynik;
}

// The result lines of the figure exercise, from the inputs and the area as written.
inline std::string wynik_trojkata(const std::string &a, const std::string &b, const std::string &c,
                                  const std::string &pole)
{
    return "Pole trojkatu o bokach dlugosci " + a + ", " + b + " i " + c + " wynosi " + pole;
}

inline std::string wynik_czworokata(const std::string &d1, const std::string &d2,
                                    const std::string &kat, const std::string &pole)
{
    return "Pole czworokatu o przekatnych " + d1 + " i " + d2 + " oraz kacia miedzy przekatnymi " +
           kat + " wynosi " + pole;
}

inline std::string wynik_figury(const std::string &n, const std::string &a, const std::string &r,
                                const std::string &pole)
{
    return "Pole " + n + "-katnej figury o dlugosci boku " + a + " i promieniu " + r + " wynosi " +
           pole;
}
