// The program where it meets the operating system's edges: readers that go
// away, size limits, closed standard streams, a pipe as the log, the time
// zone under a descriptor limit, runs sharing one screen log, and links
// planted under the error note's name.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::CrLfLines;
using testing_support::LineEnd;
using testing_support::Outcome;
using testing_support::OutputLine;
using testing_support::RunMoxtru;
using testing_support::RunMoxtruTogether;
using testing_support::RunOptions;
using testing_support::Sandbox;
using testing_support::ScreenLines;
using testing_support::Stream;
using testing_support::WindowsProgram;

const std::string Today = "2026-12-22";

std::string TodaysLog(int rows) {
    std::string log = "261221 0900 D/L OLDER.ZIP    Yesterday\r\n";
    for (int i = 0; i < rows; ++i)
        log += "261222 1" + std::to_string(i % 10) + "00 U/L FILE" + std::to_string(i % 1000) +
               ".ZIP   Caller number " + std::to_string(i) + "\r\n";
    return log;
}

// The report and screen of an ordinary run over the same log.
Outcome Reference(const Sandbox& box, const std::string& log) {
    box.Write("reference.log", log);
    Outcome run = RunMoxtru(box, {"reference.log", "reference.txt", "0"}, {.Today = Today});
    EXPECT_EQ(run.Status, 0);
    run.Out = box.Read("reference.txt");
    std::filesystem::remove(box.Dir() / "reference.log");
    std::filesystem::remove(box.Dir() / "reference.txt");
    return run;
}

std::string NoteFor(const std::string& log) {
    return CrLfLines({"Program Can't Locate " + log, "Please Check And Try Again"});
}

TEST(SystemEdges, AScreenWhoseReaderWentAwayDoesNotStopTheRun) {
    const Sandbox box;
    const std::string log = TodaysLog(50);
    const Outcome reference = Reference(box, log);
    box.Write("activity.log", log);
    const Outcome run = RunMoxtru(box, {"activity.log", "report.txt", "0"},
                                  {.Today = Today, .Screen = Stream::GonePipe});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(box.Read("report.txt"), reference.Out);
    EXPECT_EQ(box.Read("activity.log"), log);
}

TEST(SystemEdges, AReportWhoseReaderWentAwayEndsWithItsErrorNumber) {
    if (WindowsProgram) GTEST_SKIP() << "Windows has no /dev/stdout to name as the report";
    const Sandbox box;
    box.Write("activity.log", TodaysLog(50));
    const Outcome run = RunMoxtru(box, {"activity.log", "/dev/stdout", "0"},
                                  {.Today = Today, .Output = Stream::GonePipe});
    // The error line itself has nowhere to go; the status tells.
    EXPECT_EQ(run.Status, 162);
    EXPECT_EQ(run.Err, ScreenLines({"MOXTRU V1.2b is now processing activity.log"}));
    EXPECT_EQ(box.Read("activity.log"), TodaysLog(50));
}

TEST(SystemEdges, AFileSizeLimitIsAFullDisk) {
    if (WindowsProgram) GTEST_SKIP() << "Windows has no file size limit of a process";
    const Sandbox box;
    const std::string log = TodaysLog(200);
    const Outcome reference = Reference(box, log);
    ASSERT_GT(reference.Out.size(), 4096u);
    box.Write("activity.log", log);
    // The new report stops at the limit, inside the rows, and is removed:
    // the old one stays. One written in place stops after whole blocks.
    box.Write("report.txt", "the old report\r\n");
    box.Write("other.txt", "");
    std::filesystem::create_hard_link(box.PathOf("other.txt"), box.PathOf("linked.txt"));
    for (const char* name : {"report.txt", "linked.txt"}) {
        const Outcome run =
            RunMoxtru(box, {"activity.log", name, "0"}, {.Today = Today, .FileSizeLimit = 1024});
        EXPECT_EQ(run.Status, 101) << name;
        EXPECT_EQ(run.Out, OutputLine("Runtime error 101 at 0003:0030.")) << name;
        EXPECT_EQ(run.Err, ScreenLines({"MOXTRU V1.2b is now processing activity.log"})) << name;
    }
    EXPECT_EQ(box.Read("report.txt"), "the old report\r\n");
    EXPECT_EQ(box.Read("other.txt"), reference.Out.substr(0, 1024));
    EXPECT_EQ(box.Read("activity.log"), log);
    EXPECT_EQ(box.Names(),
              (std::vector<std::string>{"activity.log", "linked.txt", "other.txt", "report.txt"}));

    // A screen log already at the limit swallows the lines; the run goes on.
    const std::string full(2048, '#');
    box.Write("moxtru.log", full);
    box.Write("small.log", TodaysLog(1));
    const Outcome logged =
        RunMoxtru(box, {"small.log", "small.txt", "0"},
                  {.Today = Today, .ScreenAppendTo = "moxtru.log", .FileSizeLimit = 1024});
    EXPECT_EQ(logged.Status, 0);
    EXPECT_EQ(box.Read("moxtru.log"), full);
    EXPECT_TRUE(box.Exists("small.txt"));
}

