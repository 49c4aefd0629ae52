// MOXTRU.COM end to end under DOSBox: the message blocks and statuses, the
// note in the root, devices as the report, the run-time errors DOS itself
// produces, and reports byte for byte the same as the POSIX program's on
// generated logs. Each test is one DOSBox start for all of its cases.
#include "tests/e2e/dos/session.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using dos_e2e::DosCase;
using dos_e2e::DosOutcome;
using dos_e2e::DosSession;
using dos_e2e::ScreenRows;

const std::string Notice = "Uploads are shown in yellow - thank you for sharing your files!";

std::string SourceFile(const std::string& name) {
    std::ifstream in(std::string(MOXTRU_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string SampleLog = SourceFile("sample/activity.log");
const std::string SampleReport = SourceFile("sample/activity.report");

std::vector<std::string> FinishScreen(const std::string& log) {
    return ScreenRows({"MOXTRU V1.2b is now processing " + log,
                       "MOXTRU V1.2b by Dremmoth is now finished!", Notice});
}

std::vector<std::string> NoMatchScreen(const std::string& log, const std::string& key) {
    return ScreenRows(
        {"There are no dates matching " + key + " in your \"" + log + "\" file.",
         "Please re-set your number of days.", "",
         "This error occurs when 1. You have entered a number beyond the dates in ",
         "your \"" + log + "\" file. or 2. You did not have any file activity",
         "for that date in which case the program will NOT create a new output file."});
}

std::string RuntimeError(const std::string& number, const std::string& location) {
    return "Runtime error " + number + " at " + location + ".\r\n";
}

// Everything the outcome holds, for a failure message.
std::string Describe(const DosOutcome& outcome) {
    std::string text = "status " + std::to_string(outcome.Status) + ", EXEC error " +
                       std::to_string(outcome.ExecError) + ", date " + outcome.Today +
                       ", output [" + outcome.Out + "], screen:";
    for (const auto& row : outcome.Screen) text += "\n  |" + row;
    return text;
}

// ---- Messages, statuses and the note ---------------------------------------

TEST(DosRun, MessageBlocksBannerNoteAndStatuses) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.MakeDirectory("OUT");
    dos.MakeDirectory("SUB");
    dos.MakeDirectory("ABC");
    dos.Write("IN\\SAMPLE.LOG", SampleLog);
    dos.Write("ABC\\SAMPLE.LOG", SampleLog);
    dos.Write("OUT\\KEEP.REP", "an older report\r\n");
    // An older, longer report is emptied, not written over in part.
    dos.Write("OUT\\SAMPLE.REP", std::string(5000, 'r'));
    // A longer older note: the new one replaces it, never overwrites a part.
    dos.Write("MOXTRU.ERR", std::string(300, 'x'));
    const std::string log = "C:\\IN\\SAMPLE.LOG";
    std::string longLog = "C:\\ABC";
    while (longLog.size() < 79 - 11) longLog += "\\.";
    longLog += "\\SAMPLE.LOG";
    longLog += "\\XY"; // past the 79th: without the cut, path not found

    struct Expected {
        DosCase Case;
        int Status;
        std::vector<std::string> Screen;
    };
    const std::vector<Expected> cases = {
        {{}, 2, ScreenRows({"You must insert a Path and Filename to read", "Please try again!"})},
        {{.Arguments = log},
         2,
         ScreenRows({"You must insert a Path and Filename to write to", "Please try again!"})},
        {{.Arguments = log + " C:\\OUT\\C.REP"},
         2,
         ScreenRows(
             {"You must include a number of days to be included in file.", "Please try again!"})},
        // Run in a subdirectory, the report's name missing too: the missing
        // log comes first, and the note goes to the root.
        {{.Arguments = "NOLOG.TXT", .WorkDir = "\\SUB"},
         2,
         ScreenRows({"Program Can't Locate NOLOG.TXT", "Please Check And Try Again", ""})},
        {{.Arguments = log + " C:\\OUT\\KEEP.REP 30", .Today = "1993-11-04"},
         1,
         NoMatchScreen(log, "931005")},
        {{.Arguments = log + " C:\\OUT\\SAMPLE.REP 3", .Today = "1993-11-04"},
         0,
         FinishScreen(log)},
        // Tabs and runs of blanks separate words, a fourth word is ignored
        // and the days may be hexadecimal.
        {{.Arguments = log + "\t C:\\OUT\\HEX.REP   $3 more", .Today = "1993-11-04"},
         0,
         FinishScreen(log)},
        // The file opened is named by the first 79 characters; the banner
        // shows all 82, wrapping at the screen's edge.
        {{.Arguments = longLog + " L.REP 3", .Today = "1993-11-04"}, 0, FinishScreen(longLog)},
    };
    for (const auto& c : cases) dos.Add(c.Case);
    const auto outcomes = dos.RunAll();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": MOXTRU " + cases[i].Case.Arguments);
        const DosOutcome& got = outcomes[i];
        ASSERT_TRUE(got.Ran) << "the runner recorded nothing";
        EXPECT_EQ(got.Status, cases[i].Status) << Describe(got);
        EXPECT_EQ(got.Screen, cases[i].Screen) << Describe(got);
        // Cleared in the colour in force, and written in it.
        EXPECT_EQ(got.Colours, std::string(1, dos_e2e::RunnerColour));
        EXPECT_EQ(got.Out, "") << "only a run-time error goes to standard output";
        if (!cases[i].Case.Today.empty()) {
            EXPECT_EQ(got.Today, cases[i].Case.Today);
        }
    }
    EXPECT_FALSE(dos.Exists("OUT\\C.REP"));
    EXPECT_EQ(dos.Read("MOXTRU.ERR"),
              "Program Can't Locate NOLOG.TXT\r\nPlease Check And Try Again\r\n");
    EXPECT_FALSE(dos.Exists("SUB\\MOXTRU.ERR"));
    EXPECT_EQ(dos.Read("OUT\\KEEP.REP"), "an older report\r\n");
    EXPECT_EQ(dos.Read("OUT\\SAMPLE.REP"), SampleReport);
    EXPECT_EQ(dos.Read("OUT\\HEX.REP"), SampleReport);
    EXPECT_EQ(dos.Read("L.REP"), SampleReport);
    // The bundled report is the POSIX program's.
    testing_support::Sandbox posix;
    posix.Write("activity.log", SampleLog);
    EXPECT_EQ(
        testing_support::RunMoxtru(posix, {"activity.log", "report", "3"}, {.Today = "1993-11-04"})
            .Status,
        0);
    EXPECT_EQ(posix.Read("report"), SampleReport);
    EXPECT_EQ(dos.Read("IN\\SAMPLE.LOG"), SampleLog) << "the log is never changed";
}

