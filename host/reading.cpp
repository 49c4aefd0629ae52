// Reading a file on through a buffer, the way every system has.
#include "host/internal.h"

#include <cstring>

namespace host {

std::uint16_t ReadIntoHeld(TextFile& file, std::span<std::uint8_t> buffer, std::size_t keep,
                           HeldBytes& held) {
    std::uint8_t* base = buffer.data();
    if (keep != 0) std::memmove(base, held.Data + held.End - keep, keep);
    std::size_t count = 0;
    const std::uint16_t error = ReadBytes(file, base + keep, buffer.size() - keep, count);
    held = {base, 0, keep + count};
    return error;
}

} // namespace host
