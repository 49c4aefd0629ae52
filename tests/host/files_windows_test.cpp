// The Windows host's files: the error table, and each number met for real
// on the system (here, under Wine).
#include "host/internal.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using testing_support::Sandbox;

TEST(ErrorNumbers, FollowTheHostTable) {
    struct Case {
        DWORD Error;
        std::uint16_t Number;
    };
    for (const Case& c :
         {Case{ERROR_FILE_NOT_FOUND, 2}, Case{ERROR_PATH_NOT_FOUND, 3},
          Case{ERROR_INVALID_DRIVE, 3}, Case{ERROR_INVALID_NAME, 3}, Case{ERROR_BAD_PATHNAME, 3},
          Case{ERROR_FILENAME_EXCED_RANGE, 3}, Case{ERROR_DIRECTORY, 3},
          Case{ERROR_TOO_MANY_OPEN_FILES, 4}, Case{ERROR_ACCESS_DENIED, 5},
          Case{ERROR_SHARING_VIOLATION, 5}, Case{ERROR_LOCK_VIOLATION, 5},
          Case{ERROR_HANDLE_DISK_FULL, 101}, Case{ERROR_DISK_FULL, 101},
          Case{ERROR_WRITE_PROTECT, 150}, Case{ERROR_NOT_READY, 152}, Case{ERROR_GEN_FAILURE, 162},
          Case{ERROR_CRC, 162}})
        EXPECT_EQ(host::ErrorNumberFor(static_cast<int>(c.Error), host::FileAction::Open, "x"),
                  c.Number)
            << c.Error;
}

TEST(ErrorNumbers, MetForRealOnTheSystem) {
    const Sandbox box;
    host::TextFile file;
    EXPECT_EQ(host::OpenForReading(file, box.PathOf("absent.log").c_str()), 2);
    EXPECT_EQ(host::OpenForReading(file, box.PathOf("no/such/dir/absent.log").c_str()), 3);
    EXPECT_EQ(host::OpenForReading(file, std::string(300, 'n').c_str()), 3);
    EXPECT_EQ(host::CreateText(file, box.PathOf(std::string(300, 'r')).c_str(), host::TextFile{}),
              3);
    EXPECT_EQ(host::CreateText(file, box.PathOf("a<b>").c_str(), host::TextFile{}), 3);

    // A file that another handle holds without sharing.
    box.Write("held.log", "930922 line\r\n");
    const std::wstring held = box.Dir().wstring() + L"\\held.log";
    const HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host::OpenForReading(file, box.PathOf("held.log").c_str()), 5);
    EXPECT_EQ(host::CreateText(file, box.PathOf("held.log").c_str(), host::TextFile{}), 5);
    ::CloseHandle(holder);
    EXPECT_EQ(box.Read("held.log"), "930922 line\r\n");
    EXPECT_EQ(file.Handle, host::NoHandle);
}

TEST(TextFiles, ADirectoryIsRefusedEitherWay) {
    const Sandbox box;
    host::TextFile file;
    EXPECT_EQ(host::OpenForReading(file, box.Dir().string().c_str()), 5);
    EXPECT_EQ(host::CreateText(file, box.Dir().string().c_str(), host::TextFile{}), 5);
    EXPECT_EQ(host::OpenForAppending(file, box.Dir().string().c_str()), 5);
    EXPECT_EQ(host::ReplaceText(file, box.Dir().string().c_str()), 5);
    EXPECT_EQ(file.Handle, host::NoHandle);
}

TEST(TextFiles, TheNulDeviceTakesAReportLineByLine) {
    host::TextFile null;
    ASSERT_EQ(host::CreateText(null, "\\\\.\\NUL", host::TextFile{}), 0);
    EXPECT_TRUE(null.IsDevice);
    host::WriteText(null, "line");
    EXPECT_EQ(host::EndLine(null), 0);
    EXPECT_EQ(null.Held, 0);
    EXPECT_EQ(host::CloseText(null), 0);
    ASSERT_EQ(host::OpenForAppending(null, "NUL"), 0);
    EXPECT_EQ(host::CloseText(null), 0);
}

TEST(TextFiles, CreatingAFileHeldOpenIsRefusedByAnyNameAndEmptiesNothing) {
    const Sandbox box;
    box.Write("activity.log", "930922 line\r\n");
    host::TextFile log;
    ASSERT_EQ(host::OpenForReading(log, box.PathOf("activity.log").c_str()), 0);
    host::TextFile report;
    for (const std::string& name :
         {box.PathOf("activity.log"), box.PathOf("./activity.log"), box.PathOf("ACTIVITY.LOG")})
        EXPECT_EQ(host::CreateText(report, name.c_str(), log), 5) << name;
    EXPECT_EQ(box.Read("activity.log"), "930922 line\r\n");
    EXPECT_EQ(host::CloseText(log), 0);
}

TEST(TextFiles, ArgumentTextIsWrittenInTheOemCodePage) {
    // U+00E9 and U+2592 are 130 and 177 in code page 437, Wine's OEM code
    // page in the C locale; a character it lacks becomes '?'.
    if (::GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << ::GetOEMCP();
    EXPECT_EQ(host::FileText("caf\xC3\xA9 \xE2\x96\x92 \xE2\x82\xAC"), "caf\x82 \xB1 ?");
}

} // namespace
