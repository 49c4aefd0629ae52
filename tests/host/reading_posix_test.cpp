// The log read on through ReadOn: through the buffer until a read fills it,
// then mapped a window at a time where the file and its file system allow,
// the same bytes either way.
#include "host/internal.h"
#include "host/posix/system_calls.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace {

using testing_support::Sandbox;

// How the table's mapping of a file answers.
int MapRefusal = 0; // errno of a refused mapping; 0: the real one
int FileMaps = 0;   // mappings of a file asked for

void* CountedMap(void* at, std::size_t length, int protection, int flags, int handle,
                 off_t offset) {
    if (handle >= 0) {
        ++FileMaps;
        if (MapRefusal != 0) {
            errno = MapRefusal;
            return MAP_FAILED;
        }
    }
    return host::RealSystemCalls().Map(at, length, protection, flags, handle, offset);
}

struct ReadAll {
    std::uint16_t Error = 0;
    std::string Bytes;
};

// Every byte of the file read on with nothing kept, or the first failure.
ReadAll ReadOnToTheEnd(const char* name, std::size_t bufferSize) {
    host::TextFile file;
    ReadAll all;
    all.Error = host::OpenForReading(file, name);
    std::vector<std::uint8_t> buffer(bufferSize);
    host::HeldBytes held;
    while (all.Error == 0 && all.Bytes.size() < (std::size_t{1} << 24)) {
        all.Error = host::ReadOn(file, buffer, 0, held);
        if (held.End == held.Start) break;
        all.Bytes.append(reinterpret_cast<const char*>(held.Data + held.Start),
                         held.End - held.Start);
    }
    EXPECT_EQ(host::CloseText(file), 0);
    return all;
}

TEST(ReadOn, MapsAPlainFileOnceABufferIsFullAndReadsOnWhereItCannot) {
    const Sandbox box;
    std::string log;
    for (int i = 0; log.size() < 300000; ++i)
        log += "261222 1200 D/L " + std::to_string(i) + "\r\n";
    box.Write("activity.log", log);
    host::SystemCalls calls = host::RealSystemCalls();
    calls.Map = CountedMap;
    host::UseSystemCalls(calls);
    host::UseMapWindow(65536);
    struct Case {
        std::string Name;
        std::size_t Buffer;
        int Refusal;
        std::uint16_t Error; // 0: every byte read
        bool Mapped;
    };
    const std::vector<Case> cases = {
        {"a log within its buffer is only read", 400000, 0, 0, false},
        {"a larger one is mapped after its first read", 4096, 0, 0, true},
        {"a file system that maps nothing is read on", 4096, ENODEV, 0, true},
        {"any other refusal is the read's failure", 4096, EIO, 162, true},
    };
    for (const Case& c : cases) {
        MapRefusal = c.Refusal;
        FileMaps = 0;
        const ReadAll all = ReadOnToTheEnd(box.PathOf("activity.log").c_str(), c.Buffer);
        EXPECT_EQ(all.Error, c.Error) << c.Name;
        if (c.Error == 0) {
            EXPECT_EQ(all.Bytes, log) << c.Name;
        }
        EXPECT_EQ(FileMaps > 0, c.Mapped) << c.Name;
        // Mapped to the end, a window at a time: more than one of them.
        if (c.Mapped && c.Refusal == 0) {
            EXPECT_GT(FileMaps, 2) << c.Name;
        }
    }
    // A device that fills every buffer is never mapped.
    MapRefusal = 0;
    FileMaps = 0;
    host::TextFile zero;
    ASSERT_EQ(host::OpenForReading(zero, "/dev/zero"), 0);
    std::vector<std::uint8_t> buffer(4096);
    host::HeldBytes held;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(host::ReadOn(zero, buffer, 0, held), 0);
        EXPECT_EQ(held.Data, buffer.data());
        EXPECT_EQ(held.End, buffer.size());
    }
    EXPECT_EQ(FileMaps, 0);
    EXPECT_EQ(host::CloseText(zero), 0);
    host::UseMapWindow(host::ProgramMapWindow);
    host::UseSystemCalls(host::RealSystemCalls());
}

// The threads of this process.
int Threads() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator{}));
}

// The count once it has come down to wanted, or after two seconds: under an
// emulator a thread that has been joined can stay listed a moment longer
// (seen under qemu-ppc64le), where the kernel's own thread is gone at once.
int ThreadsOnceDownTo(int wanted) {
    int count = Threads();
    for (int tries = 0; count > wanted && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = Threads();
    }
    return count;
}

TEST(ReadOn, BringsPagesInWithAThreadUntilTheSearchIsOverThenReadsOnInOne) {
    const Sandbox box;
    std::string log;
    for (int i = 0; log.size() < 600000; ++i) log += "261222 1200 U/L " + std::to_string(i) + "\n";
    box.Write("activity.log", log);
    host::UseMapWindow(65536);
    host::TextFile file;
    ASSERT_EQ(host::OpenForReading(file, box.PathOf("activity.log").c_str()), 0);
    std::vector<std::uint8_t> buffer(4096);
    host::HeldBytes held;
    std::string bytes;
    // Whatever an earlier case started is over first.
    host::StopReadingAhead();
    const int alone = Threads();
    // Read on until the log is mapped, and a window or two after.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(host::ReadOn(file, buffer, 0, held), 0);
        bytes.append(reinterpret_cast<const char*>(held.Data + held.Start), held.End - held.Start);
    }
    EXPECT_EQ(Threads(), alone + 1) << "the helper brings the next window in";
    host::StopReadingAhead();
    EXPECT_EQ(ThreadsOnceDownTo(alone), alone) << "and has ended once the search is over";
    while (held.End != held.Start) {
        ASSERT_EQ(host::ReadOn(file, buffer, 0, held), 0);
        bytes.append(reinterpret_cast<const char*>(held.Data + held.Start), held.End - held.Start);
    }
    EXPECT_EQ(bytes, log);
    EXPECT_EQ(Threads(), alone);
    EXPECT_EQ(host::CloseText(file), 0);
    host::UseMapWindow(host::ProgramMapWindow);
}

} // namespace
