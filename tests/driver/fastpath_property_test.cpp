// The fast paths against the plain reading rules, over many random logs:
// the buffered reader at every small buffer size against a byte-by-byte
// model, and the scanning search against the line-by-line one at every
// buffer size it takes, so that the key, line ends and CR LF pairs fall on
// every read-buffer boundary.
#include "driver/driver.h"
#include "driver/scan.h"
#include "host/internal.h"
#include "tests/support/fake_host.h"
#include "tests/support/line_search.h"
#include "tests/support/reading_model.h"
#include "tests/support/row_model.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

static const char* NameOf(ScanStep step) {
    static const char* const names[] = {"Bytes", "Sse2OrNeon", "Avx2", "Avx512Bw"};
    return names[static_cast<int>(step)];
}

// How a kind of step shows in a failure.
void PrintTo(ScanStep step, std::ostream* out) {
    *out << NameOf(step);
}

namespace {

using testing_support::FakeRun;
using testing_support::FindStartLineByLines;
using testing_support::ScanningSearchApplies;
using testing_support::WriteReportRowsByLines;
using ModelReader = testing_support::ReadingModel;
using testing_support::Sandbox;

std::string RandomLog(std::mt19937& random, const std::string& key) {
    std::string log;
    const int lines = std::uniform_int_distribution<int>(0, 40)(random);
    const char* const ends[] = {"\r\n", "\r", "\n", "\r\n", "\n\r", ""};
    for (int i = 0; i < lines; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        if (kind <= 2)
            log += key; // the wanted day
        else if (kind == 3)
            log += key.substr(0, 5); // almost
        else if (kind == 4)
            log += key.substr(1) + "x"; // shifted
        const int length = kind == 5 ? std::uniform_int_distribution<int>(250, 300)(random)
                                     : std::uniform_int_distribution<int>(0, 60)(random);
        for (int j = 0; j < length; ++j) {
            const int pick = std::uniform_int_distribution<int>(0, 99)(random);
            if (pick < 40)
                log += key[static_cast<std::size_t>(pick % 6)];
            else if (pick < 43)
                log += '\r';
            else if (pick < 46)
                log += '\n';
            else if (pick == 46 && std::uniform_int_distribution<int>(0, 30)(random) == 0)
                log += '\x1A';
            else
                log += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        log += ends[std::uniform_int_distribution<int>(0, 5)(random)];
    }
    return log;
}

struct Opened {
    std::vector<std::uint8_t> Buffer;
    RunState Run;
    explicit Opened(const std::string& path, std::size_t size)
        : Buffer(size), Run(FakeRun(Buffer)) {
        EXPECT_EQ(host::OpenForReading(Run.ActivityLog, path.c_str()), 0);
    }
    ~Opened() { EXPECT_EQ(host::CloseText(Run.ActivityLog), 0); }
};

std::vector<std::size_t> BufferSizes(std::size_t window) {
    if (window != 0) return {1, 2, 16, 17, 80, 257};
    std::vector<std::size_t> sizes;
    for (std::size_t size = 1; size <= 80; ++size) sizes.push_back(size);
    for (std::size_t size : {127u, 128u, 255u, 256u, 257u, 4096u}) sizes.push_back(size);
    sizes.push_back(LogBufferSize);
    return sizes;
}

// Where the system maps files, a log that fills the reader's buffer is
// mapped from there on, a window at a time: read through the buffer alone
// (0), windows that bring a few bytes each, so that their edges fall
// everywhere among a small log's lines, and the program's own. A host
// that maps no log reads through the buffer alone, once.
// Mapped, a few buffer sizes are enough, as the buffer is filled once.
const std::size_t MapWindows[] = {0, 5, 61, 1100, host::ProgramMapWindow};

// The window size for a scope, the program's own after it.
struct MapWindowOf {
    explicit MapWindowOf(std::size_t bytes) { host::UseMapWindow(bytes); }
    ~MapWindowOf() { host::UseMapWindow(host::ProgramMapWindow); }
    MapWindowOf(const MapWindowOf&) = delete;
    MapWindowOf& operator=(const MapWindowOf&) = delete;
};

TEST(FastPaths, TheBufferedReaderFollowsTheReadingRulesAtEveryBufferSize) {
    std::mt19937 random(20261222);
    const Sandbox box;
    for (int round = 0; round < 150; ++round) {
        const std::string log = RandomLog(random, "261222");
        box.Write("activity.log", log);
        std::vector<std::string> expected;
        ModelReader model{log};
        do {
            const std::string line = model.ReadLine();
            expected.push_back(line + (model.AtEnd() ? "|end" : "|more"));
        } while (!model.AtEnd());
        for (const std::size_t window : MapWindows)
            for (const std::size_t size : BufferSizes(window)) {
                if (window != 0 && !host::MapsLogs()) continue;
                const MapWindowOf mapping(window);
                Opened opened(box.PathOf("activity.log"), size);
                std::vector<std::string> seen;
                do {
                    ReadLogLine(opened.Run);
                    seen.push_back(std::string(opened.Run.CurrentLine.View()) +
                                   (LogAtEnd(opened.Run) ? "|end" : "|more"));
                } while (!LogAtEnd(opened.Run));
                ASSERT_EQ(seen.size(), expected.size())
                    << "round " << round << ", buffer " << size << ", window " << window;
                for (std::size_t i = 0; i < seen.size(); ++i)
                    ASSERT_EQ(seen[i], expected[i]) << "line " << i << ", round " << round
                                                    << ", buffer " << size << ", window " << window;
            }
    }
}

TEST(FastPaths, TheScanningSearchFindsWhatReadingEveryLineFinds) {
    std::mt19937 random(7);
    const Sandbox box;
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string key =
            round % 7 == 0 ? "      " : "2612" + std::to_string(10 + round % 20);
        const std::string log = RandomLog(random, key);
        box.Write("activity.log", log);

        // The model: line by line, the comparison before the end test.
        ModelReader model{log};
        bool modelFound = false;
        std::vector<std::string> after; // the found line and the three after it
        for (;;) {
            const std::string line = model.ReadLine();
            if (line.substr(0, 6) == key) {
                modelFound = true;
                after.push_back(line);
                for (int i = 0; i < 3; ++i) after.push_back(model.ReadLine());
                break;
            }
            if (model.AtEnd()) break;
        }
        found += modelFound;

        for (const std::size_t window : MapWindows)
            for (const std::size_t size : BufferSizes(window)) {
                for (const bool scanning : {true, false}) {
                    // Below its buffer size the scanning search is never asked.
                    if (scanning && !ScanningSearchApplies(size, key)) continue;
                    if (window != 0 && !host::MapsLogs()) continue;
                    const MapWindowOf mapping(window);
                    Opened opened(box.PathOf("activity.log"), size);
                    opened.Run.SinceKey = Text(key);
                    const bool hit =
                        scanning ? FindStartLine(opened.Run) : FindStartLineByLines(opened.Run);
                    ASSERT_EQ(hit, modelFound)
                        << "round " << round << ", buffer " << size << ", window " << window
                        << (scanning ? ", scanning" : ", by lines");
                    if (!hit) continue;
                    std::vector<std::string> seen = {std::string(opened.Run.CurrentLine.View())};
                    for (int i = 0; i < 3; ++i) {
                        ReadLogLine(opened.Run);
                        seen.push_back(std::string(opened.Run.CurrentLine.View()));
                    }
                    ASSERT_EQ(seen, after)
                        << "round " << round << ", buffer " << size << ", window " << window;
                }
            }
    }
    EXPECT_GT(found, 200) << "the random logs must find the key often enough to test it";
    EXPECT_LT(found, 390) << "and miss it often enough";
}

// Lines as the log keeps them, with what the rows must take care of among
// them: blank and empty callers, lines that end before the caller's column,
// lines of 254 to 256 characters and longer ones, stray line ends inside a
// line, the kinds of line end, and rarely an empty line, which ends the
// report. LF CR reads as a line end and an empty line, so it ends only the
// log. In every third log byte 26 stands somewhere with at least a kilobyte
// after it, where the rows made in the buffer meet it.
std::string RowLog(std::mt19937& random, int round) {
    const auto pick = [&random](int highest) {
        return std::uniform_int_distribution<int>(0, highest)(random);
    };
    const auto text = [&pick](int size, char low, int span) {
        std::string chars;
        for (int i = 0; i < size; ++i) chars += static_cast<char>(low + pick(span));
        return chars;
    };
    const char* const activities[] = {"U/L", "D/L", "V/W", "U/l"};
    const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n"};
    std::string log;
    const int lines = 20 + pick(300);
    for (int i = 0; i < lines; ++i) {
        std::string line = text(6, '0', 9) + ' ' + text(4, '0', 9) + ' ' + activities[pick(3)] +
                           ' ' + text(12, '!', 90) + ' ';
        const int kind = pick(19);
        if (kind == 0)
            line += std::string(static_cast<std::size_t>(pick(25)), ' ');
        else if (kind == 1)
            line += text(200 + pick(60), ' ', 200);
        else if (kind == 2)
            line.resize(static_cast<std::size_t>(1 + pick(28)));
        else if (kind == 4)
            line += text(254 + pick(2) - static_cast<int>(line.size()), ' ', 200);
        else
            line += std::string(static_cast<std::size_t>(pick(1) * pick(3)), ' ') +
                    text(1 + pick(60), ' ', 220);
        if (kind == 3)
            line[static_cast<std::size_t>(pick(static_cast<int>(line.size()) - 1))] =
                "\r\n"[pick(1)];
        if (i > 0 && pick(999) == 0) line.clear();
        log += line + (i + 1 == lines && pick(3) == 0 ? "\n\r" : ends[pick(4)]);
    }
    if (round % 3 == 0 && log.size() > 4096) {
        const auto last = static_cast<int>(log.size()) - 1024 - 1;
        log[static_cast<std::size_t>(last / 4 + pick(last - last / 4))] = '\x1A';
    }
    return log;
}

// Windows of a kilobyte up, so that lines are taken in place in each:
// a window shorter than a line's reach would take none.
const std::size_t RowWindows[] = {0, 1100, 4096, host::ProgramMapWindow};

TEST(FastPaths, RowsMadeInTheBufferAreTheRowsOfEachLineCutAlone) {
    std::mt19937 random(1224);
    const Sandbox box;
    std::uint64_t fromBuffer = 0;
    std::uint64_t fromLines = 0;
    for (int round = 0; round < 120; ++round) {
        std::string log = RowLog(random, round);
        if (log[0] == '\r' || log[0] == '\n' || log[0] == '\x1A') log.insert(0, "9");
        box.Write("activity.log", log);
        RunState model = FakeRun({});
        ASSERT_EQ(host::CreateText(model.ActivityReport, box.PathOf("expected").c_str(), {}), 0);
        WriteReportRowsByLines(model, log);
        ASSERT_EQ(host::CloseText(model.ActivityReport), 0);
        const std::string expected = box.Read("expected");
        for (const std::size_t window : RowWindows)
            for (const std::size_t size : {1024u, 1025u, 1100u, 1500u, 4096u, 65536u}) {
                if (window != 0 && !host::MapsLogs()) continue;
                const MapWindowOf mapping(window);
                Opened opened(box.PathOf("activity.log"), size);
                ASSERT_EQ(host::CreateText(opened.Run.ActivityReport, box.PathOf("report").c_str(),
                                           opened.Run.ActivityLog),
                          0);
                ReadLogLine(opened.Run); // the start line, as the search leaves it
                WriteReportRows(opened.Run);
                ASSERT_EQ(host::CloseText(opened.Run.ActivityReport), 0);
                ASSERT_EQ(box.Read("report"), expected)
                    << "round " << round << ", buffer " << size << ", window " << window;
                fromBuffer += opened.Run.RowsFromBuffer;
                fromLines += opened.Run.RowsFromLines;
            }
    }
    // Both ways must have made rows enough for the comparison to hold them.
    std::printf("rows made in the buffer: %llu, line by line: %llu\n",
                static_cast<unsigned long long>(fromBuffer),
                static_cast<unsigned long long>(fromLines));
    const std::uint64_t rows = fromBuffer + fromLines;
    EXPECT_GT(rows, 50000U);
    EXPECT_GE(4 * fromBuffer, rows);
    EXPECT_GE(4 * fromLines, rows);
}

// Line ends, whole keys, near keys and the key's own bytes, so that
// candidates are common; byte 26 is as common as a line end in some
// rounds, rare in others and absent in the rest, so that the search meets
// it in every lane and also runs whole blocks.
std::vector<std::uint8_t> ScanBytes(std::mt19937& random, const std::uint8_t* key, int round) {
    const auto pick = [&random](int highest) {
        return std::uniform_int_distribution<int>(0, highest)(random);
    };
    const int endOdds = round % 3 == 0 ? 8 : round % 3 == 1 ? 300 : 0;
    const auto size = static_cast<std::size_t>(7 + pick(400));
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < size) {
        const int kind = pick(19);
        if (kind < 2)
            bytes.push_back('\r');
        else if (kind < 4)
            bytes.push_back('\n');
        else if (kind < 8) {
            bytes.insert(bytes.end(), key, key + 6);
            if (kind == 7) bytes[bytes.size() - 1 - static_cast<std::size_t>(pick(5))] ^= 1;
        } else if (kind == 8)
            bytes.push_back(static_cast<std::uint8_t>(pick(255)));
        else
            bytes.push_back(key[pick(5)]);
        if (endOdds != 0 && pick(endOdds) == 0) bytes.back() = 26;
    }
    bytes.resize(size);
    return bytes;
}

