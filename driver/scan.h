// The byte scans under the log reader and the search: plain functions over
// byte ranges, with vector steps where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes that mean something to the reading: line ends, and the end of the data.
inline constexpr std::uint8_t CarriageReturn = 13;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t EndOfData = 26;
// The since-day key: "yymmdd".
inline constexpr std::size_t SinceKeyLength = 6;

[[nodiscard]] constexpr bool IsLineBreak(std::uint8_t byte) {
    return byte == CarriageReturn || byte == LineFeed;
}
[[nodiscard]] constexpr bool IsLineStop(std::uint8_t byte) {
    return IsLineBreak(byte) || byte == EndOfData;
}

// The first carriage return, line feed or byte 26 in [from, to), or to.
[[nodiscard]] const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to);
// Whichever comes first: a byte 26 in [from - 1, to), or a position in
// [from, to - 6] right after a line break that begins with the six bytes
// of key; nullptr when there is neither. from[-1] must be readable.
[[nodiscard]] const std::uint8_t* FindKeyOrEnd(const std::uint8_t* from, const std::uint8_t* to,
                                               const std::uint8_t* key);
