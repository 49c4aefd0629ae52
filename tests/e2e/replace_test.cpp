// Where the report and the note land: a new file written beside a plain
// one and renamed over it, so that a failure leaves the old one whole, and
// the file itself written in place for every name that cannot be so
// replaced.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::CrLfLines;
using testing_support::Outcome;
using testing_support::OutputLine;
using testing_support::RunMoxtru;
using testing_support::Sandbox;
using testing_support::WindowsProgram;

const std::string Today = "2026-12-22";

std::string TodaysLog(int rows, const std::string& caller = "Caller") {
    std::string log;
    for (int i = 0; i < rows; ++i)
        log += "261222 1" + std::to_string(i % 10) + "00 D/L FILE" + std::to_string(i % 1000) +
               ".ZIP   " + caller + " " + std::to_string(i) + "\r\n";
    return log;
}

struct stat StatusOf(const Sandbox& box, const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::lstat(box.PathOf(name).c_str(), &status), 0) << name;
    return status;
}

// The report of a run over log, as a plain run writes it.
std::string ReportOf(const Sandbox& box, const std::string& log) {
    box.Write("reference.log", log);
    EXPECT_EQ(RunMoxtru(box, {"reference.log", "reference.txt", "0"}, {.Today = Today}).Status, 0);
    const std::string report = box.Read("reference.txt");
    std::filesystem::remove(box.Dir() / "reference.log");
    std::filesystem::remove(box.Dir() / "reference.txt");
    return report;
}

TEST(Replacing, APlainReportIsReplacedKeepingItsModeAndAnyOtherIsWrittenInPlace) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX modes, owners and links";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    struct Case {
        const char* Name;
        bool Replaced; // a new file under the name, else the same file rewritten
    };
    // Plain files of two modes; a second name for the file; a symbolic
    // link, followed (its target is what the table checks).
    box.Write("private.txt", "old");
    ::chmod(box.PathOf("private.txt").c_str(), 0600);
    box.Write("group.txt", "old");
    ::chmod(box.PathOf("group.txt").c_str(), 0640);
    box.Write("linked.txt", "old");
    std::filesystem::create_hard_link(box.PathOf("linked.txt"), box.PathOf("second name.txt"));
    box.Write("target.txt", "old");
    std::filesystem::create_symlink("target.txt", box.PathOf("link.txt"));
    for (const Case c : {Case{"private.txt", true}, Case{"group.txt", true},
                         Case{"linked.txt", false}, Case{"link.txt", false}}) {
        const struct stat before = StatusOf(box, c.Name);
        const Outcome run = RunMoxtru(box, {"activity.log", c.Name, "0"}, {.Today = Today});
        EXPECT_EQ(run.Status, 0) << c.Name;
        EXPECT_EQ(box.Read(c.Name), report) << c.Name;
        const struct stat after = StatusOf(box, c.Name);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.Name;
        EXPECT_EQ(after.st_ino != before.st_ino, c.Replaced) << c.Name;
    }
    EXPECT_EQ(box.Read("second name.txt"), report);
    EXPECT_EQ(StatusOf(box, "second name.txt").st_nlink, 2u);
    EXPECT_TRUE(std::filesystem::is_symlink(box.Dir() / "link.txt"));
    EXPECT_EQ(box.Read("target.txt"), report);
    // Nothing left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.Dir()),
                            std::filesystem::directory_iterator()),
              7);
}

