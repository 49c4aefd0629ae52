// The ends of the process: its exit, and the run-time error report.
#include "host/internal.h"

#include <windows.h>

namespace host {

void EndProcess(int status) {
    ::ExitProcess(static_cast<UINT>(status));
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    // A file written beside the one it would replace goes; the old one stays.
    DiscardUnfinished();
    char line[48];
    const std::size_t length = RuntimeErrorLine(line, number, location, "\r\n");
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        ::WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
    // At once: nothing held for the program's files is flushed or closed.
    ::ExitProcess(number & 0xFFu);
}

} // namespace host
