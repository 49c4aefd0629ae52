// A large log cut short while the program reads it, as a rotation that
// copies the log and empties it does: the run ends with its status and its
// error line, never with a signal, and leaves the old report; a cut past
// everything the run reads changes nothing.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using testing_support::OutputLine;
using testing_support::RunMoxtru;
using testing_support::RunOptions;
using testing_support::Sandbox;

const std::string Today = "2026-12-22";
const std::string OldReport = "the report before this run\r\n";
constexpr std::size_t MiB = std::size_t{1} << 20;

// Lines of an earlier day up to at least bytes, the wanted day's three
// lines after them, an empty line, and more of the earlier day up to total.
std::string LogOf(std::size_t bytes, std::size_t total) {
    const std::string older = "261201 0900 D/L OLDER.ZIP    A Caller Of Early December\r\n";
    std::string log;
    log.reserve(total + 256);
    while (log.size() < bytes) log += older;
    log += "261222 0100 U/L FIRST.ZIP    The First Of Today\r\n"
           "261222 0200 D/L SECOND.ZIP   The Second Of Today\r\n"
           "261222 0300 D/L THIRD.ZIP    The Third Of Today\r\n\r\n";
    while (log.size() < total) log += older;
    return log;
}

struct Cut {
    std::string Name;
    std::size_t WantedAt; // where the wanted day begins
    std::string At;       // MOXTRU_SHRINK_AT
    std::size_t To;       // the log's size after the cut
    bool Fails;           // whether the run meets the cut
    bool Regrows = false; // the log its old size again before the next window
};

TEST(ShrinkingLog, EndsTheRunWithItsErrorLineWhereTheCutIsMet) {
    const std::size_t total = 10 * MiB;
    const std::vector<Cut> cuts = {
        // The search scans on into pages the cut took away.
        {"cut inside the window being scanned", 9 * MiB, "mapped:1", 2 * MiB, true},
        // Below what was read already, seen when the next window is asked for.
        {"cut between two windows", 9 * MiB, "released:1", 1 * MiB, true},
        // The window mapped ahead of the scan cut while its pages come in.
        {"cut at the next window's start", 9 * MiB, "mapped:2", 4 * MiB, true},
        // Cut where the scan goes, then grown back before the next window:
        // the bytes the scan met in between were none of the log's.
        {"cut, then grown again", 9 * MiB, "mapped:1", 2 * MiB, true, true},
        // The report ends at its empty line well before the cut.
        {"cut past what the report reads", 1 * MiB, "mapped:1", 3 * MiB, false},
    };
    for (const Cut& cut : cuts) {
        const std::string log = LogOf(cut.WantedAt, total);
        const Sandbox whole;
        whole.Write("activity.log", log);
        const auto expected =
            RunMoxtru(whole, {"activity.log", "report.txt", "0"}, {.Today = Today});
        ASSERT_EQ(expected.Status, 0) << cut.Name << expected.Out;

        const Sandbox box;
        box.Write("activity.log", log);
        box.Write("report.txt", OldReport);
        RunOptions options{.Today = Today};
        options.ExtraEnvironment = {
            std::string("LD_PRELOAD=") + MOXTRU_FAKETIME + ":" + MOXTRU_SHRINK_PRELOAD,
            "MOXTRU_SHRINK_FILE=" + std::filesystem::canonical(box.Dir() / "activity.log").string(),
            "MOXTRU_SHRINK_AT=" + cut.At, "MOXTRU_SHRINK_TO=" + std::to_string(cut.To)};
        if (cut.Regrows) {
            options.ExtraEnvironment.emplace_back("MOXTRU_REGROW_AT=1");
            options.ExtraEnvironment.push_back("MOXTRU_REGROW_TO=" + std::to_string(total));
        }
        const auto run = RunMoxtru(box, {"activity.log", "report.txt", "0"}, options);

        // The cut was made: the log is the size it was cut to (one grown
        // again is so only if the run went on to look at it).
        if (!cut.Regrows) {
            EXPECT_EQ(std::filesystem::file_size(box.Dir() / "activity.log"), cut.To) << cut.Name;
        }
        EXPECT_EQ(box.Names(), (std::vector<std::string>{"activity.log", "report.txt"}))
            << cut.Name;
        if (cut.Fails) {
            EXPECT_EQ(run.Status, 162) << cut.Name;
            EXPECT_EQ(run.Err, "MOXTRU V1.2b is now processing activity.log\n") << cut.Name;
            EXPECT_EQ(run.Out, OutputLine("Runtime error 162 at 0002:0010.")) << cut.Name;
            EXPECT_EQ(box.Read("report.txt"), OldReport) << cut.Name;
        } else {
            EXPECT_EQ(run.Status, 0) << cut.Name;
            EXPECT_EQ(run.Err, expected.Err) << cut.Name;
            EXPECT_EQ(run.Out, expected.Out) << cut.Name;
            EXPECT_EQ(box.Read("report.txt"), whole.Read("report.txt")) << cut.Name;
        }
    }
}

} // namespace