TEST(DosRun, QuestionsAreAnsweredOnStandardOutput) {
    DosSession dos;
    // "/?" is how every DOS command is asked for its usage.
    const std::vector<std::string> questions = {"--version", "--help", "/?", "-?", "-h"};
    for (const std::string& question : questions) dos.Add({.Arguments = question});
    // An answer with handle 1 closed is lost: the write's error, 6, is the code.
    dos.Add({.Arguments = "--version", .OutputClosed = true});
    dos.Add({.Arguments = "/?", .OutputClosed = true});
    const auto outcomes = dos.RunAll();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const DosOutcome& got = outcomes[i];
        SCOPED_TRACE("case " + std::to_string(i));
        ASSERT_TRUE(got.Ran);
        EXPECT_EQ(got.Status, i < questions.size() ? 0 : 6) << Describe(got);
        // Answered without a word on the screen, which is not even cleared.
        EXPECT_EQ(got.Screen, std::vector<std::string>{dos_e2e::RunnerMark}) << Describe(got);
    }
    EXPECT_EQ(outcomes[0].Out, "moxtru " MOXTRU_VERSION " (reports say V1.2b)\r\n");
    const std::string& help = outcomes[1].Out;
    // In a DOS user's words: the command as typed, and the batch's ERRORLEVEL.
    EXPECT_EQ(help.find("Usage: MOXTRU LOG REPORT DAYS\r\n"), 0U) << help;
    EXPECT_NE(help.find("\r\n       MOXTRU --help | /? | --version\r\n"), std::string::npos)
        << help;
    EXPECT_NE(help.find("\r\nERRORLEVEL: 0 report written;"), std::string::npos) << help;
    EXPECT_EQ(help.find("moxtru"), std::string::npos) << help;
    EXPECT_EQ(help.find("Exit status"), std::string::npos) << help;
    // No quoting: the example is typed as it stands.
    EXPECT_NE(help.find(" $1E is hexadecimal"), std::string::npos) << help;
    EXPECT_NE(help.find("MANUAL.TXT"), std::string::npos) << help;
    EXPECT_EQ(help.find('\n'), help.find("\r\n") + 1);
    for (std::size_t i = 2; i < questions.size(); ++i)
        EXPECT_EQ(outcomes[i].Out, help) << questions[i];
    for (std::size_t i = questions.size(); i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i].Out, "");
}

