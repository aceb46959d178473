// The areas against a reference with far more range and precision than a double:
// __float128, with a 113-bit significand and exponents to +-16383, where no product of
// doubles can overflow or underflow. Every finite positive input must give the true area
// rounded to a double, within a few units in the last place: infinity only above the
// largest double, 0 only at or below the smallest subnormal, NaN only for a triangle
// that cannot be.

#include "cwiczenia.h"
#include "strumienie.h"

#include <gtest/gtest.h>

#include <quadmath.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quad = __float128;
__extension__ typedef __int128 szeroka;
const quad pi = acosq(-1);

// Units in the last place that the program's area may be off by: the roundings of the
// factors, of the mantissas' product and of the root. Over the cases below the largest
// error is 2.
constexpr int dopuszczalne_ulp = 4;

// The inputs of one figure, as the user answers its prompts.
struct Figura {
    int n;
    std::vector<double> dane; // sides; diagonals and the angle; side and radius
};

std::ostream &operator<<(std::ostream &os, const Figura &f)
{
    os.precision(17);
    os << f.n;
    for (const double d : f.dane) {
        os << ' ' << d;
    }
    return os;
}

void PrintTo(const Figura &f, std::ostream *os)
{
    *os << f;
}

quad pole_wzorcowe(const Figura &f)
{
    const auto &d = f.dane;
    if (f.n == 3) {
        std::array<quad, 3> boki{d[0], d[1], d[2]};
        std::sort(boki.begin(), boki.end(), std::greater<>());
        const auto [x, y, z] = boki;
        return sqrtq((x + (y + z)) * (z - (x - y)) * (z + (x - y)) * (x + (y - z))) / 4;
    }
    if (f.n == 4) {
        quad kat = fmodq(d[2], 180);
        if (kat > 90) {
            kat = 180 - kat;
        }
        return quad(d[0]) * d[1] / 2 * sinq(kat * pi / 180);
    }
    return quad(f.n) * d[0] * d[1] / 2;
}

// Doubles in order, so that neighbours differ by one: 0 and the smallest subnormal,
// the largest double and infinity.
szeroka porzadek(double x)
{
    std::uint64_t bity = 0;
    std::memcpy(&bity, &x, sizeof bity);
    const auto modul = static_cast<szeroka>(bity & ~(std::uint64_t{1} << 63));
    return (bity >> 63) != 0 ? -modul : modul;
}

// The area the program writes, with every digit of it: the exercise writes reals in the
// stream's own format, and the stream is given 17 significant digits.
class Pole : public ::testing::Test {
protected:
    void SetUp() override { std::cout.precision(17); }

    double pole(const Figura &f)
    {
        std::ostringstream odpowiedzi;
        odpowiedzi << f;
        s_.podaj(odpowiedzi.str());
        drugie();
        const std::string &wyjscie = s_.wyjscie();
        const std::string przed = " wynosi ";
        const std::size_t gdzie = wyjscie.rfind(przed);
        EXPECT_NE(gdzie, std::string::npos) << wyjscie;
        return gdzie == std::string::npos
                   ? 0
                   : std::strtod(wyjscie.c_str() + gdzie + przed.size(), nullptr);
    }

    void sprawdz(const Figura &f)
    {
        const double program = pole(f);
        const double wzorzec = static_cast<double>(pole_wzorcowe(f));
        if (std::isnan(wzorzec) || std::isnan(program)) {
            EXPECT_EQ(std::isnan(program), std::isnan(wzorzec))
                << f << ": " << program << " for " << wzorzec;
            return;
        }
        const szeroka roznica = porzadek(program) - porzadek(wzorzec);
        EXPECT_LE(roznica < 0 ? -roznica : roznica, dopuszczalne_ulp)
            << f << ": the program writes " << program << ", the true area is " << wzorzec;
    }

private:
    Strumienie s_; // puts back the stream's precision too
};

constexpr double najwieksza = std::numeric_limits<double>::max();
constexpr double najmniejsza = std::numeric_limits<double>::denorm_min();

class PoleBrzegowe : public Pole, public ::testing::WithParamInterface<Figura> {};

