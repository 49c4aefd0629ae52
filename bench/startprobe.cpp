// The floor under a run on a one-line log: the same system calls in the
// same order, and nothing else. It looks at its standard streams, sets the
// signals and the time zone, makes the character locale, opens and reads
// the log, tells the screen, looks at the report's name, sets the stopping
// signals' handlers, holds the report's directory, makes the new file there
// with no name, compares its attributes with the old report's and gives it
// the old mode, writes the report's bytes (BYTES of them, 128 at a time),
// reads the log's end, syncs the new file with the host's own call, names it
// beside the report and renames it over the report, and tells the screen
// twice more. Keep it in step with host/posix when the run's calls change.
//
//   startprobe LOG REPORT BYTES
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <locale.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The screen's line, in pieces as the host hands them over.
void Tell(const char* first, const char* second) {
    iovec parts[3] = {{const_cast<char*>(first), std::strlen(first)},
                      {const_cast<char*>(second), std::strlen(second)},
                      {const_cast<char*>("\n"), 1}};
    if (::writev(2, parts, 3) < 0) std::exit(1);
}

const char* CharacterLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

// A stopping signal would remove the unfinished file; here it never comes.
void Stopped(int) {}

alignas(64) char LogBuffer[MOXTRU_LOG_BUFFER_SIZE];
char Report[1 << 16];

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startprobe LOG REPORT BYTES\n");
        return 2;
    }
    const auto bytes = static_cast<std::size_t>(std::strtoul(argv[3], nullptr, 10));
    if (bytes > sizeof Report) return 2;
    for (int stream = 0; stream < 3; ++stream)
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    ::tzset();
    const char* locale = CharacterLocaleName();
    if (std::strcmp(locale, "C") != 0 && std::strcmp(locale, "POSIX") != 0)
        ::newlocale(LC_CTYPE_MASK, locale, nullptr);

    const int log = ::open(argv[1], O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (log < 0 || ::fstat(log, &status) != 0) return 1;
    const bool screen = ::isatty(2) == 1;
    Tell("MOXTRU V1.2b is now processing ", argv[1]);
    if (::isatty(2) == 1 && !screen) return 1;
    if (::read(log, LogBuffer, sizeof LogBuffer) <= 0) return 1;

    struct stat old {};
    // A first run finds no report: the new file is then given 0644.
    const bool absent = ::lstat(argv[2], &old) != 0;
    if (absent && errno != ENOENT) return 1;
    if (absent) old.st_mode = 0644;
    if (!absent && ::faccessat(AT_FDCWD, argv[2], W_OK, AT_EACCESS) != 0) return 1;
    // The stopping signals' handlers, the report's directory held, the new
    // file made with no name, its attributes and the old report's compared,
    // the old mode given.
    struct sigaction stopping {};
    stopping.sa_handler = Stopped;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &stopping, nullptr);
    // The directory part, its separator kept, as the host opens it.
    char folder[4096] = ".";
    const char* slash = std::strrchr(argv[2], '/');
    if (slash != nullptr) {
        const auto length = static_cast<std::size_t>(slash - argv[2]) + 1;
        if (length >= sizeof folder) return 1;
        std::memcpy(folder, argv[2], length);
        folder[length] = '\0';
    }
    const int directory =
        ::openat(AT_FDCWD, folder, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_PATH | O_DIRECTORY);
    if (directory < 0) return 1;
    const int report = ::openat(directory, ".", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_TMPFILE, 0600);
    if (report < 0 || ::fstat(report, &status) != 0) return 1;
    char names[4096];
    if ((!absent && ::llistxattr(argv[2], names, sizeof names) != 0) ||
        ::flistxattr(report, names, sizeof names) != 0 ||
        ::fchmod(report, old.st_mode & 07777) != 0)
        return 1;
    std::memset(Report, ' ', bytes);
    for (std::size_t done = 0; done < bytes; done += 128) {
        const std::size_t block = bytes - done < 128 ? bytes - done : 128;
        if (::write(report, Report + done, block) != static_cast<ssize_t>(block)) return 1;
        // The log's end is read between the rows and the trailer.
        if (done == 256 && ::read(log, LogBuffer, sizeof LogBuffer) != 0) return 1;
    }
    if (MOXTRU_SYNC(report) != 0) return 1;
    // Named beside the report with the stopping signals held back, then
    // renamed over it.
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, nullptr);
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return 1;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", report);
    const char leaf[] = ".startprb-beside.tmp";
    if (::linkat(AT_FDCWD, self, directory, leaf, AT_SYMLINK_FOLLOW) != 0) return 1;
    char beside[4096 + sizeof leaf];
    std::snprintf(beside, sizeof beside, "%s%s", slash != nullptr ? folder : "", leaf);
    ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
    if (::close(report) != 0 || std::rename(beside, argv[2]) != 0 || ::close(directory) != 0 ||
        ::close(log) != 0)
        return 1;
    Tell("MOXTRU V1.2b", " by Dremmoth is now finished!");
    Tell("Uploads are shown in yellow - thank you for sharing your files!", "");
    return 0;
}
