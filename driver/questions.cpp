// The two questions an operator may ask the program itself, each as the
// only argument; answered on standard output, touching no file.
#include "driver/driver.h"

#include <array>

namespace {

// Followed by the host's pointer to the manual.
constexpr std::array<std::string_view, 12> UsageLines = {
    "Usage: moxtru LOG REPORT DAYS",
    "       moxtru --help | --version",
    "",
    "Finds the first line of the activity log LOG dated DAYS days before",
    "today and writes that event and every later one, up to the first empty",
    "line, into REPORT as code page 437 text with the host's display codes.",
    "DAYS: 0 today, 1 yesterday, -1 tomorrow; $1E is hexadecimal (30).",
    "",
    "Exit status: 0 report written; 1 no line of that day (REPORT is left",
    "as it was); 2 an argument is missing or LOG does not exist; any other",
    "value is the number of a failed file operation, shown on standard",
    "output as \"Runtime error NNN at SSSS:OOOO.\"",
};

} // namespace

void AnswerQuestion(RunState& run) {
    if (run.Args.Count != 1) return;
    const std::string_view word = host::ArgumentWord(run.Args, 1);
    if (word == "--help" || word == "-h") {
        for (const std::string_view line : UsageLines) run.Host->WriteOutputLine(line);
        run.Host->WriteOutputLine(host::HelpPointer);
    } else if (word == "--version" || word == "-V") {
        run.Host->WriteOutputLine(VersionLine);
    } else {
        return;
    }
    EndRun(run, StatusReportWritten);
}
