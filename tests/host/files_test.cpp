// Text files through the host, the same on every system: the 128-byte
// buffer, replacing, what a short or failed write leaves, and the names a
// host refuses, each under every spelling the host has for it.
#include "host/host.h"
#include "host/line_in_place.h"
#include "tests/host/file_spellings.h"
#include "tests/support/fault_seam.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::FileSpellings;
using testing_support::Injection;
using testing_support::Sandbox;

constexpr const char* LogText = "930922 line\r\n";

// Puts the log in the sandbox, then asks the host for its spellings.
FileSpellings WithTheLog(const Sandbox& box) {
    // The log has to be there first: SpellingsIn may make further names for it, as the Windows one
    // does with a hard link.
    box.Write("activity.log", LogText);
    return SpellingsIn(box);
}

enum class Way : std::uint8_t { Open, Create, Replace };

// The default TextFile handed to CreateText stands for no log being held open, so a refusal here
// comes from the name alone and not from a clash with an open file.
std::uint16_t Attempt(host::TextFile& file, Way way, const std::string& name) {
    switch (way) {
    case Way::Open:
        return host::OpenForReading(file, name.c_str());
    case Way::Create:
        return host::CreateText(file, name.c_str(), host::TextFile{});
    case Way::Replace:
        return host::ReplaceText(file, name.c_str());
    }
    // Reached only by a value outside the enumeration. As 0 is the number of success, such a value
    // would fail the refusal checks.
    return 0;
}

const char* WayName(Way way) {
    switch (way) {
    case Way::Open:
        return "open";
    case Way::Create:
        return "create";
    case Way::Replace:
        return "replace";
    }
    return "";
}

// Tries each spelling in each way that must refuse it, then compares the sandbox with a snapshot,
// so a file made on the way to a refusal shows up even when the number was right.
TEST(TextFiles, ARefusedNameGivesItsNumberUnderEverySpellingAndLeavesNothing) {
    const Sandbox box;
    const FileSpellings names = WithTheLog(box);
    struct Case {
        const char* What;
        // Refers to a list inside names, which therefore has to outlive the cases.
        const std::vector<std::string>& Spellings;
        std::vector<Way> Ways;
        std::uint16_t Number;
    };
    const std::vector<Way> everyWay{Way::Open, Way::Create, Way::Replace};
    // The missing file is only tried with Open, since creating or replacing it would succeed and
    // make it.
    const Case cases[] = {
        {"a directory", names.Directory, everyWay, 5},
        {"a missing file", names.MissingFile, {Way::Open}, 2},
        {"a missing directory", names.MissingDirectory, everyWay, 3},
        {"a name no file can have", names.Unnameable, everyWay, 3},
    };
    // Taken after the spellings are made, because making them can itself add files to the sandbox.
    const std::vector<std::string> before = box.Names();
    for (const Case& c : cases) {
        // An empty list would let the case pass without trying anything.
        ASSERT_FALSE(c.Spellings.empty()) << c.What;
        for (const std::string& name : c.Spellings)
            for (const Way way : c.Ways) {
                host::TextFile file;
                EXPECT_EQ(Attempt(file, way, name), c.Number)
                    << c.What << ", " << WayName(way) << ": " << name;
                EXPECT_EQ(file.Handle, host::NoHandle) << name;
            }
    }
    EXPECT_EQ(box.Names(), before);
    EXPECT_EQ(box.Read("activity.log"), LogText);
}

// The log is opened under one name and then asked for under the others. On Windows these include
// another letter case and a hard link, so comparing the text of the paths would not be enough to
// refuse them all.
TEST(TextFiles, CreatingAFileHeldOpenIsRefusedByAnyNameAndEmptiesNothing) {
    const Sandbox box;
    const FileSpellings names = WithTheLog(box);
    host::TextFile log;
    ASSERT_EQ(host::OpenForReading(log, box.PathOf("activity.log").c_str()), 0);
    ASSERT_FALSE(names.ActivityLog.empty());
    for (const std::string& name : names.ActivityLog) {
        host::TextFile report;
        EXPECT_EQ(host::CreateText(report, name.c_str(), log), 5) << name;
        EXPECT_EQ(report.Handle, host::NoHandle) << name;
    }
    // Read while the log is still open, so the refused calls alone account for what is found.
    EXPECT_EQ(box.Read("activity.log"), LogText);
    EXPECT_EQ(host::CloseText(log), 0);
}

