// The whole job end to end, with today fixed: the report's exact bytes, the
// screen and the status.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::CrLfLines;
using testing_support::LineEnd;
using testing_support::Outcome;
using testing_support::OutputLine;
using testing_support::RunMoxtru;
using testing_support::Sandbox;
using testing_support::ScreenLines;

// Trailer, defined further down, is built from this string at start-up. Globals in one source file
// are initialised in the order they are written, so this definition must stay above it.
const std::string Notice = "Uploads are shown in yellow - thank you for sharing your files!";

// Takes the date already rearranged as MM-DD-YY, not the log's YYMMDD. The box lines up if each
// three-byte colour code takes no column: the middle line then holds 1+4+1+20+8+1+4+1 = 40
// columns, matching the 40 \xCD bytes of the border, so the date must be eight characters.
std::string Header(const std::string& date) {
    return CrLfLines({
        "",
        "                \\ye  \xC9" + std::string(40, '\xCD') + "\xBB",
        "                  \xBA\\lg \xB1\xB1\xB1\xB1\\wh FILE ACTIVITY SINCE " + date +
            "\\lg \xB1\xB1\xB1\xB1\\ye \xBA",
        "                  \xC8" + std::string(40, '\xCD') + "\xBC\\no",
        "                 \\br Created by MOXTRU V1.2b from Dremmoth",
        "",
        "\\wh    Caller               Date          Time         Filename       Activity\\no ",
    });
}

// The empty last entry gives a bare line end after the closing \no, so a report's final seven
// bytes are \no, CR LF, CR LF. The worked example checks exactly that.
const std::string Trailer = CrLfLines({
    "",
    "\\br                 Created by MOXTRU V1.2b from Dremmoth",
    "\\br              " + Notice + "\\no",
    "",
});

// A log line in the fixed columns.
std::string Line(const std::string& date, const std::string& time, const std::string& activity,
                 const std::string& file, const std::string& caller) {
    // resize pads a short name with blanks but would also cut one longer than 12 characters, so
    // test names must fit in 12.
    std::string padded = file;
    padded.resize(12, ' ');
    // With a six-byte date, four-byte time and three-byte activity, the file name starts at offset
    // 16 and the caller at offset 29. A value of another length would shift the columns after it.
    return date + " " + time + " " + activity + " " + padded + " " + caller;
}

// The row the report holds for such a line.
std::string Row(const std::string& colour, const std::string& date, const std::string& time,
                const std::string& activity, const std::string& file, std::string caller) {
    std::string padded = file;
    padded.resize(12, ' ');
    // Only shorter callers are padded. Without the test, resize would cut a 25-byte caller to 20,
    // whereas the report is expected to keep it whole and push the rest of the row to the right.
    if (caller.size() < 20) caller.resize(20, ' ');
    // Turns YYMMDD into MM-DD-YY: 931104 becomes 11-04-93. A date of six blanks becomes blanks
    // around two dashes, which the test for dates past 2078 relies on.
    const std::string rowDate =
        date.substr(2, 2) + "-" + date.substr(4, 2) + "-" + date.substr(0, 2);
    const std::string rowTime = time.substr(0, 2) + ":" + time.substr(2, 2);
    // The comparison is exact, capitals included, so u/l and U/l are built as ordinary rows in the
    // caller's colour.
    const bool upload = activity == "U/L";
    // An upload row has its own fixed code and ignores the colour argument, which is why tests
    // pass an empty string for uploads.
    return (upload ? "\\ye " : colour) + caller + "  " + rowDate + std::string(8, ' ') + rowTime +
           std::string(7, ' ') + padded + (upload ? "\\ye\\bi      " : std::string(6, ' ')) +
           activity + "\\no\r\n";
}

// The complete screen of a successful run: the banner, the closing line and the notice, with
// nothing between them.
const std::string FinishScreen(const std::string& log) {
    return ScreenLines({"MOXTRU V1.2b is now processing " + log,
                        "MOXTRU V1.2b by Dremmoth is now finished!", Notice});
}

