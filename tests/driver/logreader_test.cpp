/*
 * Checks how log bytes become lines and how a line becomes an activity record. ReadThrough drives
 * the ordinary reader over a real file, one ReadLogLine and LogAtEnd at a time, and the same table
 * of cases runs for several buffer sizes, so a result may not depend on where a refill falls.
 * TakeInPlace instead hands TakeLinesInPlace a buffer that is already full, with no file opened,
 * and looks at which lines it takes and where it stops. The last tests feed ParseActivityLine
 * single lines and compare the fields by column.
 */
#include "driver/driver.h"
#include "tests/support/fake_host.h"
#include "tests/support/line_search.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::FakeRun;
using testing_support::Sandbox;

// Lines as the reader yields them until the data is over, each followed by
// what LogAtEnd says after it; two more reads show that the end stays.
std::vector<std::string> ReadThrough(const std::string& bytes, std::size_t bufferSize) {
    const Sandbox box;
    box.Write("activity.log", bytes);
    std::vector<std::uint8_t> buffer(bufferSize);
    RunState run = FakeRun(buffer);
    // ASSERT_EQ needs a function returning void, so a failure here is only recorded and the
    // function goes on.
    EXPECT_EQ(host::OpenForReading(run.ActivityLog, box.PathOf("activity.log").c_str()), 0);
    std::vector<std::string> seen;
    // The read that yields the last line counts too when the data ends with it: "a\nb\n" gives
    // "a|more", "b|end", then one empty "|end".
    for (int extra = 0; extra < 2;) {
        ReadLogLine(run);
        const bool atEnd = LogAtEnd(run);
        const bool twice = LogAtEnd(run);
        EXPECT_EQ(atEnd, twice) << "asking twice must give the same answer";
        seen.push_back(std::string(run.CurrentLine.View()) + (atEnd ? "|end" : "|more"));
        if (atEnd) ++extra;
    }
    EXPECT_EQ(host::CloseText(run.ActivityLog), 0);
    return seen;
}

class ReadingRules : public ::testing::TestWithParam<std::size_t> {};

