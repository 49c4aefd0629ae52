// Reading a file on through a buffer, the way every system has, and the
// whole of the log's reading where the system maps nothing.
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

// Windows and DOS read the whole log through the buffer; the POSIX host
// maps it past its first buffer (host/posix/reading.cpp).
#if defined(_WIN32) || defined(__MSDOS__)
std::uint16_t ReadOn(TextFile& file, std::span<std::uint8_t> buffer, std::size_t keep,
                     HeldBytes& held) {
    return ReadIntoHeld(file, buffer, keep, held);
}

void UseMapWindow(std::size_t) {}

void StopReadingAhead() {}

bool MapsLogs() {
    return false;
}
#endif

} // namespace host
