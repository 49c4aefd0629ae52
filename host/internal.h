// What the host's shared files and each system's files give each other;
// nothing above the host sees it.
#pragma once

#include "host/host.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

// Hands the bytes a text file holds to the system; 0 or the error number.
[[nodiscard]] std::uint16_t HandOver(TextFile& file);
// Gives an open file back to the system; 0 or the error number.
[[nodiscard]] std::uint16_t ReleaseHandle(FileHandle handle);

// The run-time error report's line, with the host's line end; its length.
[[nodiscard]] std::size_t RuntimeErrorLine(char (&line)[48], std::uint16_t number,
                                           std::uint32_t location, const char* lineEnd);

// Unicode values of code page 437's characters 128..255.
extern const std::array<char32_t, 128> HighCodeUnicode;
// The code page 437 code of a Unicode value, or 0 when it has none.
[[nodiscard]] unsigned CodeOf(char32_t unicode);

} // namespace host