// Names the run could not replace as they are: written in place, as the
// same file, which the run may write.
TEST(Replacing, WhatTheRunCannotReplaceAsItIsIsWrittenInPlace) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX owners, permissions and attributes";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    ::chmod(box.Dir().c_str(), 0755);
    // A directory that takes no new name, holding a report the run may write.
    std::filesystem::create_directory(box.Dir() / "closed");
    box.Write("closed/report.txt", "old");
    ::chmod(box.PathOf("closed/report.txt").c_str(), 0666);
    ::chmod(box.PathOf("closed").c_str(), 0755);
    // A report owned by another than the run, in a directory it may write:
    // a new file could not be given that owner.
    std::filesystem::create_directory(box.Dir() / "open");
    ::chmod(box.PathOf("open").c_str(), 0777);
    box.Write("open/report.txt", "old");
    ::chmod(box.PathOf("open/report.txt").c_str(), 0666);
    // One with an extended attribute (an access-control list is one).
    box.Write("open/marked.txt", "old");
    ASSERT_EQ(::chown(box.PathOf("open/marked.txt").c_str(), 65534, 65534), 0);
    const bool marked =
        ::setxattr(box.PathOf("open/marked.txt").c_str(), "user.mark", "1", 1, 0) == 0;
    std::vector<std::string> names = {"closed/report.txt", "open/report.txt"};
    if (marked) names.emplace_back("open/marked.txt");
    for (const std::string& name : names) {
        const struct stat before = StatusOf(box, name);
        const Outcome run = RunMoxtru(
            box, {"../activity.log", name.substr(name.find('/') + 1), "0"},
            {.Today = Today, .WorkDir = name.substr(0, name.find('/')), .AsNobody = true});
        EXPECT_EQ(run.Status, 0) << name;
        EXPECT_EQ(box.Read(name), report) << name;
        const struct stat after = StatusOf(box, name);
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
        EXPECT_EQ(after.st_uid, before.st_uid) << name;
    }
    if (marked) {
        char value[4] = {};
        EXPECT_EQ(::getxattr(box.PathOf("open/marked.txt").c_str(), "user.mark", value, 4), 1);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.Dir() / "open"),
                            std::filesystem::directory_iterator()),
              marked ? 2 : 1);
}

// Runs over two logs by turns: a reader of the name meanwhile only ever
// finds one whole report or the other.
TEST(Replacing, AReaderOfTheNameSeesOnlyAWholeOldOrNewReport) {
    const Sandbox box;
    const std::string logs[] = {TodaysLog(60, "First"), TodaysLog(90, "Second")};
    const std::set<std::string> whole = {ReportOf(box, logs[0]), ReportOf(box, logs[1])};
    box.Write("one.log", logs[0]);
    box.Write("two.log", logs[1]);
    ASSERT_EQ(RunMoxtru(box, {"one.log", "report.txt", "0"}, {.Today = Today}).Status, 0);
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::set<std::size_t> other; // the sizes of anything else read
    std::thread reader([&] {
        while (!done) {
            const std::string seen = box.Read("report.txt");
            if (whole.count(seen) == 0) other.insert(seen.size());
            ++reads;
        }
    });
    int failed = 0;
    for (int run = 0; run < 200; ++run)
        failed +=
            RunMoxtru(box, {run % 2 ? "one.log" : "two.log", "report.txt", "0"}, {.Today = Today})
                .Status != 0;
    done = true;
    reader.join();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(other.empty()) << "a report of " << *other.begin() << " bytes";
    EXPECT_GT(reads, 200);
    EXPECT_EQ(box.Names(), (std::vector<std::string>{"one.log", "report.txt", "two.log"}));
}

