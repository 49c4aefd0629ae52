// The run sequence end to end: the built program in a fresh directory, its
// status, screen, standard output and every file it leaves.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sys/stat.h>

namespace {

using testing_support::CrLfLines;
using testing_support::LineEnd;
using testing_support::Outcome;
using testing_support::OutputLine;
using testing_support::RunMoxtru;
using testing_support::RunOptions;
using testing_support::Sandbox;
using testing_support::ScreenLines;
using testing_support::Stream;
using testing_support::WindowsProgram;

const std::string BlockA =
    ScreenLines({"You must insert a Path and Filename to read", "Please try again!"});
const std::string BlockB =
    ScreenLines({"You must insert a Path and Filename to write to", "Please try again!"});
const std::string BlockC =
    ScreenLines({"You must include a number of days to be included in file.", "Please try again!"});
const std::string Log = "261222 1405 U/L SAMPLE.ZIP   Night Owl\r\n";

std::string MissingLogScreen(const std::string& log) {
    return ScreenLines({"Program Can't Locate " + log, "Please Check And Try Again", ""});
}
std::string MissingLogNote(const std::string& log) {
    return CrLfLines({"Program Can't Locate " + log, "Please Check And Try Again"});
}

void ExpectOutcome(const Outcome& outcome, int status, const std::string& screen,
                   const std::string& out = "") {
    EXPECT_EQ(outcome.Status, status);
    EXPECT_EQ(outcome.Err, screen);
    EXPECT_EQ(outcome.Out, out);
}

TEST(RunSequence, NoArgumentsShowBlockAAndTouchNothing) {
    const Sandbox box;
    ExpectOutcome(RunMoxtru(box, {}), 2, BlockA);
    ExpectOutcome(RunMoxtru(box, {"", "report", "1"}), 2, BlockA);
    EXPECT_TRUE(box.Names().empty());
}

TEST(RunSequence, MissingSecondOrThirdArgumentShowsItsBlockAndLeavesTheLogAsItWas) {
    const Sandbox box;
    box.Write("activity.log", Log);
    ExpectOutcome(RunMoxtru(box, {"activity.log"}), 2, BlockB);
    ExpectOutcome(RunMoxtru(box, {"activity.log", ""}), 2, BlockB);
    ExpectOutcome(RunMoxtru(box, {"activity.log", "report.txt"}), 2, BlockC);
    ExpectOutcome(RunMoxtru(box, {"activity.log", "report.txt", ""}), 2, BlockC);
    EXPECT_EQ(box.Names(), std::vector<std::string>{"activity.log"});
    EXPECT_EQ(box.Read("activity.log"), Log);
}

TEST(RunSequence, AMissingLogLeavesTheErrorNoteEvenWhenLaterArgumentsAreMissing) {
    const Sandbox box;
    ExpectOutcome(RunMoxtru(box, {"a-rather-long-name.log"}), 2,
                  MissingLogScreen("a-rather-long-name.log"));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote("a-rather-long-name.log"));
    // A second run replaces the note; it never grows.
    ExpectOutcome(RunMoxtru(box, {"short.log", "report.txt", "3"}), 2,
                  MissingLogScreen("short.log"));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote("short.log"));
    EXPECT_EQ(box.Names(), std::vector<std::string>{"MOXTRU.Err"});
}

TEST(RunSequence, NamesAreUsedWholeBlanksAndLengthIncluded) {
    const Sandbox box;
    const std::string spaced = "my activity log.txt";
    const std::string longName = std::string(120, 'n') + ".log";
    ExpectOutcome(RunMoxtru(box, {spaced, "r", "0"}), 2, MissingLogScreen(spaced));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote(spaced));
    ExpectOutcome(RunMoxtru(box, {longName, "r", "0"}), 2, MissingLogScreen(longName));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote(longName));

    // The same names, present: the whole name is opened and shown.
    for (const std::string& name : {spaced, longName}) {
        box.Write(name, Log);
        const Outcome run = RunMoxtru(box, {name, "report.txt", "0", "a fourth is ignored"},
                                      {.Today = "2026-12-22"});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err.substr(0, run.Err.find(LineEnd)),
                  "MOXTRU V1.2b is now processing " + name);
        EXPECT_TRUE(box.Exists("report.txt"));
    }
}

