// Every file operation of a whole report run made to fail in turn, once
// alone and once together with every operation after it: the run must end
// with the right error line, status and screen, the report must hold just
// the blocks handed over before the failure, and the log must be untouched.
#include "driver/driver.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_seam.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::FakeHost;
using testing_support::FakeRun;
using testing_support::Injection;
using testing_support::Kind;
using testing_support::Operation;
using testing_support::RunEnded;
using testing_support::Sandbox;

// ---- One run ------------------------------------------------------------------

Injection Faults;

struct Result {
    int Status = -1;
    std::string ErrorLine;
    std::string Screen;
    bool ReportExists = false;
    std::string Report;
};

std::string Log() {
    std::string log;
    for (int i = 0; i < 6; ++i)
        log += "261221 0" + std::to_string(i) + "00 D/L OLDER" + std::to_string(i) +
               ".ZIP   Yesterday Caller\r\n";
    for (int i = 0; i < 9; ++i)
        log += "261222 1" + std::to_string(i) + "00 " + (i % 3 ? "D/L" : "U/L") + " TODAY" +
               std::to_string(i) + ".ZIP   Caller Of Today " + std::to_string(i) + "\r\n";
    return log;
}

Result RunWith(const Sandbox& box, int failAt, bool onward, std::uint16_t number) {
    const std::string log = box.PathOf("activity.log");
    const std::string report = box.PathOf("report.txt");
    std::remove(report.c_str());
    const char* words[] = {log.c_str(), report.c_str(), "0"};
    std::uint8_t buffer[64]; // small, so that the log takes many reads
    RunState run = FakeRun(buffer);
    run.Args = {3, words};
    FakeHost::Reset();
    Faults = Injection{failAt, onward, number, 0, {}, report};

    Result result;
    testing_support::WithFaults(Faults, [&] {
        try {
            ProcessActivityLog(run);
            FinishReport(run);
            EndRun(run, StatusReportWritten);
        } catch (const RunEnded& ended) {
            result.Status = ended.Status;
            result.ErrorLine = ended.Report;
        }
    });
    // The process would end here; its files are released unflushed.
    testing_support::Release(run.ActivityLog.Handle);
    testing_support::Release(run.ActivityReport.Handle);
    result.Screen = FakeHost::Screen;
    result.ReportExists = box.Exists("report.txt");
    result.Report = box.Read("report.txt");
    return result;
}

// ---- What the rules say ---------------------------------------------------------

std::string Site(std::uint32_t site) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", site >> 16, site & 0xFFFFu);
    return text;
}

// The site of the line that holds the report byte at offset.
std::uint32_t LineSite(const std::string& report, std::size_t offset) {
    std::vector<std::size_t> ends; // offset just past each line
    for (std::size_t at = 0; (at = report.find("\r\n", at)) != std::string::npos; at += 2)
        ends.push_back(at + 2);
    std::size_t line = 0;
    while (ends[line] <= offset) ++line;
    const std::size_t lines = ends.size();
    if (line < 7) return 0x0003'0021 + static_cast<std::uint32_t>(line);
    if (line >= lines - 4) return 0x0003'0041 + static_cast<std::uint32_t>(line - (lines - 4));
    return 0x0003'0030;
}

struct Expected {
    std::string ErrorLine; // empty: the run completes
    std::size_t ReportBytes = 0;
    bool ReportExists = false;
    bool Banner = false;
};

