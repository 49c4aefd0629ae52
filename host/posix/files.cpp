// Text files over POSIX descriptors, with the error numbers of the DOS file
// services that the run-time error report prints.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

constexpr int CommonFlags = O_CLOEXEC | O_NOCTTY;

bool DirectoryPartExists(const char* name) {
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) return true; // the working directory
    char directory[4096];
    const auto length = static_cast<std::size_t>(slash - name);
    if (length >= sizeof directory) return false;
    std::memcpy(directory, name, length);
    directory[length == 0 ? 1 : length] = '\0';
    if (length == 0) directory[0] = '/';
    struct stat status {};
    return ::stat(directory, &status) == 0 && S_ISDIR(status.st_mode);
}

void Forget(TextFile& file) {
    file = TextFile{};
}

std::uint16_t Adopt(TextFile& file, int handle, bool writing, const struct stat& status) {
    Forget(file);
    file.Handle = handle;
    file.Writing = writing;
    file.IsDevice = S_ISCHR(status.st_mode);
    file.Device = status.st_dev;
    file.Inode = status.st_ino;
    return 0;
}

// Lets a handle go after a failure; the number of the error that caused it.
std::uint16_t Abandon(int handle, int error, FileAction action, const char* name) {
    Calls.Close(handle);
    return ErrorNumberFor(error, action, name);
}

// The status of a file just opened, or the handle let go and the error's number.
std::uint16_t StatusOf(int handle, struct stat& status, FileAction action, const char* name) {
    return ::fstat(handle, &status) == 0 ? 0 : Abandon(handle, errno, action, name);
}

} // namespace

long SendBytes(int handle, const char* from, std::size_t count) {
    return Calls.Write(handle, from, count);
}

std::uint16_t WriteFailure(long sent) {
    if (sent >= 0) return DiskFull;
    return errno == EINTR ? 0 : ErrorNumberFor(errno, FileAction::Write, "");
}

std::uint16_t ErrorNumberFor(int error, FileAction action, const char* name) {
    switch (error) {
    case ENOENT:
        // A file being created need not exist: what is missing is a
        // directory, the working directory too when it has been removed.
        if (action == FileAction::Create) return PathNotFound;
        return DirectoryPartExists(name) ? FileNotFound : PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return PathNotFound;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
        return AccessDenied;
    case ENOSPC:
    case EDQUOT:
        // A directory that cannot take one more name refuses access.
        return action == FileAction::Create ? AccessDenied : DiskFull;
    case EFBIG:
        return DiskFull;
    case EOVERFLOW:
        // A file too large for the offsets of this build: it is there and
        // sound, but may not be opened as asked, as with a directory.
        return AccessDenied;
    case EROFS:
        return WriteProtected;
    case ENXIO:
    case ENODEV:
        return DriveNotReady;
    case EBADF:
        return FileNotOpen;
    default:
        return GeneralFailure;
    }
}

std::string_view FileText(std::string_view argument) {
    return argument;
}

std::uint16_t OpenForReading(TextFile& file, const char* name) {
    const int handle = Calls.Open(name, O_RDONLY | CommonFlags, 0);
    if (handle < 0) return ErrorNumberFor(errno, FileAction::Open, name);
    struct stat status {};
    if (const std::uint16_t error = StatusOf(handle, status, FileAction::Open, name)) return error;
    if (S_ISDIR(status.st_mode)) return Abandon(handle, EISDIR, FileAction::Open, name);
    return Adopt(file, handle, false, status);
}

std::uint16_t CreateText(TextFile& file, const char* name, const TextFile& heldOpen) {
    // Opened without truncation first, so that a name for a file this
    // process holds open is refused before a byte of it is lost.
    const int handle = Calls.Open(name, O_WRONLY | O_CREAT | CommonFlags, 0666);
    if (handle < 0) return ErrorNumberFor(errno, FileAction::Create, name);
    struct stat status {};
    if (const std::uint16_t error = StatusOf(handle, status, FileAction::Create, name))
        return error;
    if (IsOpen(heldOpen) && status.st_dev == heldOpen.Device && status.st_ino == heldOpen.Inode) {
        Calls.Close(handle);
        return AccessDenied;
    }
    if (S_ISREG(status.st_mode) && Calls.Truncate(handle, 0) != 0)
        return Abandon(handle, errno, FileAction::Create, name);
    return Adopt(file, handle, true, status);
}

// The new file is made under a name of its own beside the old name and
// renamed over it in one step, which replaces the entry itself: a link
// there is never followed, and a second run doing the same at the same
// moment replaces this one's file instead of failing over it.
std::uint16_t ReplaceText(TextFile& file, const char* name) {
    struct stat status {};
    if (::lstat(name, &status) == 0 && S_ISDIR(status.st_mode)) return AccessDenied;
    static char fresh[4096 + 24];
    const int made =
        std::snprintf(fresh, sizeof fresh, "%s.%ld", name, static_cast<long>(::getpid()));
    if (made < 0 || static_cast<std::size_t>(made) >= sizeof fresh) return PathNotFound;
    // Exclusive and not through a link: whatever stands under this name too
    // fails the creation instead of being written through.
    const int handle =
        Calls.Open(fresh, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | CommonFlags, 0666);
    if (handle < 0) return ErrorNumberFor(errno, FileAction::Create, fresh);
    if (Calls.Rename(fresh, name) != 0) {
        const int error = errno;
        Calls.Delete(fresh);
        return Abandon(handle, error, FileAction::Create, name);
    }
    if (const std::uint16_t error = StatusOf(handle, status, FileAction::Create, name))
        return error;
    return Adopt(file, handle, true, status);
}

std::uint16_t ReadBytes(TextFile& file, std::uint8_t* into, std::size_t capacity,
                        std::size_t& count) {
    count = 0;
    if (!IsOpen(file)) return FileNotOpen;
    for (;;) {
        const long got = Calls.Read(file.Handle, into, capacity);
        if (got >= 0) {
            count = static_cast<std::size_t>(got);
            return 0;
        }
        if (errno != EINTR) return ErrorNumberFor(errno, FileAction::Read, "");
    }
}

std::uint16_t ReleaseHandle(FileHandle handle) {
    if (Calls.Close(handle) != 0 && errno != EINTR)
        return ErrorNumberFor(errno, FileAction::Close, "");
    return 0;
}

} // namespace host