// Expected lists show the rules: CR LF is one line end, while LF CR is two. A line is cut at 255
// characters and its rest skipped up to the line end, so 300 x's are followed by "next". Byte 26
// ends the data wherever it stands, even in the skipped part of a long line, and nothing after it
// is read.
TEST_P(ReadingRules, LinesEndsAndTheEndOfTheData) {
    const std::string sample = "930922 1405 U/L SAMPLE.ZIP   Night Owl";
    const std::string long300(300, 'x');
    using Lines = std::vector<std::string>;
    struct Case {
        std::string Name, Bytes;
        Lines Expected;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {"|end", "|end"}},
        {"one line, no line end", sample, {sample + "|end", "|end"}},
        {"CR LF", "a\r\nb\r\n", {"a|more", "b|end", "|end"}},
        {"CR alone", "a\rb\r", {"a|more", "b|end", "|end"}},
        {"LF alone", "a\nb\n", {"a|more", "b|end", "|end"}},
        {"LF CR is two line ends", "a\n\rb", {"a|more", "|more", "b|end", "|end"}},
        {"two trailing line ends", "a\r\n\r\n", {"a|more", "|end", "|end"}},
        {"empty lines inside", "a\r\n\r\n\nb", {"a|more", "|more", "|more", "b|end", "|end"}},
        {"byte 26 mid-line",
         "abc\x1A"
         "def\r\nghi\r\n",
         {"abc|end", "|end"}},
        {"byte 26 after a line end", "abc\r\n\x1A\r\nmore", {"abc|end", "|end"}},
        {"300 characters",
         long300 + "\r\nnext\r\n",
         {std::string(255, 'x') + "|more", "next|end", "|end"}},
        {"255 then CR LF",
         std::string(255, 'y') + "\r\nz",
         {std::string(255, 'y') + "|more", "z|end", "|end"}},
        {"long line ending in 26",
         std::string(260, 'w') + "\x1A"
                                 "tail",
         {std::string(255, 'w') + "|end", "|end"}},
        {"any other byte is text",
         std::string("\0\t\x7F\xFF\x1B", 5) + "\r\n",
         {std::string("\0\t\x7F\xFF\x1B", 5) + "|end", "|end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadThrough(c.Bytes, GetParam()), c.Expected) << c.Name;
}

// With a buffer of 1, CR and its LF never arrive together; 2 and 3 move the split to other places
// in the same data.
INSTANTIATE_TEST_SUITE_P(BufferSizes, ReadingRules, ::testing::Values(1, 2, 3, 128, LogBufferSize));

// The lines taken in place, and where the reader's next byte is left, for
// bytes that fill the buffer exactly.
struct TakenInPlace {
    std::vector<std::string> Lines;
    std::size_t Next = 0;
};
TakenInPlace TakeInPlace(const std::string& bytes) {
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
    LogReader reader;
    reader.Buffer = buffer;
    reader.Bytes = buffer.data();
    reader.Filled = buffer.size();
    TakenInPlace taken;
    // Each line is copied into its own string, since the buffer is gone once this function
    // returns.
    TakeLinesInPlace(reader, [&taken](std::string_view line) { taken.Lines.emplace_back(line); });
    taken.Next = reader.Next;
    return taken;
}

TEST(LinesTakenInPlace, AreTheReadersLinesUpToOneItMustLeave) {
    // A line past the longest and a window's worth: the taking stops there.
    const std::string tail(LineWindow + 300, 'z');
    const std::string a254(254, 'a');
    const std::string b255(255, 'b');
    const std::string c29(29, 'c');
    struct Case {
        std::string Name, Head;
        TakenInPlace Expected;
    };
    // Next counts the bytes of the lines taken with their line ends. In the first case that is 3 +
    // 3 + 4 + 30 = 40, the whole head; with a254 it is 254 + 1 = 255, the start of the line left
    // behind.
    const std::vector<Case> cases = {
        {"short lines, every line end",
         "1\r\n22\n333\r" + c29 + "\n",
         {{"1", "22", "333", c29}, 40}},
        {"LF CR is two line ends: the empty line is left", "a\n\rb\n", {{"a"}, 2}},
        {"254 characters are taken, 255 left to be cut", a254 + "\n" + b255 + "\n", {{a254}, 255}},
        {"a line ended by byte 26 is left", "a\r\nbc\x1A\n", {{"a"}, 3}},
        {"byte 26 first is left", "\x1A\n", {{}, 0}},
    };
    for (const Case& c : cases) {
        const TakenInPlace taken = TakeInPlace(c.Head + tail);
        EXPECT_EQ(taken.Lines, c.Expected.Lines) << c.Name;
        EXPECT_EQ(taken.Next, c.Expected.Next) << c.Name;
    }
    // Lines are taken while a whole window follows their start, and no
    // further: the next is less than a window from the end.
    std::string lines;
    while (lines.size() < 2 * LineWindow) lines += "930922 1405 U/L SAMPLE.ZIP   Night Owl\r\n";
    const TakenInPlace near = TakeInPlace(lines);
    EXPECT_LT(lines.size() - near.Next, LineWindow);
    // The last line taken began with at least a window left and used up 40 bytes, so no less than
    // LineWindow - 40 can remain.
    EXPECT_GE(lines.size() - near.Next, LineWindow - 40);
    EXPECT_EQ(near.Lines.size(), near.Next / 40);
}

// Columns counted from 0: date 0 to 5, time 7 to 10, activity 12 to 14, file 16 to 27, caller from
// 29. The file keeps its padding blanks, and yymmdd is turned round to mm-dd-yy.
TEST(ParseActivityLine, TheSampleLine) {
    const ActivityRecord record = ParseActivityLine(Text("930922 1405 U/L SAMPLE.ZIP   Night Owl"));
    EXPECT_EQ(record.DateKey, std::string_view("930922"));
    EXPECT_EQ(record.RowDate, std::string_view("09-22-93"));
    EXPECT_EQ(record.RowTime, std::string_view("14:05"));
    EXPECT_EQ(record.Activity, std::string_view("U/L"));
    EXPECT_EQ(record.RowFile, std::string_view("SAMPLE.ZIP  "));
    EXPECT_EQ(record.Caller, std::string_view("Night Owl"));
}

TEST(ParseActivityLine, ShortLinesGiveShortOrEmptyFields) {
    // Exactly 29 characters, so the caller's column lies just past the end; one more character
    // becomes the whole caller.
    const std::string line29 = "930922 1405 D/L ABCDEFGHIJKL ";
    EXPECT_EQ(ParseActivityLine(Text(line29)).Caller.Size(), 0u);
    EXPECT_EQ(ParseActivityLine(Text(line29 + "Z")).Caller, std::string_view("Z"));
    const ActivityRecord line20 = ParseActivityLine(Text("930922 1405 D/L ABCD"));
    EXPECT_EQ(line20.RowFile, std::string_view("ABCD"));
    EXPECT_EQ(line20.Caller.Size(), 0u);
    // Only year 93 and month 11 are there. The day stays empty, but the dashes and the colon are
    // put in regardless, giving "11--93" and ":".
    const ActivityRecord line4 = ParseActivityLine(Text("9311"));
    EXPECT_EQ(line4.DateKey, std::string_view("9311"));
    EXPECT_EQ(line4.RowDate, std::string_view("11--93"));
    EXPECT_EQ(line4.RowTime, std::string_view(":"));
    EXPECT_EQ(line4.Activity.Size(), 0u);
    const ActivityRecord empty = ParseActivityLine(Text());
    EXPECT_EQ(empty.RowDate, std::string_view("--"));
    EXPECT_EQ(empty.RowTime, std::string_view(":"));
    // Nothing is checked or changed: letters where digits belong pass through.
    const ActivityRecord odd = ParseActivityLine(Text("ab\tdef ghij u/l x"));
    EXPECT_EQ(odd.RowDate, std::string_view("\td-ef-ab"));
    EXPECT_EQ(odd.Activity, std::string_view("u/l"));
}

} // namespace