Expected Predict(const std::vector<Operation>& clean, const std::string& report,
                 std::size_t failing, bool onward, std::uint16_t chosen) {
    Expected expected;
    std::size_t handedOver = 0;
    int logOpens = 0;
    bool reportOpened = false;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const Operation& op = clean[i];
        const bool fails = i == failing;
        std::uint32_t site = 0;
        if (op.What == Kind::Open && !op.OnReport) {
            ++logOpens;
            if (logOpens == 1 && fails) {
                // The existence check takes any failure but "not found" as
                // a pass: the log is opened again next, and that fails too
                // when every later operation does.
                if (!onward) return {"", report.size(), true, true};
                expected.ErrorLine = "Runtime error " +
                                     std::string(chosen == 5 ? "005" : std::to_string(chosen)) +
                                     " at 0001:0030.";
                return expected;
            }
            site = 0x0001'0030;
        } else if (op.What == Kind::Close && !op.OnReport) {
            site = 0x0003'0051; // the log found by the check is the one read
        } else if (op.What == Kind::Read) {
            site = 0x0002'0010;
        } else if (op.What == Kind::Open) {
            site = 0x0003'0010;
        } else if (op.What == Kind::Truncate) {
            site = 0x0003'0010;
        } else if (op.What == Kind::Close) {
            site = 0x0003'0050;
        } else { // a write of the report
            const bool atClose =
                handedOver + op.Count == report.size() && op.Count < host::WriteBufferSize;
            site = atClose ? 0x0003'0050 : LineSite(report, handedOver + op.Count - 1);
        }
        if (fails) {
            char line[48];
            const bool creating = site == 0x0003'0010;
            std::snprintf(line, sizeof line, "Runtime error %03u at %s.",
                          testing_support::NumberShown(creating, chosen), Site(site).c_str());
            expected.ErrorLine = line;
            if (op.What == Kind::Write && chosen == 101) handedOver += op.Count / 2;
            expected.ReportBytes = handedOver;
            // A failed open creates nothing; any later failure finds it made.
            expected.ReportExists = reportOpened;
            expected.Banner = true; // every later operation comes after it
            return expected;
        }
        if (op.What == Kind::Write) handedOver += op.Count;
        if (op.What == Kind::Open && op.OnReport) reportOpened = true;
    }
    return {"", report.size(), true, true};
}

TEST(FaultInjection, EveryOperationOfAWholeRunFailingInTurn) {
    const Sandbox box;
    box.Write("activity.log", Log());
    const Result clean = RunWith(box, 0, false, 0);
    ASSERT_EQ(clean.Status, 0);
    const std::vector<Operation> trace = Faults.Trace;
    ASSERT_GT(trace.size(), 20u);
    RecordProperty("operations", static_cast<int>(trace.size()));
    // The report is opened once, by its creation, and closed once, at the end.
    for (const Kind kind : {Kind::Open, Kind::Close})
        EXPECT_EQ(
            std::count_if(trace.begin(), trace.end(),
                          [&](const Operation& op) { return op.What == kind && op.OnReport; }),
            1);
    const std::string banner =
        "<clear>MOXTRU V1.2b is now processing " + box.PathOf("activity.log") + "\n";

    std::set<std::string> printed; // every SSSS:OOOO an injected failure gave
    for (const std::uint16_t chosen : {std::uint16_t{101}, std::uint16_t{5}, std::uint16_t{162}}) {
        for (const bool onward : {false, true}) {
            for (std::size_t n = 1; n <= trace.size(); ++n) {
                const Result result = RunWith(box, static_cast<int>(n), onward, chosen);
                const Expected expected = Predict(trace, clean.Report, n - 1, onward, chosen);
                const std::string where = "operation " + std::to_string(n) +
                                          (onward ? " onward" : " alone") + ", error " +
                                          std::to_string(chosen);
                EXPECT_EQ(box.Read("activity.log"), Log()) << where;
                if (expected.ErrorLine.empty()) {
                    EXPECT_EQ(result.Status, 0) << where;
                    EXPECT_EQ(result.Report, clean.Report) << where;
                    EXPECT_EQ(result.Screen, clean.Screen) << where;
                    continue;
                }
                EXPECT_EQ(result.ErrorLine, expected.ErrorLine) << where;
                if (result.ErrorLine.size() > 10)
                    printed.insert(result.ErrorLine.substr(result.ErrorLine.size() - 10, 9));
                // The status is the number the line shows.
                EXPECT_EQ(result.Status, std::stoi(expected.ErrorLine.substr(14, 3))) << where;
                EXPECT_EQ(result.Screen, expected.Banner ? banner : "") << where;
                EXPECT_EQ(result.ReportExists, expected.ReportExists) << where;
                EXPECT_EQ(result.Report, clean.Report.substr(0, expected.ReportBytes)) << where;
            }
        }
    }
    // Each step of the run failed in its turn: every location a report run
    // can print was printed, a header line's and a trailer line's among them.
    for (const char* site :
         {"0001:0030", "0002:0010", "0003:0010", "0003:0030", "0003:0050", "0003:0051"})
        EXPECT_EQ(printed.count(site), 1u) << site;
    EXPECT_EQ(printed.count("0003:0011") + printed.count("0003:0012"), 0u)
        << "the report is closed only at the end";
    const auto startsWith = [&](const char* prefix) {
        return std::any_of(printed.begin(), printed.end(),
                           [&](const std::string& site) { return site.starts_with(prefix); });
    };
    EXPECT_TRUE(startsWith("0003:002")) << "no header line";
    EXPECT_TRUE(startsWith("0003:004")) << "no trailer line";
}

} // namespace
