#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace host {

void EndProcess(int status) {
    std::exit(status);
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    char line[48];
    const int length = std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n",
                                     static_cast<unsigned>(number), (location >> 16) & 0xFFFFu,
                                     location & 0xFFFFu);
    if (length > 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
    }
    // At once: nothing held for the program's files is flushed or closed.
    ::_exit(number & 0xFF);
}

Arguments CommandLine(int count, char** words) {
    return {count - 1, words + 1};
}

const Services& SystemServices() {
    static const Services system = {StartProcess,   ClearScreen,     WriteScreenLine,
                                    Pause,          WriteOutputLine, LocalToday,
                                    CountryCaseMap, EndProcess,      RuntimeError};
    return system;
}

} // namespace host