// A file system too small for the new report: the run ends with a full
// disk and the old report is still there, whole, with nothing beside it.
TEST(Replacing, AFullFileSystemLeavesTheOldReport) {
    const Sandbox box;
    std::filesystem::create_directory(box.Dir() / "small");
    if (::mount("tmpfs", box.PathOf("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string old = ReportOf(box, TodaysLog(5));
    box.Write("small/report.txt", old);
    box.Write("activity.log", TodaysLog(3000));
    const Outcome run = RunMoxtru(box, {"../activity.log", "report.txt", "0"},
                                  {.Today = Today, .WorkDir = "small"});
    const std::string left = box.Read("small/report.txt");
    const auto names = std::distance(std::filesystem::directory_iterator(box.Dir() / "small"),
                                     std::filesystem::directory_iterator());
    ::umount(box.PathOf("small").c_str());
    EXPECT_EQ(run.Status, 101);
    EXPECT_EQ(run.Out.substr(0, 24), "Runtime error 101 at 000");
    EXPECT_EQ(left, old);
    EXPECT_EQ(names, 1);
}

// Files that killed runs left beside the report are removed by the next
// run; a link of that form is not, and what it points at is untouched.
TEST(Replacing, KilledRunsLeftoversBesideTheReportAreRemovedButNoLinkIsFollowed) {
    if (!WindowsProgram) GTEST_SKIP() << "the Windows host's leftovers";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    box.Write("report.txt", "old");
    box.Write("report.txt.k3v9x0qa.tmp", std::string(100000, 'x'));
    box.Write("report.txt.00000000.tmp", "");
    box.Write("precious", "someone else's file");
    std::filesystem::create_symlink("precious", box.Dir() / "report.txt.l1nk0000.tmp");
    const Outcome run = RunMoxtru(box, {"activity.log", "report.txt", "0"}, {.Today = Today});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(box.Read("report.txt"), report);
    EXPECT_EQ(box.Read("precious"), "someone else's file");
    EXPECT_TRUE(std::filesystem::is_symlink(box.Dir() / "report.txt.l1nk0000.tmp"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(box.Dir()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"activity.log", "precious", "report.txt",
                                              "report.txt.l1nk0000.tmp"}));
}

// The note's name beside it is made at random and exclusively: names
// planted for every process number stop nothing, and a directory that
// takes no new name gets a note it may write rewritten in place.
TEST(Replacing, TheNoteIsWrittenWhateverNamesArePlantedBesideIt) {
    const Sandbox box;
    box.Write("precious", "someone else's file\n");
    for (int n = 1; n <= 32768; ++n) {
        const std::string planted = box.PathOf("MOXTRU.Err." + std::to_string(n));
        if (WindowsProgram)
            box.Write("MOXTRU.Err." + std::to_string(n), "planted");
        else
            ASSERT_EQ(::symlink(box.PathOf("precious").c_str(), planted.c_str()), 0);
    }
    const Outcome run = RunMoxtru(box, {"missing.log", "report.txt", "0"});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(box.Read("MOXTRU.Err"),
              CrLfLines({"Program Can't Locate missing.log", "Please Check And Try Again"}));
    EXPECT_EQ(box.Read("precious"), "someone else's file\n");
    EXPECT_EQ(box.Names().size(), 32768u + 2);
}

TEST(Replacing, ANoteTheRunMayWriteInADirectoryItMayNotIsRewrittenInPlace) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX permissions";
    const Sandbox box;
    ::chmod(box.Dir().c_str(), 0755);
    std::filesystem::create_directory(box.Dir() / "closed");
    box.Write("closed/MOXTRU.Err", "an older and much longer note of some earlier run\r\n");
    ASSERT_EQ(::chown(box.PathOf("closed/MOXTRU.Err").c_str(), 65534, 65534), 0);
    const struct stat before = StatusOf(box, "closed/MOXTRU.Err");
    const Outcome run =
        RunMoxtru(box, {"missing.log", "report.txt", "0"}, {.WorkDir = "closed", .AsNobody = true});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(box.Read("closed/MOXTRU.Err"),
              CrLfLines({"Program Can't Locate missing.log", "Please Check And Try Again"}));
    EXPECT_EQ(StatusOf(box, "closed/MOXTRU.Err").st_ino, before.st_ino);

    // A link there is never written through: the run ends as before.
    std::filesystem::remove(box.Dir() / "closed/MOXTRU.Err");
    box.Write("precious", "kept\n");
    ::chmod(box.PathOf("precious").c_str(), 0666);
    std::filesystem::create_symlink(box.Dir() / "precious", box.Dir() / "closed/MOXTRU.Err");
    const Outcome linked =
        RunMoxtru(box, {"missing.log", "report.txt", "0"}, {.WorkDir = "closed", .AsNobody = true});
    EXPECT_EQ(linked.Status, 5);
    EXPECT_EQ(linked.Out, OutputLine("Runtime error 005 at 0001:0020."));
    EXPECT_EQ(box.Read("precious"), "kept\n");
}

} // namespace