TEST(DosRun, OnlyTheFirstWordIsAnOptionAndAnUnknownOneIsRefusedWithoutANote) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.Write("IN\\--ODD.LOG", SampleLog);
    const std::string odd = "C:\\IN\\--ODD.LOG";
    dos.Add({.Arguments = "--HEL"});
    dos.Add({.Arguments = "--help C:\\R.REP 3"});
    dos.Add({.Arguments = "-- " + odd + " C:\\ODD.REP 3", .Today = "1993-11-04"});
    const auto outcomes = dos.RunAll();
    const std::string pointer = " (MOXTRU --help gives the usage)";
    const std::vector<std::vector<std::string>> refused = {
        {dos_e2e::RunnerMark, "MOXTRU: unknown option --HEL" + pointer},
        {dos_e2e::RunnerMark, "MOXTRU: no other argument goes with --help" + pointer},
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        ASSERT_TRUE(outcomes[i].Ran);
        EXPECT_EQ(outcomes[i].Status, 2) << Describe(outcomes[i]);
        EXPECT_EQ(outcomes[i].Screen, refused[i]) << Describe(outcomes[i]);
        EXPECT_EQ(outcomes[i].Out, "");
    }
    EXPECT_FALSE(dos.Exists("MOXTRU.ERR"));
    EXPECT_FALSE(dos.Exists("R.REP"));
    ASSERT_TRUE(outcomes[2].Ran);
    EXPECT_EQ(outcomes[2].Status, 0) << Describe(outcomes[2]);
    EXPECT_EQ(outcomes[2].Screen, FinishScreen(odd)) << Describe(outcomes[2]);
    EXPECT_EQ(dos.Read("ODD.REP"), SampleReport);
}

// ---- Devices as the report ---------------------------------------------------

TEST(DosRun, ConAndNulAsTheReport) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.Write("IN\\SAMPLE.LOG", SampleLog);
    const std::string log = "C:\\IN\\SAMPLE.LOG";
    dos.Add({.Arguments = log + " CON 3", .Today = "1993-11-04"});
    dos.Add({.Arguments = log + " NUL 3", .Today = "1993-11-04"});
    const auto outcomes = dos.RunAll();

    // On CON the report's lines show between the banner and the finish.
    std::vector<std::string> lines = {"MOXTRU V1.2b is now processing " + log};
    std::istringstream report(SampleReport);
    for (std::string line; std::getline(report, line);) {
        line.pop_back(); // the carriage return
        lines.push_back(line);
    }
    lines.push_back("MOXTRU V1.2b by Dremmoth is now finished!");
    lines.push_back(Notice);
    // The bottom row of the 25 is the cursor's, after the last line end.
    std::vector<std::string> rows = ScreenRows(lines);
    if (rows.size() > 24) rows.erase(rows.begin(), rows.end() - 24);

    ASSERT_TRUE(outcomes[0].Ran);
    EXPECT_EQ(outcomes[0].Status, 0) << Describe(outcomes[0]);
    EXPECT_EQ(outcomes[0].Screen, rows) << Describe(outcomes[0]);
    ASSERT_TRUE(outcomes[1].Ran);
    EXPECT_EQ(outcomes[1].Status, 0) << Describe(outcomes[1]);
    EXPECT_EQ(outcomes[1].Screen, FinishScreen(log)) << Describe(outcomes[1]);
    for (const auto& got : outcomes) EXPECT_EQ(got.Out, "");
    EXPECT_FALSE(dos.Exists("CON"));
    EXPECT_FALSE(dos.Exists("NUL"));
}

// ---- The report replaced ------------------------------------------------------

// A 1.44 MB FAT image made with mtools, which DOSBox attaches as drive A.
class FloppyImage {
  public:
    FloppyImage() : Path(std::filesystem::temp_directory_path() / ("moxtru-fat-" + Unique())) {
        Tool("mformat -C -f 1440 -i '" + Path.string() + "' ::");
    }
    ~FloppyImage() {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
    FloppyImage(const FloppyImage&) = delete;
    FloppyImage& operator=(const FloppyImage&) = delete;

    [[nodiscard]] const std::filesystem::path& File() const { return Path; }
    void Put(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path from = Path.string() + ".put";
        std::ofstream(from, std::ios::binary) << bytes;
        Tool("mcopy -o -i '" + Path.string() + "' '" + from.string() + "' ::" + name);
        std::filesystem::remove(from);
    }
    [[nodiscard]] std::string Get(const std::string& name) const {
        const std::filesystem::path to = Path.string() + ".get";
        Tool("mcopy -n -i '" + Path.string() + "' ::" + name + " '" + to.string() + "'");
        std::ifstream in(to, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::filesystem::remove(to);
        return bytes.str();
    }
    void MakeReadOnly(const std::string& name) const {
        Tool("mattrib -i '" + Path.string() + "' +r ::" + name);
    }
    [[nodiscard]] std::string Attributes(const std::string& name) const {
        return Output("mattrib -i '" + Path.string() + "' ::" + name);
    }
    // Empty files until the root directory has no free entry; how many.
    int FillRoot() const {
        int count = 0;
        while (std::system(("mcopy -i '" + Path.string() + "' /dev/null ::F" +
                            std::to_string(count) + ".TXT 2>/dev/null")
                               .c_str()) == 0)
            ++count;
        return count;
    }
    void Remove(const std::string& name) const {
        Tool("mdel -i '" + Path.string() + "' ::" + name);
    }
    [[nodiscard]] std::vector<std::string> Names() const {
        std::istringstream listed(Output("mdir -b -i '" + Path.string() + "' ::"));
        std::vector<std::string> names;
        for (std::string line; std::getline(listed, line);) names.push_back(line.substr(3));
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    static std::string Unique() {
        std::random_device seed;
        return std::to_string(seed()) + ".img";
    }
    static void Tool(const std::string& command) {
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
    }
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char chunk[256];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) != 0;)
                text.append(chunk, got);
            ::pclose(pipe);
        }
        return text;
    }
    std::filesystem::path Path;
};

