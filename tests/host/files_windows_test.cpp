// The Windows host's files: the error table, its spellings of the names the
// shared cases use, and the edges of its own system (here, under Wine).
#include "host/internal.h"
#include "host/windows/system_calls.h"
#include "tests/host/file_spellings.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

FileSpellings SpellingsIn(const Sandbox& box) {
    const std::string dir = box.Dir().string();
    const std::string forward = box.Dir().generic_string();
    std::filesystem::create_hard_link(box.PathOf("activity.log"), box.PathOf("hard.log"));
    box.Write("plain", "x");
    return {
        .Directory = {dir, dir + "\\", dir + "\\.", forward},
        .ActivityLog = {box.PathOf("activity.log"), box.PathOf("./activity.log"),
                        box.PathOf("ACTIVITY.LOG"), forward + "/activity.log",
                        box.PathOf("hard.log")},
        .MissingFile = {box.PathOf("absent.log"), forward + "/absent.log"},
        .MissingDirectory = {box.PathOf("no/such/dir/absent.log"), box.PathOf("plain\\below")},
        .Unnameable = {std::string(300, 'n'), box.PathOf(std::string(300, 'r')),
                       box.PathOf("a<b>")},
        .NullDevice = {"\\\\.\\NUL", "NUL"},
    };
}

} // namespace testing_support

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

// A file that another handle holds without sharing: the new one is written
// beside it, and putting it in place is refused after a bounded wait, which
// leaves the old one and nothing else.
TEST(TextFiles, AFileHeldWithoutSharingIsRefusedAndLeftAsItWas) {
    const Sandbox box;
    host::TextFile file;
    box.Write("held.log", "930922 line\r\n");
    const std::wstring held = box.Dir().wstring() + L"\\held.log";
    const HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host::OpenForReading(file, box.PathOf("held.log").c_str()), 5);
    ASSERT_EQ(host::CreateText(file, box.PathOf("held.log").c_str(), host::TextFile{}), 0);
    host::WriteText(file, "new");
    EXPECT_EQ(host::EndLine(file), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host::CloseText(file), 5);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(2));
    ::CloseHandle(holder);
    EXPECT_EQ(box.Read("held.log"), "930922 line\r\n");
    EXPECT_EQ(file.Handle, host::NoHandle);
    EXPECT_EQ(box.Names(), std::vector<std::string>{"held.log"});
}