TEST(SystemEdges, ClosedStandardStreamsNeverReceiveTheProgramsFiles) {
    const Sandbox box;
    const std::string log = TodaysLog(20);
    const Outcome reference = Reference(box, log);
    box.Write("activity.log", log);
    struct Case {
        Stream Input, Output, Screen;
    };
    const Stream open = Stream::Captured, closed = Stream::Closed;
    for (const Case c : {Case{closed, open, open}, Case{open, closed, open},
                         Case{open, open, closed}, Case{closed, closed, closed}}) {
        const RunOptions options{
            .Today = Today, .Input = c.Input, .Output = c.Output, .Screen = c.Screen};
        const std::string where = "closed: " + std::string(c.Input == closed ? "0 " : "") +
                                  (c.Output == closed ? "1 " : "") +
                                  (c.Screen == closed ? "2" : "");
        const Outcome run = RunMoxtru(box, {"activity.log", "report.txt", "0"}, options);
        EXPECT_EQ(run.Status, 0) << where;
        EXPECT_EQ(box.Read("report.txt"), reference.Out) << where;

        const Outcome missing = RunMoxtru(box, {"missing.log", "report.txt", "0"}, options);
        EXPECT_EQ(missing.Status, 2) << where;
        EXPECT_EQ(box.Read("MOXTRU.Err"), NoteFor("missing.log")) << where;

        // The error line goes nowhere rather than into a file of the run's.
        const Outcome failed = RunMoxtru(box, {"activity.log", "nowhere/report.txt", "0"}, options);
        EXPECT_EQ(failed.Status, 3) << where;
        EXPECT_EQ(box.Read("activity.log"), log) << where;
        EXPECT_EQ(box.Read("MOXTRU.Err"), NoteFor("missing.log")) << where;
        EXPECT_EQ(box.Read("report.txt"), reference.Out) << where;
    }
}

// Feeds the pipe once its reader is there, then closes it.
void FeedPipe(const std::string& path, const std::string& bytes, std::atomic<bool>& fed) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int handle = -1;
    while ((handle = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (handle < 0) return;
    ::fcntl(handle, F_SETFL, 0);
    fed = ::write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(handle);
}

TEST(SystemEdges, APipeAsTheLogIsReadOnceAndLosesNothing) {
    // Wine opens a named pipe's file more than once on its own, and Windows
    // keeps no such pipes among its files.
    if (WindowsProgram) GTEST_SKIP() << "no named pipes among a Windows host's files";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const Outcome reference = Reference(box, log);
    ASSERT_EQ(::mkfifo(box.PathOf("activity.fifo").c_str(), 0600), 0);
    // The writer must see a failed write, not die of it.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (int attempt = 0; attempt < 30; ++attempt) {
        std::atomic<bool> fed = false;
        std::thread writer(FeedPipe, box.PathOf("activity.fifo"), log, std::ref(fed));
        const Outcome run = RunMoxtru(box, {"activity.fifo", "report.txt", "0"},
                                      {.Today = Today, .TimeoutSeconds = 30});
        writer.join();
        ASSERT_EQ(run.Status, 0) << "attempt " << attempt;
        EXPECT_TRUE(fed) << "attempt " << attempt;
        ASSERT_EQ(box.Read("report.txt"), reference.Out) << "attempt " << attempt;
    }
    std::signal(SIGPIPE, previous);
}

