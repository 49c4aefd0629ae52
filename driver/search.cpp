// The since-day: today moved back by DayCount days, as the log's first six
// columns write it, and the first log line that begins with it.
#include "driver/driver.h"

Text SinceKeyFor(DaySerial today, std::int16_t dayCount) {
    // A 16-bit negation: -32768 stays -32768 and moves the day back.
    const auto back = static_cast<std::int16_t>(static_cast<std::uint16_t>(-dayCount));
    return Text(RenderDate(Picture("yymmdd"), ShiftDate(today, back, 0, 0)).View());
}

void ComputeSinceKey(RunState& run) {
    run.SinceKey = SinceKeyFor(CurrentDate(run.Host->Today), run.DayCount);
}

bool FindStartLine(RunState& run) {
    // The comparison comes before the end test, so the last line counts.
    for (;;) {
        ReadLogLine(run);
        if (run.CurrentLine.Piece(1, 6) == run.SinceKey) return true;
        if (LogAtEnd(run)) return false;
    }
}

void ReportNoMatch(RunState& run) {
    const std::string_view log = host::ArgumentWord(run.Args, 1);
    const host::Services& screen = *run.Host;
    screen.ClearScreen();
    screen.WriteScreenLine(
        {"There are no dates matching ", run.SinceKey.View(), " in your \"", log, "\" file."});
    screen.WriteScreenLine({"Please re-set your number of days."});
    screen.WriteScreenLine({""});
    screen.WriteScreenLine(
        {"This error occurs when 1. You have entered a number beyond the dates in "});
    screen.WriteScreenLine({"your \"", log, "\" file. or 2. You did not have any file activity"});
    screen.WriteScreenLine(
        {"for that date in which case the program will NOT create a new output file."});
    EndRun(run, StatusNoMatch);
}