TEST(RunSequence, ANameTheOemCodePageCannotShowIsNotedWithQuestionMarks) {
    // U+00C0 and U+0101 are not in code page 437, the OEM code page under
    // Wine, though A and a would be their best fit; on POSIX the bytes stay.
    // Wine takes its command line as UTF-8 only in a UTF-8 locale.
    const std::string name = "\xC3\x80 \xC4\x81.log";
    const std::string shown = WindowsProgram ? "? ?.log" : name;
    const Sandbox box;
    ExpectOutcome(RunMoxtru(box, {name, "r", "0"}, {.ExtraEnvironment = {"LC_ALL=C.UTF-8"}}), 2,
                  MissingLogScreen(shown));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote(shown));
}

TEST(RunSequence, InARemovedWorkingDirectoryCreatingAFileFindsNoPath) {
    if (WindowsProgram) GTEST_SKIP() << "Windows removes no directory a process works in";
    const Sandbox box;
    box.Write("activity.log", Log);
    const RunOptions gone{.Today = "2026-12-22", .WorkDir = "gone", .WorkDirGone = true};
    std::filesystem::create_directory(box.Dir() / "gone");
    ExpectOutcome(RunMoxtru(box, {"missing.log", "report.txt", "0"}, gone), 3,
                  ScreenLines({"Program Can't Locate missing.log", "Please Check And Try Again"}),
                  OutputLine("Runtime error 003 at 0001:0020."));
    const std::string log = box.PathOf("activity.log");
    for (const std::string report : {"report.txt", "./report.txt"}) {
        std::filesystem::create_directory(box.Dir() / "gone");
        ExpectOutcome(RunMoxtru(box, {log, report, "0"}, gone), 3,
                      ScreenLines({"MOXTRU V1.2b is now processing " + log}),
                      OutputLine("Runtime error 003 at 0003:0010."));
    }
    EXPECT_EQ(box.Names(), std::vector<std::string>{"activity.log"});
}

TEST(RunSequence, ALogInAMissingDirectoryFailsAtTheOpenWithoutANote) {
    const Sandbox box;
    ExpectOutcome(RunMoxtru(box, {"nowhere/activity.log"}), 2, BlockB);
    ExpectOutcome(RunMoxtru(box, {"nowhere/activity.log", "report.txt", "1"}), 3, "",
                  OutputLine("Runtime error 003 at 0001:0030."));
    EXPECT_TRUE(box.Names().empty());
}

TEST(RunSequence, ALogThatIsADirectoryFailsAtTheOpenUnlessABlockComesFirst) {
    const Sandbox box;
    std::filesystem::create_directory(box.Dir() / "logs");
    ExpectOutcome(RunMoxtru(box, {"logs"}), 2, BlockB);
    ExpectOutcome(RunMoxtru(box, {"logs", "report.txt"}), 2, BlockC);
    ExpectOutcome(RunMoxtru(box, {"logs", "report.txt", "1"}), 5, "",
                  OutputLine("Runtime error 005 at 0001:0030."));
    EXPECT_EQ(box.Names(), std::vector<std::string>{"logs"});
}

TEST(RunSequence, AnErrorNoteThatCannotBeCreatedEndsTheRunAfterTheTwoLines) {
    const Sandbox box;
    std::filesystem::create_directory(box.Dir() / "locked");
    ::chmod((box.Dir() / "locked").c_str(), 0555);
    const Outcome run =
        RunMoxtru(box, {"missing.log", "r", "1"}, {.WorkDir = "locked", .AsNobody = true});
    ExpectOutcome(run, 5,
                  ScreenLines({"Program Can't Locate missing.log", "Please Check And Try Again"}),
                  OutputLine("Runtime error 005 at 0001:0020."));
    EXPECT_EQ(box.Names(), std::vector<std::string>{"locked"});
}