// Reads the pipe from its first byte to its end, once delay has passed.
void DrainPipe(const std::string& path, std::chrono::milliseconds delay, std::string& got) {
    std::this_thread::sleep_for(delay);
    const int handle = ::open(path.c_str(), O_RDONLY);
    if (handle < 0) return;
    char chunk[4096];
    for (ssize_t count; (count = ::read(handle, chunk, sizeof chunk)) > 0;)
        got.append(chunk, static_cast<std::size_t>(count));
    ::close(handle);
}

TEST(SystemEdges, APipeAsTheReportWaitsForItsReaderAndGivesItTheWholeReport) {
    if (WindowsProgram) GTEST_SKIP() << "no named pipes among a Windows host's files";
    const Sandbox box;
    const std::string log = TodaysLog(30);
    const Outcome reference = Reference(box, log);
    box.Write("activity.log", log);
    ASSERT_EQ(::mkfifo(box.PathOf("report.fifo").c_str(), 0600), 0);
    // A reader there from the start, and one that comes when the run waits.
    for (const int delay : {0, 600}) {
        std::string got;
        std::thread reader(DrainPipe, box.PathOf("report.fifo"), std::chrono::milliseconds(delay),
                           std::ref(got));
        const Outcome run = RunMoxtru(box, {"activity.log", "report.fifo", "0"},
                                      {.Today = Today, .TimeoutSeconds = 10});
        reader.join();
        EXPECT_EQ(run.Status, 0) << delay;
        EXPECT_EQ(got, reference.Out) << delay;
        EXPECT_GE(run.Seconds, delay / 2000.0) << delay;
    }
}

TEST(SystemEdges, TheConsoleAsTheReportShowsIt) {
    if (!WindowsProgram) GTEST_SKIP() << "CON is the console only on Windows";
    const Sandbox box;
    box.Write("activity.log", TodaysLog(1));
    // Wine's console redraws only the cells that change, so only pieces no
    // earlier line has in the same place are looked for.
    for (const std::string console : {"CON", "CONOUT$"}) {
        const Outcome run = RunMoxtru(box, {"activity.log", console, "0"},
                                      {.Today = Today, .OnTerminal = true, .TimeoutSeconds = 60});
        EXPECT_EQ(run.Status, 0) << console;
        for (const std::string shown :
             {"FILE ACTIVITY SINCE 12-22-26", "Created by MOXTRU V1.2b from Dremmoth", "FILE0.ZIP"})
            EXPECT_NE(run.Out.find(shown), std::string::npos) << console << ": " << shown;
    }
    EXPECT_EQ(box.Names(), std::vector<std::string>{"activity.log"});
}

// The date in a zone a whole number of hours east of UTC, as yymmdd.
std::string KeyInZone(int hoursEast) {
    const std::time_t now = std::time(nullptr) + hoursEast * 3600;
    std::tm date{};
    ::gmtime_r(&now, &date);
    char key[8];
    std::strftime(key, sizeof key, "%y%m%d", &date);
    return key;
}

TEST(SystemEdges, TodayIsTheLocalDateEvenWhenNoDescriptorIsLeftForTheZoneFile) {
    const Sandbox box;
    box.Write("activity.log", "930101 1405 U/L OLD.ZIP      Long ago\r\n");
    // Between them, one of the two zones is always on another date than UTC.
    for (const auto& [zone, hoursEast] :
         std::map<std::string, int>{{"Etc/GMT-14", 14}, {"Etc/GMT+12", -12}}) {
        const std::string before = KeyInZone(hoursEast);
        // Wine itself needs more descriptors than four; there the zone alone is tried.
        const Outcome run = RunMoxtru(
            box, {"activity.log", "report.txt", "0"},
            {.ExtraEnvironment = {"TZ=" + zone}, .DescriptorLimit = WindowsProgram ? 0 : 4});
        const std::string after = KeyInZone(hoursEast);
        EXPECT_EQ(run.Status, 1) << zone;
        const std::size_t at = run.Err.find("There are no dates matching ");
        ASSERT_NE(at, std::string::npos) << run.Err << run.Out;
        const std::string shown = run.Err.substr(at + 28, 6);
        EXPECT_TRUE(shown == before || shown == after)
            << zone << ": " << shown << " not " << before;
    }
}

