/*
 * Checks how a date is written through a picture, a text whose letters d, m, n, w and y stand for
 * parts of the date. Render turns the visible dots into blanks, builds the Picture and renders the
 * serial; the expected texts go through the same Blanks. Runs of letters are matched by case
 * folding, so the fixture sets up the fold map before each test.
 */
#include "calendar/calendar.h"
#include "casefold/casefold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DaySerial September22 = 34232; // Wednesday 22 September 1993
constexpr DaySerial March5 = 34031;      // Friday 5 March 1993

// Pictures are written with · for a blank, as in the worked examples.
std::string Blanks(std::string text) {
    // The dot is two bytes in UTF-8 but stands for one column, so each pair shrinks to a single
    // blank. Every pass removes one, which ends the loop.
    for (std::size_t at; (at = text.find("\xC2\xB7")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

std::string Render(std::string_view picture, DaySerial serial) {
    return std::string(RenderDate(Picture(Blanks(std::string(picture))), serial).View());
}

// Without a known fold map, the outcome for characters above 127 would depend on which test ran
// before.
class DatePictures : public ::testing::Test {
  protected:
    void SetUp() override { StartCaseFolding(nullptr); }
};

TEST_F(DatePictures, WorkedExamples) {
    struct Case {
        std::string_view Picture, September, March, Bad;
    };
    // A small letter fills with zeros and a capital with blanks: mm gives 03 and MM gives a blank
    // and 3. In Www the small letters form the run and receive We, while the capital stays as
    // text. For BadDate that capital is blanked too, but separators remain.
    for (const Case& c : {
             Case{"yymmdd", "930922", "930305", "······"},
             Case{"mm/dd/yy", "09/22/93", "03/05/93", "··/··/··"},
             Case{"MM/DD/YY", "·9/22/93", "·3/·5/93", "··/··/··"},
             Case{"dd.mm.yyyy", "22.09.1993", "05.03.1993", "··.··.····"},
             Case{"www·nnnnnnnnn·dd,·yyyy", "Wed·September·22,·1993", "Fri·March·····05,·1993",
                  "················,·····"},
             Case{"WWW·NNN·DD·YY", "WED·SEP·22·93", "FRI·MAR··5·93", "·············"},
             Case{"www,·nnn·d·yyyy", "Wed,·Sep·2·1993", "Fri,·Mar·5·1993", "···,···········"},
             Case{"Www·nnnnnnnnn·dd,·yyyy", "WWe·September·22,·1993", "WFr·March·····05,·1993",
                  "················,·····"},
         }) {
        EXPECT_EQ(Render(c.Picture, September22), Blanks(std::string(c.September))) << c.Picture;
        EXPECT_EQ(Render(c.Picture, March5), Blanks(std::string(c.March))) << c.Picture;
        EXPECT_EQ(Render(c.Picture, BadDate), Blanks(std::string(c.Bad))) << c.Picture;
    }
}

TEST_F(DatePictures, RunsFillsAndCases) {
    struct Case {
        std::string_view Picture;
        DaySerial Serial;
        std::string_view Expected;
    };
    // Numbers are set from the right and lose their leading digits when the run is short, so d for
    // the 22nd gives 2. Names are set from the left. Only one run per letter is filled: in the
    // Today picture the d and y of the word itself are taken, which leaves dd and yy as text.
    // Serial 65400 still shows its date in 2079, but no weekday.
    for (const Case& c : {
             Case{"MMmm", March5, "··03"},    // the digits run on over MM
             Case{"Www", September22, "WWe"}, // a name covers its run only
             Case{"NNnn", March5, "NNMa"},
             Case{"wWw", September22, "WEd"},      // case by position
             Case{"mm/dd/mm", March5, "03/05/mm"}, // one run per letter
             Case{"MM/dd/mm", March5, "MM/05/03"}, // the small letter wins
             Case{"yyyyyy", March5, "001993"},
             Case{"YYYYYY", March5, "··1993"},
             Case{"y", March5, "3"},
             Case{"d", September22, "2"},
             Case{"nnnnnnnnn", 34091, "May······"},
             Case{"Today·is·mm/dd/yy", September22, "To2a3·is·09/dd/yy"},
             Case{"no·letters·here", September22, "So·letters·here"},
             Case{"Today:·mm/dd/yy", BadDate, "To·a·:···/··/··"},
             Case{"www·dd·nnn·yyyy", 65400, "····22·Jan·2079"},
             Case{"", September22, ""},
             Case{"", BadDate, ""},
         })
        EXPECT_EQ(Render(c.Picture, c.Serial), Blanks(std::string(c.Expected))) << c.Picture;
}

TEST_F(DatePictures, LiteralPicturesStayForEverySerial) {
    // The counter must be wider than a serial, or it would wrap before passing BadDate. Steps of
    // 37 skip BadDate itself, hence the separate check below.
    for (unsigned s = 0; s <= BadDate; s += 37) // every weekday and month
        ASSERT_EQ(Render("12/31", static_cast<DaySerial>(s)), "12/31") << s;
    EXPECT_EQ(Render("12/31", BadDate), "12/31");
}

TEST_F(DatePictures, LongPicturesAreCutToForty) {
    // 6 letters and 40 dashes make 46 characters; the cut to 40 leaves 34 dashes.
    const std::string tail(40, '-');
    const std::string rendered = Render("yymmdd" + tail, September22);
    EXPECT_EQ(rendered, "930922" + std::string(34, '-'));
}

// The numbers are written as given, without a validity check, and only the weekday goes blank.
// Zeros fill in front of a minus sign, so -5 in four columns is 00-5.
TEST_F(DatePictures, RenderDmyTakesValuesOutsideTheCalendar) {
    EXPECT_EQ(std::string(RenderDMY(Picture("yyyy nnn"), 1, 1, 5).View()), "1905 Jan");
    EXPECT_EQ(std::string(RenderDMY(Picture("mm/dd/yy www"), 0, 13, 93).View()), "13/00/93    ");
    EXPECT_EQ(std::string(RenderDMY(Picture("dd"), -5, 1, 1993).View()), "-5");
    EXPECT_EQ(std::string(RenderDMY(Picture("dddd"), -5, 1, 1993).View()), "00-5");
}

TEST_F(DatePictures, ACharacterThatFoldsOntoALetterJoinsButNeverStartsARun) {
    // Under the built-in map 152 folds to Y.
    EXPECT_EQ(Render("yy\x98", September22), "993");
    EXPECT_EQ(Render("\x98yy", September22), "993");
    EXPECT_EQ(Render("\x98-dd", September22), "\x98-22");
    EXPECT_EQ(Render("\x98\x98-mm", BadDate), "\x98\x98-  ");
    // With yy in the picture, the lone character counts as a Y and is blanked; in the line above,
    // without a y, it stays.
    EXPECT_EQ(Render("\x98-yy", BadDate), " -  ");
}

} // namespace
