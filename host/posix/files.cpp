// Text files over POSIX descriptors, with the error numbers of the DOS file
// services that the run-time error report prints.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <cerrno>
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
    return Calls.NameStatus(directory, &status, true) == 0 && S_ISDIR(status.st_mode);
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
    return Calls.Status(handle, &status) == 0 ? 0 : Abandon(handle, errno, action, name);
}

// ---- Writing beside, then renaming over ------------------------------------

// The one file being written beside the name it is to replace; a run
// writes one file at a time.
struct Unfinished {
    int Handle = -1;
    char Beside[4096 + 24] = {};
    char Name[4096] = {};
};
Unfinished Pending;

// A regular file with one link that the run may write and that carries no
// extended attribute (an access-control list is one) can be replaced by a
// new file, given its owner, group and mode; anything else (a link, which
// is followed, a device, a FIFO, a file of several names) is written in
// place. Whatever cannot be looked at is left to the open in place too,
// which meets the same failure and reports it.
Standing StandingOf(const char* name, struct stat& old) {
    if (Calls.NameStatus(name, &old, false) != 0)
        return errno == ENOENT ? Standing::Absent : Standing::InPlace;
    if (!S_ISREG(old.st_mode) || old.st_nlink != 1) return Standing::InPlace;
    if (Calls.MayWrite(name) != 0) return Standing::InPlace;
    const long attributes = Calls.AttributeList(name);
    if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return Standing::InPlace;
    return Standing::Replaceable;
}

std::uint64_t RandomNumber() {
    std::uint64_t random = 0;
    if (Calls.Random(&random, sizeof random) != static_cast<long>(sizeof random)) {
        // No random bytes: the clock and the process still make a name
        // that the exclusive creation checks.
        random = static_cast<std::uint64_t>(Calls.Time(nullptr)) * 2654435761u ^
                 static_cast<std::uint64_t>(::getpid());
    }
    return random;
}

// The old file's owner, group and mode given to the new one, each call made
// only where the new file differs; the mode after the owner, whose change
// may take the set-id bits away.
bool Keeps(int handle, const struct stat& made, const struct stat& old) {
    const bool owned = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!owned && Calls.Own(handle, old.st_uid, old.st_gid) != 0) return false;
    const auto mode = static_cast<mode_t>(old.st_mode & 07777);
    return (owned && (made.st_mode & 07777) == mode) || Calls.Permit(handle, mode) == 0;
}

// A new file under a name made at random beside name, created exclusively
// and never through a link, so that nothing planted there is written
// through and no leftover stops the run: a taken name is made again. With
// old, the new file gets its owner, group and mode. 0 or the error number,
// with nothing left behind.
std::uint16_t MakeFileBeside(TextFile& file, const char* name, const struct stat* old) {
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | CommonFlags;
    // One at a time: a second file while one is unfinished is written in place.
    if (Pending.Handle >= 0) return TooManyOpenFiles;
    int handle = -1;
    for (int tries = 0; handle < 0 && tries < BesideTries; ++tries) {
        if (!BesideName(Pending.Beside, sizeof Pending.Beside, name, RandomNumber()))
            return PathNotFound;
        handle = Calls.Open(Pending.Beside, Flags, 0666);
        if (handle < 0 && errno != EEXIST) break;
    }
    if (handle < 0) return ErrorNumberFor(errno, FileAction::Create, Pending.Beside);
    struct stat status {};
    if (Calls.Status(handle, &status) != 0 || (old != nullptr && !Keeps(handle, status, *old))) {
        const int error = errno;
        Calls.Close(handle);
        Calls.Delete(Pending.Beside);
        return ErrorNumberFor(error, FileAction::Create, name);
    }
    std::size_t length = 0;
    while (name[length] != '\0' && length + 1 < sizeof Pending.Name) ++length;
    std::memcpy(Pending.Name, name, length);
    Pending.Name[length] = '\0';
    Pending.Handle = handle;
    return Adopt(file, handle, true, status);
}

