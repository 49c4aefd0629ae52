/*
 * Checks the folding of single characters and whole texts to upper and lower case, and the
 * overlapping copy of MoveBlock. StartCaseFolding sets the map that later FoldUpper calls use: the
 * built-in one for nullptr, or the answers of a country routine for codes 128 to 165. That map is
 * shared by all tests, so the fixture restores the built-in one before each of its own.
 */
#include "casefold/casefold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CaseFolding : public ::testing::Test {
  protected:
    void SetUp() override { StartCaseFolding(nullptr); }
};

// The four signs sit directly beside the letter ranges, where a bound off by one would show.
TEST_F(CaseFolding, AsciiLettersFoldAndTheirNeighboursStay) {
    EXPECT_EQ(FoldUpper('a'), 'A');
    EXPECT_EQ(FoldUpper('z'), 'Z');
    EXPECT_EQ(FoldUpper('`'), '`');
    EXPECT_EQ(FoldUpper('{'), '{');
    EXPECT_EQ(FoldLower('A'), 'a');
    EXPECT_EQ(FoldLower('Z'), 'z');
    EXPECT_EQ(FoldLower('@'), '@');
    EXPECT_EQ(FoldLower('['), '[');
}

TEST_F(CaseFolding, BuiltInMapOfTheAccentedLetters) {
    struct Case {
        std::uint8_t Ch, Upper, Lower;
    };
    // The two directions are separate maps, not inverses: 130 goes up to a plain E, and 144 comes
    // down to 130.
    for (const Case& c : {
             Case{130, 69, 130},  // é: plain E, not É
             Case{145, 146, 145}, // æ
             Case{152, 89, 152},  // ÿ
             Case{164, 165, 164}, // ñ
             Case{144, 144, 130}, // É
             Case{128, 128, 135}, // Ç
             Case{129, 154, 129}, // ü
             Case{154, 154, 129}, // Ü
             Case{153, 153, 148}, // Ö
             Case{160, 65, 160},  // á
         }) {
        EXPECT_EQ(FoldUpper(c.Ch), c.Upper) << int(c.Ch);
        EXPECT_EQ(FoldLower(c.Ch), c.Lower) << int(c.Ch);
    }
    // The accent is lost on the way up and cannot return: 130 becomes E, then e.
    EXPECT_EQ(FoldLower(FoldUpper(130)), 'e');
}

TEST_F(CaseFolding, CodesWithoutCaseComeBackUnchanged) {
    for (unsigned ch = 166; ch <= 255; ++ch) {
        EXPECT_EQ(FoldUpper(static_cast<std::uint8_t>(ch)), ch);
        EXPECT_EQ(FoldLower(static_cast<std::uint8_t>(ch)), ch);
    }
    for (unsigned ch : {155u, 156u, 157u, 158u, 159u}) {
        EXPECT_EQ(FoldUpper(static_cast<std::uint8_t>(ch)), ch);
        EXPECT_EQ(FoldLower(static_cast<std::uint8_t>(ch)), ch);
    }
    for (unsigned capital : {128u, 142u, 143u, 144u, 146u, 153u, 154u, 165u})
        EXPECT_EQ(FoldUpper(static_cast<std::uint8_t>(capital)), capital);
}

// Eight codes from 128 to 165 are capitals and must change; the other thirty must stay. 144 alone
// fails the round trip, since it lowers to 130 and that uppers to 69.
TEST_F(CaseFolding, TheLowerMapUndoesExactlyTheCodePageCapitals) {
    for (unsigned ch = 128; ch <= 165; ++ch) {
        const auto code = static_cast<std::uint8_t>(ch);
        const bool capital = ch == 128 || ch == 142 || ch == 143 || ch == 144 || ch == 146 ||
                             ch == 153 || ch == 154 || ch == 165;
        if (capital) {
            EXPECT_NE(FoldLower(code), code) << ch;
            // É lowers to é, which uppers to a plain E.
            EXPECT_EQ(FoldUpper(FoldLower(code)), ch == 144 ? 'E' : code) << ch;
        } else {
            EXPECT_EQ(FoldLower(code), code) << ch;
        }
    }
}

std::vector<unsigned> AskedCodes;
// Answers run downwards from 255, so they cannot be mistaken for the built-in map: 128 gives 255
// and 165 gives 218. 130 answers itself, where the built-in map has E.
std::uint8_t RecordingMap(std::uint8_t ch) {
    AskedCodes.push_back(ch);
    return ch == 130 ? 130 : static_cast<std::uint8_t>(255 - (ch - 128));
}

TEST(CountryCaseMap, IsAskedOnceForEachCodeInOrderAndNeverAgain) {
    // The list outlives a test and only grows, so it must be emptied before the routine is
    // installed.
    AskedCodes.clear();
    StartCaseFolding(RecordingMap);
    std::vector<unsigned> expected;
    for (unsigned ch = 128; ch <= 165; ++ch) expected.push_back(ch);
    EXPECT_EQ(AskedCodes, expected);

    // Its answers are taken as they come, a code answered by itself included.
    EXPECT_EQ(FoldUpper(130), 130);
    EXPECT_EQ(FoldUpper(128), 255);
    EXPECT_EQ(FoldUpper(165), 255 - 37);
    EXPECT_EQ(FoldUpper('q'), 'Q');
    EXPECT_EQ(FoldUpperText(Text("ab\x80")).View(), std::string_view("AB\xFF"));
    // 128 to 165 is 38 codes. This has to be checked before the loop below, where each restart
    // with the routine adds 38 more.
    EXPECT_EQ(AskedCodes.size(), 38u) << "folding must never call the routine";

    // Lower-casing never consults the country.
    for (unsigned ch = 0; ch <= 255; ++ch) {
        const auto code = static_cast<std::uint8_t>(ch);
        // The answer is taken while the country routine is installed, then compared under the
        // built-in map. The routine is put back for the next code.
        const std::uint8_t withMap = FoldLower(code);
        StartCaseFolding(nullptr);
        EXPECT_EQ(FoldLower(code), withMap) << ch;
        StartCaseFolding(RecordingMap);
    }
    // Leaves the built-in map behind for tests that do not use the fixture.
    StartCaseFolding(nullptr);
}

// Folding replaces byte for byte, so even an accented letter that becomes a plain one leaves the
// length alone.
TEST_F(CaseFolding, WholeTextsKeepTheirLength) {
    EXPECT_EQ(FoldUpperText(Text()).Size(), 0u);
    EXPECT_EQ(FoldLowerText(Text()).Size(), 0u);
    EXPECT_EQ(FoldUpperText(Text("Night Owl \x82")).View(), std::string_view("NIGHT OWL E"));
    EXPECT_EQ(FoldLowerText(Text("Night Owl \x90")).View(), std::string_view("night owl \x82"));
    const Text full(std::string(255, 'a'));
    EXPECT_EQ(FoldUpperText(full).View(), std::string(255, 'A'));
}

// The arguments are source, destination and count. Moving up by one, a simple forward copy would
// spread the first 0 over the whole area; moving down by two, a backward copy would do similar
// damage. Both directions are therefore tested.
TEST(MoveBlock, CopiesAsTheSourceWasAlsoWhenTheAreasOverlap) {
    char area[] = "0123456789ab";
    MoveBlock(area, area + 1, 10);
    EXPECT_STREQ(area, "00123456789b");
    char down[] = "0123456789ab";
    MoveBlock(down + 2, down, 10);
    EXPECT_STREQ(down, "23456789abab");
    char still[] = "0123";
    MoveBlock(still + 1, still, 0);
    EXPECT_STREQ(still, "0123");
}

} // namespace