TEST(RunSequence, HelpAndVersionAloneAnswerOnStandardOutputAndTouchNothing) {
    const Sandbox box;
    const std::string help = RunMoxtru(box, {"--help"}).Out;
    EXPECT_EQ(help.substr(0, help.find(LineEnd)), "Usage: moxtru LOG REPORT DAYS");
    // The last line points at the manual this system's copy has.
    const std::string pointer =
        WindowsProgram ? "See moxtru-manual.txt, beside moxtru.exe." : "See moxtru(1).";
    EXPECT_TRUE(help.ends_with(LineEnd + OutputLine(pointer))) << help;
    // The hexadecimal example is typed as the system's command line takes it:
    // a POSIX shell reads an unquoted $1E as $1 and E.
    const std::string days = WindowsProgram ? " $1E is hexadecimal" : " '$1E' is hexadecimal";
    EXPECT_NE(help.find(days), std::string::npos) << help;
    // Windows asks any command for its usage with "/?"; on POSIX it is a name.
    std::vector<std::string> asking = {"--help", "-h"};
    if (WindowsProgram) asking.insert(asking.end(), {"/?", "-?"});
    EXPECT_EQ(help.find("/?") != std::string::npos, WindowsProgram) << help;
    for (const std::string& word : asking) ExpectOutcome(RunMoxtru(box, {word}), 0, "", help);
    // Both versions: the package's, and the release every report names.
    for (const std::string word : {"--version", "-V"})
        ExpectOutcome(RunMoxtru(box, {word}), 0, "",
                      OutputLine("moxtru " MOXTRU_VERSION " (reports say V1.2b)"));
    EXPECT_TRUE(box.Names().empty());
    // With anything after it, a short question is a log's name like any other.
    ExpectOutcome(RunMoxtru(box, {"-h", "report.txt"}), 2, MissingLogScreen("-h"));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote("-h"));
    if (!WindowsProgram) {
        for (const std::string word : {"/?", "-?"}) {
            ExpectOutcome(RunMoxtru(box, {word}), 2, MissingLogScreen(word));
            EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote(word));
        }
    }
}

TEST(RunSequence, AFirstArgumentBeginningWithTwoDashesThatIsNoOptionEndsTheRunBeforeAnyFile) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Line;
    };
    const std::string pointer = " (moxtru --help gives the usage)";
    const std::vector<Case> cases = {
        {{"--hel"}, "moxtru: unknown option --hel" + pointer},
        {{"--verison", "report.txt", "1"}, "moxtru: unknown option --verison" + pointer},
        {{"---", "report.txt", "1"}, "moxtru: unknown option ---" + pointer},
        {{"--activity.log", "report.txt", "1"}, "moxtru: unknown option --activity.log" + pointer},
        {{"--help", "report.txt"}, "moxtru: no other argument goes with --help" + pointer},
        {{"--version", "report.txt", "1"},
         "moxtru: no other argument goes with --version" + pointer},
    };
    const Sandbox box;
    box.Write("--activity.log", Log);
    for (const Case& c : cases) {
        const Outcome run = RunMoxtru(box, c.Arguments, {.Today = "2026-12-22"});
        EXPECT_EQ(run.Status, 2) << c.Line;
        EXPECT_EQ(run.Err, ScreenLines({c.Line}));
        EXPECT_EQ(run.Out, "") << c.Line;
    }
    EXPECT_EQ(box.Names(), std::vector<std::string>{"--activity.log"});
}

TEST(RunSequence, TwoDashesFirstEndTheOptionsAndLaterArgumentsAreNeverOptions) {
    const Sandbox box;
    box.Write("--odd.log", Log);
    const Outcome odd =
        RunMoxtru(box, {"--", "--odd.log", "report.txt", "0"}, {.Today = "2026-12-22"});
    EXPECT_EQ(odd.Status, 0) << odd.Err;
    EXPECT_NE(box.Read("report.txt").find("SAMPLE.ZIP"), std::string::npos);
    // Only the first "--" is taken: the next is the log's name.
    ExpectOutcome(RunMoxtru(box, {"--", "--", "r", "0"}), 2, MissingLogScreen("--"));
    EXPECT_EQ(box.Read("MOXTRU.Err"), MissingLogNote("--"));
    std::filesystem::remove(box.Dir() / "MOXTRU.Err");
    // With nothing after it, the log is missing.
    ExpectOutcome(RunMoxtru(box, {"--"}), 2, BlockA);

    // After the first, "-1" is a day count and "--help" a report's name: the
    // line of tomorrow is found, and the report is written under that name.
    box.Write("activity.log", "261223 0900 D/L TOMORROW.ZIP Night Owl\r\n");
    const Outcome ahead = RunMoxtru(box, {"activity.log", "--help", "-1"}, {.Today = "2026-12-22"});
    EXPECT_EQ(ahead.Status, 0) << ahead.Err;
    EXPECT_EQ(ahead.Out, "");
    EXPECT_NE(box.Read("--help").find("TOMORROW.ZIP"), std::string::npos);
    EXPECT_EQ(box.Names(),
              (std::vector<std::string>{"--help", "--odd.log", "activity.log", "report.txt"}));
}

