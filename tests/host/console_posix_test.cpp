// The screen's lines and the answers' lines, through the host's table of
// system calls: a write that takes part of a line goes on from where it
// stopped, whatever piece it stopped in.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// A stand-in for writev that takes at most Most bytes a call, after
// Interruptions calls refused as interrupted, and keeps what it took by handle.
struct Stingy {
    std::size_t Most = 1;
    int Interruptions = 0;
    std::string Taken[3];
};
Stingy Writes;

long TakeSome(int handle, const iovec* parts, int count) {
    if (Writes.Interruptions > 0) {
        --Writes.Interruptions;
        errno = EINTR;
        return -1;
    }
    std::size_t took = 0;
    for (int i = 0; i < count && took < Writes.Most; ++i) {
        const std::size_t part = std::min(parts[i].iov_len, Writes.Most - took);
        Writes.Taken[handle].append(static_cast<const char*>(parts[i].iov_base), part);
        took += part;
    }
    return static_cast<long>(took);
}

long TakeNothing(int, const iovec*, int) {
    return 0;
}

void UseWrite(long (*write)(int, const iovec*, int)) {
    host::SystemCalls calls = host::RealSystemCalls();
    calls.WriteParts = write;
    host::UseSystemCalls(calls);
}

struct ShortCase {
    std::size_t Most;
    int Interruptions;
};

TEST(ScreenWrites, AShortWriteGoesOnFromWhereItStopped) {
    // One byte a write; a few, so that a write ends inside a piece and on a
    // piece's end; all at once after being interrupted.
    for (const ShortCase& c :
         {ShortCase{1, 0}, ShortCase{2, 0}, ShortCase{3, 2}, ShortCase{5, 0}, ShortCase{1000, 1}}) {
        Writes = {c.Most, c.Interruptions, {}};
        UseWrite(TakeSome);
        host::WriteScreenLine({"MOXTRU ", "is now processing ", "a.log"});
        const std::uint16_t answered = host::WriteOutputLine("moxtru --help");
        host::UseSystemCalls(host::RealSystemCalls());
        EXPECT_EQ(Writes.Taken[STDERR_FILENO], "MOXTRU is now processing a.log\n") << c.Most;
        EXPECT_EQ(Writes.Taken[STDOUT_FILENO], "moxtru --help\n") << c.Most;
        EXPECT_EQ(answered, 0) << c.Most;
    }
}

TEST(ScreenWrites, AnAnswerThatNoWriteTakesIsAFullDevice) {
    UseWrite(TakeNothing);
    const std::uint16_t answered = host::WriteOutputLine("moxtru 1.3.0");
    host::UseSystemCalls(host::RealSystemCalls());
    EXPECT_EQ(answered, host::DiskFull);
}

} // namespace