// The key is shown as the log writes it, YYMMDD, not in the dashed form used by the report's
// heading.
std::string NoMatchScreen(const std::string& log, const std::string& key) {
    return ScreenLines(
        {"MOXTRU V1.2b is now processing " + log,
         "There are no dates matching " + key + " in your \"" + log + "\" file.",
         "Please re-set your number of days.", "",
         "This error occurs when 1. You have entered a number beyond the dates in ",
         "your \"" + log + "\" file. or 2. You did not have any file activity",
         "for that date in which case the program will NOT create a new output file."});
}

struct Report {
    Outcome Run;
    std::string Bytes;
};

// Writes the log, runs the program and then reads the report, in that order. The file names are
// fixed, and ExpectReport counts on activity.log appearing on the screen. A second call in the
// same sandbox replaces the log.
Report RunOn(const Sandbox& box, const std::string& log, const std::string& days,
             const std::string& today) {
    box.Write("activity.log", log);
    Report report;
    report.Run = RunMoxtru(box, {"activity.log", "report.txt", days}, {.Today = today});
    report.Bytes = box.Read("report.txt");
    return report;
}

// Messages belong on standard error and the report in its file, so standard output must be empty.
// A test that sends the report to standard output therefore can't use this helper.
void ExpectReport(const Report& report, const std::string& bytes) {
    EXPECT_EQ(report.Run.Status, 0) << report.Run.Err << report.Run.Out;
    EXPECT_EQ(report.Run.Err, FinishScreen("activity.log"));
    EXPECT_EQ(report.Run.Out, "");
    EXPECT_EQ(report.Bytes, bytes);
}

// Three early rows use up the first colour, so the Night Owl download is the fourth ordinary row
// and gets \gr. Both Night Owl rows are written out by hand, so the expected bytes don't rest on
// Row alone.
TEST(Report, WorkedExampleByteForByte) {
    const Sandbox box;
    std::string log;
    for (int i = 0; i < 3; ++i)
        log += Line("931104", "0900", "D/L", "FIRST.ZIP", "Early Bird") + "\r\n";
    log += "931104 1423 D/L SAMPLE.ZIP   Night Owl\r\n931104 1423 U/L SAMPLE.ZIP   Night Owl\r\n";
    const Report report = RunOn(box, log, "0", "1993-11-04");
    const std::string ordinary =
        "\\gr Night Owl             11-04-93        14:23       SAMPLE.ZIP        D/L\\no\r\n";
    const std::string upload = "\\ye Night Owl             11-04-93        14:23       SAMPLE.ZIP  "
                               "\\ye\\bi      U/L\\no\r\n";
    // Guards the hand-typed literals against a lost or added blank before anything is compared
    // with them.
    ASSERT_EQ(ordinary.size(), 80u);
    ASSERT_EQ(upload.size(), 86u);
    const std::string early = Row("\\lc ", "931104", "0900", "D/L", "FIRST.ZIP", "Early Bird");
    ExpectReport(report, Header("11-04-93") + early + early + early + ordinary + upload + Trailer);
    // Checks Row itself against the literals, which the other tests depend on when they build
    // their expected reports with it.
    EXPECT_EQ(ordinary, Row("\\gr ", "931104", "1423", "D/L", "SAMPLE.ZIP", "Night Owl"));
    EXPECT_EQ(upload, Row("", "931104", "1423", "U/L", "SAMPLE.ZIP", "Night Owl"));
    EXPECT_EQ(report.Bytes.substr(report.Bytes.size() - 7), "\\no\r\n\r\n");
}

