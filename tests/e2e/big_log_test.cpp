// A log past 4 GiB, which a 32-bit build opens and reads to its very end
// only with 64-bit file offsets. The file is sparse: a day's line at its
// start, then zeros (one long line without a date), then the wanted day.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testing_support::Outcome;
using testing_support::RunMoxtru;
using testing_support::Sandbox;

const std::string Today = "2026-12-22";
const std::string Head = "261221 0900 D/L EARLY.ZIP    First Of The Log\r\n";
const std::string Tail = "\r\n261221 2300 D/L LATE.ZIP     Day Before\r\n"
                         "261222 0100 U/L LAST.ZIP     Past Four GiB\r\n"
                         "261222 0200 D/L LAST.ZIP     Last Caller\r\n";

struct Result {
    Outcome Program;
    std::string Report;
};

Result ReportOf(const Sandbox& box) {
    Result run;
    run.Program = RunMoxtru(box, {"activity.log", "report.txt", "0"}, {.Today = Today});
    if (box.Exists("report.txt")) run.Report = box.Read("report.txt");
    return run;
}

TEST(BigLog, TheDayAtTheEndOfALogPastFourGiBIsFoundAndReported) {
    const Sandbox small;
    small.Write("activity.log", Head + Tail);
    const Result expected = ReportOf(small);
    ASSERT_EQ(expected.Program.Status, 0) << expected.Program.Err;

    const Sandbox big;
    const std::filesystem::path log = big.Dir() / "activity.log";
    big.Write("activity.log", Head);
    // Past 4 GiB by an odd amount, so that no offset is a round number.
    const std::uintmax_t holeEnd = (std::uintmax_t{4} << 30) + 12345;
    std::filesystem::resize_file(log, holeEnd);
    std::ofstream(log, std::ios::binary | std::ios::app) << Tail;
    ASSERT_EQ(std::filesystem::file_size(log), holeEnd + Tail.size());

    const Result run = ReportOf(big);
    EXPECT_EQ(run.Program.Status, expected.Program.Status) << run.Program.Out << run.Program.Err;
    EXPECT_EQ(run.Program.Err, expected.Program.Err);
    EXPECT_EQ(run.Program.Out, expected.Program.Out);
    EXPECT_EQ(run.Report, expected.Report);
    EXPECT_NE(run.Report.find("Last Caller"), std::string::npos);
}

} // namespace
