#include "wyjscie.h"

#include "cwiczenia.h"
#include "strumienie.h"
#include "teksty.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <ios>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Reads one run's output from the front. Every exercise either ends with its result text
// or stops at a failed read, writing nothing more; the input then stays failed, so each
// later exercise writes its first prompt and nothing else.
class Czytnik {
public:
    explicit Czytnik(std::string_view tekst) : tekst_(tekst) {}

    std::string sprawdz()
    {
        const bool ok = pierwsze() && musi("\n") && drugie() && musi("\n") && trzecie() &&
                        musi("\n") && czwarte() && koniec();
        return ok ? std::string() : blad_;
    }

private:
    bool zle(const std::string &co)
    {
        blad_ = "at byte " + std::to_string(poz_) + ": " + co + ", not \"" +
                std::string(tekst_.substr(poz_, 80)) + "\"";
        return false;
    }
    bool jest(std::string_view s) const { return tekst_.substr(poz_, s.size()) == s; }
    bool czy(std::string_view s)
    {
        if (!jest(s)) {
            return false;
        }
        poz_ += s.size();
        return true;
    }
    bool musi(std::string_view s) { return czy(s) || zle("expected \"" + std::string(s) + "\""); }
    bool koniec() { return poz_ == tekst_.size() || zle("expected the end"); }

    // A read failed: nothing more of this exercise may follow.
    bool przerwane()
    {
        przerwane_ = true;
        return true;
    }

    // One of the result texts, or none when the read before it failed.
    bool wynik(std::initializer_list<std::string_view> mozliwe)
    {
        for (const auto s : mozliwe) {
            if (czy(s)) {
                return true;
            }
        }
        return przerwane();
    }

    // The integer checks: the first prompt, the second (if any) when the first read
    // succeeded, then one of the two result texts when the last read succeeded.
    bool calkowite(std::string_view pierwsza, std::string_view druga,
                   std::initializer_list<std::string_view> wyniki)
    {
        if (!musi(pierwsza)) {
            return false;
        }
        if (przerwane_ || (!druga.empty() && !czy(druga))) {
            return przerwane();
        }
        return wynik(wyniki);
    }

    bool pierwsze() { return calkowite(temperatura, cisnienie, {"Ostrzezenie", "OK"}); }
    bool trzecie()
    {
        return calkowite(parzystosc, {}, {"Liczba jest nieparzysta.", "Liczba jest parzysta."});
    }
    bool czwarte()
    {
        return calkowite(
            podzielnosc, wprowadz_b,
            {"Liczba a nie jest podzielna przez b.", "Liczba a jest podzielna przez b."});
    }

    bool drugie()
    {
        if (!musi(ile_katow)) {
            return false;
        }
        if (przerwane_) {
            return true;
        }
        if (jest(bok1)) {
            return figura({bok1, bok2, bok3}, "Pole trojkatu o bokach dlugosci ", [this] {
                return wpisana() && musi(", ") && wpisana() && musi(" i ") && wpisana() &&
                       musi(" wynosi ") && pole(Pole::moze_nan);
            });
        }
        if (jest(przekatna1)) {
            return figura({przekatna1, przekatna2, kat}, "Pole czworokatu o przekatnych ", [this] {
                return wpisana() && musi(" i ") && wpisana() &&
                       musi(" oraz kacia miedzy przekatnymi ") && wpisana() && musi(" wynosi ") &&
                       pole(Pole::zwykle);
            });
        }
        if (jest(bok)) {
            return figura({bok, promien}, "Pole ", [this] {
                return calkowita() && musi("-katnej figury o dlugosci boku ") && wpisana() &&
                       musi(" i promieniu ") && wpisana() && musi(" wynosi ") &&
                       pole(Pole::moze_ujemne);
            });
        }
        return przerwane(); // the count could not be read
    }

    // The prompts of dodatnia in order, each repeated after a refusal, then the result.
    template <typename Reszta>
    bool figura(std::initializer_list<std::string_view> zachety, std::string_view poczatek,
                Reszta reszta)
    {
        for (const auto z : zachety) {
            if (!czy(z)) {
                return przerwane();
            }
            while (czy(ponownie)) {
                if (!musi(z)) {
                    return false;
                }
            }
        }
        if (!czy(poczatek)) {
            return przerwane();
        }
        return reszta();
    }

    std::string slowo(std::string_view znaki)
    {
        const std::size_t start = poz_;
        while (poz_ < tekst_.size() && znaki.find(tekst_[poz_]) != std::string_view::npos) {
            ++poz_;
        }
        return std::string(tekst_.substr(start, poz_ - start));
    }