TEST(SystemEdges, TwoRunsWritingOnePlainReportAtOnceLeaveOneOfTheirReportsWhole) {
    const Sandbox box;
    box.Write("activity.log", "261221 1405 U/L SAMPLE.ZIP   Night Owl\r\n"
                              "261222 0815 D/L UTILS.ZIP    Modem Maniac\r\n");
    // From one day back and from today: two reports of different lengths.
    const std::vector<std::string> days = {"1", "0"};
    std::vector<std::string> alone;
    for (const std::string& back : days) {
        ASSERT_EQ(RunMoxtru(box, {"activity.log", "report.txt", back}, {.Today = Today}).Status, 0);
        alone.push_back(box.Read("report.txt"));
    }
    ASSERT_NE(alone[0], alone[1]);
    const int pairs = WindowsProgram ? 10 : 100;
    for (int pair = 0; pair < pairs; ++pair) {
        Outcome second;
        std::thread other([&] {
            second = RunMoxtru(box, {"activity.log", "report.txt", days[1]}, {.Today = Today});
        });
        const Outcome first =
            RunMoxtru(box, {"activity.log", "report.txt", days[0]}, {.Today = Today});
        other.join();
        EXPECT_EQ(first.Status, 0) << "pair " << pair << ": " << first.Out;
        EXPECT_EQ(second.Status, 0) << "pair " << pair << ": " << second.Out;
        const std::string report = box.Read("report.txt");
        EXPECT_TRUE(report == alone[0] || report == alone[1]) << "pair " << pair << ": " << report;
        // Neither left its new file beside the report.
        EXPECT_EQ(box.Names(), (std::vector<std::string>{"activity.log", "report.txt"}))
            << "pair " << pair;
    }
}

TEST(SystemEdges, RunsSharingOneScreenLogNeverBreakEachOthersLines) {
    const Sandbox box;
    const std::string name = "an-activity-log-with-a-long-name-" + std::string(60, 'x') + ".log";
    box.Write(name, "930101 1405 U/L OLD.ZIP      Long ago\r\n");
    // A hundred Wine processes starting at once strain Wine more than the
    // program; a quarter of them still share the log line by line.
    const int runs = WindowsProgram ? 25 : 100;
    const std::vector<Outcome> outcomes = RunMoxtruTogether(
        box, {name, "report.txt", "0"}, {.Today = Today, .ScreenAppendTo = "screen.log"}, runs);
    for (const Outcome& run : outcomes) EXPECT_EQ(run.Status, 1);

    std::map<std::string, int> expected;
    std::istringstream one(ScreenLines(
        {"MOXTRU V1.2b is now processing " + name,
         "There are no dates matching 261222 in your \"" + name + "\" file.",
         "Please re-set your number of days.", "",
         "This error occurs when 1. You have entered a number beyond the dates in ",
         "your \"" + name + "\" file. or 2. You did not have any file activity",
         "for that date in which case the program will NOT create a new output file."}));
    for (std::string line; std::getline(one, line);) expected[line] += runs;
    std::map<std::string, int> seen;
    std::istringstream all(box.Read("screen.log"));
    for (std::string line; std::getline(all, line);) ++seen[line];
    if (!WindowsProgram) {
        EXPECT_EQ(seen, expected);
        return;
    }
    // Wine appends to a file shared by several processes by finding its end
    // and then writing, so two runs in step can put the same whole line at
    // one place and one copy is lost (seen here once in a few runs). What
    // the program owes holds all the same: no line is ever broken.
    for (const auto& [line, count] : seen) {
        ASSERT_TRUE(expected.contains(line)) << "a broken line: " << line;
        EXPECT_GE(count, runs * 4 / 5) << line;
        EXPECT_LE(count, runs) << line;
    }
    EXPECT_EQ(seen.size(), expected.size());
}

struct NoteCase {
    const char* What;
    void (*Plant)(const Sandbox& box);
};

