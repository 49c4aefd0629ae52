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
#include <cstring>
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

// The scans alone, in cache: 1 MiB of the log, with the widest step held
// at each kind in turn.
const std::vector<std::uint8_t>& InCache() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> log(1u << 20);
        std::size_t ignored = 0;
        const int handle = MakeLog(ignored);
        if (::pread(handle, log.data(), log.size(), 0) != static_cast<ssize_t>(log.size()))
            std::abort();
        ::close(handle);
        return log;
    }();
    return bytes;
}

// Holds the scans at the benchmark's step for as long as it runs.
struct HeldStep {
    explicit HeldStep(benchmark::State& state) {
        const auto step = static_cast<ScanStep>(state.range(0));
        if (UseWidestStepUpTo(step) != step) state.SkipWithError("this processor lacks the step");
    }
    ~HeldStep() { UseWidestStepUpTo(ScanStep::Avx512Bw); }
    HeldStep(const HeldStep&) = delete;
    HeldStep& operator=(const HeldStep&) = delete;
};

void EveryStep(benchmark::internal::Benchmark* benchmark) {
    for (const ScanStep step :
         {ScanStep::Bytes, ScanStep::Sse2OrNeon, ScanStep::Avx2, ScanStep::Avx512Bw})
        benchmark->Arg(static_cast<int>(step));
}

// The search where the key never stands: the whole megabyte in one call.
void Scan(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = InCache();
    const HeldStep held(state);
    const std::uint8_t key[] = {'9', '9', '1', '2', '3', '1'};
    for (auto _ : state)
        benchmark::DoNotOptimize(FindKeyOrEnd(bytes.data() + 1, bytes.data() + bytes.size(), key));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(Scan)->Apply(EveryStep)->Name("FindKeyOrEnd/in-cache/step");

// The reader's marks, a window of 1 KiB at a time.
void Marks(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = InCache();
    const HeldStep held(state);
    constexpr std::size_t Words = 16;
    std::uint64_t marks[Words];
    for (auto _ : state)
        for (std::size_t at = 0; at + 64 * Words <= bytes.size(); at += 64 * Words) {
            MarkLineStops(bytes.data() + at, marks, Words);
            benchmark::DoNotOptimize(marks);
        }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(Marks)->Apply(EveryStep)->Name("MarkLineStops/in-cache/step");

// The reader's way through lines it cannot take in place: one call a line.
void Stops(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = InCache();
    const HeldStep held(state);
    const std::uint8_t* const end = bytes.data() + bytes.size();
    for (auto _ : state)
        for (const std::uint8_t* at = bytes.data(); at != end; ++at) {
            at = FindLineStop(at, end);
            benchmark::DoNotOptimize(at);
            if (at == end) break;
        }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(Stops)->Apply(EveryStep)->Name("FindLineStop/by-lines/step");

// Out of cache, beside the machine's memory speed: 256 MiB of the log,
// searched with the widest step, and the same bytes read by the C
// library's memchr for a byte that is never there.
const std::vector<std::uint8_t>& OutOfCache() {
    static const std::vector<std::uint8_t> bytes = [] {
        const std::vector<std::uint8_t>& block = InCache();
        std::vector<std::uint8_t> log;
        log.reserve(256u << 20);
        while (log.size() < log.capacity()) log.insert(log.end(), block.begin(), block.end());
        return log;
    }();
    return bytes;
}

void ScanOutOfCache(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = OutOfCache();
    const std::uint8_t key[] = {'9', '9', '1', '2', '3', '1'};
    for (auto _ : state)
        benchmark::DoNotOptimize(FindKeyOrEnd(bytes.data() + 1, bytes.data() + bytes.size(), key));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(ScanOutOfCache)->Name("FindKeyOrEnd/out-of-cache/widest");

void MemoryRead(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = OutOfCache();
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(bytes.data(), 0xFF, bytes.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(MemoryRead)->Name("memchr/out-of-cache");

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