// On a FAT disk: a read-only report is refused with 5 and left as it was
// (DOSBox's create would empty it), and a report in a root directory with
// one free entry, which the new file takes, so that no rename can be made,
// is written over the old one in place.
TEST(DosReplace, AReadOnlyReportIsRefusedAndAFullDirectoryGetsItInPlace) {
    DosSession dos;
    dos.Write("SAMPLE.LOG", SampleLog);
    const FloppyImage readOnly;
    readOnly.Put("REPORT.TXT", "the old report\r\n");
    readOnly.MakeReadOnly("REPORT.TXT");
    dos.AttachFloppy(readOnly.File());
    dos.Add({.Arguments = "C:\\SAMPLE.LOG A:\\REPORT.TXT 3", .Today = "1993-11-04"});
    const auto refused = dos.RunAll();
    ASSERT_TRUE(refused[0].Ran);
    EXPECT_EQ(refused[0].Status, 5) << Describe(refused[0]);
    EXPECT_EQ(refused[0].Out, RuntimeError("005", "0003:0010"));
    EXPECT_EQ(readOnly.Get("REPORT.TXT"), "the old report\r\n");
    EXPECT_NE(readOnly.Attributes("REPORT.TXT").find('R'), std::string::npos);
    EXPECT_EQ(readOnly.Names(), std::vector<std::string>{"REPORT.TXT"});

    const FloppyImage full;
    full.Put("REPORT.TXT", "the old report\r\n");
    const int fillers = full.FillRoot();
    ASSERT_GT(fillers, 0);
    full.Remove("F0.TXT");
    const std::vector<std::string> names = full.Names();
    dos.AttachFloppy(full.File());
    dos.Add({.Arguments = "C:\\SAMPLE.LOG A:\\REPORT.TXT 3", .Today = "1993-11-04"});
    const auto written = dos.RunAll();
    ASSERT_TRUE(written[0].Ran);
    EXPECT_EQ(written[0].Status, 0) << Describe(written[0]);
    EXPECT_EQ(written[0].Out, "");
    EXPECT_EQ(full.Get("REPORT.TXT"), SampleReport);
    EXPECT_EQ(full.Names(), names);
}

// A run cut off between its two renames leaves the old report under the
// new file's name with OLD; DOSBox's create of a unique name gives the
// same first name in every start (NWLRBBMQ), so the next start's first run
// meets it. It is removed, and the report replaced.
TEST(DosReplace, AnOldNameLeftByACutOffRunStopsNoLaterStart) {
    DosSession dos;
    dos.Write("SAMPLE.LOG", SampleLog);
    dos.MakeDirectory("OUT");
    dos.Write("OUT\\REPORT.TXT", "the old report\r\n");
    dos.Add({.Arguments = "C:\\SAMPLE.LOG C:\\OUT\\REPORT.TXT 3", .Today = "1993-11-04"});
    const auto first = dos.RunAll();
    ASSERT_TRUE(first[0].Ran);
    EXPECT_EQ(first[0].Status, 0) << Describe(first[0]);
    EXPECT_EQ(dos.Read("OUT\\REPORT.TXT"), SampleReport);
    // What the first start's run would have left, cut off between its renames.
    dos.Write("OUT\\NWLRBBMQ.OLD", "the old report\r\n");
    dos.Write("OUT\\REPORT.TXT", "an older report\r\n");
    dos.Add({.Arguments = "C:\\SAMPLE.LOG C:\\OUT\\REPORT.TXT 3", .Today = "1993-11-04"});
    dos.Add({.Arguments = "C:\\SAMPLE.LOG C:\\OUT\\REPORT.TXT 3", .Today = "1993-11-04"});
    const auto second = dos.RunAll();
    for (const DosOutcome& outcome : second) {
        ASSERT_TRUE(outcome.Ran);
        EXPECT_EQ(outcome.Status, 0) << Describe(outcome);
        EXPECT_EQ(outcome.Out, "");
    }
    EXPECT_EQ(dos.Read("OUT\\REPORT.TXT"), SampleReport);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dos.HostPath("OUT")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"REPORT.TXT"});
}

