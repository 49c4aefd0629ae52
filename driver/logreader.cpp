// Reading the activity log: one forward pass through a fixed buffer, one
// line held at a time.
//
// A line ends at a carriage return, a line feed, or the pair of them; it
// keeps at most 255 characters and the rest of it is passed over. Byte 26
// ends the data for good: it is never read past. Any other byte is text.
#include "driver/logreader.h"
#include "driver/driver.h"
#include "driver/scan.h"

namespace {

// Makes sure unread bytes are there unless the file has none left; false
// at the end of the file.
bool Refill(RunState& run, Site site) {
    if (run.Reader.Next < run.Reader.Filled) return true;
    return !run.Reader.Exhausted && ReadIntoBuffer(run, 0, site);
}

// Takes characters up to a stop byte, the end of the file, or a full line.
void TakeLine(RunState& run) {
    LogReader& reader = run.Reader;
    while (!run.CurrentLine.Full() && Refill(run, Site::ReadLogLine)) {
        const std::uint8_t* from = reader.Bytes + reader.Next;
        const std::size_t room = Text::Capacity - run.CurrentLine.Size();
        const std::size_t available = reader.Filled - reader.Next;
        const std::uint8_t* stop = FindLineStop(from, from + (available < room ? available : room));
        run.CurrentLine.Append(
            {reinterpret_cast<const char*>(from), static_cast<std::size_t>(stop - from)});
        reader.Next += static_cast<std::size_t>(stop - from);
        if (reader.Next < reader.Filled && IsLineStop(reader.Bytes[reader.Next])) return;
    }
}

// Passes over the rest of the line and its line end, stopping in front of
// byte 26 and at the end of the file.
void SkipLineEnd(RunState& run) {
    LogReader& reader = run.Reader;
    while (Refill(run, Site::ReadLogLine)) {
        // Mostly the line was taken up to its end, which is the next byte.
        if (!IsLineStop(reader.Bytes[reader.Next])) {
            const std::uint8_t* from = reader.Bytes + reader.Next;
            const std::uint8_t* stop = FindLineStop(from, reader.Bytes + reader.Filled);
            reader.Next += static_cast<std::size_t>(stop - from);
            if (reader.Next == reader.Filled) continue;
        }
        const std::uint8_t byte = reader.Bytes[reader.Next];
        if (byte == EndOfData) return;
        ++reader.Next;
        if (byte == CarriageReturn && Refill(run, Site::ReadLogLine) &&
            reader.Bytes[reader.Next] == LineFeed)
            ++reader.Next;
        return;
    }
}

} // namespace

bool ReadIntoBuffer(RunState& run, std::size_t keep, Site site) {
    LogReader& reader = run.Reader;
    host::HeldBytes held{reader.Bytes, 0, reader.Filled};
    Check(run, host::ReadOn(run.ActivityLog, reader.Buffer, keep, held), site);
    reader.Bytes = held.Data;
    reader.Next = held.Start;
    reader.Filled = held.End;
    reader.Exhausted = held.End - held.Start == keep;
    return !reader.Exhausted;
}

void ReadLogLine(RunState& run) {
    run.CurrentLine.Clear();
    TakeLine(run);
    SkipLineEnd(run);
}

ActivityRecord ParseActivityLine(const Text& line) {
    using namespace log_column;
    ActivityRecord record;
    if (line.Size() >= File + FileWidth) {
        // Every fixed column is there: the usual case, cut without measuring.
        const char* c = line.Data();
        const char date[8] = {c[Month],   c[Month + 1], '-',     c[Day],
                              c[Day + 1], '-',          c[Year], c[Year + 1]};
        const char time[5] = {c[Hour], c[Hour + 1], ':', c[Minute], c[Minute + 1]};
        record.DateKey.AssignExact<SinceKeyLength>(c + Year);
        record.RowDate.AssignExact<8>(date);
        record.RowTime.AssignExact<5>(time);
        record.Activity.AssignExact<ActivityWidth>(c + Activity);
        record.RowFile.AssignExact<FileWidth>(c + File);
        record.Caller.Assign(line.PieceView(Caller + 1, MaxTextLength));
        return record;
    }
    // What there is of each column; positions count from 1.
    const auto piece = [&line](std::size_t column, std::size_t count) {
        return line.PieceView(static_cast<std::ptrdiff_t>(column) + 1,
                              static_cast<std::ptrdiff_t>(count));
    };
    record.DateKey.Assign(piece(Year, SinceKeyLength));
    record.RowDate.Assign(piece(Month, 2));
    record.RowDate.Append('-');
    record.RowDate.Append(piece(Day, 2));
    record.RowDate.Append('-');
    record.RowDate.Append(piece(Year, 2));
    record.RowTime.Assign(piece(Hour, 2));
    record.RowTime.Append(':');
    record.RowTime.Append(piece(Minute, 2));
    record.Activity.Assign(piece(Activity, ActivityWidth));
    record.RowFile.Assign(piece(File, FileWidth));
    record.Caller.Assign(piece(Caller, MaxTextLength));
    return record;
}
