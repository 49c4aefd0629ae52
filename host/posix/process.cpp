// The ends of the process: its exit, and the run-time error report.
#include "host/internal.h"

#include <cstdlib>
#include <unistd.h>

namespace host {

void EndProcess(int status) {
    std::exit(status);
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    // A file written beside the one it would replace goes; the old one stays.
    DiscardUnfinished();
    char line[48];
    const std::size_t length = RuntimeErrorLine(line, number, location, "\n");
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, length);
    // At once: nothing held for the program's files is flushed or closed.
    ::_exit(number & 0xFF);
}

} // namespace host