// ---- Run-time errors ---------------------------------------------------------

TEST(DosRun, RuntimeErrorsCarryDosErrorCodesAndTheirPlaces) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.MakeDirectory("OUT\\DIR.REP");
    dos.MakeDirectory("LOGDIR");
    dos.MakeDirectory("MOXTRU.ERR");
    dos.Write("IN\\SAMPLE.LOG", SampleLog);
    const std::string log = "C:\\IN\\SAMPLE.LOG";
    const std::vector<std::string> banner = ScreenRows({"MOXTRU V1.2b is now processing " + log});

    struct Expected {
        const char* What;
        DosCase Case;
        const char* Number;
        const char* Location;
        std::vector<std::string> Screen; // a failure before the banner clears nothing
    };
    const std::vector<Expected> cases = {
        // DOSBox's own answer to a name ending in a full stop.
        {"a report name DOS will not create",
         {.Arguments = log + " C:\\OUT\\R.REP. 3", .Today = "1993-11-04"},
         "002",
         "0003:0010",
         banner},
        {"the report's directory is missing",
         {.Arguments = log + " C:\\NODIR\\R.REP 3", .Today = "1993-11-04"},
         "003",
         "0003:0010",
         banner},
        {"the log's directory is missing",
         {.Arguments = "C:\\NODIR\\A.LOG C:\\OUT\\A.REP 3"},
         "003",
         "0001:0030",
         {dos_e2e::RunnerMark}},
        {"the log is a directory",
         {.Arguments = "C:\\LOGDIR C:\\OUT\\B.REP 3"},
         "005",
         "0001:0030",
         {dos_e2e::RunnerMark}},
        {"the report is a directory",
         {.Arguments = log + " C:\\OUT\\DIR.REP 3", .Today = "1993-11-04"},
         "005",
         "0003:0010",
         banner},
        {"the report is the log",
         {.Arguments = log + " " + log + " 3", .Today = "1993-11-04"},
         "005",
         "0003:0010",
         banner},
        {"the report is the log, spelt otherwise",
         {.Arguments = log + " c:\\out\\..\\in\\sample.log 3", .Today = "1993-11-04"},
         "005",
         "0003:0010",
         banner},
        // E: is the same directory as C:, which no name DOS gives shows.
        {"the report is the log through another drive",
         {.Arguments = log + " E:\\IN\\SAMPLE.LOG 3", .Today = "1993-11-04"},
         "005",
         "0003:0010",
         banner},
        {"a wildcard in the report's name",
         {.Arguments = log + " C:\\OUT\\R*.REP 3", .Today = "1993-11-04"},
         "003",
         "0003:0010",
         banner},
        {"a question mark in the report's name",
         {.Arguments = log + " C:\\OUT\\R?.REP 3", .Today = "1993-11-04"},
         "003",
         "0003:0010",
         banner},
        {"the note's name is a directory",
         {.Arguments = "C:\\NOLOG.TXT C:\\OUT\\N.REP 3"},
         "005",
         "0001:0020",
         ScreenRows({"Program Can't Locate C:\\NOLOG.TXT", "Please Check And Try Again"})},
        // Five standard handles, fourteen held by the runner, the log: the
        // twentieth and last place of the handle table. (EXEC itself needs
        // a free place to load the program, so the log's own open cannot
        // be made to fail so.)
        {"no handle is left for the report",
         {.Arguments = log + " C:\\OUT\\H.REP 3", .Today = "1993-11-04", .ExtraHandles = 14},
         "004",
         "0003:0010",
         banner},
    };
    for (const auto& c : cases) dos.Add(c.Case);
    const auto outcomes = dos.RunAll();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].What);
        const DosOutcome& got = outcomes[i];
        ASSERT_TRUE(got.Ran) << "the runner recorded nothing";
        EXPECT_EQ(got.Out, RuntimeError(cases[i].Number, cases[i].Location)) << Describe(got);
        EXPECT_EQ(got.Status, std::stoi(cases[i].Number)) << Describe(got);
        EXPECT_EQ(got.Screen, cases[i].Screen) << Describe(got);
    }
    EXPECT_EQ(dos.Read("IN\\SAMPLE.LOG"), SampleLog) << "the log is never harmed";
    EXPECT_TRUE(std::filesystem::is_directory(dos.HostPath("OUT\\DIR.REP")));
    EXPECT_TRUE(std::filesystem::is_directory(dos.HostPath("MOXTRU.ERR")));
    EXPECT_FALSE(dos.Exists("OUT\\H.REP"));
    // Nothing was made: only the directory that stood there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dos.HostPath("OUT")),
                            std::filesystem::directory_iterator()),
              1);
}

