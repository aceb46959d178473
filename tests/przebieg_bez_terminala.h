#pragma once

// The check of a whole run with no terminal, for a table of dialogues and for the
// documents' examples alike.

#include "proces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The program, given the arguments and the input, ends by itself with status 0, writes
// exactly the expected output and nothing on standard error.
inline void sprawdz_przebieg(const std::vector<std::string> &argumenty, const std::string &wejscie,
                             const std::string &wyjscie)
{
    const Wynik w = bez_terminala(polecenie(argumenty), wejscie);
    ASSERT_TRUE(w.zdazyl) << "still running at the time limit";
    EXPECT_TRUE(zakonczyl_z_zerem(w.status)) << "status " << w.status;
    EXPECT_EQ(w.wyjscie, na_wyjsciu(wyjscie));
    EXPECT_EQ(w.bledy, "");
}
