// The whole run over an in-memory log of any bytes, with today and the
// number of days taken from the input: it must end as the rules allow, and
// a written report must have its frame, its trailer and nothing after.
#include "fuzz/memory_file.h"
#include "tests/support/fake_host.h"

#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

const std::string Trailer = "\r\n\\br                 Created by MOXTRU V1.2b from Dremmoth\r\n"
                            "\\br              " +
                            std::string(NoticeText) + "\\no\r\n\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    using testing_support::FakeHost;
    FakeHost::Reset();
    FakeHost::TodayIs = {1990 + data[0] % 100, 1 + data[1] % 12, 1 + data[2] % 31};
    const std::string days = std::to_string(static_cast<int>(data[3]) - 128);
    const std::string directory = "/dev/shm/moxtru-fuzz-" + std::to_string(::getpid());
    ::mkdir(directory.c_str(), 0700);
    const std::string log = directory + "/activity.log";
    const std::string report = directory + "/report.txt";
    {
        FILE* file = std::fopen(log.c_str(), "wb");
        std::fwrite(data + 4, 1, size - 4, file);
        std::fclose(file);
    }
    std::remove(report.c_str());

    const char* words[] = {log.c_str(), report.c_str(), days.c_str()};
    static std::uint8_t buffer[LogBufferSize];
    RunState run;
    run.Host = &FakeHost::Services();
    run.Args = {3, words};
    run.Reader.Buffer = buffer;
    int status = -1;
    try {
        ProcessActivityLog(run);
        FinishReport(run);
        status = 0;
    } catch (const testing_support::RunEnded& ended) {
        status = ended.Status;
    }
    for (const int handle : {run.ActivityLog.Handle, run.ActivityReport.Handle})
        if (handle >= 0) ::close(handle);

    const std::string written = fuzzing::FileBytes(report);
    const std::string logAfter = fuzzing::FileBytes(log);
    // Gone before any check can end the target, so that nothing is left in
    // /dev/shm whichever way it ends.
    std::remove(report.c_str());
    std::remove(log.c_str());
    ::rmdir(directory.c_str());
    Require(status == 0 || status == StatusNoMatch);
    if (status == StatusNoMatch) Require(written.empty());
    if (status == 0) {
        Require(written.compare(0, 2, "\r\n") == 0);
        Require(written.size() >= Trailer.size() &&
                written.compare(written.size() - Trailer.size(), Trailer.size(), Trailer) == 0);
    }
    Require(logAfter == std::string(reinterpret_cast<const char*>(data + 4), size - 4));
    return 0;
}