// ---- DOSBox's own answers -----------------------------------------------------

// A 360 KB floppy whose every cluster is taken, with no file on it: its
// two FATs hold nothing but end-of-chain marks.
constexpr std::size_t SectorBytes = 512;
constexpr std::size_t RootSector = 5; // after the boot sector and two FATs of two sectors

std::string FullFloppy() {
    std::string image(720 * SectorBytes, '\0');
    const unsigned char boot[] = {0xEB, 0x3C, 0x90, 'M',  'O',  'X', 'T', 'R',
                                  'U',  ' ',  ' ',  0x00, 0x02, // bytes a sector
                                  2,                            // sectors a cluster
                                  1,    0,                      // reserved sectors
                                  2,                            // FATs
                                  112,  0,                      // root entries
                                  0xD0, 0x02,                   // sectors: 720
                                  0xFD,                         // media
                                  2,    0,                      // sectors a FAT
                                  9,    0,    2,    0,    0,    0,   0,   0};
    std::copy(std::begin(boot), std::end(boot), image.begin());
    image[510] = '\x55';
    image[511] = '\xAA';
    for (std::size_t fat = 1; fat < RootSector; fat += 2) {
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(fat * SectorBytes), 2 * SectorBytes,
                    '\xFF');
        image[fat * SectorBytes] = '\xFD';
    }
    return image;
}

// The first cluster and the size a root directory entry of the image gives.
struct Entry {
    bool Found = false;
    unsigned Cluster = 0;
    std::uint32_t Size = 0;
};

Entry RootEntry(const std::string& image, std::string_view name) {
    for (std::size_t at = RootSector * SectorBytes; at < 12 * SectorBytes; at += 32) {
        if (image.compare(at, 11, name) != 0) continue;
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(image[at + i]));
        };
        return {true, byte(26) | byte(27) << 8,
                byte(28) | byte(29) << 8 | byte(30) << 16 | byte(31) << 24};
    }
    return {};
}

TEST(DosRun, WhereDosBoxAnswersOtherwiseThanDos) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.MakeDirectory("OUT");
    dos.Write("IN\\SAMPLE.LOG", SampleLog);
    // One event: a report of less than the floppy's cluster of 1 KB.
    dos.Write("IN\\ONE.LOG", "931104 1200 U/L TEST.ZIP     A Tester\r\n");
    dos.Write("FULL.IMG", FullFloppy());
    // A name with no extension and a full stop after it is taken without
    // the stop, as DOS takes it (with an extension it gives 2, above).
    dos.Add({.Arguments = "C:\\IN\\ONE.LOG C:\\OUT\\REPORT. 0", .Today = "1993-11-04"});
    // Last, as the drive stays mounted: on a full disk, a report within
    // one cluster, then one past it.
    dos.Add({.Arguments = "C:\\IN\\ONE.LOG F:\\SHORT.REP 0",
             .Today = "1993-11-04",
             .Before = "imgmount f C:\\FULL.IMG -t floppy\r\n"});
    dos.Add({.Arguments = "C:\\IN\\SAMPLE.LOG F:\\LONG.REP 3", .Today = "1993-11-04"});
    const auto outcomes = dos.RunAll();
    for (const DosOutcome& outcome : outcomes) ASSERT_TRUE(outcome.Ran);
    const std::string oneReport = dos.Read("OUT\\REPORT");
    EXPECT_EQ(outcomes[0].Status, 0) << Describe(outcomes[0]);
    EXPECT_EQ(oneReport.substr(0, 2), "\r\n");
    ASSERT_LT(oneReport.size(), 1024u);

    // The short one is taken whole and ends with 0, but its entry holds
    // no data: cluster 0.
    EXPECT_EQ(outcomes[1].Status, 0) << Describe(outcomes[1]);
    EXPECT_EQ(outcomes[1].Out, "") << Describe(outcomes[1]);
    const std::string image = dos.Read("FULL.IMG");
    const Entry lost = RootEntry(image, "SHORT   REP");
    ASSERT_TRUE(lost.Found);
    EXPECT_EQ(lost.Size, oneReport.size());
    EXPECT_EQ(lost.Cluster, 0u);
    // The long one finds no room once past that cluster, as DOS would.
    EXPECT_EQ(outcomes[2].Out, RuntimeError("101", "0003:0050")) << Describe(outcomes[2]);
    EXPECT_EQ(outcomes[2].Status, 101);
    EXPECT_FALSE(RootEntry(image, "LONG    REP").Found);
    // What each took went to cluster 0, which DOSBox places two clusters
    // before the data: over the root directory's last sectors. The long
    // one's eight blocks of 128 bytes are the last written there.
    EXPECT_EQ(image.substr(8 * SectorBytes, 1024), SampleReport.substr(0, 1024));
}