TEST(TextFiles, TheNullDeviceTakesAReportLineByLine) {
    const Sandbox box;
    const FileSpellings names = WithTheLog(box);
    ASSERT_FALSE(names.NullDevice.empty());
    for (const std::string& name : names.NullDevice) {
        host::TextFile null;
        ASSERT_EQ(host::CreateText(null, name.c_str(), host::TextFile{}), 0) << name;
        EXPECT_TRUE(null.IsDevice) << name;
        host::WriteText(null, "line");
        EXPECT_EQ(host::EndLine(null), 0) << name;
        // A device gets its text at each line end, so nothing stays in the buffer, where a disk
        // file would keep a line this short until the close.
        EXPECT_EQ(null.Held, 0) << name;
        EXPECT_EQ(host::CloseText(null), 0) << name;
    }
}

// A file of two names is written in place, so that each hand-over to the
// system shows under its name at once.
std::string InPlace(const Sandbox& box, const std::string& name, const std::string& text = "") {
    box.Write(name, text);
    // The link can only be made once the file exists, hence the write before it.
    std::filesystem::create_hard_link(box.PathOf(name), box.PathOf(name + " too"));
    return box.PathOf(name);
}

TEST(TextFiles, TextReachesTheDiskInWholeBuffersAndAtCloseUnchanged) {
    const Sandbox box;
    const std::string report = InPlace(box, "report", "an older and longer report");
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, report.c_str(), host::TextFile{}), 0);
    // The old text goes when the file is created, before anything is written to it.
    EXPECT_EQ(box.Read("report"), "");
    // Every byte value goes through as it is: no text mode anywhere.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    host::WriteText(file, bytes.substr(0, 100));
    EXPECT_EQ(host::EndLine(file), 0);
    // 100 bytes and the line end make 102, short of the 128 that fill the buffer.
    EXPECT_EQ(box.Read("report"), "") << "a line end does not push text to a disk file";
    host::WriteText(file, bytes.substr(100));
    EXPECT_EQ(host::EndLine(file), 0);
    // The second line adds 156 bytes and its line end, 260 in all: two blocks of 128 are out and
    // the last 4 bytes wait for the close.
    EXPECT_EQ(box.Read("report").size(), 2 * host::WriteBufferSize);
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(box.Read("report"), bytes.substr(0, 100) + "\r\n" + bytes.substr(100) + "\r\n");
    // A second close finds the file no longer open and gives a number of its own.
    EXPECT_EQ(host::CloseText(file), 103);
}

// A line put together in place reaches the file as the same line written
// in pieces does: in whole blocks of 128, each as soon as there are 128.
TEST(TextFiles, ALinePutInPlaceGoesOutAsTheSameLineInPieces) {
    const Sandbox box;
    host::TextFile pieces;
    host::TextFile inPlace;
    ASSERT_EQ(host::CreateText(pieces, InPlace(box, "pieces").c_str(), host::TextFile{}), 0);
    ASSERT_EQ(host::CreateText(inPlace, InPlace(box, "in place").c_str(), host::TextFile{}), 0);
    // A fixed seed, so that a failing line number means the same line on the next run.
    std::mt19937 random(128);
    std::string all;
    for (int i = 0; i < 400; ++i) {
        // Every fourth line may be as long as the line space allows with 2 bytes left for its end;
        // the others stay around the length of one block, where the edges are.
        const auto length = std::uniform_int_distribution<std::size_t>(
            0, i % 4 == 0 ? host::LineRoom - 2 : 130)(random);
        std::string line;
        for (std::size_t j = 0; j < length; ++j)
            line += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        // A length of 100 is cut into 33 and 67; a length below 3 makes the first piece empty.
        host::WriteText(pieces, line.substr(0, length / 3));
        host::WriteText(pieces, line.substr(length / 3));
        ASSERT_EQ(host::EndLine(pieces), 0);
        // The text is put in the space first, and EndLineOf is then told its length without the
        // line end.
        std::memcpy(host::LineSpace(inPlace), line.data(), length);
        ASSERT_EQ(host::EndLineOf(inPlace, length), 0);
        all += line + "\r\n";
        const std::string written = box.Read("in place");
        // Whole division rounds down to full blocks: of 300 bytes so far, 256 must be in the file
        // and 44 still held.
        ASSERT_EQ(written, all.substr(0, all.size() / 128 * 128)) << "line " << i;
        ASSERT_EQ(box.Read("pieces"), written) << "line " << i;
    }
    EXPECT_EQ(host::CloseText(pieces), 0);
    EXPECT_EQ(host::CloseText(inPlace), 0);
    EXPECT_EQ(box.Read("in place"), all);
    EXPECT_EQ(box.Read("pieces"), all);
}