    bool calkowita()
    {
        const std::size_t start = poz_;
        const std::string znak = czy("-") ? "-" : "";
        const std::string cyfry = slowo("0123456789");
        errno = 0;
        const long long wartosc = std::strtoll((znak + cyfry).c_str(), nullptr, 10);
        const bool ok = !cyfry.empty() && (cyfry.size() == 1 || cyfry[0] != '0') &&
                        (znak.empty() || cyfry != "0") && errno == 0 && wartosc >= -2147483648LL &&
                        wartosc <= 2147483647LL;
        if (!ok) {
            poz_ = start;
            return zle("expected a 32-bit whole number");
        }
        return true;
    }

    // A real in the form the program writes: written back, it gives the same text.
    bool rzeczywista(double &wartosc)
    {
        const std::size_t start = poz_;
        std::string liczba = czy("-") ? "-" : "";
        liczba += slowo("0123456789.");
        if (czy("e")) {
            liczba += "e" + slowo("+-0123456789");
        }
        wartosc = std::strtod(liczba.c_str(), nullptr);
        std::ostringstream zapis;
        zapis << wartosc;
        if (zapis.str() != liczba) {
            poz_ = start;
            return zle("expected a real as the program writes it");
        }
        return true;
    }

    // Values typed by the user are positive and finite.
    bool wpisana()
    {
        double wartosc = 0;
        return rzeczywista(wartosc) && (wartosc > 0 || zle("expected a positive value"));
    }

    // Only an impossible triangle has no area, and only a count below zero gives a
    // negative one; any area may overflow.
    enum class Pole { zwykle, moze_nan, moze_ujemne };
    bool pole(Pole rodzaj)
    {
        if (czy("inf") || (rodzaj == Pole::moze_nan && czy("nan")) ||
            (rodzaj == Pole::moze_ujemne && czy("-inf"))) {
            return true;
        }
        double wartosc = 0;
        return rzeczywista(wartosc) &&
               (!std::signbit(wartosc) || rodzaj == Pole::moze_ujemne || zle("a negative area"));
    }

    std::string_view tekst_;
    std::size_t poz_ = 0;
    bool przerwane_ = false;
    std::string blad_;
};

} // namespace

std::string sprawdz_wyjscie(std::string_view wyjscie)
{
    return Czytnik(wyjscie).sprawdz();
}

namespace {

// The four exercises on the switched streams, with the driver's line ends between them.
std::string cztery(const Strumienie &strumienie)
{
    pierwsze();
    std::cout << '\n';
    drugie();
    std::cout << '\n';
    trzecie();
    std::cout << '\n';
    czwarte();
    return strumienie.wyjscie();
}

// An input that fails at a chosen place, in one of the ways of sprawdz_dane_fuzzera.
class Zawodny : public std::streambuf {
public:
    enum Rodzaj { koniec = 1, wyjatek = 2, koniec_po_bledzie = 3 };

    Zawodny(std::string_view dane, std::size_t miejsce, Rodzaj rodzaj)
        : dane_(dane), miejsce_(miejsce), rodzaj_(rodzaj)
    {
        setg(dane_.data(), dane_.data(), dane_.data() + miejsce_);
    }

    // Whether a read reached the place where the input fails.
    bool trafiony() const { return trafiony_; }

protected:
    // Where reading is, in the whole input, for the oracle; no other seek.
    pos_type seekoff(off_type o, std::ios_base::seekdir skad, std::ios_base::openmode co) override
    {
        if (o != 0 || skad != std::ios_base::cur || (co & std::ios_base::in) == 0) {
            return {off_type(-1)};
        }
        return {gptr() - dane_.data()};
    }

    int_type underflow() override
    {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        if (rodzaj_ == wyjatek && egptr() == dane_.data() + miejsce_) {
            trafiony_ = true;
            throw std::ios_base::failure("read error");
        }
        if (!trafiony_) {
            trafiony_ = true;
            if (rodzaj_ == koniec_po_bledzie) {
                setg(dane_.data() + miejsce_, dane_.data() + miejsce_, dane_.data() + dane_.size());
            }
        }
        return traits_type::eof(); // the end, or the error, of the first read there
    }

private:
    std::string dane_;
    std::size_t miejsce_;
    Rodzaj rodzaj_;
    bool trafiony_ = false;
};

// The scanner's every read against the C library's reading of the same text, in the C
// locale, which this process never leaves: strtod for a real, strtoll within the 32-bit
// range for a whole number. The text of a read is what it took from the input, white space
// first: from where the read before it ended to where the input's buffer now stands. It is
// a number when the library converts all of it, to a finite value for a real, and then
// that value must be the scanner's, to the bit. One run at a time; the first difference
// is kept.
class Wyrocznia {
public:
    explicit Wyrocznia(std::string_view wejscie) : wejscie_(wejscie)
    {
        biezaca_ = this;
        po_odczycie = &odczyt;
    }
    ~Wyrocznia()
    {
        po_odczycie = nullptr;
        biezaca_ = nullptr;
    }
    Wyrocznia(const Wyrocznia &) = delete;
    Wyrocznia &operator=(const Wyrocznia &) = delete;

