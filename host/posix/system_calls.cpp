// The POSIX host's one table of system calls: the real ones, unless a test
// has put others in their place.
#include "host/posix/system_calls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host {
namespace {

// Binds each entry of the table to the real call through a lambda that captures nothing, so that
// it converts to a plain function pointer. The entries are matched to the members of SystemCalls
// by position alone: one added, dropped or moved here must be so in the struct too, and two
// neighbours of the same signature would swap without a compile error. Real itself never changes;
// the host calls through Calls, a copy of it that can be overwritten whole and later restored from
// Real. Most entries hand back the call's own result and leave errno for the caller to read.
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
        // The longest path fits: 14 characters of prefix, at most 11 for a 32-bit int and the
        // ending zero make 26.
        char path[32];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", handle);
        const int linked = ::linkat(AT_FDCWD, path, directory, name, AT_SYMLINK_FOLLOW);
        // Only ENOENT leads to the second way; any other failure, such as EEXIST for a name
        // already taken, goes back with its errno untouched.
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
    [](int handle) { return ::fdatasync(handle); },
    [](void* into, std::size_t count) -> long { return ::getrandom(into, count, 0); },
    [](int signal) { return ::raise(signal); },
    [](bool hold) {
        // Signals outside these three keep their state. One that arrives while held stays pending
        // and is delivered once let through. Holds are not counted: a single release undoes any
        // number of them.
        sigset_t stopping;
        sigemptyset(&stopping);
        sigaddset(&stopping, SIGTERM);
        sigaddset(&stopping, SIGINT);
        sigaddset(&stopping, SIGHUP);
        return ::sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &stopping, nullptr);
    },
    [](int handle, const iovec* parts, int count) -> long {
        return ::writev(handle, parts, count);
    },
    [](int handle, off_t offset, int whence) { return ::lseek(handle, offset, whence); },
    [](void* at, std::size_t length, int protection, int flags, int handle, off_t offset) {
        return ::mmap(at, length, protection, flags, handle, offset);
    },
    [](void* at, std::size_t length) { return ::munmap(at, length); },
    [](int signal, const struct sigaction* action, struct sigaction* old) {
        return ::sigaction(signal, action, old);
    },
    [](void* at, std::size_t length, int advice) { return ::madvise(at, length, advice); },
    [](void* (*body)(void*), void* stack, std::size_t stackSize, pthread_t* thread) {
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0) return -1;
        // The stack stays the caller's memory and must outlast the thread, so it may be used again
        // only after the join.
        int result = ::pthread_attr_setstack(&attributes, stack, stackSize);
        if (result == 0) result = ::pthread_create(thread, &attributes, body, nullptr);
        ::pthread_attr_destroy(&attributes);
        // The pthread calls return their error number instead of setting errno, so it is folded
        // into -1 here and callers should not look to errno for the reason.
        return result == 0 ? 0 : -1;
    },
    [](pthread_t thread) { return ::pthread_join(thread, nullptr); },
    [](sem_t* semaphore) { return ::sem_post(semaphore); },
    [](sem_t* semaphore) { return ::sem_wait(semaphore); },
};

} // namespace

// Defined after Real in the same file, so that Real is filled before it is copied.
SystemCalls Calls = Real;

const SystemCalls& RealSystemCalls() {
    return Real;
}
void UseSystemCalls(const SystemCalls& calls) {
    // The whole table is copied, so the caller's may go afterwards. To fail one call, copy the
    // real table, change that member and pass the copy; a member left null would crash at its
    // first use.
    Calls = calls;
}

} // namespace host
