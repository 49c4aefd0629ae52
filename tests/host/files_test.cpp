// Text files through the host, the same on every system: the 128-byte
// buffer, replacing, and what a short or failed write leaves.
#include "host/host.h"
#include "host/line_in_place.h"
#include "tests/support/fault_seam.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

using testing_support::Injection;
using testing_support::Sandbox;

// A file of two names is written in place, so that each hand-over to the
// system shows under its name at once.
std::string InPlace(const Sandbox& box, const std::string& name, const std::string& text = "") {
    box.Write(name, text);
    std::filesystem::create_hard_link(box.PathOf(name), box.PathOf(name + " too"));
    return box.PathOf(name);
}

TEST(TextFiles, TextReachesTheDiskInWholeBuffersAndAtCloseUnchanged) {
    const Sandbox box;
    const std::string report = InPlace(box, "report", "an older and longer report");
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, report.c_str(), host::TextFile{}), 0);
    EXPECT_EQ(box.Read("report"), "");
    // Every byte value goes through as it is: no text mode anywhere.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    host::WriteText(file, bytes.substr(0, 100));
    EXPECT_EQ(host::EndLine(file), 0);
    EXPECT_EQ(box.Read("report"), "") << "a line end does not push text to a disk file";
    host::WriteText(file, bytes.substr(100));
    EXPECT_EQ(host::EndLine(file), 0);
    EXPECT_EQ(box.Read("report").size(), 2 * host::WriteBufferSize);
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(box.Read("report"), bytes.substr(0, 100) + "\r\n" + bytes.substr(100) + "\r\n");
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
    std::mt19937 random(128);
    std::string all;
    for (int i = 0; i < 400; ++i) {
        const auto length = std::uniform_int_distribution<std::size_t>(
            0, i % 4 == 0 ? host::LineRoom - 2 : 130)(random);
        std::string line;
        for (std::size_t j = 0; j < length; ++j)
            line += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        host::WriteText(pieces, line.substr(0, length / 3));
        host::WriteText(pieces, line.substr(length / 3));
        ASSERT_EQ(host::EndLine(pieces), 0);
        std::memcpy(host::LineSpace(inPlace), line.data(), length);
        ASSERT_EQ(host::EndLineOf(inPlace, length), 0);
        all += line + "\r\n";
        const std::string written = box.Read("in place");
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
        host::WriteText(file, std::string(130, 'b'));
        host::WriteText(file, "after the failure nothing more is written");
        result = host::EndLine(file);
    });
    EXPECT_EQ(result, 101);
    EXPECT_EQ(box.Read("report"), std::string(64, 'b'));

    // A write the system refuses gives its own number, and the line is lost.
    Injection failedWrite{.FailAt = 1, .Number = 162, .WritesOnly = true};
    testing_support::WithFaults(failedWrite, [&] {
        host::WriteText(file, std::string(128, 'c'));
        result = host::EndLine(file);
    });
    EXPECT_EQ(result, 162);
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(box.Read("report"), std::string(64, 'b'));
}

TEST(FaultSeam, TheRealCallsAreBackWhenTheRunThrows) {
    const Sandbox box;
    Injection faults{.FailAt = 1, .Onward = true, .Number = 162};
    struct Ended {};
    EXPECT_THROW(testing_support::WithFaults(faults, [] { throw Ended{}; }), Ended);
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, box.PathOf("after").c_str(), host::TextFile{}), 0);
    host::WriteText(file, "written for real");
    EXPECT_EQ(host::EndLine(file), 0);
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(faults.Seen, 0);
    EXPECT_EQ(box.Read("after"), "written for real\r\n");
}

} // namespace
