#include <gtest/gtest.h>
#include "cwiczenia.h"
TEST(X, Y) { EXPECT_TRUE(true); }
