// Upper and lower case of code page 437 characters, and of whole texts.
//
// The ASCII letters fold by arithmetic; the accented letters 128..165 fold
// through tables. Upper case follows the country case map of the host when
// it offers one (asked once, at start-up); lower case is always built in.
#pragma once

#include "text/bounded_string.h"

#include <array>
#include <cstdint>

inline constexpr std::uint8_t FirstHighCode = 128;
inline constexpr std::uint8_t LastHighCode = 165;
inline constexpr std::size_t HighCodeCount = LastHighCode - FirstHighCode + 1;

using HighMap = std::array<std::uint8_t, HighCodeCount>;

// The upper and lower case of character 128 + i, as code page 437 has them.
extern const HighMap HighUpperMap;
extern const HighMap HighLowerMap;

// What FoldUpper reads for 128..165; zero until StartCaseFolding has run.
extern HighMap ActiveUpperMap;

// A country's upper-case routine: one character in, its upper case out.
using CaseMapRoutine = std::uint8_t (*)(std::uint8_t);

// Fills ActiveUpperMap: the built-in entries, then, when osCaseMap is given,
// its answers for 128..165 asked once each in ascending order.
void StartCaseFolding(CaseMapRoutine osCaseMap);

[[nodiscard]] std::uint8_t FoldUpper(std::uint8_t ch);
[[nodiscard]] std::uint8_t FoldLower(std::uint8_t ch);
[[nodiscard]] Text FoldUpperText(const Text& text);
[[nodiscard]] Text FoldLowerText(const Text& text);

// Copies count bytes so that the destination ends up holding what the source
// held before, also when the two areas overlap.
void MoveBlock(const void* source, void* destination, std::uint16_t count);
