// Micro-benchmarks of the inner loops: the line reader with the parser, the
// search (scanning and line by line), and date rendering.
#include "driver/driver.h"
#include "tests/support/fake_host.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// A log of 8 MiB in memory: 1000 days of lines, the wanted day last.
int MakeLog(std::size_t& bytes) {
    std::string log;
    for (int day = 0; log.size() < (8u << 20); ++day) {
        char line[96];
        const int n =
            std::snprintf(line, sizeof line, "2%05d 1405 %s SAMPLE.ZIP   Caller Number %d\r\n",
                          10000 + day / 150, day % 4 ? "D/L" : "U/L", day % 97);
        log.append(line, static_cast<std::size_t>(n));
    }
    log += "261222 2359 D/L LAST.ZIP     The Last Caller Of The Day\r\n";
    bytes = log.size();
    const int handle = ::memfd_create("activity.log", 0);
    if (::write(handle, log.data(), log.size()) != static_cast<ssize_t>(log.size())) std::abort();
    return handle;
}

struct Fixture {
    std::size_t Bytes = 0;
    int Handle = MakeLog(Bytes);
    std::vector<std::uint8_t> Buffer = std::vector<std::uint8_t>(LogBufferSize);
    RunState Run;

    void Rewind() {
        ::lseek(Handle, 0, SEEK_SET);
        Run = RunState{};
        Run.Host = &testing_support::FakeHost::Services();
        Run.Reader.Buffer = Buffer;
        Run.ActivityLog.Handle = Handle;
        Run.SinceKey = Text("261222");
    }
};

Fixture& Log() {
    static Fixture fixture;
    return fixture;
}

void ReadAndParse(benchmark::State& state) {
    Fixture& log = Log();
    for (auto _ : state) {
        log.Rewind();
        std::size_t callers = 0;
        do {
            ReadLogLine(log.Run);
            callers += ParseActivityLine(log.Run.CurrentLine).Caller.Size();
        } while (!log.Run.CurrentLine.Empty());
        benchmark::DoNotOptimize(callers);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.Bytes));
}
BENCHMARK(ReadAndParse);

template <bool (*Search)(RunState&)> void Find(benchmark::State& state) {
    Fixture& log = Log();
    for (auto _ : state) {
        log.Rewind();
        if (!Search(log.Run)) state.SkipWithError("the last line was not found");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.Bytes));
}
BENCHMARK(Find<FindStartLine>)->Name("FindStartLine/scanning");
BENCHMARK(Find<FindStartLineByLines>)->Name("FindStartLine/by-lines");

void Render(benchmark::State& state) {
    StartCaseFolding(nullptr);
    DaySerial serial = 0;
    const Picture picture(state.range(0) == 0 ? "yymmdd" : "www nnnnnnnnn dd, yyyy");
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderDate(picture, serial));
        serial = static_cast<DaySerial>((serial + 1) % (LastSerial + 1));
    }
}
BENCHMARK(Render)->Arg(0)->Arg(1)->Name("RenderDate");

} // namespace

BENCHMARK_MAIN();
