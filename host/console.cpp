// The operator's screen is standard error: lines end with a line feed and
// the terminal supplies the carriage return.
#include "host/host.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace host {
namespace {

constexpr int ScreenHandle = STDERR_FILENO;

bool ScreenIsTerminal() {
    return ::isatty(ScreenHandle) == 1;
}

// A screen that cannot be written to is no reason to stop the run.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(ScreenHandle, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

std::string_view ArgumentWord(const Arguments& arguments, int n) {
    if (n < 1 || n > arguments.Count || arguments.Words[n - 1] == nullptr) return {};
    return arguments.Words[n - 1];
}

void ClearScreen() {
    // Only a terminal has a screen to clear; a redirected log keeps the lines.
    if (ScreenIsTerminal()) WriteAll("\x1b[H\x1b[2J");
}

void WriteScreenLine(std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) WriteAll(piece);
    WriteAll("\n");
}

void Pause(std::uint32_t milliseconds) {
    // With no screen there is no banner to hold.
    if (!ScreenIsTerminal()) return;
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

} // namespace host