// ---- DOS versions and memory -------------------------------------------------

TEST(DosRun, EveryDosFromTwoOnGivesTheReportAndTooLittleMemoryIsRefused) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.MakeDirectory("OUT");
    dos.Write("IN\\SAMPLE.LOG", SampleLog);
    const std::string log = "C:\\IN\\SAMPLE.LOG";
    const std::vector<std::string> versions = {"2 11", "3 0", "3 20", "3 30", "5 0", "7 10"};
    std::vector<std::string> reports;
    for (const auto& version : versions) {
        std::string name = "V" + version;
        std::replace(name.begin(), name.end(), ' ', '_');
        reports.push_back("OUT\\" + name + ".REP");
        // Every second one replaces an older report.
        if (reports.size() % 2 == 0) dos.Write(reports.back(), std::string(3000, 'o'));
        dos.Add({.Arguments = log + " C:\\" + reports.back() + " 3",
                 .Today = "1993-11-04",
                 .Before = "ver set " + version + "\r\n"});
    }
    // Last, since what it holds stays held: 100 KiB left, of which the
    // runner keeps 64.
    dos.Add(
        {.Arguments = log + " C:\\OUT\\LOW.REP 3", .Before = "ver set 5 0\r\nC:\\EAT.COM 100\r\n"});
    const auto outcomes = dos.RunAll();
    for (std::size_t i = 0; i < versions.size(); ++i) {
        SCOPED_TRACE("DOS " + versions[i]);
        ASSERT_TRUE(outcomes[i].Ran);
        EXPECT_EQ(outcomes[i].Status, 0) << Describe(outcomes[i]);
        EXPECT_EQ(outcomes[i].Screen, FinishScreen(log)) << Describe(outcomes[i]);
        EXPECT_EQ(dos.Read(reports[i]), SampleReport);
    }
    const DosOutcome& low = outcomes.back();
    ASSERT_TRUE(low.Ran);
    EXPECT_EQ(low.Status, 8) << Describe(low);
    EXPECT_EQ(low.Out, "Not enough memory for this program.\r\n");
    EXPECT_EQ(low.Screen, std::vector<std::string>{dos_e2e::RunnerMark}) << Describe(low);
    EXPECT_FALSE(dos.Exists("OUT\\LOW.REP"));
    // The reports and nothing else.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(std::filesystem::directory_iterator(dos.HostPath("OUT")),
                                std::filesystem::directory_iterator())),
              versions.size());
}

// ---- The same reports as the POSIX program -----------------------------------

using namespace std::chrono;

