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
// Marks the line stops among the 64 * words bytes from from: bit i of
// marks[w] is set where from[64 * w + i] is a carriage return, a line feed
// or byte 26.
void MarkLineStops(const std::uint8_t* from, std::uint64_t* marks, std::size_t words);
// Whichever comes first: a byte 26 in [from - 1, to), or a position in
// [from, to - 6] right after a line break that begins with the six bytes
// of key; nullptr when there is neither. from[-1] must be readable.
[[nodiscard]] const std::uint8_t* FindKeyOrEnd(const std::uint8_t* from, const std::uint8_t* to,
                                               const std::uint8_t* key);

// The kinds of step the scans take, narrowest first, named by the
// instructions they use. Every kind gives the same results; the widest one
// the processor has is chosen at start-up.
enum class ScanStep : std::uint8_t {
    Bytes,      // a byte at a time, on every machine
    Sse2OrNeon, // 16 bytes an operation: SSE2 on x86-64, NEON on 64-bit ARM
    Avx2,       // 32 bytes an operation
    Avx512Bw,   // 64 bytes an operation
};
// For the tests and the benchmarks: holds the scans to steps no wider than
// widest, so that every kind the machine has can be checked and timed; the
// program itself never calls it. Gives the widest kind the scans now use.
ScanStep UseWidestStepUpTo(ScanStep widest);
