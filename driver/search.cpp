// The since-day: today moved back by DayCount days, as the log's first six
// columns write it, and the first log line that begins with it.
#include "driver/driver.h"
#include "driver/scan.h"

#include <cassert>
#include <cstring>

Text SinceKeyFor(DaySerial today, std::int16_t dayCount) {
    // A 16-bit negation: -32768 stays -32768 and moves the day back.
    const auto back = static_cast<std::int16_t>(static_cast<std::uint16_t>(-dayCount));
    return Text(RenderDate(Picture("yymmdd"), ShiftDate(today, back, 0, 0)).View());
}

void ComputeSinceKey(RunState& run) {
    run.SinceKey = SinceKeyFor(CurrentDate(run.Host->Today), run.DayCount);
}

namespace {

// The first line start in [at, filled) that begins with the key, before
// any byte 26; at is a line start when startsLine. Leaves at on the first
// position not yet decided, and startsLine for it; endOfData tells that a
// byte 26 ended the search.
const std::uint8_t* FindInBuffer(const LogReader& reader, std::size_t& at, bool& startsLine,
                                 bool& endOfData, const std::uint8_t* key) {
    const std::uint8_t* base = reader.Bytes;
    if (reader.Filled - at < SinceKeyLength) return nullptr;
    if (startsLine && std::memcmp(base + at, key, SinceKeyLength) == 0) return base + at;
    const std::uint8_t* hit = FindKeyOrEnd(base + at + 1, base + reader.Filled, key);
    endOfData = hit != nullptr && *hit == EndOfData;
    if (hit != nullptr) return endOfData ? nullptr : hit;
    // The key may begin in the last five bytes and go on past them.
    at = reader.Filled - (SinceKeyLength - 1);
    startsLine = IsLineBreak(base[at - 1]);
    return nullptr;
}

} // namespace

bool FindStartLine(RunState& run) {
    // The key is digits or blanks, never a line end or byte 26, so the line
    // that begins with it is found by looking for it right after a line
    // break (or at the start of the file) before the first byte 26. Lines
    // cut at 255 characters begin no new line, so they change nothing here.
    LogReader& reader = run.Reader;
    assert(reader.Buffer.size() >= MinimumScanBuffer);
    assert(run.SinceKey.Size() == SinceKeyLength &&
           run.SinceKey.View().find_first_of("\r\n\x1A") == std::string_view::npos);
    const auto* key = reinterpret_cast<const std::uint8_t*>(run.SinceKey.Data());
    bool startsLine = reader.Next == 0 && reader.Filled == 0; // the start of the file
    for (;;) {
        std::size_t at = reader.Next;
        bool endOfData = false;
        if (const std::uint8_t* found = FindInBuffer(reader, at, startsLine, endOfData, key)) {
            reader.Next = static_cast<std::size_t>(found - reader.Bytes);
            ReadLogLine(run);
            return true;
        }
        if (endOfData) return false;
        if (!ReadIntoBuffer(run, reader.Filled - at, Site::ReadLogLine)) return false;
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
