// The since-day: today moved back by DayCount days, as the log's first six
// columns write it, and the first log line that begins with it.
#include "driver/driver.h"

#include <algorithm>
#include <cstring>

Text SinceKeyFor(DaySerial today, std::int16_t dayCount) {
    // A 16-bit negation: -32768 stays -32768 and moves the day back.
    const auto back = static_cast<std::int16_t>(static_cast<std::uint16_t>(-dayCount));
    return Text(RenderDate(Picture("yymmdd"), ShiftDate(today, back, 0, 0)).View());
}

void ComputeSinceKey(RunState& run) {
    run.SinceKey = SinceKeyFor(CurrentDate(run.Host->Today), run.DayCount);
}

bool FindStartLineByLines(RunState& run) {
    // The comparison comes before the end test, so the last line counts.
    for (;;) {
        ReadLogLine(run);
        if (run.CurrentLine.PieceView(1, 6) == run.SinceKey.View()) return true;
        if (LogAtEnd(run)) return false;
    }
}

bool FindStartLine(RunState& run) {
    // The key is digits or blanks, never a line end or byte 26, so the line
    // that begins with it is found by looking for it right after a line
    // break (or at the start of the file) before the first byte 26. Lines
    // cut at 255 characters begin no new line, so they change nothing here.
    LogReader& reader = run.Reader;
    const std::string_view wanted = run.SinceKey.View();
    if (reader.Buffer.size() < MinimumScanBuffer || wanted.size() != SinceKeyLength ||
        wanted.find_first_of("\r\n\x1A") != std::string_view::npos)
        return FindStartLineByLines(run);
    const auto* key = reinterpret_cast<const std::uint8_t*>(run.SinceKey.Data());
    bool nextStartsLine = reader.Next == 0 && reader.Filled == 0; // the start of the file
    for (;;) {
        std::uint8_t* base = reader.Buffer.data();
        const std::size_t next = reader.Next;
        const auto* endOfData = static_cast<const std::uint8_t*>(
            std::memchr(base + next, EndOfData, reader.Filled - next));
        const std::size_t limit =
            endOfData != nullptr ? static_cast<std::size_t>(endOfData - base) : reader.Filled;
        if (limit - next >= SinceKeyLength) {
            const std::uint8_t* found = nullptr;
            if (nextStartsLine && std::memcmp(base + next, key, SinceKeyLength) == 0)
                found = base + next;
            if (found == nullptr && limit - next > SinceKeyLength)
                found = FindKeyAfterBreak(base + next + 1, base + limit - SinceKeyLength, key);
            if (found != nullptr) {
                reader.Next = static_cast<std::size_t>(found - base);
                ReadLogLine(run);
                return true;
            }
        }
        if (endOfData != nullptr) return false;
        // The last five positions are not decided yet: the key may go on
        // in the next read.
        const std::size_t keep = std::min<std::size_t>(reader.Filled - next, SinceKeyLength - 1);
        const std::size_t kept = reader.Filled - keep;
        if (kept != next) nextStartsLine = IsLineBreak(base[kept - 1]);
        if (!ReadIntoBuffer(run, keep, Site::ReadLogLine)) return false;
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
