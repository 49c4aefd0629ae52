// The log reader's buffer: one forward pass through a fixed buffer, shared
// by the line reader and the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct RunState;
enum class Site : std::uint32_t;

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