// Each colour lasts three ordinary rows, in the order \lc, \gr, \mg, and the tenth row returns to
// \lc. An upload takes no turn: in the second case the row after it is still the third \lc, and
// only the next one moves to \gr.
TEST(Report, ColoursCycleOverOrdinaryRowsOnly) {
    // The two lists run in parallel and are read with one index, so they must have the same
    // length. An empty colour marks an upload.
    struct Case {
        std::vector<std::string> Activities;
        std::vector<std::string> Colours;
    };
    for (const Case& c : {
             Case{std::vector<std::string>(10, "D/L"),
                  {"\\lc ", "\\lc ", "\\lc ", "\\gr ", "\\gr ", "\\gr ", "\\mg ", "\\mg ", "\\mg ",
                   "\\lc "}},
             Case{{"D/L", "D/L", "U/L", "D/L", "D/L"}, {"\\lc ", "\\lc ", "", "\\lc ", "\\gr "}},
             Case{{"u/l", "U/L", "U/l"}, {"\\lc ", "", "\\lc "}},
         }) {
        const Sandbox box;
        std::string log, rows;
        // Numbered callers and file names make each row distinct, so a dropped, repeated or
        // swapped row shows up in the comparison.
        for (std::size_t i = 0; i < c.Activities.size(); ++i) {
            const std::string caller = "Caller " + std::to_string(i);
            const std::string file = "F" + std::to_string(i) + ".ZIP";
            log += Line("261222", "1200", c.Activities[i], file, caller) + "\r\n";
            rows += Row(c.Colours[i], "261222", "1200", c.Activities[i].substr(0, 3), file, caller);
        }
        ExpectReport(RunOn(box, log, "0", "2026-12-22"), Header("12-22-26") + rows + Trailer);
    }
}

// Lines with an empty caller, with no caller column at all, or with exactly 20 blanks give no row,
// while 21 blanks do. The dropped lines use no colour turn either: if they did, WIDE.ZIP would be
// the fourth row and show \gr.
TEST(Report, CallersBlankShortAndLong) {
    const Sandbox box;
    const std::string caller25 = "Abcdefghijklmnopqrstuvwxy";
    const std::string log =
        Line("261220", "0800", "D/L", "BLANK.ZIP", "") + "\r\n" + "261220 0801 D/L SHORT.ZIP\r\n" +
        Line("261220", "0802", "D/L", "TWENTY.ZIP", std::string(20, ' ')) + "\r\n" +
        Line("261220", "0803", "D/L", "WIDE.ZIP", std::string(21, ' ')) + "\r\n" +
        Line("261220", "0804", "D/L", "LONG.ZIP", caller25) + "\r\n";
    const std::string longRow = Row("\\lc ", "261220", "0804", "D/L", "LONG.ZIP", caller25);
    // The date follows 4 bytes of colour code, 25 of caller and 2 blanks, at offset 31 instead of
    // the usual 26.
    EXPECT_EQ(longRow.find("12-20-26"), 4u + 25 + 2) << "everything after moves right by 5";
    ExpectReport(RunOn(box, log, "2", "2026-12-22"),
                 Header("12-20-26") +
                     Row("\\lc ", "261220", "0803", "D/L", "WIDE.ZIP", std::string(21, ' ')) +
                     longRow + Trailer);
}

// Today less one day gives the key 261221. The date only picks the starting line: the 251231 line
// after it is still reported, while the line before the start and the one after the empty line are
// not.
TEST(Report, TheRowsRunFromTheStartLineToTheFirstEmptyLine) {
    const Sandbox box;
    const std::string earlier = Line("261201", "0700", "D/L", "OLD.ZIP", "Before");
    const std::string first = Line("261221", "0900", "D/L", "A.ZIP", "First");
    const std::string second = Line("261221", "1000", "U/L", "B.ZIP", "Second");
    const std::string older = Line("251231", "1100", "D/L", "C.ZIP", "Earlier Date");
    const std::string after = Line("261222", "1200", "D/L", "D.ZIP", "After Blank");
    // Mixes three line ends on purpose. The lone CR ends the older line, so the CR LF that follows
    // it forms the empty line that stops the report.
    const std::string log =
        earlier + "\r\n" + first + "\r\n" + second + "\n" + older + "\r" + "\r\n" + after + "\r\n";
    ExpectReport(RunOn(box, log, "1", "2026-12-22"),
                 Header("12-21-26") + Row("\\lc ", "261221", "0900", "D/L", "A.ZIP", "First") +
                     Row("", "261221", "1000", "U/L", "B.ZIP", "Second") +
                     Row("\\lc ", "251231", "1100", "D/L", "C.ZIP", "Earlier Date") + Trailer);
}

