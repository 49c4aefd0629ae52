// The POSIX host's files: the error table, its spellings of the names the
// shared cases use, and the edges of its own system.
#include "host/internal.h"
#include "host/posix/system_calls.h"
#include "tests/host/file_spellings.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

FileSpellings SpellingsIn(const Sandbox& box) {
    const std::string dir = box.Dir().string();
    const std::string up = dir + "/../" + box.Dir().filename().string();
    std::filesystem::create_hard_link(box.PathOf("activity.log"), box.PathOf("hard.log"));
    std::filesystem::create_symlink(box.PathOf("activity.log"), box.PathOf("symbolic.log"));
    box.Write("plain", "x");
    return {
        .Directory = {dir, dir + "/", dir + "/.", up},
        .ActivityLog = {box.PathOf("activity.log"), dir + "/./activity.log", dir + "//activity.log",
                        up + "/activity.log", box.PathOf("hard.log"), box.PathOf("symbolic.log")},
        .MissingFile = {box.PathOf("absent.log"), dir + "/./absent.log"},
        .MissingDirectory = {box.PathOf("no/such/dir/absent.log"), "/no-such-dir-at-all/absent.log",
                             box.PathOf("plain/below")},
        .Unnameable = {std::string(5000, 'a'), box.PathOf(std::string(300, 'r'))},
        .NullDevice = {"/dev/null"},
    };
}

} // namespace testing_support

namespace {

using testing_support::Sandbox;

TEST(ErrorNumbers, FollowTheHostTable) {
    struct Case {
        int Error;
        host::FileAction Action;
        std::uint16_t Number;
    };
    using A = host::FileAction;
    for (const Case& c : {Case{ENOTDIR, A::Open, 3},   Case{ENAMETOOLONG, A::Create, 3},
                          Case{ELOOP, A::Open, 3},     Case{EMFILE, A::Open, 4},
                          Case{ENFILE, A::Create, 4},  Case{EACCES, A::Open, 5},
                          Case{EPERM, A::Create, 5},   Case{EISDIR, A::Create, 5},
                          Case{ETXTBSY, A::Create, 5}, Case{EBUSY, A::Open, 5},
                          Case{ENOSPC, A::Create, 5},  Case{EDQUOT, A::Create, 5},
                          Case{ENOSPC, A::Write, 101}, Case{EDQUOT, A::Write, 101},
                          Case{EFBIG, A::Write, 101},  Case{EOVERFLOW, A::Open, 5},
                          Case{EOVERFLOW, A::Read, 5}, Case{EROFS, A::Create, 150},
                          Case{ENXIO, A::Open, 152},   Case{ENODEV, A::Open, 152},
                          Case{EIO, A::Read, 162},     Case{EIO, A::Write, 162},
                          Case{EINVAL, A::Close, 162}, Case{ENOENT, A::Create, 3}})
        EXPECT_EQ(host::ErrorNumberFor(c.Error, c.Action, "x"), c.Number) << c.Error;
}

TEST(TextFiles, ACharacterDeviceGetsEveryLineAtItsEnd) {
    host::TextFile full;
    ASSERT_EQ(host::CreateText(full, "/dev/full", host::TextFile{}), 0);
    EXPECT_TRUE(full.IsDevice);
    host::WriteText(full, "short");
    EXPECT_EQ(host::EndLine(full), 101);
    EXPECT_EQ(host::CloseText(full), 0);
}

// A write the system interrupts is made again, and nothing is lost or
// written twice, whichever way the line was put together.
int WritesSeen = 0;
long InterruptEveryOther(int handle, const void* from, std::size_t count) {
    if (++WritesSeen % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    return host::RealSystemCalls().Write(handle, from, count);
}

TEST(TextFiles, AnInterruptedWriteIsMadeAgain) {
    const Sandbox box;
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, box.PathOf("report").c_str(), host::TextFile{}), 0);
    host::SystemCalls interrupting = host::RealSystemCalls();
    interrupting.Write = InterruptEveryOther;
    host::UseSystemCalls(interrupting);
    std::string all;
    for (int i = 0; i < 60; ++i) {
        const std::string line(static_cast<std::size_t>(37 * i % 300),
                               static_cast<char>('a' + i % 26));
        if (i % 2 == 1) {
            host::WriteText(file, line);
            EXPECT_EQ(host::EndLine(file), 0) << "line " << i;
        } else {
            std::memcpy(host::LineSpace(file), line.data(), line.size());
            EXPECT_EQ(host::EndLineOf(file, line.size()), 0) << "line " << i;
        }
        all += line + "\r\n";
    }
    host::UseSystemCalls(host::RealSystemCalls());
    EXPECT_EQ(host::CloseText(file), 0);
    EXPECT_EQ(box.Read("report"), all);
    EXPECT_GT(WritesSeen, 100);
}