// The data on the disk before the rename, so that after a power failure
// the name holds the old file or the new one, never an empty one.
std::uint16_t PutInPlace(int handle) {
    Pending.Handle = -1;
    int error = Calls.Sync(handle) == 0 ? 0 : errno;
    if (Calls.Close(handle) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && Calls.Rename(Pending.Beside, Pending.Name) != 0) error = errno;
    if (error == 0) return 0;
    Calls.Delete(Pending.Beside);
    return ErrorNumberFor(error, FileAction::Close, "");
}

// The old report's status, from the look at its name to the new file's making.
struct stat OldStatus {};

// The looks and calls of this system from which CreateReport and
// ReplaceNote (host/internal.h) make the report and the note.
struct SystemFiles {
    static Verdict ReportStanding(const char* name, const TextFile& heldOpen) {
        const Standing standing = StandingOf(name, OldStatus);
        if (standing == Standing::Replaceable && IsOpen(heldOpen) &&
            OldStatus.st_dev == heldOpen.Device && OldStatus.st_ino == heldOpen.Inode)
            return {Standing::Refused, AccessDenied};
        return {standing, 0};
    }

    // The new note replaces whatever stands under its name but a directory: a
    // link there is never followed, and a second run doing the same at the
    // same moment replaces this one's note instead of failing over it.
    static Verdict NoteStanding(const char* name) {
        struct stat status {};
        if (Calls.NameStatus(name, &status, false) == 0 && S_ISDIR(status.st_mode))
            return {Standing::Refused, AccessDenied};
        return {Standing::Absent, 0};
    }

    static Verdict MakeBeside(TextFile& file, const char* name, Standing standing) {
        const std::uint16_t refusal =
            MakeFileBeside(file, name, standing == Standing::Replaceable ? &OldStatus : nullptr);
        return {Standing::InPlace, refusal};
    }

    // Opened without truncation first, so that a name for a file this process
    // holds open is refused before a byte of it is lost.
    static std::uint16_t CreateInPlace(TextFile& file, const char* name, const TextFile& heldOpen) {
        const int handle = Calls.Open(name, O_WRONLY | O_CREAT | CommonFlags, 0666);
        if (handle < 0) return ErrorNumberFor(errno, FileAction::Create, name);
        struct stat status {};
        if (const std::uint16_t error = StatusOf(handle, status, FileAction::Create, name))
            return error;
        if (IsOpen(heldOpen) && status.st_dev == heldOpen.Device &&
            status.st_ino == heldOpen.Inode) {
            Calls.Close(handle);
            return AccessDenied;
        }
        if (S_ISREG(status.st_mode) && Calls.Truncate(handle, 0) != 0)
            return Abandon(handle, errno, FileAction::Create, name);
        return Adopt(file, handle, true, status);
    }

    // A note whose directory takes no new name is rewritten where it is, if it
    // is a regular file: opened without following a link (nor waiting for a
    // FIFO's reader), then emptied.
    static std::uint16_t RewriteInPlace(TextFile& file, const char* name, std::uint16_t refusal) {
        const int handle = Calls.Open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | CommonFlags, 0);
        if (handle < 0) return refusal;
        struct stat status {};
        if (const std::uint16_t error = StatusOf(handle, status, FileAction::Create, name))
            return error;
        if (!S_ISREG(status.st_mode)) {
            Calls.Close(handle);
            return refusal;
        }
        if (Calls.Truncate(handle, 0) != 0) return Abandon(handle, errno, FileAction::Create, name);
        return Adopt(file, handle, true, status);
    }
};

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
    return CreateReport<SystemFiles>(file, name, heldOpen);
}

std::uint16_t ReplaceText(TextFile& file, const char* name) {
    return ReplaceNote<SystemFiles>(file, name);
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
    if (handle == Pending.Handle) return PutInPlace(handle);
    if (Calls.Close(handle) != 0 && errno != EINTR)
        return ErrorNumberFor(errno, FileAction::Close, "");
    return 0;
}

void DiscardUnfinished() {
    if (Pending.Handle < 0) return;
    Pending.Handle = -1;
    Calls.Delete(Pending.Beside);
}

} // namespace host