TEST(Report, TheStartLineMayBeTheLastLineWithOrWithoutALineEnd) {
    const std::string last = Line("261222", "2359", "D/L", "LAST.ZIP", "Late Caller");
    const std::string expected = Header("12-22-26") +
                                 Row("\\lc ", "261222", "2359", "D/L", "LAST.ZIP", "Late Caller") +
                                 Trailer;
    // The first ending is empty, so the log stops in the middle of its last line, and all four
    // endings must give identical reports.
    for (const std::string end : {"", "\r\n", "\n", "\r"}) {
        const Sandbox box;
        ExpectReport(RunOn(box,
                           Line("261220", "0100", "D/L", "X.ZIP", "Someone") + "\r\n" + last + end,
                           "0", "2026-12-22"),
                     expected);
    }
}

// The search goes on past a later date until it meets 261215 itself, so the log need not be in
// date order. The matching line has no caller and gives no row, yet the heading is written and the
// next line takes the first colour.
TEST(Report, ADayFoundAfterLaterDaysStartsThereAndAStartLineWithoutCallerStillHeadsTheReport) {
    const Sandbox box;
    const std::string log = Line("261222", "0100", "D/L", "LATER.ZIP", "Later") + "\r\n" +
                            Line("261215", "0200", "D/L", "NOCALL.ZIP", "") + "\r\n" +
                            Line("261215", "0300", "D/L", "SECOND.ZIP", "Second Of Day") + "\r\n";
    ExpectReport(RunOn(box, log, "7", "2026-12-22"),
                 Header("12-15-26") +
                     Row("\\lc ", "261215", "0300", "D/L", "SECOND.ZIP", "Second Of Day") +
                     Trailer);
}

TEST(Report, LinesEndingInLineFeedsAloneReadAsLines) {
    const Sandbox box;
    const std::string log = Line("261221", "0900", "D/L", "A.ZIP", "Unix One") + "\n" +
                            Line("261222", "1000", "U/L", "B.ZIP", "Unix Two") + "\n";
    ExpectReport(RunOn(box, log, "1", "2026-12-22"),
                 Header("12-21-26") + Row("\\lc ", "261221", "0900", "D/L", "A.ZIP", "Unix One") +
                     Row("", "261222", "1000", "U/L", "B.ZIP", "Unix Two") + Trailer);
}

// A run without a match ends with status 1 and must not touch the report path. Each case runs
// twice, first with no report there and then with an old one whose bytes must survive.
TEST(Report, NoMatchCreatesNoReportAndKeepsAnOldOne) {
    struct Case {
        std::string Name, Log, Today, Days, Key;
    };
    const std::string later = Line("261222", "0100", "D/L", "A.ZIP", "Later Day") + "\r\n";
    // The key is today less the day count, so -1 on 2026-12-22 looks for 261223. In the byte 26
    // case the line would match 261222 if that byte did not stand in front of it, and the short
    // lines are only beginnings of the key.
    for (const Case& c : {
             Case{"empty log", "", "2026-12-22", "3", "261219"},
             Case{"the day absent, later days present", later, "2026-12-22", "1", "261221"},
             Case{"byte 26 before the day", "\x1A" + later, "2026-12-22", "0", "261222"},
             Case{"a day after today", later, "2026-12-22", "-1", "261223"},
             Case{"short lines never match", "2612\r\n26122\r\n", "2026-12-22", "0", "261222"},
         }) {
        const Sandbox box;
        box.Write("activity.log", c.Log);
        Outcome run = RunMoxtru(box, {"activity.log", "report.txt", c.Days}, {.Today = c.Today});
        EXPECT_EQ(run.Status, 1) << c.Name;
        EXPECT_EQ(run.Err, NoMatchScreen("activity.log", c.Key)) << c.Name;
        // Must be checked before the old report is written below, since both runs use the same
        // sandbox.
        EXPECT_FALSE(box.Exists("report.txt")) << c.Name;

        box.Write("report.txt", "an old report\r\n");
        run = RunMoxtru(box, {"activity.log", "report.txt", c.Days}, {.Today = c.Today});
        EXPECT_EQ(run.Status, 1) << c.Name;
        EXPECT_EQ(box.Read("report.txt"), "an old report\r\n") << c.Name;
    }
}

