// The frame of a run: start-up, the command line and its checks, the
// missing-log note, the banner, and the end of the process.
#include "driver/driver.h"

#include "casefold/casefold.h"

namespace {

std::string_view Argument(const RunState& run, int n) {
    return host::ArgumentWord(run.Args, n);
}

// Argument views reach to the end of their argument-vector element, so
// their data is a whole, terminated name.
const char* FileName(const RunState& run, int n) {
    return Argument(run, n).data();
}

[[noreturn]] void ShowBlockAndEnd(RunState& run, std::string_view first) {
    run.Host->ClearScreen();
    run.Host->WriteScreenLine({first});
    run.Host->WriteScreenLine({"Please try again!"});
    EndRun(run, StatusOperatorError);
}

void WriteNoteLine(RunState& run, host::TextFile& note,
                   std::initializer_list<std::string_view> pieces, Site site) {
    for (const std::string_view piece : pieces) host::WriteText(note, piece);
    Check(run, host::EndLine(note), site);
}

[[noreturn]] void ReportMissingLog(RunState& run) {
    const std::string_view log = Argument(run, 1);
    run.Host->ClearScreen();
    run.Host->WriteScreenLine({"Program Can't Locate ", log});
    run.Host->WriteScreenLine({"Please Check And Try Again"});
    host::TextFile note;
    Check(run, host::ReplaceText(note, host::ErrorNotePath), Site::CreateErrorNote);
    WriteNoteLine(run, note, {"Program Can't Locate ", host::FileText(log)},
                  Site::WriteErrorNoteLine1);
    WriteNoteLine(run, note, {"Please Check And Try Again"}, Site::WriteErrorNoteLine2);
    run.Host->WriteScreenLine({""});
    Check(run, host::CloseText(note), Site::CloseErrorNote);
    EndRun(run, StatusOperatorError);
}

} // namespace

void EndRunWithError(RunState& run, std::uint16_t error, Site site) {
    run.Host->RuntimeError(error, static_cast<std::uint32_t>(site));
    std::abort(); // a replaced report that returns must not let the run go on
}

void EndRun(RunState& run, int status) {
    run.Host->EndProcess(status);
    std::abort();
}

void CheckLogExists(RunState& run) {
    // The log found here stays open and is the one read: a log opened twice
    // could be another file the second time, and a pipe would lose what its
    // writer wrote in between.
    const std::uint16_t outcome = host::OpenForReading(run.ActivityLog, FileName(run, 1));
    if (outcome == host::FileNotFound) ReportMissingLog(run);
    // Any other failure is met again, and reported, when the log is opened.
}

void ProcessActivityLog(RunState& run) {
    run.HeaderWritten = false;
    run.ColourStep = 1;
    if (Argument(run, 1).empty())
        ShowBlockAndEnd(run, "You must insert a Path and Filename to read");
    CheckLogExists(run);
    if (Argument(run, 2).empty())
        ShowBlockAndEnd(run, "You must insert a Path and Filename to write to");
    if (Argument(run, 3).empty())
        ShowBlockAndEnd(run, "You must include a number of days to be included in file.");
    run.DayCount = DayCountFrom(Argument(run, 3));
    if (!host::IsOpen(run.ActivityLog))
        Check(run, host::OpenForReading(run.ActivityLog, FileName(run, 1)), Site::OpenLog);

    run.Host->ClearScreen();
    run.Host->WriteScreenLine({ProgramName, " is now processing ", Argument(run, 1)});
    run.Host->Pause(BannerPause);

    ComputeSinceKey(run);
    if (!FindStartLine(run)) ReportNoMatch(run);
    host::StopReadingAhead();
    OpenReport(run);
    WriteReportRows(run);
}

namespace {
// The run's state, for the whole of the run.
RunState TheRun;
alignas(64) std::uint8_t LogBuffer[LogBufferSize];
} // namespace

void RunProgram(const host::Arguments& arguments, const host::Services& services) {
    services.StartProcess();
    StartCaseFolding(services.CountryCaseMap());

    RunState& run = TheRun;
    run.Host = &services;
    run.Args = arguments;
    run.Reader.Buffer = LogBuffer;

    TakeOptions(run);
    ProcessActivityLog(run);
    FinishReport(run);
    EndRun(run, StatusReportWritten);
}
