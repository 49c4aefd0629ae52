// Every file operation of a whole report run made to fail in turn, once
// alone and once together with every operation after it: the run must end
// with the right error line, status and screen, the log must be untouched
// and nothing of the run's own left beside the report, which must be the
// old one where the new one was written beside it, and hold just the
// blocks handed over before the failure where it was written in place.
#include "driver/driver.h"
#include "host/internal.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_seam.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// The report either replaces a plain file, written beside it and renamed
// over it at the end, or, with a second name, is written in place.
enum class Layout { Beside, InPlace };

const std::string OldReport = "yesterday's report\r\n";

// The run from the search to the report's end under Faults: how it ended.
// The process would end there; its files are released unflushed.
Result RunUnderFaults(RunState& run) {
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
    host::UseMapWindow(host::ProgramMapWindow);
    testing_support::Release(run.ActivityLog.Handle);
    testing_support::Release(run.ActivityReport.Handle);
    return result;
}

Result RunWith(const Sandbox& box, Layout layout, int failAt, bool onward, std::uint16_t number) {
    const std::string log = box.PathOf("activity.log");
    const std::string report = box.PathOf("report.txt");
    std::remove(report.c_str());
    std::remove(box.PathOf("second name").c_str());
    box.Write("report.txt", OldReport);
    if (layout == Layout::InPlace)
        std::filesystem::create_hard_link(report, box.PathOf("second name"));
    const char* words[] = {log.c_str(), report.c_str(), "0"};
    // Small, so that the log takes many reads, or where the host maps the
    // log past its first read, many windows of a few lines each.
    std::uint8_t buffer[64];
    host::UseMapWindow(200);
    RunState run = FakeRun(buffer);
    run.Args = {3, words};
    FakeHost::Reset();
    Faults = Injection{failAt, onward, number, 0, {}, report};

    Result result = RunUnderFaults(run);
    result.Screen = FakeHost::Screen;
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
    std::string Report;
    bool Banner = false;
};

std::string ErrorLine(std::uint16_t number, std::uint32_t site) {
    char line[48];
    std::snprintf(line, sizeof line, "Runtime error %03u at %s.", number, Site(site).c_str());
    return line;
}

// Where the clean run's report work begins for real: its first write, and
// the open of the report itself, or of the new file beside it (the last of
// the report's opens before that write).
// And the log's first read: whatever the log's handle is asked after it,
// before its close, goes on reading it (a look at its size and position,
// a window of it mapped), and fails as a read.
struct Landmarks {
    std::size_t FirstWrite = 0;
    std::size_t InPlaceOpen = 0;
    std::size_t FirstLogRead = 0;
};

Landmarks Find(const std::vector<Operation>& clean) {
    Landmarks marks;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (!clean[i].OnReport && clean[i].What == Kind::Read && marks.FirstLogRead == 0)
            marks.FirstLogRead = i;
    }
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (!clean[i].OnReport) continue;
        if (clean[i].What == Kind::Write) {
            marks.FirstWrite = i;
            break;
        }
        if (clean[i].What == Kind::Open) marks.InPlaceOpen = i;
    }
    return marks;
}