// The old file's 5000 bytes are far more than the new report needs, so any tail left behind would
// make the comparison fail.
TEST(Report, AnOlderLongerReportIsReplacedWhole) {
    const Sandbox box;
    box.Write("report.txt", std::string(5000, 'o'));
    const std::string line = Line("261222", "0100", "D/L", "A.ZIP", "Caller");
    ExpectReport(RunOn(box, line, "0", "2026-12-22"),
                 Header("12-22-26") + Row("\\lc ", "261222", "0100", "D/L", "A.ZIP", "Caller") +
                     Trailer);
}

// The log's only line carries the expected key, so a wrongly computed day finds nothing and the
// status is no longer 0. The year has two digits: 1900-01-02 less one day gives 000101.
TEST(Report, SinceKeysAcrossMonthYearAndLeapDayBoundaries) {
    struct Case {
        std::string Today, Days, Key;
    };
    // $1E is hexadecimal 30, which takes 12-22 back to 11-22. Both abc and 65536 give the same key
    // as a count of 0.
    for (const Case& c : {Case{"2000-03-01", "1", "000229"}, Case{"2001-03-01", "1", "010228"},
                          Case{"2027-01-01", "1", "261231"}, Case{"2000-01-01", "1", "991231"},
                          Case{"2026-12-31", "-1", "270101"}, Case{"2026-12-22", "$1E", "261122"},
                          Case{"2026-12-22", "abc", "261222"},
                          Case{"2026-12-22", "65536", "261222"}, Case{"1900-01-02", "1", "000101"},
                          Case{"2078-12-31", "-1", "790101"}, Case{"2038-01-19", "0", "380119"},
                          Case{"2040-03-01", "0", "400301"}, Case{"2077-12-31", "0", "771231"}}) {
        const Sandbox box;
        const std::string log = Line(c.Key, "1200", "D/L", "A.ZIP", "Boundary Caller") + "\r\n";
        const Report report = RunOn(box, log, c.Days, c.Today);
        const std::string rowDate =
            c.Key.substr(2, 2) + "-" + c.Key.substr(4, 2) + "-" + c.Key.substr(0, 2);
        EXPECT_EQ(report.Run.Status, 0) << c.Today << " " << c.Days << ": " << report.Run.Err;
        EXPECT_EQ(report.Bytes, Header(rowDate) +
                                    Row("\\lc ", c.Key, "1200", "D/L", "A.ZIP", "Boundary Caller") +
                                    Trailer)
            << c.Today << " " << c.Days;
    }
}