TEST(TextFiles, ReplacingAFileMakesItAnew) {
    const Sandbox box;
    // Longer than the new note, so any old text left behind it would show.
    box.Write("MOXTRU.Err", std::string(300, 'o'));
    host::TextFile note;
    ASSERT_EQ(host::ReplaceText(note, box.PathOf("MOXTRU.Err").c_str()), 0);
    host::WriteText(note, "new");
    EXPECT_EQ(host::EndLine(note), 0);
    EXPECT_EQ(host::CloseText(note), 0);
    EXPECT_EQ(box.Read("MOXTRU.Err"), "new\r\n");
    EXPECT_EQ(box.Names(), std::vector<std::string>{"MOXTRU.Err"});
}

TEST(TextFiles, AShortWriteIsAFullDiskAndKeepsWhatWasTaken) {
    const Sandbox box;
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, InPlace(box, "report").c_str(), host::TextFile{}), 0);
    // The first write takes half of what it is handed.
    Injection shortWrite{.FailAt = 1, .Number = 101, .WritesOnly = true};
    std::uint16_t result = 0;
    testing_support::WithFaults(shortWrite, [&] {
        // The first 128 bytes fill the buffer and are handed over, and half of them, 64, are
        // taken. The failure is kept in the file until EndLine gives it, and the text written in
        // between is dropped.
        host::WriteText(file, std::string(130, 'b'));
        host::WriteText(file, "after the failure nothing more is written");
        result = host::EndLine(file);
    });
    EXPECT_EQ(result, 101);
    EXPECT_EQ(box.Read("report"), std::string(64, 'b'));

    // A write the system refuses gives its own number, and the line is lost.
    Injection failedWrite{.FailAt = 1, .Number = 162, .WritesOnly = true};
    testing_support::WithFaults(failedWrite, [&] {
        // Giving the 101 at the line end cleared it, so this full buffer reaches the system again
        // and meets the new failure.
        host::WriteText(file, std::string(128, 'c'));
        result = host::EndLine(file);
    });
    EXPECT_EQ(result, 162);
    // The 162 was already given by EndLine and no text is held, so the close has nothing to
    // report.
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(box.Read("report"), std::string(64, 'b'));
}

TEST(FaultSeam, TheRealCallsAreBackWhenTheRunThrows) {
    const Sandbox box;
    Injection faults{.FailAt = 1, .Onward = true, .Number = 162};
    // A type of its own, so that no other exception can satisfy the check.
    struct Ended {};
    EXPECT_THROW(testing_support::WithFaults(faults, [] { throw Ended{}; }), Ended);
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, box.PathOf("after").c_str(), host::TextFile{}), 0);
    host::WriteText(file, "written for real");
    EXPECT_EQ(host::EndLine(file), 0);
    EXPECT_EQ(host::CloseText(file), 0);
    // The function throws before calling the host, so a count above 0 would mean that the later
    // calls still went through the faults.
    EXPECT_EQ(faults.Seen, 0);
    EXPECT_EQ(box.Read("after"), "written for real\r\n");
}

} // namespace