const std::uint8_t* KeyOrEndByBytes(const std::uint8_t* from, const std::uint8_t* to,
                                    const std::uint8_t* key) {
    for (const std::uint8_t* at = from;; ++at) {
        if (at[-1] == 26) return at - 1;
        if (to - at >= 6 && (at[-1] == '\r' || at[-1] == '\n') && std::equal(key, key + 6, at))
            return at;
        if (at == to) return nullptr;
    }
}

// Every kind of step the machine has, each held as the widest in turn, so
// that the narrower ones stay tested on a machine that has wider ones.
std::vector<ScanStep> StepsOfThisMachine() {
    std::vector<ScanStep> steps;
    const ScanStep widest = UseWidestStepUpTo(ScanStep::Avx512Bw);
    for (auto step = static_cast<int>(ScanStep::Bytes); step <= static_cast<int>(widest); ++step)
        steps.push_back(static_cast<ScanStep>(step));
    return steps;
}

// Gives the scans back their widest step on every way out of a test.
struct HeldStep {
    explicit HeldStep(ScanStep step) { UseWidestStepUpTo(step); }
    ~HeldStep() { UseWidestStepUpTo(ScanStep::Avx512Bw); }
    HeldStep(const HeldStep&) = delete;
    HeldStep& operator=(const HeldStep&) = delete;
};