// The test above still gets 790101 for the first day of 2079, but 2079-03-01 gives six blanks.
// That key is searched for like any other: it misses a dated line and matches one whose date
// column is blank.
TEST(Report, PastThe2078EndTheKeyIsSixBlanks) {
    const Sandbox box;
    box.Write("activity.log", Line("261222", "0100", "D/L", "A.ZIP", "Caller") + "\r\n");
    const Outcome none =
        RunMoxtru(box, {"activity.log", "report.txt", "0"}, {.Today = "2079-03-01"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Err, NoMatchScreen("activity.log", "      "));

    const std::string blanks = Line("      ", "0100", "D/L", "A.ZIP", "Blank Dated");
    const Report report = RunOn(box, blanks + "\r\n", "0", "2079-03-01");
    ExpectReport(report, Header("  -  -  ") +
                             Row("\\lc ", "      ", "0100", "D/L", "A.ZIP", "Blank Dated") +
                             Trailer);
}

// Here the report itself arrives on standard output, so the status and output are compared
// directly.
TEST(Report, OnACharacterDeviceItIsWrittenLineByLine) {
    if (testing_support::WindowsProgram)
        GTEST_SKIP() << "no terminal device by that name on Windows; the host test writes to NUL";
    const Sandbox box;
    box.Write("activity.log", Line("261222", "0100", "D/L", "A.ZIP", "Caller") + "\r\n");
    const Outcome run =
        RunMoxtru(box, {"activity.log", "/dev/stdout", "0"}, {.Today = "2026-12-22"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, Header("12-22-26") +
                           Row("\\lc ", "261222", "0100", "D/L", "A.ZIP", "Caller") + Trailer);
}

// The exit status equals the number in the runtime error line, which goes to standard output,
// while the screen stops after the banner. The full device fails at 0003:0021 instead of 0003:0010
// because it can be opened and only the writing fails.
TEST(ReportFailures, EndTheRunThroughTheRuntimeErrorReport) {
    const std::string log = Line("261222", "0100", "D/L", "A.ZIP", "Caller") + "\r\n";
    struct Case {
        std::string Name, Report, Line;
        int Status;
        bool AsNobody;
    };
    // The last two cases name the log as the report, once through a roundabout path, so comparing
    // the two names as text would not be enough to refuse it.
    for (const Case& c : {
             Case{"missing directory", "nowhere/report.txt",
                  OutputLine("Runtime error 003 at 0003:0010."), 3, false},
             Case{"a directory", "reports", OutputLine("Runtime error 005 at 0003:0010."), 5,
                  false},
             Case{"read-only file", "readonly.txt", OutputLine("Runtime error 005 at 0003:0010."),
                  5, true},
             Case{"a full device", "/dev/full", OutputLine("Runtime error 101 at 0003:0021."), 101,
                  false},
             Case{"the log itself", "activity.log", OutputLine("Runtime error 005 at 0003:0010."),
                  5, false},
             Case{"the log by another path", "./reports/../activity.log",
                  OutputLine("Runtime error 005 at 0003:0010."), 5, false},
         }) {
        const Sandbox box;
        box.Write("activity.log", log);
        // Serves two cases: it is the directory given as a report, and it must exist for
        // ./reports/../activity.log to resolve.
        std::filesystem::create_directory(box.Dir() / "reports");
        // Written before its mode is set to read-only. That case also runs as nobody, because root
        // may write to a file whatever its permission bits say.
        box.Write("readonly.txt", "keep me");
        ::chmod(box.PathOf("readonly.txt").c_str(), 0444);
        const Outcome run = RunMoxtru(box, {"activity.log", c.Report, "0"},
                                      {.Today = "2026-12-22", .AsNobody = c.AsNobody});
        EXPECT_EQ(run.Status, c.Status) << c.Name;
        EXPECT_EQ(run.Out, c.Line) << c.Name;
        EXPECT_EQ(run.Err, ScreenLines({"MOXTRU V1.2b is now processing activity.log"})) << c.Name;
        // Matters most where the report path is the log: opening it for writing would have emptied
        // it before the error.
        EXPECT_EQ(box.Read("activity.log"), log) << c.Name;
        EXPECT_EQ(box.Read("readonly.txt"), "keep me") << c.Name;
        // A failed run must leave no new file behind, not even an empty report.
        EXPECT_EQ(box.Names(),
                  (std::vector<std::string>{"activity.log", "readonly.txt", "reports"}))
            << c.Name;
    }
}

} // namespace
