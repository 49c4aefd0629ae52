// Reading the activity log: one forward pass through a fixed buffer, one
// line held at a time.
//
// A line ends at a carriage return, a line feed, or the pair of them; it
// keeps at most 255 characters and the rest of it is passed over. Byte 26
// ends the data for good: it is never read past. Any other byte is text.
#include "driver/logreader.h"
#include "driver/driver.h"
#include "driver/scan.h"

#include <cstring>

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
        const std::uint8_t* from = reader.Buffer.data() + reader.Next;
        const std::size_t room = Text::Capacity - run.CurrentLine.Size();
        const std::size_t available = reader.Filled - reader.Next;
        const std::uint8_t* stop = FindLineStop(from, from + (available < room ? available : room));
        run.CurrentLine.Append(
            {reinterpret_cast<const char*>(from), static_cast<std::size_t>(stop - from)});
        reader.Next += static_cast<std::size_t>(stop - from);
        if (reader.Next < reader.Filled && IsLineStop(reader.Buffer[reader.Next])) return;
    }
}

// Passes over the rest of the line and its line end, stopping in front of
// byte 26 and at the end of the file.
void SkipLineEnd(RunState& run) {
    LogReader& reader = run.Reader;
    while (Refill(run, Site::ReadLogLine)) {
        // Mostly the line was taken up to its end, which is the next byte.
        if (!IsLineStop(reader.Buffer[reader.Next])) {
            const std::uint8_t* from = reader.Buffer.data() + reader.Next;
            const std::uint8_t* stop = FindLineStop(from, reader.Buffer.data() + reader.Filled);
            reader.Next += static_cast<std::size_t>(stop - from);
            if (reader.Next == reader.Filled) continue;
        }
        const std::uint8_t byte = reader.Buffer[reader.Next];
        if (byte == EndOfData) return;
        ++reader.Next;
        if (byte == CarriageReturn && Refill(run, Site::ReadLogLine) &&
            reader.Buffer[reader.Next] == LineFeed)
            ++reader.Next;
        return;
    }
}

} // namespace

bool ReadIntoBuffer(RunState& run, std::size_t keep, Site site) {
    LogReader& reader = run.Reader;
    std::uint8_t* base = reader.Buffer.data();
    std::memmove(base, base + reader.Filled - keep, keep);
    std::size_t count = 0;
    Check(run, host::ReadBytes(run.ActivityLog, base + keep, reader.Buffer.size() - keep, count),
          site);
    reader.Next = 0;
    reader.Filled = keep + count;
    reader.Exhausted = count == 0;
    return count != 0;
}

void ReadLogLine(RunState& run) {
    run.CurrentLine.Clear();
    TakeLine(run);
    SkipLineEnd(run);
}

bool LogAtEnd(RunState& run) {
    if (!Refill(run, Site::TestLogEnd)) return true;
    return run.Reader.Buffer[run.Reader.Next] == EndOfData;
}

ActivityRecord ParseActivityLine(const Text& line) {
    ActivityRecord record;
    if (line.Size() >= 28) {
        // Every fixed column is there: the usual case, cut without measuring.
        const char* c = line.Data();
        const char date[8] = {c[2], c[3], '-', c[4], c[5], '-', c[0], c[1]};
        const char time[5] = {c[7], c[8], ':', c[9], c[10]};
        record.DateKey.AssignExact<6>(c);
        record.RowDate.AssignExact<8>(date);
        record.RowTime.AssignExact<5>(time);
        record.Activity.AssignExact<3>(c + 12);
        record.RowFile.AssignExact<12>(c + 16);
        record.Caller.Assign(line.PieceView(30, MaxTextLength));
        return record;
    }
    record.DateKey.Assign(line.PieceView(1, 6));
    record.RowDate.Assign(line.PieceView(3, 2));
    record.RowDate.Append('-');
    record.RowDate.Append(line.PieceView(5, 2));
    record.RowDate.Append('-');
    record.RowDate.Append(line.PieceView(1, 2));
    record.RowTime.Assign(line.PieceView(8, 2));
    record.RowTime.Append(':');
    record.RowTime.Append(line.PieceView(10, 2));
    record.Activity.Assign(line.PieceView(13, 3));
    record.RowFile.Assign(line.PieceView(17, 12));
    record.Caller.Assign(line.PieceView(30, MaxTextLength));
    return record;
}
