// The activity report driver: the run sequence and command line, reading
// the activity log, the search for the since-day, and the report file.
#pragma once

#include "calendar/calendar.h"
#include "driver/logreader.h"
#include "host/host.h"
#include "text/bounded_string.h"

#include <cstdint>
#include <string_view>

// ---- Fixed texts and settings ---------------------------------------------

// The report's own release, in its banner and on every report: it moves only
// when what a report says or how it is laid out does, so that whatever reads
// the reports can tell them apart, and it is not the package's version, which
// moves with every release of the program.
#define MOXTRU_REPORT_RELEASE "V1.2b"
inline constexpr std::string_view ProgramName = "MOXTRU " MOXTRU_REPORT_RELEASE;
// The last line of the report and of the screen after a successful run.
inline constexpr std::string_view NoticeText =
    "Uploads are shown in yellow - thank you for sharing your files!";
// What --version answers: the command's name, the package's version, and
// the report's release, which the banner and the reports show.
inline constexpr std::string_view VersionLine =
    "moxtru " MOXTRU_VERSION " (reports say " MOXTRU_REPORT_RELEASE ")";
inline constexpr std::size_t CallerWidth = 20;
inline constexpr std::uint32_t BannerPause = 1000; // milliseconds
// The log is read through this buffer; no result depends on its size, which
// the build sets (512 KiB, or a few KiB where memory is one 64 KiB segment).
inline constexpr std::size_t LogBufferSize = MOXTRU_LOG_BUFFER_SIZE;
// The fast search keeps a few bytes across reads, in a buffer of at least this.
inline constexpr std::size_t MinimumScanBuffer = 16;
static_assert(LogBufferSize >= MinimumScanBuffer);

// ---- Exit statuses --------------------------------------------------------

inline constexpr int StatusReportWritten = 0;
inline constexpr int StatusNoMatch = 1;
inline constexpr int StatusOperatorError = 2; // missing argument or missing log
// After a file failure the status is the error number.

// ---- Where a file operation failed ----------------------------------------

// The location printed by the run-time error report, SSSS:OOOO: the high
// half names the stage of the run, the low half the operation within it.
enum class Site : std::uint32_t {
    WriteAnswer = 0x0000'0010, // a line of the answer to --help or --version
    CreateErrorNote = 0x0001'0020,
    WriteErrorNoteLine1 = 0x0001'0021,
    WriteErrorNoteLine2 = 0x0001'0022,
    CloseErrorNote = 0x0001'0028,
    OpenLog = 0x0001'0030,
    ReadLogLine = 0x0002'0010,
    CreateReport = 0x0003'0010,
    WriteHeaderLine1 = 0x0003'0021, // header lines 1..7 follow in order
    WriteEventRow = 0x0003'0030,
    WriteTrailerLine1 = 0x0003'0041, // trailer lines 1..4 follow in order
    CloseReport = 0x0003'0050,
    CloseLog = 0x0003'0051,
};

// ---- The activity log -------------------------------------------------------

struct ActivityRecord {
    Text DateKey;              // columns 1-6
    BoundedString<8> RowDate;  // mm-dd-yy from columns 3-4, 5-6, 1-2
    BoundedString<5> RowTime;  // hh:mm from columns 8-9, 10-11
    Text Activity;             // columns 13-15
    BoundedString<12> RowFile; // columns 17-28
    Text Caller;               // column 30 to the end
};

// ---- The run's state, all of it ---------------------------------------------

struct RunState {
    const host::Services* Host = nullptr;
    host::Arguments Args;
    std::int16_t DayCount = 0;
    Text CurrentLine; // the last line ReadLogLine read; lines taken in place pass it by
    Text SinceKey;
    bool HeaderWritten = false;
    std::int16_t ColourStep = 0;
    host::TextFile ActivityLog;
    host::TextFile ActivityReport;
    LogReader Reader;
    // The rows written, by the way each was made: put together from the
    // log's buffer, or from a line read and cut alone. Only counted, so that
    // a test can tell both ways were taken.
    std::uint32_t RowsFromBuffer = 0;
    std::uint32_t RowsFromLines = 0;
};

// ---- Run sequence -----------------------------------------------------------

// Start-up, the run and its end; never returns.
[[noreturn]] void RunProgram(const host::Arguments& arguments, const host::Services& services);
// The first argument alone may be an option. "--help" or "--version" (or -h,
// -V, and "/?" or "-?" where the system asks for the usage so) alone: the
// answer, and the end of the run. "--" is dropped, and the words after it
// are the log, the report and the days. Any other first word beginning
// with "--" ends the run with one screen line and StatusOperatorError.
void TakeOptions(RunState& run);
// Checks the command line and the log, then the search and the rows.
void ProcessActivityLog(RunState& run);
void CheckLogExists(RunState& run);
// Argument 3 as a number of days; text that is no number gives 0.
[[nodiscard]] std::int16_t DayCountFrom(std::string_view text);

// Ends the run through the run-time error report.
[[noreturn]] void EndRunWithError(RunState& run, std::uint16_t error, Site site);
// Ends the run through the run-time error report when error is not 0; the
// test stays here, where every line of the report makes it.
inline void Check(RunState& run, std::uint16_t error, Site site) {
    if (error != 0) [[unlikely]]
        EndRunWithError(run, error, site);
}
[[noreturn]] void EndRun(RunState& run, int status);

// ---- Reading the log --------------------------------------------------------

// The next line into CurrentLine, cut at 255 characters; past the last
// line, an empty one.
void ReadLogLine(RunState& run);
[[nodiscard]] ActivityRecord ParseActivityLine(const Text& line);

// ---- The since-day ------------------------------------------------------------

// "yymmdd" of today moved back by dayCount days; six blanks for no date.
[[nodiscard]] Text SinceKeyFor(DaySerial today, std::int16_t dayCount);
void ComputeSinceKey(RunState& run);
// Leaves the first line that begins with SinceKey in CurrentLine and the log
// just after it, scanning the buffer for the key. The buffer holds at least
// MinimumScanBuffer bytes, and the key is six bytes, none a line end or byte
// 26, as SinceKeyFor makes it.
[[nodiscard]] bool FindStartLine(RunState& run);
[[noreturn]] void ReportNoMatch(RunState& run);

// ---- The report -----------------------------------------------------------------

void OpenReport(RunState& run);
void WriteReportRows(RunState& run);
void WriteHeaderBlock(RunState& run, const BoundedString<8>& date);
// The row of one line of the log, if it has a caller, and whether it had;
// the rows of the lines the reader takes in place are the same bytes.
bool WriteEventRow(RunState& run, std::string_view line);
void FinishReport(RunState& run);
