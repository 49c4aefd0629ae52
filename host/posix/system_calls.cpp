// The POSIX host's one table of system calls: the real ones, unless a test
// has put others in their place.
#include "host/posix/system_calls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host {
namespace {

const SystemCalls Real = {
    [](const char* name, int flags, unsigned mode) { return ::open(name, flags, mode); },
    [](int handle, void* into, std::size_t count) -> long { return ::read(handle, into, count); },
    [](int handle, const void* from, std::size_t count) -> long {
        return ::write(handle, from, count);
    },
    [](int handle) { return ::close(handle); },
    [](int handle, long length) { return ::ftruncate(handle, length); },
    [](const char* name) { return ::unlink(name); },
    [](int directory, const char* name, int flags, unsigned mode) {
        return ::openat(directory, name, flags, mode);
    },
    [](int directory, const char* name) { return ::unlinkat(directory, name, 0); },
    [](int handle, int directory, const char* name) {
        char path[32];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
        const int linked = ::linkat(AT_FDCWD, path, directory, name, AT_SYMLINK_FOLLOW);
        if (linked == 0 || errno != ENOENT) return linked;
        return ::linkat(handle, "", directory, name, AT_EMPTY_PATH);
    },
    [](int handle, bool wait) { return ::flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB)); },
    [](int directory, void* into, std::size_t size) -> long {
        return ::getdents64(directory, into, size);
    },
    [](const char* from, const char* to) { return ::rename(from, to); },
    [](std::time_t* into) { return std::time(into); },
    [](int handle, struct stat* into) { return ::fstat(handle, into); },
    [](const char* name, struct stat* into, bool follow) {
        return follow ? ::stat(name, into) : ::lstat(name, into);
    },
    [](const char* name) { return ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS); },
    [](const char* name, char* into, std::size_t size) -> long {
        return ::llistxattr(name, into, size);
    },
    [](int handle, char* into, std::size_t size) -> long {
        return ::flistxattr(handle, into, size);
    },
    [](const char* name, const char* attribute, void* into, std::size_t size) -> long {
        return ::lgetxattr(name, attribute, into, size);
    },
    [](int handle, const char* attribute, void* into, std::size_t size) -> long {
        return ::fgetxattr(handle, attribute, into, size);
    },
    [](int handle, const char* attribute, const void* value, std::size_t size) {
        return ::fsetxattr(handle, attribute, value, size, 0);
    },
    [](int handle, const char* attribute) { return ::fremovexattr(handle, attribute); },
    [](int handle, unsigned owner, unsigned group) { return ::fchown(handle, owner, group); },
    [](int handle, unsigned mode) { return ::fchmod(handle, mode); },
    [](int handle) { return ::fsync(handle); },
    [](void* into, std::size_t count) -> long { return ::getrandom(into, count, 0); },
    [](int signal, void (*handler)(int)) {
        struct sigaction action {};
        action.sa_handler = handler == nullptr ? SIG_DFL : handler;
        return ::sigaction(signal, &action, nullptr);
    },
    [](int signal) { return ::raise(signal); },
    [](bool hold) {
        sigset_t stopping;
        sigemptyset(&stopping);
        sigaddset(&stopping, SIGTERM);
        sigaddset(&stopping, SIGINT);
        sigaddset(&stopping, SIGHUP);
        return ::sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &stopping, nullptr);
    },
};

} // namespace

SystemCalls Calls = Real;

const SystemCalls& RealSystemCalls() {
    return Real;
}
void UseSystemCalls(const SystemCalls& calls) {
    Calls = calls;
}

} // namespace host
