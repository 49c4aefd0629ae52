/*
 * Checks the fixed-capacity text at its edges: cutting, joining, equality, pieces and positions.
 */
#include "text/bounded_string.h"

#include <gtest/gtest.h>

#include <string>

TEST(BoundedString, AssignmentKeepsTheFirstCharactersUpToTheMaximum) {
    EXPECT_EQ(BoundedString<5>("abcdefg"), std::string_view("abcde"));
    EXPECT_EQ(BoundedString<5>("abc").Size(), 3u);
    // Going from capacity 8 to 3 uses the converting constructor, which cuts just as a plain
    // assignment does.
    const BoundedString<8> wide("12345678");
    const BoundedString<3> narrow = wide;
    EXPECT_EQ(narrow, std::string_view("123"));
    EXPECT_EQ(Text(std::string(300, 'x')).Size(), 255u);
}

TEST(BoundedString, JoiningHoldsAtMost255AndDropsTheRightHandSurplus) {
    const Text left(std::string(200, 'L'));
    const Text right(std::string(100, 'R'));
    const Text joined = left + right;
    // The left text's 200 characters leave room for 55, so 45 of the right's 100 are dropped.
    EXPECT_EQ(joined.View(), std::string(200, 'L') + std::string(55, 'R'));
    // The join has capacity 255 whatever its operands hold, so nothing is cut here.
    EXPECT_EQ((BoundedString<2>("ab") + BoundedString<3>("cde")), std::string_view("abcde"));
}

TEST(BoundedString, EqualityIsByLengthAndCharactersWithCaseCounting) {
    EXPECT_TRUE(BoundedString<10>("U/L") == BoundedString<3>("U/L"));
    EXPECT_FALSE(BoundedString<10>("U/L") == BoundedString<3>("u/l"));
    // No padding is applied: sizes 4 and 3 already differ.
    EXPECT_FALSE(BoundedString<10>("U/L ") == BoundedString<3>("U/L"));
    EXPECT_TRUE(BoundedString<4>() == std::string_view());
}

TEST(BoundedString, PieceGivesWhatExists) {
    const BoundedString<10> text("abcdef");
    struct Case {
        std::ptrdiff_t Position, Count;
        std::string_view Expected;
    };
    // A position below 1 moves to 1 without shortening the count, so -5 with 3 gives three
    // characters; from 4, a count of 255 is cut to 6 - 4 + 1 = 3.
    for (const Case& c : {Case{1, 6, "abcdef"}, Case{3, 2, "cd"}, Case{0, 2, "ab"},
                          Case{-5, 3, "abc"}, Case{6, 5, "f"}, Case{7, 1, ""}, Case{100, 1, ""},
                          Case{2, 0, ""}, Case{2, -1, ""}, Case{4, 255, "def"}})
        EXPECT_EQ(text.Piece(c.Position, c.Count), c.Expected)
            << "position " << c.Position << " count " << c.Count;
}

TEST(BoundedString, PositionsCountFromOne) {
    BoundedString<4> text("wxyz");
    EXPECT_EQ(text.At(1), 'w');
    EXPECT_EQ(text.At(4), 'z');
    // A code above 127 is negative where char is signed; At must still return it unsigned.
    text.SetAt(1, 0xC9);
    EXPECT_EQ(text.At(1), 0xC9);
    text.Append("more");
    EXPECT_EQ(text.Size(), 4u);
}
