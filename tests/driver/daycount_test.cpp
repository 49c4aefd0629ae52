/*
 * Checks how a day count is read from an argument's text. The text is read as a 32-bit number,
 * decimal or hexadecimal after a $, and its low 16 bits are kept as a signed value; text that is
 * no such number gives 0.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

namespace {

TEST(DayCount, FromArgumentThree) {
    struct Case {
        std::string_view Text;
        std::int16_t Days;
    };
    // 70000 - 65536 = 4464, and 40000 - 65536 = -25536. Hexadecimal may use all 32 bits, so
    // $ffffffff is -1, while decimal 2147483648 is already too large. Leading blanks are skipped,
    // a trailing one spoils the number, and a sign must stand before the $.
    for (const Case& c : {
             Case{"7", 7},
             Case{"-3", -3},
             Case{"$1E", 30},
             Case{"$1e", 30},
             Case{"65535", -1},
             Case{"70000", 4464},
             Case{"65536", 0},
             Case{"40000", -25536},
             Case{"0", 0},
             Case{"-1", -1},
             Case{"+7", 7},
             Case{"-$1E", -30},
             Case{"007", 7},
             Case{"  12", 12},
             Case{"2147483647", -1},
             Case{"-2147483648", 0},
             Case{"-2147483647", 1},
             Case{"$ffffffff", -1},
             Case{"$FFFF8000", -32768},
             Case{"$000000007", 7},
             Case{"32768", -32768},
             // every decimal digit and every hexadecimal letter once
             Case{"1234567890", 722},
             Case{"$abcdef", -12817},
             Case{"$ABCDEF", -12817},
             // not a number: 0, so the search is for today
             Case{"2147483648", 0},
             Case{"+2147483648", 0},
             Case{"-2147483649", 0},
             Case{"$100000000", 0},
             Case{"abc", 0},
             Case{"7x", 0},
             Case{"+", 0},
             Case{"-", 0},
             Case{"$", 0},
             Case{"-$", 0},
             Case{"$-1", 0},
             Case{"$G", 0},
             Case{"1 ", 0},
             Case{"--1", 0},
             Case{"1.5", 0},
             Case{"", 0},
         })
        EXPECT_EQ(DayCountFrom(c.Text), c.Days) << '"' << c.Text << '"';
}

} // namespace
