// The options: the two questions an operator may ask the program itself,
// each as the only argument and answered on standard output, and the "--"
// that lets a log's name begin with "--". Only the first argument is ever
// one, so that a day count of -1 stays a number.
#include "driver/driver.h"

#include <array>

namespace {

// The usage's text, in the host's words: the command as typed there, the
// questions with the system's own "/?" where it asks for the usage, the
// system's way to type a hexadecimal number, the name of the exit status,
// and the host's pointer to the manual.
constexpr std::array<std::string_view, 7> AboutLines = {
    "",
    "Finds the first line of the activity log LOG dated DAYS days before",
    "today and writes that event and every later one, up to the first empty",
    "line, into REPORT as code page 437 text with the host's display codes.",
    "Only the first argument can be an option: \"--\" there ends the options",
    "(for a LOG whose name begins with \"--\"), and any other first argument",
    "beginning with \"--\" that is no option above is refused with status 2.",
};
constexpr std::array<std::string_view, 3> StatusLines = {
    "as it was); 2 an argument is missing or unknown, or LOG does not exist;",
    "any other value is the number of a failed file operation, shown on",
    "standard output as \"Runtime error NNN at SSSS:OOOO.\"",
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

bool AsksForVersion(std::string_view word) {
    return word == "--version" || word == "-V";
}

// A word that would otherwise be taken for the log's name, and leave a note
// naming it: the one line says what was wrong, and the run ends before any
// file is touched.
[[noreturn]] void RefuseOption(RunState& run, std::string_view word, std::string_view why) {
    run.Host->WriteScreenLine({host::Help.Command, ": ", why, word, " (", host::Help.Command,
                               " --help gives the usage)"});
    EndRun(run, StatusOperatorError);
}

} // namespace

void TakeOptions(RunState& run) {
    const std::string_view word = host::ArgumentWord(run.Args, 1);
    if (word == "--") {
        --run.Args.Count;
        ++run.Args.Words;
        return;
    }
    const bool alone = run.Args.Count == 1;
    if (alone && AsksForUsage(word)) {
        AnswerUsage(run);
    } else if (alone && AsksForVersion(word)) {
        Answer(run, VersionLine);
    } else if (word.starts_with("--")) {
        const bool question = AsksForUsage(word) || AsksForVersion(word);
        RefuseOption(run, word, question ? "no other argument goes with " : "unknown option ");
    } else {
        return;
    }
    EndRun(run, StatusReportWritten);
}
