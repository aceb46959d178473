#pragma once

// The check of a whole run with no terminal, for a table of dialogues and for the
// documents' examples alike.

#include "proces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The command (the program, given its arguments) with the input and the extra environment
// entries ends by itself with status 0, writes exactly the expected output and nothing on
// standard error.
inline void sprawdz_przebieg(const std::vector<std::string> &argv, const std::string &wejscie,
                             const std::string &wyjscie,
                             const std::vector<std::string> &srodowisko = {})
{
    const Wynik w = bez_terminala(argv, wejscie, srodowisko);
    ASSERT_TRUE(w.zdazyl) << "still running at the time limit";
    EXPECT_TRUE(zakonczyl_z_zerem(w.status)) << "status " << w.status;
    EXPECT_EQ(w.wyjscie, na_wyjsciu(wyjscie));
    EXPECT_EQ(w.bledy, "");
}
