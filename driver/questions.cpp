// The two questions an operator may ask the program itself, each as the
// only argument; answered on standard output, touching no file.
#include "driver/driver.h"

#include <array>

namespace {

// The usage's text, in the host's words: the command as typed there, the
// questions with the system's own "/?" where it asks for the usage, the
// system's way to type a hexadecimal number, the name of the exit status,
// and the host's pointer to the manual.
constexpr std::array<std::string_view, 4> AboutLines = {
    "",
    "Finds the first line of the activity log LOG dated DAYS days before",
    "today and writes that event and every later one, up to the first empty",
    "line, into REPORT as code page 437 text with the host's display codes.",
};
constexpr std::array<std::string_view, 3> StatusLines = {
    "as it was); 2 an argument is missing or LOG does not exist; any other",
    "value is the number of a failed file operation, shown on standard",
    "output as \"Runtime error NNN at SSSS:OOOO.\"",
};

void Answer(RunState& run, std::string_view line) {
    Check(run, run.Host->WriteOutputLine(line), Site::WriteAnswer);
}

bool AsksForUsage(std::string_view word) {
    if (word == "--help" || word == "-h") return true;
    return host::Help.SlashQuestionAsksForUsage && (word == "/?" || word == "-?");
}

void AnswerUsage(RunState& run) {
    const host::HelpWording& help = host::Help;
    Text line(std::string_view("Usage: "));
    line.Append(help.Command);
    line.Append(" LOG REPORT DAYS");
    Answer(run, line.View());
    line.Assign("       ");
    line.Append(help.Command);
    line.Append(help.SlashQuestionAsksForUsage ? " --help | /? | --version"
                                               : " --help | --version");
    Answer(run, line.View());
    for (const std::string_view about : AboutLines) Answer(run, about);
    line.Assign("DAYS: 0 today, 1 yesterday, -1 tomorrow; ");
    line.Append(help.HexadecimalDays);
    line.Append(" is hexadecimal (30).");
    Answer(run, line.View());
    Answer(run, "");
    line.Assign(help.ExitStatus);
    line.Append(": 0 report written; 1 no line of that day (REPORT is left");
    Answer(run, line.View());
    for (const std::string_view status : StatusLines) Answer(run, status);
    Answer(run, help.ManualPointer);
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