TEST(RunSequence, AnAnswerThatCannotBeWrittenEndsWithTheNumberOfTheFailedWrite) {
    // Under Wine a closed descriptor reaches the program as the null device;
    // the Windows program's own tests start it with no standard output.
    struct Case {
        Stream Output;
        int Status;
    };
    std::vector<Case> cases = {{Stream::Full, 101}};
    if (!WindowsProgram) cases.push_back({Stream::Closed, 103});
    const Sandbox box;
    for (const Case& c : cases) {
        for (const std::string word : {"--help", "--version"}) {
            const Outcome run = RunMoxtru(box, {word}, {.Output = c.Output});
            EXPECT_EQ(run.Status, c.Status) << word;
            EXPECT_EQ(run.Err, "") << word;
        }
    }
    EXPECT_TRUE(box.Names().empty());
}

// What a terminal shows of the bytes it was sent: escape sequences and
// carriage returns taken out.
std::string Shown(const std::string& terminal) {
    std::string shown;
    for (std::size_t i = 0; i < terminal.size(); ++i) {
        if (terminal[i] == '\x1b') {
            while (++i < terminal.size() &&
                   !std::isalpha(static_cast<unsigned char>(terminal[i]))) {}
        } else if (terminal[i] != '\r') {
            shown += terminal[i];
        }
    }
    return shown;
}

TEST(RunSequence, OnATerminalEachBlockStartsOnAClearedScreenAndTheBannerIsHeld) {
    const Sandbox box;
    // POSIX clears with these; a Windows console is cleared through its
    // own calls, which Wine shows by blanking every line and going home.
    const std::string clear = WindowsProgram ? "\x1b[H" : "\x1b[H\x1b[2J";
    const Outcome blockA = RunMoxtru(box, {}, {.OnTerminal = true});
    EXPECT_EQ(blockA.Status, 2);
    const std::size_t cleared = blockA.Out.rfind(clear);
    ASSERT_NE(cleared, std::string::npos) << blockA.Out;
    EXPECT_EQ(Shown(blockA.Out.substr(cleared)),
              "You must insert a Path and Filename to read\nPlease try again!\n");
    if (!WindowsProgram) {
        EXPECT_EQ(blockA.Out.substr(0, clear.size()), clear);
    }

    box.Write("activity.log", Log);
    const Outcome run = RunMoxtru(box, {"activity.log", "report.txt", "0"},
                                  {.Today = "2026-12-22", .OnTerminal = true});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find(clear), std::string::npos);
    EXPECT_NE(Shown(run.Out).find("MOXTRU V1.2b is now processing activity.log\n"),
              std::string::npos);
    EXPECT_GE(run.Seconds, 0.95);
    if (!WindowsProgram) {
        EXPECT_LT(run.Seconds, 3.0);
    }

    // Off a terminal nothing waits and no escape byte reaches the screen.
    const Outcome redirected =
        RunMoxtru(box, {"activity.log", "report.txt", "0"}, {.Today = "2026-12-22"});
    EXPECT_EQ(redirected.Err.find('\x1b'), std::string::npos);
    // Only the banner is held. Under Wine, starting a console takes from a
    // fraction of a second to two when the machine is busy, which hides the
    // hold: there the times are not compared.
    if (!WindowsProgram) {
        EXPECT_LT(blockA.Seconds, 0.5) << "only the banner is held";
        EXPECT_LT(redirected.Seconds, 0.5);
    }
}

} // namespace
