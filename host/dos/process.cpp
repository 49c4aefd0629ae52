// The ends of the process.
#include "host/dos/internal.h"

namespace host {

// As on every system, nothing is removed here: a run ends before it makes
// its report or once the report is whole and in place, never in between.
void EndProcess(int status) {
    dos::EndWithStatus(static_cast<std::uint8_t>(status));
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    char line[48];
    const std::size_t length = RuntimeErrorLine(line, number, location, "\r\n");
    // Nothing held for the program's files is flushed or closed; a report
    // written beside its name is removed, so the old one stays as it was.
    DiscardUnfinished();
    static_cast<void>(Calls.Write(1, line, static_cast<std::uint16_t>(length)));
    dos::EndWithStatus(static_cast<std::uint8_t>(number & 0xFFu));
}

} // namespace host