TEST_P(PoleBrzegowe, IsTheTrueAreaRounded)
{
    sprawdz(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PoleBrzegowe,
    ::testing::Values(
        // x + (y + z) overflows, the area does not
        Figura{3, {1e308, 1e308, 1}}, Figura{3, {1e308, 1e308, 1e-300}},
        Figura{3, {najwieksza, najwieksza, najmniejsza}}, Figura{3, {najwieksza, najwieksza, 1}},
        Figura{3, {najwieksza, najwieksza, najwieksza}}, Figura{3, {1e154, 1e154, 1e154}},
        Figura{3, {najmniejsza, najmniejsza, najmniejsza}}, Figura{3, {1e-160, 1e-160, 1e-160}},
        Figura{3, {1e10, 1e10, 1e-6}}, Figura{3, {1, 1, 2}}, Figura{3, {1, 1, 3}},
        Figura{3, {0.1, 0.2, 0.3}}, Figura{3, {1e300, 1e-300, 1e300}},
        // d2 / 2 * sin underflows, the area does not
        Figura{4, {3.09e57, 7.61e-135, 7.37e-223}}, Figura{4, {1e300, 1e300, najmniejsza}},
        Figura{4, {1e200, 1e200, 1e-200}}, Figura{4, {najwieksza, 2, 90}},
        Figura{4, {najwieksza, najwieksza, 1e-300}}, Figura{4, {1e-300, 1e-300, 90}},
        Figura{4, {2, 3, 180}}, Figura{4, {2, 3, 1e308}}, Figura{4, {2, 3, 179.99999999999997}},
        // n * a overflows, the area does not
        Figura{5, {7e307, 1}}, Figura{2, {1.5e308, 1}}, Figura{2, {najwieksza, 1}},
        Figura{INT_MAX, {najwieksza, 1e-9}}, Figura{INT_MIN, {najwieksza, 1e-9}},
        Figura{INT_MIN, {najwieksza, najwieksza}}, Figura{INT_MAX, {najmniejsza, 1}},
        Figura{INT_MAX, {1e-160, 1e-160}}, Figura{1, {najmniejsza, 1}},
        Figura{0, {najwieksza, najwieksza}}));

// Log-uniform over the whole range, subnormals included.
double dowolna(std::mt19937_64 &los)
{
    const double mantysa = std::uniform_real_distribution<double>(1, 2)(los);
    return std::ldexp(mantysa, std::uniform_int_distribution<int>(-1074, 1023)(los));
}

// Needles, flat and nearly flat triangles, triangles of three like sides, and three
// independent sides, which mostly cannot form a triangle at all.
Figura trojkat(std::mt19937_64 &los)
{
    const double x = dowolna(los);
    const auto razy = [&los, x](double od, double do_) {
        return x * std::uniform_real_distribution<double>(od, do_)(los);
    };
    switch (std::uniform_int_distribution<int>(0, 3)(los)) {
    case 0:
        return {3, {x, x, std::min(dowolna(los), x)}};
    case 1: {
        const double y = razy(0.5, 1);
        return {3,
                {x, y, (x - y) * std::uniform_real_distribution<double>(0.999999, 1.000001)(los)}};
    }
    case 2:
        return {3, {x, razy(0.5, 1), razy(0.5, 1)}};
    default:
        return {3, {x, dowolna(los), dowolna(los)}};
    }
}

TEST_F(Pole, TrianglesOverTheWholeRange)
{
    std::mt19937_64 los(20261216);
    for (int i = 0; i < 4000; ++i) {
        const Figura f = trojkat(los);
        if (*std::min_element(f.dane.begin(), f.dane.end()) > 0) {
            ASSERT_NO_FATAL_FAILURE(sprawdz(f));
        }
    }
}

TEST_F(Pole, QuadrilateralsOverTheWholeRange)
{
    std::mt19937_64 los(20261217);
    for (int i = 0; i < 4000; ++i) {
        double kat = 0;
        switch (i % 4) {
        case 0:
            kat = dowolna(los); // tiny and huge angles
            break;
        case 1:
            kat = std::uniform_real_distribution<double>(0, 360)(los);
            break;
        case 2: // near a multiple of 90 degrees
            kat = 90.0 * std::uniform_int_distribution<int>(1, 8)(los) +
                  std::ldexp(std::uniform_real_distribution<double>(-1, 1)(los), -30);
            break;
        default:
            kat = std::ldexp(std::uniform_real_distribution<double>(1, 2)(los),
                             std::uniform_int_distribution<int>(-1074, -900)(los));
            break;
        }
        if (kat > 0) {
            ASSERT_NO_FATAL_FAILURE(sprawdz({4, {dowolna(los), dowolna(los), kat}}));
        }
    }
}

TEST_F(Pole, EqualSidedFiguresOfEveryCount)
{
    std::mt19937_64 los(20261218);
    std::uniform_int_distribution<int> ile(INT_MIN, INT_MAX);
    for (int i = 0; i < 4000; ++i) {
        int n = ile(los);
        if (n == 3 || n == 4) {
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(sprawdz({n, {dowolna(los), dowolna(los)}}));
    }
}

} // namespace