TEST(TextFiles, ANoteHeldOpenElsewhereIsReplacedOnceLetGoAndOtherwiseLeftAsItWas) {
    // Another run's handle on the note, opened as a run opens it.
    const Sandbox box;
    const std::string note = box.PathOf("MOXTRU.Err");
    const auto hold = [&] {
        const HANDLE holder =
            ::CreateFileW(std::filesystem::path(note).wstring().c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(holder, INVALID_HANDLE_VALUE);
        return holder;
    };
    {
        const HANDLE holder = hold();
        std::thread letGo([holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::CloseHandle(holder);
        });
        host::TextFile file;
        ASSERT_EQ(host::ReplaceText(file, note.c_str()), 0);
        host::WriteText(file, "new note");
        EXPECT_EQ(host::EndLine(file), 0);
        const std::uint16_t error = host::CloseText(file);
        letGo.join();
        EXPECT_EQ(error, 0);
        EXPECT_EQ(box.Read("MOXTRU.Err"), "new note\r\n");
    }
    {
        const HANDLE holder = hold();
        DWORD put = 0;
        ASSERT_TRUE(::WriteFile(holder, "held", 4, &put, nullptr));
        host::TextFile file;
        ASSERT_EQ(host::ReplaceText(file, note.c_str()), 0);
        host::WriteText(file, "new note");
        EXPECT_EQ(host::EndLine(file), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(host::CloseText(file), 5);
        const auto waited = std::chrono::steady_clock::now() - start;
        ::CloseHandle(holder);
        EXPECT_EQ(file.Handle, host::NoHandle);
        EXPECT_LT(waited, std::chrono::seconds(2));
        EXPECT_EQ(box.Read("MOXTRU.Err"), "held");
    }
    EXPECT_EQ(box.Names(), std::vector<std::string>{"MOXTRU.Err"});
}

std::wstring WideIn(const Sandbox& box, const std::string& name) {
    return box.Dir().wstring() + L"\\" + std::filesystem::path(name).wstring();
}

// A report written whole through the host, as a run writes it; the close's number.
std::uint16_t WriteReport(const std::string& path, const char* text) {
    host::TextFile file;
    const std::uint16_t created = host::CreateText(file, path.c_str(), host::TextFile{});
    if (created != 0) return created;
    host::WriteText(file, text);
    const std::uint16_t ended = host::EndLine(file);
    const std::uint16_t closed = host::CloseText(file);
    return ended != 0 ? ended : closed;
}

// A reader that holds the report as programs ordinarily do does not stop
// the run: once the bounded wait for the rename is over, the finished
// report is written over the old one in place and nothing is left beside.
TEST(TextFiles, AReportHeldByAReaderIsWrittenOverInPlace) {
    struct Case {
        const char* How;
        DWORD Sharing; // 0: the C library's fopen "r"
    };
    for (const Case c :
         {Case{"fopen", 0}, Case{"read and write", FILE_SHARE_READ | FILE_SHARE_WRITE},
          Case{"everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
        const Sandbox box;
        box.Write("report.txt", "yesterday's much longer report\r\n");
        const std::wstring wide = WideIn(box, "report.txt");
        FILE* reader = nullptr;
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.Sharing == 0)
            reader = ::_wfopen(wide.c_str(), L"r");
        else
            holder = ::CreateFileW(wide.c_str(), GENERIC_READ, c.Sharing, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_TRUE(reader != nullptr || holder != INVALID_HANDLE_VALUE) << c.How;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WriteReport(box.PathOf("report.txt"), "today's"), 0) << c.How;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (reader != nullptr) std::fclose(reader);
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        EXPECT_EQ(box.Read("report.txt"), "today's\r\n") << c.How;
        EXPECT_EQ(box.Names(), std::vector<std::string>{"report.txt"}) << c.How;
        // The rename was waited for, a second in all, and no longer.
        EXPECT_GE(waited, std::chrono::milliseconds(900)) << c.How;
        EXPECT_LT(waited, std::chrono::seconds(3)) << c.How;
    }
}

// Another program opening the new file while it is written, without
// sharing its deletion, as scanners open new files: it cannot hold it, so
// the report goes in place at once, with or without an old one, and
// nothing is left behind.
TEST(TextFiles, AHolderOfTheNewFileNeitherStopsTheRunNorKeepsItBeside) {
    for (const bool old : {true, false}) {
        const Sandbox box;
        if (old) box.Write("report.txt", "old\r\n");
        host::TextFile file;
        ASSERT_EQ(host::CreateText(file, box.PathOf("report.txt").c_str(), host::TextFile{}), 0);
        host::WriteText(file, "new");
        EXPECT_EQ(host::EndLine(file), 0);
        std::vector<HANDLE> holders;
        for (const std::string& name : box.Names())
            if (name != "report.txt")
                holders.push_back(::CreateFileW(WideIn(box, name).c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_EQ(holders.size(), 1u) << "old report " << old;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(host::CloseText(file), 0) << "old report " << old;
        const auto waited = std::chrono::steady_clock::now() - start;
        for (const HANDLE holder : holders)
            if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        EXPECT_LT(waited, std::chrono::milliseconds(500)) << "old report " << old;
        EXPECT_EQ(box.Read("report.txt"), "new\r\n") << "old report " << old;
        EXPECT_EQ(box.Names(), std::vector<std::string>{"report.txt"}) << "old report " << old;
    }
}

// The new file refused for want of room: the run ends with a full disk and
// the old report is as it was, never emptied to be written in place.
HANDLE NoRoomForNewFiles(const wchar_t* name, unsigned long access, unsigned long share,
                         unsigned long disposition) {
    if (disposition == CREATE_NEW) {
        ::SetLastError(ERROR_DISK_FULL);
        return INVALID_HANDLE_VALUE;
    }
    return host::RealSystemCalls().Open(name, access, share, disposition);
}

TEST(TextFiles, NoRoomForTheNewReportLeavesTheOldOneWhole) {
    const Sandbox box;
    box.Write("report.txt", "yesterday's report\r\n");
    host::SystemCalls full = host::RealSystemCalls();
    full.Open = NoRoomForNewFiles;
    host::UseSystemCalls(full);
    host::TextFile file;
    const std::uint16_t created =
        host::CreateText(file, box.PathOf("report.txt").c_str(), host::TextFile{});
    host::UseSystemCalls(host::RealSystemCalls());
    EXPECT_EQ(created, 101);
    EXPECT_EQ(file.Handle, host::NoHandle);
    EXPECT_EQ(box.Read("report.txt"), "yesterday's report\r\n");
    EXPECT_EQ(box.Names(), std::vector<std::string>{"report.txt"});
}

// A run's files beside the report: a dead run's, which no handle holds,
// are removed by the next run; a live run's, held as a run holds it, and
// names no run makes are left.
TEST(TextFiles, DeadRunsLeftoversBesideTheReportAreRemovedAndNothingElse) {
    const Sandbox box;
    box.Write("report.txt", "old\r\n");
    const std::vector<std::string> dead = {"report.txt.k3v9x0qa.tmp", "REPORT.TXT.00000000.tmp"};
    const std::vector<std::string> kept = {"report.txt.k3v9x0q.tmp", "report.txt.k3v9x0qa.tmp.x",
                                           "other.txt.k3v9x0qa.tmp", "report.txt.k3v9x0q-.tmp",
                                           "report.txt.live0000.tmp"};
    for (const std::string& name : dead) box.Write(name, "left by a killed run");
    for (const std::string& name : kept) box.Write(name, "kept");
    const HANDLE live = ::CreateFileW(
        WideIn(box, "report.txt.live0000.tmp").c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteReport(box.PathOf("report.txt"), "new"), 0);
    ::CloseHandle(live);
    EXPECT_EQ(box.Read("report.txt"), "new\r\n");
    for (const std::string& name : dead) EXPECT_FALSE(box.Exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(box.Read(name), "kept") << name;
}

TEST(TextFiles, ArgumentTextIsWrittenInTheOemCodePage) {
    // U+00E9 and U+2592 are 130 and 177 in code page 437, Wine's OEM code
    // page in the C locale; a character it lacks becomes '?', even where a
    // letter without its accent would be the best fit (U+00C0, U+0101).
    if (::GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << ::GetOEMCP();
    EXPECT_EQ(host::FileText("caf\xC3\xA9 \xE2\x96\x92 \xE2\x82\xAC"), "caf\x82 \xB1 ?");
    EXPECT_EQ(host::FileText("\xC3\x80 \xC4\x81.log"), "? ?.log");
}

} // namespace