class EveryStep : public testing::TestWithParam<ScanStep> {};

TEST_P(EveryStep, ScansAgreeWithByteLoopsOnEveryAlignment) {
    const HeldStep held(GetParam());
    std::mt19937 random(3);
    int keys = 0;
    int ends = 0;
    for (int round = 0; round < 1500; ++round) {
        // Mostly six different digits, so that a digit compared in another's
        // place is seen; now and then a day whose digits repeat.
        std::uint8_t key[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
        std::shuffle(std::begin(key), std::end(key), random);
        if (round % 10 == 0) std::copy_n("261222", 6, key);
        const std::vector<std::uint8_t> bytes = ScanBytes(random, key, round);
        const std::uint8_t* begin = bytes.data();
        const std::uint8_t* end = begin + bytes.size();
        for (const std::uint8_t* from = begin; from < end; ++from) {
            const std::uint8_t* stop = from;
            while (stop != end && *stop != '\r' && *stop != '\n' && *stop != 26) ++stop;
            ASSERT_EQ(FindLineStop(from, end), stop);
        }
        for (const std::uint8_t* from = begin; end - from >= 128; ++from) {
            std::uint64_t marks[2] = {};
            MarkLineStops(from, marks, 2);
            for (std::size_t i = 0; i < 128; ++i) {
                const bool stop = from[i] == '\r' || from[i] == '\n' || from[i] == 26;
                ASSERT_EQ((marks[i / 64] >> i % 64 & 1) != 0, stop)
                    << "round " << round << ", from " << from - begin << ", byte " << i;
            }
        }
        for (const std::uint8_t* from = begin + 1; from <= end; ++from) {
            const auto room = static_cast<std::size_t>(end - from);
            const std::uint8_t* to =
                round % 2 == 0 ? end
                               : from + std::uniform_int_distribution<std::size_t>(0, room)(random);
            const std::uint8_t* expected = KeyOrEndByBytes(from, to, key);
            ASSERT_EQ(FindKeyOrEnd(from, to, key), expected)
                << "round " << round << ", from " << from - begin << ", to " << to - begin;
            keys += expected != nullptr && *expected != 26;
            ends += expected != nullptr && *expected == 26;
        }
    }
    EXPECT_GT(keys, 10000) << "the key must be found often enough to test it";
    EXPECT_GT(ends, 10000) << "and so must byte 26";
}

#if defined(__x86_64__)
// The scans ask the processor themselves; the compiler's own answer agrees.
TEST(FastPaths, TheWidestStepIsTheWidestTheProcessorHas) {
    const ScanStep expected = __builtin_cpu_supports("avx512bw") ? ScanStep::Avx512Bw
                              : __builtin_cpu_supports("avx2")   ? ScanStep::Avx2
                                                                 : ScanStep::Sse2OrNeon;
    EXPECT_EQ(UseWidestStepUpTo(ScanStep::Avx512Bw), expected);
}
#endif

std::string StepName(const testing::TestParamInfo<ScanStep>& step) {
    return NameOf(step.param);
}

INSTANTIATE_TEST_SUITE_P(FastPaths, EveryStep, testing::ValuesIn(StepsOfThisMachine()), StepName);

} // namespace
