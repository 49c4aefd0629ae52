// The log reader's buffer: one forward pass through a fixed buffer, shared
// by the line reader, the search and the rows made in place.
#pragma once

#include "driver/scan.h"
#include "text/bounded_string.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct RunState;
enum class Site : std::uint32_t;

// Where the fields of a log line, "yymmdd hhmm aaa ffffffffffff caller",
// begin, counted from its first character. The date and the time are two
// digits a part; the caller runs to the line's end.
namespace LogColumn {
inline constexpr std::size_t Year = 0;
inline constexpr std::size_t Month = 2;
inline constexpr std::size_t Day = 4;
inline constexpr std::size_t Hour = 7;
inline constexpr std::size_t Minute = 9;
inline constexpr std::size_t Activity = 12;
inline constexpr std::size_t ActivityWidth = 3;
inline constexpr std::size_t File = 16;
inline constexpr std::size_t FileWidth = 12;
inline constexpr std::size_t Caller = 29;
} // namespace LogColumn

// Bytes Next..Filled of the buffer are unread.
struct LogReader {
    std::span<std::uint8_t> Buffer;
    std::size_t Next = 0;
    std::size_t Filled = 0;
    bool Exhausted = false; // the file has given its last byte
};

// Moves the last keep unread bytes to the front of the buffer and reads more
// of the log after them; false at the end of the file.
[[nodiscard]] bool ReadIntoBuffer(RunState& run, std::size_t keep, Site site);

// ---- Lines taken where they lie in the buffer --------------------------------

// A line is taken in place only from a window of this many bytes that the
// buffer holds whole from the line's start, so that its bytes, and what
// follows them up to the window's end, can be read without a test.
inline constexpr std::size_t LineWindow = 1024;
// The line stops of the window, one 64-bit word of marks to 64 bytes; they
// are made again when the next line could reach past them.
struct LineMarks {
    static constexpr std::size_t Words = LineWindow / 64;
    std::uint64_t Word[Words];
    std::size_t From = 0; // the buffer position of the first mark
    bool Made = false;
};
static_assert(LineWindow > MaxTextLength);

// Takes the next line as the line reader would, where that is plain from
// the window: a line of 1 to 254 characters ended by a line break, with
// Next moved past the break (a carriage return and line feed being one).
// Anything else, an empty line, a line to be cut at 255 characters, byte
// 26, or a window that reaches past what was read, is left to ReadLogLine:
// false, and Next stays.
[[gnu::always_inline]] inline bool TakeLineInPlace(LogReader& reader, LineMarks& marks,
                                                   std::string_view& line) {
    const std::size_t start = reader.Next;
    if (reader.Filled - start < LineWindow) return false;
    const std::uint8_t* const bytes = reader.Buffer.data();
    if (!marks.Made || start + MaxTextLength > marks.From + LineWindow) {
        marks.Made = true;
        marks.From = start;
        MarkLineStops(bytes + start, marks.Word, LineMarks::Words);
    }
    std::size_t word = (start - marks.From) / 64;
    std::uint64_t stops = marks.Word[word] & ~0ull << (start - marks.From) % 64;
    while (stops == 0 && ++word < LineMarks::Words) stops = marks.Word[word];
    if (stops == 0) return false;
    const std::size_t stop = marks.From + 64 * word + static_cast<std::size_t>(__builtin_ctzll(stops));
    const std::size_t length = stop - start;
    if (length == 0 || length >= MaxTextLength || bytes[stop] == EndOfData) return false;
    line = {reinterpret_cast<const char*>(bytes + start), length};
    reader.Next = stop + (bytes[stop] == CarriageReturn && bytes[stop + 1] == LineFeed ? 2 : 1);
    return true;
}
