// The fuzzer's seed inputs and every input it ever found a fault with, run in-process
// with the same check, so that a fault once found stays fixed.

#include "wyjscie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> pliki()
{
    std::vector<std::filesystem::path> wynik;
    for (const auto &wpis : std::filesystem::directory_iterator(CWICZENIA_KORPUS)) {
        wynik.push_back(wpis.path());
    }
    std::sort(wynik.begin(), wynik.end());
    return wynik;
}

class Korpus : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Korpus, IsAPossibleRun)
{
    std::ifstream plik(GetParam(), std::ios::binary);
    ASSERT_TRUE(plik) << GetParam();
    const std::string wejscie(std::istreambuf_iterator<char>(plik), {});
    EXPECT_EQ(sprawdz_dane_fuzzera(wejscie), "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, Korpus, ::testing::ValuesIn(pliki()), [](const auto &info) {
    std::string nazwa = info.param.stem().string();
    for (char &c : nazwa) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return nazwa;
});

} // namespace
