// The two questions an operator may ask the program itself, each as the
// only argument; answered on standard output, touching no file.
#include "driver/driver.h"

#include <array>

namespace {

constexpr std::string_view UsageLine = "Usage: moxtru LOG REPORT DAYS";
// The questions, with the system's own "/?" where it asks for the usage.
constexpr std::string_view QuestionsLine = "       moxtru --help | --version";
constexpr std::string_view QuestionsWithSlashLine = "       moxtru --help | /? | --version";

// The usage's text; its DAYS line holds the system's way to type a
// hexadecimal number, and the host's pointer to the manual follows.
constexpr std::array<std::string_view, 4> AboutLines = {
    "",
    "Finds the first line of the activity log LOG dated DAYS days before",
    "today and writes that event and every later one, up to the first empty",
    "line, into REPORT as code page 437 text with the host's display codes.",
};
constexpr std::array<std::string_view, 5> StatusLines = {
    "",
    "Exit status: 0 report written; 1 no line of that day (REPORT is left",
    "as it was); 2 an argument is missing or LOG does not exist; any other",
    "value is the number of a failed file operation, shown on standard",
    "output as \"Runtime error NNN at SSSS:OOOO.\"",
};

void Answer(RunState& run, std::string_view line) {
    Check(run, run.Host->WriteOutputLine(line), Site::WriteAnswer);
}

bool AsksForUsage(std::string_view word) {
    if (word == "--help" || word == "-h") return true;
    return host::SlashQuestionAsksForUsage && (word == "/?" || word == "-?");
}

void AnswerUsage(RunState& run) {
    Answer(run, UsageLine);
    Answer(run, host::SlashQuestionAsksForUsage ? QuestionsWithSlashLine : QuestionsLine);
    for (const std::string_view line : AboutLines) Answer(run, line);
    Text days(std::string_view("DAYS: 0 today, 1 yesterday, -1 tomorrow; "));
    days.Append(host::HexadecimalDays);
    days.Append(" is hexadecimal (30).");
    Answer(run, days.View());
    for (const std::string_view line : StatusLines) Answer(run, line);
    Answer(run, host::HelpPointer);
}

} // namespace

void AnswerQuestion(RunState& run) {
    if (run.Args.Count != 1) return;
    const std::string_view word = host::ArgumentWord(run.Args, 1);
    if (AsksForUsage(word)) {
        AnswerUsage(run);
    } else if (word == "--version" || word == "-V") {
        Answer(run, VersionLine);
    } else {
        return;
    }
    EndRun(run, StatusReportWritten);
}