std::string Key(sys_days day) {
    const year_month_day date{day};
    char key[16];
    std::snprintf(key, sizeof key, "%02d%02u%02u", static_cast<int>(date.year()) % 100,
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return key;
}

std::string Iso(sys_days day) {
    const year_month_day date{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

struct GeneratedLog {
    std::string Bytes;
    std::string Today;
    int Days = 0;
};

// A log of some days' activity around the wanted day, every line-end form,
// blank and long callers, short and empty lines, byte 26, and todays from
// 1980 (the first year DOS takes) to past 2078 (the calendar's last).
GeneratedLog Generate(unsigned number) {
    std::mt19937 random(number * 7919U + 17U);
    const auto pick = [&](unsigned count) { return static_cast<int>(random() % count); };
    GeneratedLog log;
    const sys_days first = year{1980} / 1 / 1;
    const sys_days last = year{2078} / 12 / 31;
    sys_days today = first + days{pick(static_cast<unsigned>((last - first).count()) + 1)};
    const bool beyondCalendar = number % 40 == 17;
    if (beyondCalendar) today = sys_days{year{2079 + pick(20)} / 1 / 1} + days{pick(365)};
    if (number % 25 == 3) today = first + days{pick(40)};
    const int choices[] = {0, 1, 3, 7, 30, -1, -2};
    log.Days = number % 3 == 0 ? pick(900) : choices[pick(7)];
    log.Today = Iso(today);
    const sys_days wanted = today - days{log.Days};

    const unsigned style = number % 4; // CR LF, CR, LF, a mix
    const auto lineEnd = [&]() -> std::string {
        switch (style == 3 ? static_cast<unsigned>(pick(3)) : style) {
        case 0:
            return "\r\n";
        case 1:
            return "\r";
        default:
            return "\n";
        }
    };
    const bool noMatch = number % 11 == 5;
    const int lines = number % 10 == 3 ? 1500 + pick(1500) : 3 + pick(80);
    sys_days day = wanted - days{1 + pick(6)};
    const char* activities[] = {"U/L", "D/L", "D/L", "u/l", "X/Y"};
    for (int i = 0; i < lines; ++i) {
        if (pick(3) == 0) day += days{1};
        if (noMatch && day == wanted) day += days{1};
        const int kind = pick(100);
        std::string line;
        if (kind < 2) {
            line = Key(day).substr(0, static_cast<std::size_t>(pick(6)));
        } else if (kind < 3 && day > wanted) {
            line = ""; // ends the report
        } else {
            // Past the calendar the key is six blanks.
            line = (beyondCalendar && pick(2) == 0 ? std::string(6, ' ') : Key(day)) + " ";
            char time[8];
            std::snprintf(time, sizeof time, "%02d%02d ", pick(24), pick(60));
            line += time;
            line += activities[pick(5)];
            std::string file = "FILE" + std::to_string(pick(100000)) + ".ZIP";
            file.resize(12, ' ');
            line += " " + file + " ";
            const int callerKind = pick(20);
            if (callerKind == 0) {
                line += std::string(static_cast<std::size_t>(pick(25)), ' ');
            } else if (callerKind == 1) {
                line += "A Caller With A Long Name" +
                        std::string(static_cast<std::size_t>(200 + pick(120)), 'z');
            } else {
                line += "Caller " + std::to_string(pick(1000)) + "\xE9\xB1";
            }
        }
        log.Bytes += line + lineEnd();
    }
    if (number % 9 == 4) log.Bytes.insert(log.Bytes.size() * 3 / 4, "\x1A");
    if (number % 7 == 2)
        log.Bytes += "\x1A"
                     "after the end of the data";
    return log;
}

constexpr unsigned Shards = 8;
constexpr unsigned LogsPerShard = 26;

class DosReports : public testing::TestWithParam<unsigned> {};

TEST_P(DosReports, AreTheSameAsOnPosix) {
    DosSession dos;
    dos.MakeDirectory("IN");
    dos.MakeDirectory("OUT");
    testing_support::Sandbox posix;
    std::vector<GeneratedLog> logs;
    std::vector<testing_support::Outcome> expected;
    for (unsigned i = 0; i < LogsPerShard; ++i) {
        const unsigned number = GetParam() * LogsPerShard + i;
        logs.push_back(Generate(number));
        const std::string name = "G" + std::to_string(number);
        dos.Write("IN\\" + name + ".LOG", logs.back().Bytes);
        posix.Write(name + ".log", logs.back().Bytes);
        expected.push_back(testing_support::RunMoxtru(
            posix, {name + ".log", name + ".rep", std::to_string(logs.back().Days)},
            {.Today = logs.back().Today}));
        dos.Add({.Arguments = "C:\\IN\\" + name + ".LOG C:\\OUT\\" + name + ".REP " +
                              std::to_string(logs.back().Days),
                 .Today = logs.back().Today});
    }
    const auto outcomes = dos.RunAll();
    unsigned reports = 0;
    for (unsigned i = 0; i < LogsPerShard; ++i) {
        const std::string name = "G" + std::to_string(GetParam() * LogsPerShard + i);
        SCOPED_TRACE(name + ", today " + logs[i].Today + ", " + std::to_string(logs[i].Days) +
                     " days back");
        const DosOutcome& got = outcomes[i];
        ASSERT_TRUE(got.Ran) << "the runner recorded nothing";
        EXPECT_EQ(got.Today, logs[i].Today);
        EXPECT_EQ(got.Status, expected[i].Status) << Describe(got);
        EXPECT_EQ(got.Out, "") << Describe(got);
        EXPECT_EQ(dos.Exists("OUT\\" + name + ".REP"), posix.Exists(name + ".rep"));
        if (!posix.Exists(name + ".rep")) continue;
        ++reports;
        EXPECT_TRUE(dos.Read("OUT\\" + name + ".REP") == posix.Read(name + ".rep"))
            << "the reports differ";
        EXPECT_EQ(got.Screen, FinishScreen("C:\\IN\\" + name + ".LOG")) << Describe(got);
    }
    // Most logs hold the wanted day; a shard of no-match cases tests little.
    EXPECT_GE(reports, LogsPerShard / 2);
}

INSTANTIATE_TEST_SUITE_P(Generated, DosReports, testing::Range(0U, Shards));

} // namespace