Expected Predict(const std::vector<Operation>& clean, const std::string& report, Layout layout,
                 std::size_t failing, bool onward, std::uint16_t chosen) {
    const Expected completed{"", report, true};
    const Landmarks marks = Find(clean);
    // Whether the report's last rename, the one that gives it its name,
    // comes before at.
    const auto renamedBefore = [&](std::size_t at) {
        return std::none_of(
                   clean.begin() + static_cast<std::ptrdiff_t>(at), clean.end(),
                   [](const Operation& op) { return op.What == Kind::Rename && op.OnReport; }) &&
               std::any_of(
                   clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(at),
                   [](const Operation& op) { return op.What == Kind::Rename && op.OnReport; });
    };
    // Beside, the last open before the first write is the new file's: a
    // failure before it only sends the report to be written in place, and
    // so does one from it on where the system takes the error for the
    // name's own refusal of a new file.
    const bool refusalInPlace =
        layout == Layout::Beside && testing_support::RefusalWritesInPlace(chosen);
    std::size_t handedOver = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const Operation& op = clean[i];
        if (i != failing) {
            if (op.What == Kind::Write) handedOver += op.Count;
            continue;
        }
        // What a report written in place holds after the failure, once it
        // has been emptied for its first write, and what one written beside
        // it leaves: the old report.
        const auto after = [&](std::size_t bytes) {
            return layout == Layout::InPlace && i >= marks.FirstWrite ? report.substr(0, bytes)
                                                                      : OldReport;
        };
        const bool readingLog = !op.OnReport && i >= marks.FirstLogRead && op.What != Kind::Close &&
                                op.What != Kind::Open;
        if (!op.OnReport && i < marks.FirstWrite && !readingLog) {
            // The log's open: the existence check takes any failure but "not
            // found" as a pass, and the log is opened again next, which fails
            // too when every later operation does.
            if (!onward) return completed;
            return {ErrorLine(chosen, 0x0001'0030), OldReport, false};
        }
        if (op.OnReport && i < marks.FirstWrite) {
            const bool triedAgain = layout == Layout::Beside && i == marks.InPlaceOpen &&
                                    testing_support::NewFileTriedTwice();
            if ((i < marks.InPlaceOpen || triedAgain || refusalInPlace) && !onward)
                return completed;
            return {ErrorLine(testing_support::NumberShown(true, chosen), 0x0003'0010), OldReport,
                    true};
        }
        if (!onward && testing_support::WaitedFor(op.What, chosen)) return completed;
        const std::uint16_t number = testing_support::NumberShown(false, chosen);
        if (op.What == Kind::Read || readingLog)
            return {ErrorLine(number, 0x0002'0010), after(handedOver), true};
        if (!op.OnReport) return {ErrorLine(number, 0x0003'0051), report, true}; // the log's close
        // A handle let go only after its file is in place: the new report stays.
        if (op.What == Kind::Close && renamedBefore(i))
            return {ErrorLine(number, 0x0003'0050), report, true};
        if (op.What != Kind::Write)
            return {ErrorLine(number, 0x0003'0050), after(report.size()), true};
        const bool atClose =
            handedOver + op.Count == report.size() && op.Count < host::WriteBufferSize;
        const std::uint32_t site =
            atClose ? 0x0003'0050 : LineSite(report, handedOver + op.Count - 1);
        if (chosen == 101) handedOver += op.Count / 2;
        return {ErrorLine(number, site), after(handedOver), true};
    }
    return completed;
}

// A report put in place by a rename has every byte of it on the disk first:
// after a power failure the name holds the old report or the new one.
void ExpectSyncedBeforeTheRename(const std::vector<Operation>& clean) {
    const auto last = [&](Kind kind) {
        std::size_t found = clean.size();
        for (std::size_t i = 0; i < clean.size(); ++i)
            if (clean[i].OnReport && clean[i].What == kind) found = i;
        return found;
    };
    const std::size_t write = last(Kind::Write);
    const std::size_t sync = last(Kind::Sync);
    const std::size_t rename = last(Kind::Rename);
    ASSERT_LT(rename, clean.size()) << "no rename";
    ASSERT_LT(sync, clean.size()) << "no sync of the report";
    EXPECT_LT(write, sync) << "a write after the sync";
    EXPECT_LT(sync, rename) << "the rename before the sync";
}

TEST(FaultInjection, EveryOperationOfAWholeRunFailingInTurn) {
    const Sandbox box;
    box.Write("activity.log", Log());
    const std::string banner =
        "<clear>MOXTRU V1.2b is now processing " + box.PathOf("activity.log") + "\n";
    std::set<std::string> printed; // every SSSS:OOOO an injected failure gave
    for (const Layout layout : {Layout::Beside, Layout::InPlace}) {
        const Result clean = RunWith(box, layout, 0, false, 0);
        ASSERT_EQ(clean.Status, 0);
        const std::vector<Operation> trace = Faults.Trace;
        ASSERT_GT(trace.size(), 20u);
        if (layout == Layout::Beside) ExpectSyncedBeforeTheRename(trace);
        const std::vector<std::string> names =
            layout == Layout::Beside
                ? std::vector<std::string>{"activity.log", "report.txt"}
                : std::vector<std::string>{"activity.log", "report.txt", "second name"};
        for (const std::uint16_t chosen :
             {std::uint16_t{101}, std::uint16_t{5}, std::uint16_t{162}}) {
            for (const bool onward : {false, true}) {
                for (std::size_t n = 1; n <= trace.size(); ++n) {
                    const Result result = RunWith(box, layout, static_cast<int>(n), onward, chosen);
                    const Expected expected =
                        Predict(trace, clean.Report, layout, n - 1, onward, chosen);
                    const std::string where =
                        std::string(layout == Layout::Beside ? "beside, " : "in place, ") +
                        "operation " + std::to_string(n) + (onward ? " onward" : " alone") +
                        ", error " + std::to_string(chosen);
                    EXPECT_EQ(box.Read("activity.log"), Log()) << where;
                    // Nothing the run made is left but the report.
                    EXPECT_EQ(box.Names(), names) << where;
                    EXPECT_EQ(result.Report, expected.Report) << where;
                    if (expected.ErrorLine.empty()) {
                        EXPECT_EQ(result.Status, 0) << where;
                        EXPECT_EQ(result.Screen, clean.Screen) << where;
                        continue;
                    }
                    EXPECT_EQ(result.ErrorLine, expected.ErrorLine) << where;
                    if (result.ErrorLine.size() > 10)
                        printed.insert(result.ErrorLine.substr(result.ErrorLine.size() - 10, 9));
                    // The status is the number the line shows.
                    EXPECT_EQ(result.Status, std::stoi(expected.ErrorLine.substr(14, 3))) << where;
                    EXPECT_EQ(result.Screen, expected.Banner ? banner : "") << where;
                }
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

// ---- Each line's own location ---------------------------------------------------

// A report on the null device hands every line over by itself, so the nth
// write is the nth line: the run that fails it ends with that line's location.
Result RunOnDeviceFailingWrite(const Sandbox& box, int failAt) {
    const std::string log = box.PathOf("activity.log");
    const char* words[] = {log.c_str(), testing_support::NullDevice(), "0"};
    std::uint8_t buffer[64];
    RunState run = FakeRun(buffer);
    run.Args = {3, words};
    FakeHost::Reset();
    Faults = Injection{failAt, false, 162, 0, {}, testing_support::NullDevice()};
    Faults.WritesOnly = true;
    return RunUnderFaults(run);
}

TEST(FaultInjection, EachLineOfTheHeaderAndTrailerFailsAtItsOwnLocation) {
    const Sandbox box;
    box.Write("activity.log", "261222 1000 U/L FIRST.ZIP    One Caller\r\n"
                              "261222 1100 D/L SECOND.ZIP   Another Caller\r\n");
    // The report's lines in order: seven of the header, the two rows, four
    // of the trailer.
    const std::vector<std::string> locations = {
        "0003:0021", "0003:0022", "0003:0023", "0003:0024", "0003:0025", "0003:0026", "0003:0027",
        "0003:0030", "0003:0030", "0003:0041", "0003:0042", "0003:0043", "0003:0044"};
    const Result clean = RunOnDeviceFailingWrite(box, 0);
    ASSERT_EQ(clean.Status, 0);
    std::size_t writes = 0;
    for (const Operation& op : Faults.Trace) writes += op.What == Kind::Write ? 1 : 0;
    ASSERT_EQ(writes, locations.size()) << "one write for each line of the report";
    const std::uint16_t number = testing_support::NumberShown(false, 162);
    for (std::size_t line = 0; line < locations.size(); ++line) {
        const Result failed = RunOnDeviceFailingWrite(box, static_cast<int>(line + 1));
        const std::string wanted =
            "Runtime error " + std::to_string(number) + " at " + locations[line] + ".";
        EXPECT_EQ(failed.ErrorLine, wanted) << "line " << line + 1;
        EXPECT_EQ(failed.Status, number) << "line " << line + 1;
    }
}

} // namespace
