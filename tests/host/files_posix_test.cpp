// The POSIX host's files: the error table, its spellings of the names the
// shared cases use, and the edges of its own system.
#include "host/internal.h"
#include "host/posix/system_calls.h"
#include "tests/host/file_spellings.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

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

} // namespace