    // Empty while every read agreed; otherwise the first that did not.
    const std::string &blad() const { return blad_; }

private:
    static void odczyt(bool rzeczywista, bool przeczytana, double wartosc)
    {
        biezaca_->sprawdz(rzeczywista, przeczytana, wartosc);
    }

    void sprawdz(bool rzeczywista, bool przeczytana, double wartosc)
    {
        const std::streamoff tu = std::cin.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        if (tu < static_cast<std::streamoff>(poczatek_) ||
            tu > static_cast<std::streamoff>(wejscie_.size())) {
            blad_ = blad_.empty() ? "the input's buffer cannot tell where reading is" : blad_;
            return;
        }
        const std::string tekst(
            wejscie_.substr(poczatek_, static_cast<std::size_t>(tu) - poczatek_));
        poczatek_ = static_cast<std::size_t>(tu);
        char *koniec = nullptr;
        errno = 0;
        double oczekiwana = 0;
        if (rzeczywista) {
            oczekiwana = std::strtod(tekst.c_str(), &koniec);
        } else {
            const long long calkowita = std::strtoll(tekst.c_str(), &koniec, 10);
            oczekiwana = errno == ERANGE || calkowita < std::numeric_limits<int>::min() ||
                                 calkowita > std::numeric_limits<int>::max()
                             ? HUGE_VAL
                             : static_cast<double>(calkowita);
        }
        const bool cala = koniec != tekst.c_str() && koniec == tekst.c_str() + tekst.size();
        const bool jest_liczba = cala && !std::isinf(oczekiwana);
        const bool zgodne = przeczytana == jest_liczba &&
                            (!przeczytana || (wartosc == oczekiwana &&
                                              std::signbit(wartosc) == std::signbit(oczekiwana)));
        if (!zgodne && blad_.empty()) {
            const std::size_t slowo =
                std::min(tekst.find_first_not_of(" \t\n\v\f\r"), tekst.size());
            blad_ = "the scanner read \"" + tekst.substr(slowo, 80) + "\" as " +
                    opis(przeczytana, wartosc) + ", the C library as " +
                    opis(jest_liczba, oczekiwana);
        }
    }

    static std::string opis(bool liczba, double wartosc)
    {
        if (!liczba) {
            return "no number";
        }
        std::ostringstream s;
        s.precision(std::numeric_limits<double>::max_digits10);
        s << wartosc;
        return s.str();
    }

    static inline Wyrocznia *biezaca_ = nullptr;
    std::string_view wejscie_;
    std::size_t poczatek_ = 0;
    std::string blad_;
};

} // namespace

std::string przebieg(std::string_view wejscie)
{
    Strumienie strumienie;
    strumienie.podaj(wejscie);
    return cztery(strumienie);
}

std::string sprawdz_dane_fuzzera(std::string_view dane)
{
    if (dane.empty() || dane[0] < Zawodny::koniec || dane[0] > Zawodny::koniec_po_bledzie) {
        const Wyrocznia wyrocznia(dane);
        const std::string blad = sprawdz_wyjscie(przebieg(dane));
        return blad.empty() ? wyrocznia.blad() : blad;
    }
    const auto rodzaj = static_cast<Zawodny::Rodzaj>(dane[0]);
    const auto bajt = [&dane](std::size_t i) {
        return i < dane.size() ? static_cast<unsigned char>(dane[i]) : 0U;
    };
    const std::string_view wejscie = dane.substr(std::min<std::size_t>(3, dane.size()));
    const std::size_t miejsce = std::min<std::size_t>(bajt(1) | bajt(2) << 8U, wejscie.size());
    Zawodny bufor(wejscie, miejsce, rodzaj);
    std::string wyjscie;
    bool zly = false;
    std::string odczyty;
    {
        const Wyrocznia wyrocznia(wejscie);
        Strumienie strumienie;
        strumienie.podaj(bufor);
        wyjscie = cztery(strumienie);
        zly = std::cin.bad();
        odczyty = wyrocznia.blad();
    }
    if (std::string blad = sprawdz_wyjscie(wyjscie); !blad.empty()) {
        return blad;
    }
    if (!odczyty.empty()) {
        return odczyty;
    }
    if (wyjscie != przebieg(wejscie.substr(0, miejsce))) {
        return "not the run of the input cut where it fails";
    }
    const bool blad_odczytu = rodzaj == Zawodny::wyjatek && bufor.trafiony();
    if (zly != blad_odczytu) {
        return zly ? "the stream is bad with no read error" : "a read error left the stream good";
    }
    return "";
}
