// UTF-8 and the system's wide and OEM text, for the Windows host's files.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// The longest name or line the system's wide calls take, with room to spare.
inline constexpr std::size_t WideCapacity = 32768;

// UTF-8 as UTF-16 into wide, terminated; false when it does not fit.
[[nodiscard]] bool ToWide(std::string_view text, wchar_t* wide, std::size_t capacity,
                          std::size_t& length);
// UTF-16 as bytes of the OEM code page, a character it lacks shown as '?'.
[[nodiscard]] std::size_t ToOem(const wchar_t* wide, std::size_t length, char* into,
                                std::size_t capacity);

} // namespace host
