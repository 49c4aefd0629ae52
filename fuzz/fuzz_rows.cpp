// The report's rows over a log of any bytes, read through a buffer of any
// size the rows made in it can be: they must come to the bytes of each line
// read, cut and written alone. The input is repeated until the log is long
// enough to cross several buffers.
#include "fuzz/memory_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/reading_model.h"
#include "tests/support/row_model.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t bufferSize = 1024 + static_cast<std::size_t>(data[0] | data[1] << 8) % 3072;
    std::string log(reinterpret_cast<const char*>(data + 2), size - 2);
    while (log.size() < 3 * bufferSize) log += log;
    if (testing_support::ReadingModel{log}.ReadLine().empty()) return 0;

    const std::string directory = "/dev/shm/moxtru-fuzz-rows-" + std::to_string(::getpid());
    ::mkdir(directory.c_str(), 0700);
    const std::string logPath = directory + "/activity.log";
    const std::string reportPath = directory + "/report.txt";
    const std::string expectedPath = directory + "/expected.txt";
    // Nothing is left in /dev/shm, whichever way the target ends.
    const auto cleanUp = [&] {
        for (const std::string& path : {logPath, reportPath, expectedPath})
            std::remove(path.c_str());
        ::rmdir(directory.c_str());
    };
    const auto require = [&](bool condition) {
        if (condition) return;
        cleanUp();
        std::abort();
    };
    if (FILE* file = std::fopen(logPath.c_str(), "wb")) {
        std::fwrite(log.data(), 1, log.size(), file);
        std::fclose(file);
    }

    std::vector<std::uint8_t> buffer(bufferSize);
    RunState run = testing_support::FakeRun(buffer);
    require(host::OpenForReading(run.ActivityLog, logPath.c_str()) == 0);
    require(host::CreateText(run.ActivityReport, reportPath.c_str(), run.ActivityLog) == 0);
    ReadLogLine(run);
    WriteReportRows(run);
    require(host::CloseText(run.ActivityReport) == 0);
    require(host::CloseText(run.ActivityLog) == 0);

    RunState model = testing_support::FakeRun({});
    require(host::CreateText(model.ActivityReport, expectedPath.c_str(), {}) == 0);
    testing_support::WriteReportRowsByLines(model, log);
    require(host::CloseText(model.ActivityReport) == 0);

    require(fuzzing::FileBytes(reportPath) == fuzzing::FileBytes(expectedPath));
    cleanUp();
    return 0;
}