TEST(SystemEdges, TheErrorNoteReplacesWhatIsPlantedUnderItsNameAndNeverWritesThroughIt) {
    const std::string precious = "the operator's own file\n";
    const NoteCase cases[] = {
        {"symbolic link",
         [](const Sandbox& box) {
             std::filesystem::create_symlink("precious", box.Dir() / "MOXTRU.Err");
         }},
        {"dangling symbolic link",
         [](const Sandbox& box) {
             std::filesystem::create_symlink("absent", box.Dir() / "MOXTRU.Err");
         }},
        {"hard link",
         [](const Sandbox& box) {
             std::filesystem::create_hard_link(box.Dir() / "precious", box.Dir() / "MOXTRU.Err");
         }},
        {"older note", [](const Sandbox& box) { box.Write("MOXTRU.Err", std::string(300, 'o')); }},
    };
    for (const NoteCase& c : cases) {
        const Sandbox box;
        box.Write("precious", precious);
        ::chmod(box.PathOf("precious").c_str(), 0640);
        c.Plant(box);
        const Outcome run = RunMoxtru(box, {"missing.log", "report.txt", "0"});
        EXPECT_EQ(run.Status, 2) << c.What;
        EXPECT_EQ(run.Out, "") << c.What;
        EXPECT_EQ(box.Read("precious"), precious) << c.What;
        struct stat status {};
        ASSERT_EQ(::stat(box.PathOf("precious").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u) << c.What;
        ASSERT_EQ(::lstat(box.PathOf("MOXTRU.Err").c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << c.What;
        EXPECT_EQ(status.st_nlink, 1u) << c.What;
        EXPECT_EQ(box.Read("MOXTRU.Err"), NoteFor("missing.log")) << c.What;
        EXPECT_FALSE(box.Exists("absent")) << c.What;
    }
}

TEST(SystemEdges, RunsWhoseLogsAreMissingInOneDirectoryAllLeaveTheNote) {
    // Two nightly jobs in one directory: each replaces the note whole, and
    // neither fails over the other's, nor leaves a name of its own behind.
    const Sandbox box;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        for (const Outcome& run :
             RunMoxtruTogether(box, {"missing.log", "report.txt", "0"}, {}, 2)) {
            EXPECT_EQ(run.Status, 2) << "round " << round;
            EXPECT_EQ(run.Out, "") << "round " << round;
        }
        ASSERT_EQ(box.Names(), std::vector<std::string>{"MOXTRU.Err"}) << "round " << round;
        ASSERT_EQ(box.Read("MOXTRU.Err"), NoteFor("missing.log")) << "round " << round;
    }
}

TEST(SystemEdges, AnErrorNoteNameThatCannotBeReplacedEndsTheRunWithAccessDenied) {
    const std::string twoLines =
        ScreenLines({"Program Can't Locate missing.log", "Please Check And Try Again"});
    {
        const Sandbox box;
        std::filesystem::create_directory(box.Dir() / "MOXTRU.Err");
        const Outcome run = RunMoxtru(box, {"missing.log", "report.txt", "0"});
        EXPECT_EQ(run.Status, 5);
        EXPECT_EQ(run.Out, OutputLine("Runtime error 005 at 0001:0020."));
        EXPECT_EQ(run.Err, twoLines);
        EXPECT_TRUE(std::filesystem::is_directory(box.Dir() / "MOXTRU.Err"));
        EXPECT_EQ(box.Names(), std::vector<std::string>{"MOXTRU.Err"});
    }
    if (!testing_support::RunsAsRoot())
        GTEST_SKIP() << "only root can run the program as another user than the link's owner";
    {
        // Another user's link in a shared, sticky directory.
        const Sandbox box;
        std::filesystem::create_directory(box.Dir() / "shared");
        ::chmod(box.PathOf("shared").c_str(), 01777);
        box.Write("precious", "root's file\n");
        std::filesystem::create_symlink(box.Dir() / "precious", box.Dir() / "shared/MOXTRU.Err");
        const Outcome run = RunMoxtru(box, {"missing.log", "report.txt", "0"},
                                      {.WorkDir = "shared", .AsNobody = true});
        // The note is written beside the link; putting it in place, at its
        // close, is what the sticky directory refuses.
        EXPECT_EQ(run.Status, 5);
        EXPECT_EQ(run.Out, OutputLine("Runtime error 005 at 0001:0028."));
        EXPECT_EQ(run.Err, twoLines + ScreenLines({""}));
        EXPECT_EQ(box.Read("precious"), "root's file\n");
        EXPECT_TRUE(std::filesystem::is_symlink(box.Dir() / "shared/MOXTRU.Err"));
        // Nothing of the run's own is left behind either: the link stands alone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.Dir() / "shared"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

} // namespace
