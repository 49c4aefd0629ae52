// What the process sets up before it opens anything: standard streams that
// are there, signals that do not kill a run over a failed write, and the
// time zone, read while a descriptor for its file is still to be had; and
// the command line.
#include "host/internal.h"
#include "host/posix/internal.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

bool OutputWasClosed = false;

// A closed standard stream would otherwise be the number the next opened
// file gets, and screen lines or the error report would land in it.
void FillClosedStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        if (stream == STDOUT_FILENO) OutputWasClosed = true;
        // open takes the lowest free number: this one, as those below are open.
        [[maybe_unused]] const int handle = ::open("/dev/null", O_RDWR | O_NOCTTY);
    }
}

} // namespace

void StartProcess() {
    FillClosedStandardStreams();
    // A reader that went away, or a file size limit, fails the write that
    // meets it: the screen goes on without it and the report ends with its
    // error number, instead of the process dying without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    ::tzset();
}

bool StandardOutputWasClosed() {
    return OutputWasClosed;
}

Arguments CommandLine(int count, char** words) {
    return {count - 1, words + 1};
}

} // namespace host
