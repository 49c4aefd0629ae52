// Micro-benchmarks of the inner loops: the line reader with the parser, the
// rows, the search (scanning and line by line), and date rendering.
#include "driver/driver.h"
#include "driver/scan.h"
#include "host/posix/system_calls.h"
#include "tests/support/fake_host.h"
#include "tests/support/line_search.h"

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

// The rows' loop alone: every line of the log a row, handed 128 bytes at a
// time to a write that takes them and does nothing, so that only the
// program's own work is timed.
void Rows(benchmark::State& state) {
    Fixture& log = Log();
    host::SystemCalls calls = host::RealSystemCalls();
    calls.Write = [](int, const void*, std::size_t count) { return static_cast<long>(count); };
    host::UseSystemCalls(calls);
    for (auto _ : state) {
        log.Rewind();
        log.Run.ColourStep = 1;
        log.Run.ActivityReport.Handle = log.Handle; // never really written
        log.Run.ActivityReport.Writing = true;
        ReadLogLine(log.Run);
        WriteReportRows(log.Run);
    }
    host::UseSystemCalls(host::RealSystemCalls());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.Bytes));
}
BENCHMARK(Rows)->Name("WriteReportRows/no-writes");

template <bool (*Search)(RunState&)> void Find(benchmark::State& state) {
    Fixture& log = Log();
    for (auto _ : state) {
        log.Rewind();
        if (!Search(log.Run)) state.SkipWithError("the last line was not found");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.Bytes));
}
BENCHMARK(Find<FindStartLine>)->Name("FindStartLine/scanning");
BENCHMARK(Find<testing_support::FindStartLineByLines>)->Name("FindStartLine/by-lines");

// The scan alone, in cache: 1 MiB of the log, where the key never stands,
// with the widest step held at each kind in turn.
void Scan(benchmark::State& state) {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> log(1u << 20);
        std::size_t ignored = 0;
        const int handle = MakeLog(ignored);
        if (::pread(handle, log.data(), log.size(), 0) != static_cast<ssize_t>(log.size()))
            std::abort();
        ::close(handle);
        return log;
    }();
    const auto step = static_cast<ScanStep>(state.range(0));
    if (UseWidestStepUpTo(step) != step) state.SkipWithError("this processor lacks the step");
    const std::uint8_t key[] = {'9', '9', '1', '2', '3', '1'};
    for (auto _ : state)
        benchmark::DoNotOptimize(FindKeyOrEnd(bytes.data() + 1, bytes.data() + bytes.size(), key));
    UseWidestStepUpTo(ScanStep::Avx512Bw);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(Scan)
    ->Arg(static_cast<int>(ScanStep::Bytes))
    ->Arg(static_cast<int>(ScanStep::Sse2OrNeon))
    ->Arg(static_cast<int>(ScanStep::Avx2))
    ->Arg(static_cast<int>(ScanStep::Avx512Bw))
    ->Name("FindKeyOrEnd/in-cache/step");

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
