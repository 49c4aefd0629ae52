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

// Where a look through the buffer left the search: the line start that
// begins with the key, if one was found; else the first position not yet
// decided, whether it starts a line, and whether a byte 26 ended the search.
struct BufferLook {
    const std::uint8_t* Found = nullptr;
    std::size_t At = 0;
    bool StartsLine = false;
    bool EndOfData = false;
};

// The first line start in [at, filled) that begins with the key, before
// any byte 26; at is a line start when startsLine.
BufferLook FindInBuffer(const LogReader& reader, std::size_t at, bool startsLine,
                        const std::uint8_t* key) {
    const std::uint8_t* base = reader.Bytes;
    BufferLook look{nullptr, at, startsLine, false};
    if (reader.Filled - at < SinceKeyLength) return look;
    if (startsLine && std::memcmp(base + at, key, SinceKeyLength) == 0) {
        look.Found = base + at;
        return look;
    }
    const std::uint8_t* hit = FindKeyOrEnd(base + at + 1, base + reader.Filled, key);
    if (hit != nullptr) {
        look.EndOfData = *hit == EndOfData;
        if (!look.EndOfData) look.Found = hit;
        return look;
    }
    // The key may begin in the last five bytes and go on past them.
    look.At = reader.Filled - (SinceKeyLength - 1);
    look.StartsLine = IsLineBreak(base[look.At - 1]);
    return look;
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
        const BufferLook look = FindInBuffer(reader, reader.Next, startsLine, key);
        if (look.Found != nullptr) {
            reader.Next = static_cast<std::size_t>(look.Found - reader.Bytes);
            ReadLogLine(run);
            return true;
        }
        if (look.EndOfData) return false;
        startsLine = look.StartsLine;
        if (!ReadIntoBuffer(run, reader.Filled - look.At, Site::ReadLogLine)) return false;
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