// ---- How a report is made: the calls seen through a table of our own ----------

// Every open and rename the host makes, with the mode each new file had on
// the disk the moment it was made; a call may be made to fail.
struct Made {
    std::string Name;
    int Flags = 0;
    unsigned ModeAtCreation = 0; // of a file the open created, else 0
};
std::vector<Made> Opens;
std::vector<std::pair<std::string, std::string>> Renames;
int FailBesideWith = 0;     // errno for every new file beside a name
int FailRenameWith = 0;     // errno for every rename
bool RandomMissing = false; // no random bytes at all
int TakenBesideNames = 0;   // so many new files beside find their name taken

bool CreatesNamed(int flags) {
    return (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0;
}
// A new file, with a name or (O_TMPFILE) without one.
bool Creates(int flags) {
    return CreatesNamed(flags) || (flags & O_TMPFILE) == O_TMPFILE;
}
std::vector<std::string> Linked; // every name tried for a file without one

int RecordingOpen(const char* name, int flags, unsigned mode) {
    if (Creates(flags) && FailBesideWith != 0) {
        Opens.push_back({name, flags, 0});
        errno = FailBesideWith;
        return -1;
    }
    if (CreatesNamed(flags) && TakenBesideNames > 0) {
        --TakenBesideNames;
        Opens.push_back({name, flags, 0});
        errno = EEXIST;
        return -1;
    }
    const int handle = host::RealSystemCalls().Open(name, flags, mode);
    struct stat status {};
    const bool created = handle >= 0 && Creates(flags) && ::fstat(handle, &status) == 0;
    Opens.push_back({name, flags, created ? static_cast<unsigned>(status.st_mode & 07777) : 0u});
    return handle;
}
// The whole path of a name in a directory held open.
std::string InDirectory(int directory, const char* name) {
    char path[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    return (length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "") + "/" + name;
}
int RecordingOpenAt(int directory, const char* name, int flags, unsigned mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        // Made for real in the directory, recorded by the directory's name.
        if (FailBesideWith != 0) {
            Opens.push_back({InDirectory(directory, name), flags, 0});
            errno = FailBesideWith;
            return -1;
        }
        const int handle = host::RealSystemCalls().OpenAt(directory, name, flags, mode);
        struct stat status {};
        const bool made = handle >= 0 && ::fstat(handle, &status) == 0;
        Opens.push_back({InDirectory(directory, name), flags,
                         made ? static_cast<unsigned>(status.st_mode & 07777) : 0u});
        return handle;
    }
    return RecordingOpen(InDirectory(directory, name).c_str(), flags, mode);
}
int RecordingLink(int handle, int directory, const char* name) {
    Linked.push_back(InDirectory(directory, name));
    if (TakenBesideNames > 0) {
        --TakenBesideNames;
        errno = EEXIST;
        return -1;
    }
    return host::RealSystemCalls().Link(handle, directory, name);
}
int RecordingRename(const char* from, const char* to) {
    Renames.emplace_back(from, to);
    if (FailRenameWith != 0) {
        errno = FailRenameWith;
        return -1;
    }
    return host::RealSystemCalls().Rename(from, to);
}
long MaybeRandom(void* into, std::size_t count) {
    if (RandomMissing) {
        errno = ENOSYS;
        return -1;
    }
    return host::RealSystemCalls().Random(into, count);
}

class Making : public ::testing::Test {
  protected:
    void SetUp() override {
        Opens.clear();
        Renames.clear();
        Linked.clear();
        FailBesideWith = 0;
        FailRenameWith = 0;
        RandomMissing = false;
        TakenBesideNames = 0;
        host::SystemCalls recording = host::RealSystemCalls();
        recording.Open = RecordingOpen;
        recording.OpenAt = RecordingOpenAt;
        recording.Link = RecordingLink;
        recording.Rename = RecordingRename;
        recording.Random = MaybeRandom;
        host::UseSystemCalls(recording);
    }
    void TearDown() override { host::UseSystemCalls(host::RealSystemCalls()); }

    // The report written whole: the create's number, then the close's.
    std::pair<std::uint16_t, std::uint16_t> Write(const std::string& name,
                                                  const std::string& text) {
        host::TextFile file;
        const std::uint16_t created = host::CreateText(file, name.c_str(), host::TextFile{});
        if (created != 0) return {created, 0};
        host::WriteText(file, text);
        const std::uint16_t ended = host::EndLine(file);
        const std::uint16_t closed = host::CloseText(file);
        return {created, ended != 0 ? ended : closed};
    }

    // The names tried beside the report, in order: a new file's, or those
    // given to a new file made without one.
    static std::vector<std::string> BesideNames() {
        std::vector<std::string> names;
        for (const Made& open : Opens)
            if (CreatesNamed(open.Flags)) names.push_back(open.Name);
        names.insert(names.end(), Linked.begin(), Linked.end());
        return names;
    }

    Sandbox Box;
};

// No room, no inode, no quota for the new file: the run ends with the
// create's number and the old report is as it was, never opened in place.
TEST_F(Making, ANewFileRefusedForWantOfRoomLeavesTheOldReportWhole) {
    for (const int error : {ENOSPC, EDQUOT, EIO}) {
        Box.Write("report.txt", "the old report\r\n");
        Opens.clear();
        FailBesideWith = error;
        const auto [created, closed] = Write(Box.PathOf("report.txt"), "new");
        EXPECT_EQ(created, host::ErrorNumberFor(error, host::FileAction::Create, "")) << error;
        EXPECT_NE(created, 0) << error;
        EXPECT_EQ(Box.Read("report.txt"), "the old report\r\n") << error;
        EXPECT_EQ(Box.Names(), std::vector<std::string>{"report.txt"}) << error;
        for (const Made& open : Opens) {
            EXPECT_NE(open.Name, Box.PathOf("report.txt")) << error << ": opened in place";
        }
    }
}

// A directory that takes no new name for its permissions leaves the report
// to be written where it stands.
TEST_F(Making, ANewFileRefusedForTheDirectorysPermissionsIsWrittenInPlace) {
    Box.Write("report.txt", "the old report\r\n");
    FailBesideWith = EACCES;
    EXPECT_EQ(Write(Box.PathOf("report.txt"), "new"),
              (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
    EXPECT_EQ(Box.Read("report.txt"), "new\r\n");
    EXPECT_TRUE(Renames.empty());
}

// A private report stays private while its replacement is written: the new
// file is its owner's alone from its creation, then gets the old mode.
TEST_F(Making, TheNewFileOfAPrivateReportIsItsOwnersAloneFromItsCreation) {
    const mode_t previous = ::umask(0);
    for (const unsigned mode : {0600u, 0640u, 0644u}) {
        Box.Write("report.txt", "old");
        ::chmod(Box.PathOf("report.txt").c_str(), mode);
        Opens.clear();
        Linked.clear();
        EXPECT_EQ(Write(Box.PathOf("report.txt"), "new").second, 0) << mode;
        const std::vector<std::string> beside = BesideNames();
        ASSERT_EQ(beside.size(), 1u) << mode;
        for (const Made& open : Opens) {
            if (Creates(open.Flags)) {
                EXPECT_EQ(open.ModeAtCreation, 0600u) << mode;
            }
        }
        struct stat after {};
        ASSERT_EQ(::stat(Box.PathOf("report.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
    }
    ::umask(previous);
}

// A first report, where no file stood, is made beside its name too and
// renamed in: a killed first run never leaves half a report under the name.
TEST_F(Making, AFirstReportIsMadeBesideItsNameAndRenamedIn) {
    const std::string name = Box.PathOf("first.txt");
    EXPECT_EQ(Write(name, "first"), (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
    const std::vector<std::string> beside = BesideNames();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_NE(beside[0], name);
    ASSERT_EQ(Renames.size(), 1u);
    EXPECT_EQ(Renames[0], std::make_pair(beside[0], name));
    for (const Made& open : Opens) {
        EXPECT_NE(open.Name, name) << "opened in place";
    }
    EXPECT_EQ(Box.Read("first.txt"), "first\r\n");
}

// The name beside, in the report's directory: ".moxtru-", eight random
// letters or digits that differ from run to run in every place, and ".tmp";
// without random bytes each try still takes another name.
TEST_F(Making, TheNameBesideHoldsEightRandomLettersThatChangeAtEveryTry) {
    const std::string name = Box.PathOf("r");
    for (const bool missing : {false, true}) {
        RandomMissing = missing;
        Opens.clear();
        Linked.clear();
        TakenBesideNames = 40;
        EXPECT_EQ(Write(name, "x").second, 0) << missing;
        const std::vector<std::string> beside = BesideNames();
        ASSERT_EQ(beside.size(), 41u) << missing;
        std::vector<std::set<char>> seen(host::BesideRandomLength);
        for (const std::string& tried : beside) {
            const std::string start = Box.Dir().string() + "/.moxtru-";
            ASSERT_EQ(tried.size(), start.size() + host::BesideRandomLength + 4) << tried;
            EXPECT_EQ(tried.substr(0, start.size()), start) << tried;
            EXPECT_EQ(tried.substr(tried.size() - 4), ".tmp") << tried;
            for (std::size_t i = 0; i < host::BesideRandomLength; ++i) {
                const char ch = tried[start.size() + i];
                EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) << tried;
                seen[i].insert(ch);
            }
        }
        EXPECT_EQ(std::set<std::string>(beside.begin(), beside.end()).size(), beside.size())
            << "a name tried twice, random bytes " << (missing ? "missing" : "there");
        // 41 draws of 36 letters: a place with fewer than 10 distinct ones is not random.
        for (std::size_t i = 0; i < host::BesideRandomLength; ++i) {
            EXPECT_GE(seen[i].size(), 10u) << "place " << i << (missing ? ", no random bytes" : "");
        }
    }
}

// A name no rename can replace (a file bound over it): the finished report
// is copied over the old one where it stands, the file beside removed.
TEST_F(Making, AReportWhoseRenameTheNameRefusesIsWrittenInPlace) {
    for (const int error : {EBUSY, EXDEV}) {
        Box.Write("report.txt", std::string(20000, 'o'));
        FailRenameWith = error;
        std::string text;
        for (int i = 0; i < 500; ++i) text += "row " + std::to_string(i) + " of the new report";
        EXPECT_EQ(Write(Box.PathOf("report.txt"), text),
                  (std::pair<std::uint16_t, std::uint16_t>{0, 0}))
            << error;
        EXPECT_EQ(Box.Read("report.txt"), text + "\r\n") << error;
        EXPECT_EQ(Box.Names(), std::vector<std::string>{"report.txt"}) << error;
    }
    // Any other refusal of the rename ends the run and keeps the old report.
    Box.Write("report.txt", "old");
    FailRenameWith = EIO;
    EXPECT_EQ(Write(Box.PathOf("report.txt"), "new").second, 162);
    EXPECT_EQ(Box.Read("report.txt"), "old");
    EXPECT_EQ(Box.Names(), std::vector<std::string>{"report.txt"});
}

// An attribute of the old report that the new file cannot be given (a
// label the run may not set) keeps the report where it stands, with it.
int RefuseToGive(int, const char*, const void*, std::size_t) {
    errno = EPERM;
    return -1;
}

TEST_F(Making, AnAttributeThatCannotBeGivenKeepsTheReportInPlace) {
    Box.Write("report.txt", "old");
    const std::string name = Box.PathOf("report.txt");
    if (::setxattr(name.c_str(), "user.mark", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    struct stat before {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    host::SystemCalls refusing = host::RealSystemCalls();
    refusing.Open = RecordingOpen;
    refusing.OpenAt = RecordingOpenAt;
    refusing.Link = RecordingLink;
    refusing.GiveAttribute = RefuseToGive;
    host::UseSystemCalls(refusing);
    EXPECT_EQ(Write(name, "new"), (std::pair<std::uint16_t, std::uint16_t>{0, 0}));
    struct stat after {};
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Box.Read("report.txt"), "new\r\n");
    char value[4] = {};
    EXPECT_EQ(::getxattr(name.c_str(), "user.mark", value, sizeof value), 1);
    EXPECT_EQ(Box.Names(), std::vector<std::string>{"report.txt"});
}

// A run that fails lets its unfinished file go entirely before the error
// line is written: removed and closed, so that on a full file system its
// blocks are free again for that line.
TEST_F(Making, AnUnfinishedFileDiscardedIsClosedAsWellAsRemoved) {
    Box.Write("report.txt", "old");
    host::TextFile file;
    ASSERT_EQ(host::CreateText(file, Box.PathOf("report.txt").c_str(), host::TextFile{}), 0);
    host::WriteText(file, std::string(1000, 'u'));
    ASSERT_EQ(host::EndLine(file), 0);
    const int handle = file.Handle;
    ASSERT_EQ(::fcntl(handle, F_GETFD) >= 0, true);
    host::DiscardUnfinished();
    errno = 0;
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(Box.Read("report.txt"), "old");
    EXPECT_EQ(Box.Names(), std::vector<std::string>{"report.txt"});
}

// Where the file system makes no file without a name, the new file has one
// from the start: a stopping signal then removes it, and the run dies by
// that signal.
int NoUnnamedFiles(int directory, const char* name, int flags, unsigned mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return host::RealSystemCalls().OpenAt(directory, name, flags, mode);
}

void StoppedWhileWriting(const std::string& name, int signal) {
    host::SystemCalls named = host::RealSystemCalls();
    named.OpenAt = NoUnnamedFiles;
    host::UseSystemCalls(named);
    host::TextFile file;
    if (host::CreateText(file, name.c_str(), host::TextFile{}) != 0) std::_Exit(3);
    host::WriteText(file, std::string(500, 'p'));
    if (host::EndLine(file) != 0) std::_Exit(4);
    ::raise(signal);
    std::_Exit(5); // not reached: the signal ends the process
}

TEST(StoppingSignals, RemoveANamedUnfinishedFileAndEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child works in this sandbox
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const Sandbox box;
        box.Write("report.txt", "old");
        EXPECT_EXIT(StoppedWhileWriting(box.PathOf("report.txt"), signal),
                    ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_EQ(box.Names(), std::vector<std::string>{"report.txt"}) << signal;
        EXPECT_EQ(box.Read("report.txt"), "old") << signal;
    }
}

// Where new files must have names, a run killed outright leaves one; the
// next run removes a dead run's, and never a live run's (locked) nor one
// just made (which its run is about to lock), nor anything not of its own
// naming.
TEST(Leftovers, OfDeadRunsAreRemovedAndNoOtherFile) {
    const Sandbox box;
    box.Write("report.txt", "old");
    const auto old = [&](const std::string& name) {
        box.Write(name, "left over");
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, box.PathOf(name).c_str(), times, 0), 0);
    };
    old(".moxtru-deadrun1.tmp");
    old(".moxtru-liverun1.tmp");
    old(".moxtru-short.tmp");
    old("report.txt.k3v9x0qa.tmp");
    box.Write(".moxtru-justmade.tmp", "");
    const int live = ::open(box.PathOf(".moxtru-liverun1.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    host::SystemCalls named = host::RealSystemCalls();
    named.OpenAt = NoUnnamedFiles;
    host::UseSystemCalls(named);
    host::TextFile file;
    const std::uint16_t created =
        host::CreateText(file, box.PathOf("report.txt").c_str(), host::TextFile{});
    host::WriteText(file, "new");
    const std::uint16_t ended = host::EndLine(file);
    const std::uint16_t closed = host::CloseText(file);
    host::UseSystemCalls(host::RealSystemCalls());
    ::close(live);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(box.Read("report.txt"), "new\r\n");
    EXPECT_EQ(box.Names(), (std::vector<std::string>{".moxtru-justmade.tmp", ".moxtru-liverun1.tmp",
                                                     ".moxtru-short.tmp", "report.txt",
                                                     "report.txt.k3v9x0qa.tmp"}));
}

} // namespace
