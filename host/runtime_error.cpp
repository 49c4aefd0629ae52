#include "host/internal.h"

#include <cstdio>

namespace host {

std::size_t RuntimeErrorLine(char (&line)[48], std::uint16_t number, std::uint32_t location,
                             const char* lineEnd) {
    const int length = std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.%s",
                                     static_cast<unsigned>(number), (location >> 16) & 0xFFFFu,
                                     location & 0xFFFFu, lineEnd);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

} // namespace host
