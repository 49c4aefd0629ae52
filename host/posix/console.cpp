// The operator's screen is standard error: lines end with a line feed and
// the terminal supplies the carriage return.
#include "host/internal.h"
#include "host/posix/internal.h"
#include "host/posix/system_calls.h"

#include <cerrno>
#include <ctime>
#include <sys/uio.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int ScreenHandle = STDERR_FILENO;

bool ScreenIsTerminal() {
    return ::isatty(ScreenHandle) == 1;
}

// Every part, going on after a short write; 0 or the error number of the
// write that failed, a write that takes nothing being a full device.
std::uint16_t WriteStream(int handle, iovec* parts, int count) {
    while (count > 0) {
        long written = Calls.WriteParts(handle, parts, count);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return ErrorNumberFor(errno, FileAction::Write, "");
        if (written == 0) return DiskFull;
        // A short write goes on from where it stopped.
        for (; count > 0 && static_cast<std::size_t>(written) >= parts->iov_len; ++parts, --count)
            written -= static_cast<long>(parts->iov_len);
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + written;
            parts->iov_len -= static_cast<std::size_t>(written);
        }
    }
    return 0;
}

// A screen that cannot be written to is no reason to stop the run.
void WriteToScreen(iovec* parts, int count) {
    [[maybe_unused]] const std::uint16_t ignored = WriteStream(ScreenHandle, parts, count);
}

void WriteToScreen(std::string_view text) {
    iovec part{const_cast<char*>(text.data()), text.size()};
    WriteToScreen(&part, 1);
}

} // namespace

void ClearScreen() {
    // Only a terminal has a screen to clear; a redirected log keeps the lines.
    if (ScreenIsTerminal()) WriteToScreen("\x1b[H\x1b[2J");
}

void WriteScreenLine(const ScreenLine& line) {
    // The whole line in one write, so that runs sharing one screen log do
    // not break into each other's lines.
    iovec parts[ScreenLine::MostPieces + 1];
    int count = 0;
    for (const std::string_view piece : line.Pieces())
        parts[count++] = {const_cast<char*>(piece.data()), piece.size()};
    parts[count++] = {const_cast<char*>("\n"), 1};
    WriteToScreen(parts, count);
}

// The answer is what was asked for: unlike the screen, its loss fails the run.
std::uint16_t WriteOutputLine(std::string_view text) {
    // Start-up put the null device where standard output was missing, for
    // the files' sake; an answer written there would be lost unseen.
    if (StandardOutputWasClosed()) return ErrorNumberFor(EBADF, FileAction::Write, "");
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\n"), 1}};
    return WriteStream(STDOUT_FILENO, parts, 2);
}

// "/?" is a file's name; a shell takes an unquoted $1E for its variable $1.
const HelpWording Help = {.Command = "moxtru",
                          .ExitStatus = "Exit status",
                          .HexadecimalDays = "'$1E'",
                          .SlashQuestionAsksForUsage = false,
                          .ManualPointer = "See moxtru(1)."};

void Pause(std::uint32_t milliseconds) {
    // With no screen there is no banner to hold.
    if (!ScreenIsTerminal()) return;
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

} // namespace host
