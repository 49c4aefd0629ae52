// Where the report and the note land: a new file written beside a plain
// one and renamed over it, so that a failure leaves the old one whole, and
// the file itself written in place for every name that cannot be so
// replaced.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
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
// same file, which the run may write. (An extended attribute alone is no
// such reason: see AttributesOfTheOldReportAreKept.)
TEST(Replacing, WhatTheRunCannotReplaceAsItIsIsWrittenInPlace) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX owners, permissions and attributes";
    if (!testing_support::RunsAsRoot())
        GTEST_SKIP() << "only root can run the program as another user than the files' owner";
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
    const std::vector<std::string> names = {"closed/report.txt", "open/report.txt"};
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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.Dir() / "open"),
                            std::filesystem::directory_iterator()),
              1);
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
    if (!testing_support::RunsAsRoot())
        GTEST_SKIP() << "only root can give the note to another user and run as that one";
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

// ---- File systems of their own -------------------------------------------------

// A file system mounted on a directory of the sandbox for one test, and
// taken away after it.
class Mounted {
  public:
    Mounted(const Sandbox& box, const std::string& name, const char* type, const char* options,
            const std::string& source = "")
        : Dir(box.PathOf(name)) {
        std::filesystem::create_directory(Dir);
        if (std::string_view(options) == "loop") {
            // A loop device is mount(8)'s own doing, freed again at the unmount.
            Done = std::system(("mount -o loop -t " + std::string(type) + " '" + source + "' '" +
                                Dir + "' >/dev/null 2>&1")
                                   .c_str()) == 0;
            return;
        }
        const std::string from = source.empty() ? std::string(type) : source;
        Done = ::mount(from.c_str(), Dir.c_str(), type, 0, options) == 0;
    }
    ~Mounted() {
        if (Done) ::umount2(Dir.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    [[nodiscard]] bool Ok() const { return Done; }

  private:
    std::string Dir;
    bool Done = false;
};

// A command of the test's own (mkfs, setfattr, setfacl): whether it ran and
// succeeded.
bool Succeeds(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256] = {};
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

// Writes until the file system takes no more: ENOSPC for the next byte.
void Fill(const std::string& path) {
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(handle, 0);
    std::vector<char> chunk(1 << 20, 'f');
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
        while (::write(handle, chunk.data(), size) == static_cast<ssize_t>(size)) {}
    ::close(handle);
}

// A file system with no room for the new file (no inode left on tmpfs; XFS,
// the servers' default, full to the last block, which refuses the create
// itself): the run ends with the create's number, the old report whole and
// alone. Never a fall-back to writing in place that empties it.
TEST(Replacing, AFileSystemWithNoRoomForTheNewFileLeavesTheOldReport) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX file systems";
    const Sandbox box;
    const std::string old = ReportOf(box, TodaysLog(5));
    box.Write("activity.log", TodaysLog(3000));
    struct Case {
        const char* Name;
        const char* Type;
        const char* Options;
        bool Image; // an XFS image, loop-mounted
    };
    for (const Case c : {Case{"inodes", "tmpfs", "size=64k,nr_inodes=3", false},
                         Case{"xfs", "xfs", "loop", true}}) {
        std::string source;
        if (c.Image) {
            source = box.PathOf("xfs.img");
            ASSERT_EQ(::truncate(source.c_str(), 0), -1); // not there yet
            std::ofstream(source).close();
            ASSERT_EQ(::truncate(source.c_str(), 320L << 20), 0);
            if (!Succeeds("mkfs.xfs -q " + Quoted(source))) GTEST_SKIP() << "no mkfs.xfs here";
        }
        const Mounted mounted(box, c.Name, c.Type, c.Options, source);
        if (!mounted.Ok()) GTEST_SKIP() << "no " << c.Type << " can be mounted here";
        const std::string dir = c.Name;
        box.Write(dir + "/report.txt", old);
        if (c.Image) {
            Fill(box.PathOf(dir + "/filler"));
        } else {
            // The root and the report take two inodes; the third goes here.
            box.Write(dir + "/filler", "");
        }
        const auto before = box.Names();
        const Outcome run = RunMoxtru(box, {"../activity.log", "report.txt", "0"},
                                      {.Today = Today, .WorkDir = dir});
        EXPECT_EQ(run.Status, 5) << c.Name;
        EXPECT_EQ(run.Out, OutputLine("Runtime error 005 at 0003:0010.")) << c.Name;
        EXPECT_EQ(box.Read(dir + "/report.txt"), old) << c.Name;
        EXPECT_EQ(box.Names(), before) << c.Name;
    }
}

// The Windows program on a file system with no inode left for the new
// file: the create is refused with a full disk, which ends the run with
// 101 and leaves the old report whole, never emptied to be written in place.
TEST(Replacing, NoInodeForTheNewFileEndsAWindowsRunWithAFullDisk) {
    if (!WindowsProgram) GTEST_SKIP() << "the Windows host's number for it";
    const Sandbox box;
    const std::string old = ReportOf(box, TodaysLog(5));
    box.Write("activity.log", TodaysLog(3000));
    const Mounted mounted(box, "inodes", "tmpfs", "size=64k,nr_inodes=3");
    if (!mounted.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    box.Write("inodes/report.txt", old);
    box.Write("inodes/filler", ""); // the last inode
    const auto before = box.Names();
    const Outcome run = RunMoxtru(box, {"../activity.log", "report.txt", "0"},
                                  {.Today = Today, .WorkDir = "inodes"});
    EXPECT_EQ(run.Status, 101);
    EXPECT_EQ(run.Out, OutputLine("Runtime error 101 at 0003:0010."));
    EXPECT_EQ(box.Read("inodes/report.txt"), old);
    EXPECT_EQ(box.Names(), before);
}

// The old report's extended attributes go with it: one the new file lacks
// (a label, an access-control list, a user's) is given to it, by a run as
// root and by one that is not, and the report is replaced whole.
TEST(Replacing, AttributesOfTheOldReportAreKept) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX extended attributes";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    // tmpfs keeps labels (security.*), which a run as root may give.
    const Mounted mounted(box, "fs", "tmpfs", "size=4m,mode=0777");
    if (!mounted.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const char* label = "system_u:object_r:user_home_t:s0";
    struct Case {
        const char* Name;
        const char* Attribute;
        std::string Set; // the command that gives the old report its attribute
        bool AsNobody;
        bool Replaced;
    };
    const std::string fs = box.PathOf("fs") + "/";
    for (const Case& c : {
             Case{"labelled.txt", "security.selinux",
                  "setfattr -n security.selinux -v " + std::string(label) + " " + fs +
                      "labelled.txt",
                  false, true},
             Case{"labelled-other.txt", "security.selinux",
                  "setfattr -n security.selinux -v " + std::string(label) + " " + fs +
                      "labelled-other.txt",
                  true, true},
             Case{"acl.txt", "system.posix_acl_access", "setfacl -m u:65534:rw " + fs + "acl.txt",
                  false, true},
             Case{"marked.txt", "user.mark", "setfattr -n user.mark -v 1 " + fs + "marked.txt",
                  true, true},
         }) {
        box.Write(std::string("fs/") + c.Name, "old");
        if (c.AsNobody) {
            ASSERT_EQ(::chown((fs + c.Name).c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(Succeeds(c.Set)) << c.Set;
        const std::string before = Attribute(fs + c.Name, c.Attribute);
        const struct stat was = StatusOf(box, std::string("fs/") + c.Name);
        const Outcome run = RunMoxtru(box, {"../activity.log", c.Name, "0"},
                                      {.Today = Today, .WorkDir = "fs", .AsNobody = c.AsNobody});
        EXPECT_EQ(run.Status, 0) << c.Name;
        EXPECT_EQ(box.Read(std::string("fs/") + c.Name), report) << c.Name;
        const struct stat is = StatusOf(box, std::string("fs/") + c.Name);
        EXPECT_EQ(is.st_ino != was.st_ino, c.Replaced) << c.Name;
        EXPECT_EQ(is.st_mode, was.st_mode) << c.Name;
        EXPECT_EQ(is.st_uid, was.st_uid) << c.Name;
        EXPECT_EQ(Attribute(fs + c.Name, c.Attribute), before) << c.Name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.Dir() / "fs"),
                            std::filesystem::directory_iterator()),
              4);
}

// A directory's default access-control list never adds to what the old
// report allowed: the new report has the old one's mode and no list.
TEST(Replacing, ADirectorysDefaultAclIsNotGivenToAReportThatHadNone) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX access-control lists";
    const Sandbox box;
    const std::string log = TodaysLog(10);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    std::filesystem::create_directory(box.Dir() / "shared");
    if (!Succeeds("setfacl -d -m u:65534:rwx " + Quoted(box.PathOf("shared"))))
        GTEST_SKIP() << "no access-control lists here";
    ::umask(022);
    box.Write("report.txt", "old");
    std::filesystem::rename(box.PathOf("report.txt"), box.PathOf("shared/report.txt"));
    ASSERT_EQ(::chmod(box.PathOf("shared/report.txt").c_str(), 0640), 0);
    ASSERT_EQ(Attribute(box.PathOf("shared/report.txt"), "system.posix_acl_access"), "(none)");
    const Outcome run = RunMoxtru(box, {"../activity.log", "report.txt", "0"},
                                  {.Today = Today, .WorkDir = "shared"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(box.Read("shared/report.txt"), report);
    EXPECT_EQ(Attribute(box.PathOf("shared/report.txt"), "system.posix_acl_access"), "(none)");
    EXPECT_EQ(StatusOf(box, "shared/report.txt").st_mode & 07777, 0640u);
}

// A report bound over its name (the way a file is handed into a container):
// no rename can replace it, so the finished report is written over it
// where it stands, and nothing is left beside it.
TEST(Replacing, ABindMountedReportIsWrittenWhereItStands) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX bind mounts";
    const Sandbox box;
    const std::string log = TodaysLog(300);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    box.Write("outside.txt", std::string(100000, 'o'));
    std::filesystem::create_directory(box.Dir() / "inside");
    box.Write("inside/report.txt", "");
    if (::mount(box.PathOf("outside.txt").c_str(), box.PathOf("inside/report.txt").c_str(), nullptr,
                MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount can be made here";
    const Outcome run = RunMoxtru(box, {"../activity.log", "report.txt", "0"},
                                  {.Today = Today, .WorkDir = "inside"});
    const auto names = std::distance(std::filesystem::directory_iterator(box.Dir() / "inside"),
                                     std::filesystem::directory_iterator());
    ::umount2(box.PathOf("inside/report.txt").c_str(), MNT_DETACH);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(box.Read("outside.txt"), report);
    EXPECT_EQ(names, 1);
}

// A report of another user that a run as root replaces is made anew beside
// it, and given that user's owner, group and mode.
TEST(Replacing, AnotherUsersReportReplacedByRootKeepsItsOwner) {
    if (WindowsProgram || ::geteuid() != 0) GTEST_SKIP() << "a run as root on POSIX";
    const Sandbox box;
    const std::string log = TodaysLog(20);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    box.Write("report.txt", "old");
    ASSERT_EQ(::chown(box.PathOf("report.txt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(box.PathOf("report.txt").c_str(), 0640), 0);
    const struct stat before = StatusOf(box, "report.txt");
    const Outcome run = RunMoxtru(box, {"activity.log", "report.txt", "0"}, {.Today = Today});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(box.Read("report.txt"), report);
    const struct stat after = StatusOf(box, "report.txt");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// The children of this process's main thread, which runs RunMoxtru.
std::vector<pid_t> Children() {
    std::ifstream list("/proc/" + std::to_string(::getpid()) + "/task/" +
                       std::to_string(::getpid()) + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) children.push_back(child);
    return children;
}

// Whether the process holds a file of directory open for writing (the new
// report, which may have no name there yet), the pipe aside.
bool WritesIn(pid_t process, const std::string& directory, const std::string& pipe) {
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        if (target.starts_with(directory + "/") && target != pipe) return true;
    }
    return false;
}

// A run whose log is a pipe fed part of the log: once it writes a new file
// in directory beside the report, the action is taken with the run's
// process, then the pipe is closed and the run goes on to its end. Whether
// the action was taken; the run's outcome.
std::pair<bool, Outcome> HeldAtItsReport(const Sandbox& box, const std::string& report,
                                         const std::string& directory,
                                         const std::function<bool(pid_t)>& action) {
    const std::string fifo = box.PathOf("activity.fifo");
    std::filesystem::remove(fifo);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> taken = false;
    std::thread feeder([&] {
        const int pipe = ::open(fifo.c_str(), O_WRONLY);
        if (pipe < 0) return;
        const std::string part = TodaysLog(50);
        if (::write(pipe, part.data(), part.size()) == static_cast<ssize_t>(part.size())) {
            const auto writing = [&] {
                const std::vector<pid_t> children = Children();
                return children.size() == 1 && WritesIn(children[0], directory, fifo);
            };
            for (int wait = 0; wait < 2000 && !writing(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (writing()) taken = action(Children()[0]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(pipe);
    });
    const Outcome run = RunMoxtru(box, {fifo, report, "0"}, {.Today = Today, .TimeoutSeconds = 30});
    feeder.join();
    return {taken.load(), run};
}

// A run stopped while its report is written (a service stopped, a timeout,
// a hang-up) removes its unfinished file and ends by the same signal; the
// old report stays as it was. One killed outright leaves nothing either:
// its new file has no name until it is whole.
TEST(Replacing, AStoppingSignalRemovesTheUnfinishedFileAndEndsTheRunByIt) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX signals";
    const Sandbox box;
    box.Write("report.txt", "the old report\r\n");
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        const auto [sent, run] =
            HeldAtItsReport(box, "report.txt", box.Dir().string(),
                            [&](pid_t child) { return ::kill(child, signal) == 0; });
        ASSERT_TRUE(sent) << signal;
        EXPECT_EQ(run.Status, 1000 + signal) << signal;
        EXPECT_EQ(box.Read("report.txt"), "the old report\r\n") << signal;
        EXPECT_EQ(box.Names(), (std::vector<std::string>{"activity.fifo", "report.txt"})) << signal;
    }
    std::signal(SIGPIPE, previous);
}

// The report's directory moved away while the run writes: the new report
// cannot be put under a name that is gone, so the run ends with 3 (a
// missing directory part) and leaves nothing in the directory but the old
// report, wherever it now is.
TEST(Replacing, ADirectoryMovedDuringTheRunKeepsOnlyTheOldReport) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX directories renamed while open";
    const Sandbox box;
    std::filesystem::create_directory(box.Dir() / "reports");
    box.Write("reports/report.txt", "the old report\r\n");
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const auto [moved, run] =
        HeldAtItsReport(box, box.PathOf("reports/report.txt"), box.PathOf("reports"), [&](pid_t) {
            return ::rename(box.PathOf("reports").c_str(), box.PathOf("moved").c_str()) == 0;
        });
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(moved);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Out, OutputLine("Runtime error 003 at 0003:0050."));
    EXPECT_EQ(box.Read("moved/report.txt"), "the old report\r\n");
    EXPECT_EQ(box.Names(),
              (std::vector<std::string>{"activity.fifo", "moved", "moved/report.txt"}));
}

// A report's name as long as a directory holds (255 bytes, and 243, where
// the name beside would once have been too long) is replaced whole like
// any other: the name beside is of one length whatever the report's.
TEST(Replacing, AReportOfTheLongestNameIsReplacedWhole) {
    if (WindowsProgram) GTEST_SKIP() << "POSIX names of 255 bytes";
    const Sandbox box;
    const std::string log = TodaysLog(10);
    const std::string report = ReportOf(box, log);
    box.Write("activity.log", log);
    for (const std::size_t length : {std::size_t{243}, std::size_t{255}}) {
        const std::string name = std::string(length - 4, 'n') + ".txt";
        box.Write(name, "old");
        const struct stat before = StatusOf(box, name);
        const Outcome run = RunMoxtru(box, {"activity.log", name, "0"}, {.Today = Today});
        EXPECT_EQ(run.Status, 0) << length;
        EXPECT_EQ(box.Read(name), report) << length;
        EXPECT_NE(StatusOf(box, name).st_ino, before.st_ino) << length;
        EXPECT_EQ(box.Names(), (std::vector<std::string>{"activity.log", name})) << length;
        std::filesystem::remove(box.Dir() / name);
    }
}

} // namespace
