// The log read through the reader's buffer, to its end.
#include "host/internal.h"

namespace host {

std::uint16_t ReadOn(TextFile& file, std::span<std::uint8_t> buffer, std::size_t keep,
                     HeldBytes& held) {
    return ReadIntoHeld(file, buffer, keep, held);
}

void UseMapWindow(std::size_t) {}

void StopReadingAhead() {}

bool MapsLogs() {
    return false;
}

} // namespace host
