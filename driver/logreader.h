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
namespace log_column {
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
} // namespace log_column

// Bytes Next..Filled of what is held are unread. They are held in Buffer,
// or, for a large log where the system maps files, where it maps them.
struct LogReader {
    std::span<std::uint8_t> Buffer;
    const std::uint8_t* Bytes = nullptr;
    std::size_t Next = 0;
    std::size_t Filled = 0;
    bool Exhausted = false; // the file has given its last byte
};

// Keeps the last keep unread bytes and takes more of the log after them;
// false at the end of the file.
[[nodiscard]] bool ReadIntoBuffer(RunState& run, std::size_t keep, Site site);

// ---- Lines taken where they lie in the buffer --------------------------------

// A line is taken in place only from a window of this many bytes that the
// buffer holds whole from the line's start, so that its bytes, and what
// follows them up to the window's end, can be read without a test. The line
// stops are found through marks, one 64-bit word to 64 bytes, made for a
// window at a time.
inline constexpr std::size_t LineWindow = 1024;
static_assert(LineWindow > MaxTextLength);

// Hands each line that follows to onLine, as the line reader would read
// it, for as long as that is plain from the window: a line of 1 to 254
// characters ended by a line break. Next is moved past the break (a
// carriage return and line feed being one) before onLine sees the line, so
// that only the next line's start is held across the call. Anything else,
// an empty line, a line to be cut at 255 characters, byte 26, or a window
// that reaches past what was read, is left to ReadLogLine, with Next in
// front of it. The loop is the reader's and its state stays in registers,
// which a function taking one line at a time would keep in memory.
template <typename OnLine>
[[gnu::always_inline]] inline void TakeLinesInPlace(LogReader& reader, OnLine onLine) {
    constexpr std::size_t Words = LineWindow / 64;
    const std::uint8_t* const bytes = reader.Bytes;
    std::uint64_t marks[Words];
    std::size_t marked = 0; // where the marks begin
    bool made = false;
    for (std::size_t start = reader.Next; reader.Filled - start >= LineWindow;) {
        // The marks reach at least a whole line's length past its start.
        if (!made || start + MaxTextLength > marked + LineWindow) {
            made = true;
            marked = start;
            MarkLineStops(bytes + start, marks, Words);
        }
        std::size_t word = (start - marked) / 64;
        std::uint64_t stops = marks[word] & ~0ull << (start - marked) % 64;
        while (stops == 0 && ++word < Words) stops = marks[word];
        if (stops == 0) return;
        const std::size_t stop =
            marked + 64 * word + static_cast<std::size_t>(__builtin_ctzll(stops));
        const std::size_t length = stop - start;
        if (length == 0 || length >= MaxTextLength || bytes[stop] == EndOfData) return;
        const std::string_view line(reinterpret_cast<const char*>(bytes + start), length);
        start = stop + (bytes[stop] == CarriageReturn && bytes[stop + 1] == LineFeed ? 2 : 1);
        reader.Next = start;
        onLine(line);
    }
}
