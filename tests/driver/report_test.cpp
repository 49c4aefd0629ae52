#include "driver/driver.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_seam.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::FakeHost;
using testing_support::FakeRun;
using testing_support::Injection;
using testing_support::RunEnded;
using testing_support::Sandbox;

// A log of the wanted day with enough rows for many 128-byte blocks.
std::string LongLog() {
    std::string log;
    for (int i = 0; i < 40; ++i)
        log += "261222 1405 D/L FILE" + std::to_string(1000 + i) + ".ZIP Caller Number " +
               std::to_string(i) + "\r\n";
    return log;
}

// A report written in place (here one of two names for the same file)
// holds exactly the blocks handed over before a failure; one written
// beside its name leaves the old report as it was, and nothing else.
TEST(ReportFailure, TheReportHoldsExactlyTheWholeBlocksHandedOverOrIsTheOldOne) {
    // The header block takes 351 bytes and each row 80, so the first two
    // blocks fill in header lines 3 and 5 and the later ones in rows.
    struct Case {
        unsigned Blocks;
        std::string_view Failure;
    };
    for (const bool inPlace : {true, false})
        for (const auto& [blocks, expected] : {Case{0, "Runtime error 101 at 0003:0023."},
                                               Case{1, "Runtime error 101 at 0003:0025."},
                                               Case{2, "Runtime error 101 at 0003:0030."},
                                               Case{20, "Runtime error 101 at 0003:0030."}}) {
            const Sandbox box;
            box.Write("activity.log", LongLog());
            box.Write("report.txt", "the old report\r\n");
            if (inPlace)
                std::filesystem::create_hard_link(box.PathOf("report.txt"),
                                                  box.PathOf("second.txt"));
            const std::string log = box.PathOf("activity.log");
            const std::string report = box.PathOf("report.txt");
            const char* words[] = {log.c_str(), report.c_str(), "0"};
            std::uint8_t buffer[64];
            RunState run = FakeRun(buffer);
            run.Args = {3, words};
            FakeHost::Reset();

            // Every write from the one after the blocks on fails, storing nothing.
            Injection faults{.FailAt = static_cast<int>(blocks) + 1,
                             .Onward = true,
                             .Number = 101,
                             .WritesOnly = true,
                             .WriteNothing = true};
            std::string failure;
            testing_support::WithFaults(faults, [&] {
                try {
                    ProcessActivityLog(run);
                    FinishReport(run);
                } catch (const RunEnded& ended) {
                    failure = ended.Report;
                    EXPECT_EQ(ended.Status, 101);
                }
            });
            testing_support::Release(run.ActivityLog.Handle);
            testing_support::Release(run.ActivityReport.Handle);

            EXPECT_EQ(failure, expected);
            if (inPlace) {
                EXPECT_EQ(box.Read("report.txt").size(), blocks * host::WriteBufferSize);
                EXPECT_EQ(box.Read("second.txt"), box.Read("report.txt"));
            } else {
                EXPECT_EQ(box.Read("report.txt"), "the old report\r\n");
                EXPECT_EQ(box.Names(), (std::vector<std::string>{"activity.log", "report.txt"}));
            }
            EXPECT_EQ(box.Read("activity.log"), LongLog());
            EXPECT_EQ(FakeHost::Screen.find("finished"), std::string::npos);
        }
}

// Rows written straight to a fresh report file.
class ReportRows : public ::testing::Test {
  protected:
    Sandbox Box;
    std::uint8_t Buffer[16] = {};
    RunState Run = FakeRun(Buffer);

    void SetUp() override {
        ASSERT_EQ(host::CreateText(Run.ActivityReport, Box.PathOf("r").c_str(), host::TextFile{}),
                  0);
    }
    std::string Written() {
        EXPECT_EQ(host::CloseText(Run.ActivityReport), 0);
        return Box.Read("r");
    }
};

TEST_F(ReportRows, ColourStepCyclesOverOrdinaryRowsOnly) {
    const std::string_view ordinary = "931104 1423 D/L SAMPLE.ZIP   Night Owl           ";
    const std::string_view upload = "931104 1423 U/L SAMPLE.ZIP   Night Owl           ";
    std::vector<int> steps;
    for (int i = 0; i < 11; ++i) {
        WriteEventRow(Run, i == 4 ? upload : ordinary);
        steps.push_back(Run.ColourStep);
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 5, 6, 7, 8, 9, 1, 2}));
    EXPECT_EQ(Written().size(), 10 * 80u + 86u);
}

TEST_F(ReportRows, TheCallerOfAnyLengthIsFilledOutToItsColumn) {
    // Callers as long as a line allows, and around the widths the caller is
    // moved in, each filled out with blanks to 20 when shorter.
    std::string expected;
    for (const std::size_t length : {1u, 9u, 15u, 16u, 17u, 20u, 31u, 32u, 33u, 226u}) {
        std::string caller;
        for (std::size_t i = 0; i < length; ++i) caller += static_cast<char>('A' + i % 26);
        Run.ColourStep = 1;
        WriteEventRow(Run, "931104 1423 D/L SAMPLE.ZIP   " + caller);
        const std::string filled = caller + std::string(length < 20 ? 20 - length : 0, ' ');
        expected +=
            "\\lc " + filled + "  11-04-93        14:23       SAMPLE.ZIP        D/L\\no\r\n";
    }
    EXPECT_EQ(Written(), expected);
}

} // namespace
