// Text files over POSIX descriptors, with the error numbers of the DOS file
// services that the run-time error report prints.
#include "host/internal.h"
#include "host/posix/system_calls.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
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
// writes one file at a time. Named is set once the file exists under the
// name beside, and read by the signal handler that removes it.
struct Unfinished {
    int Handle = -1;
    // The directory the file is made in, held open so that the file is
    // removed from it even once it has been moved or renamed; the file's
    // own name in it is Beside's last FixedBesideLength bytes.
    int Directory = -1;
    char Beside[4096 + FixedBesideLength + 1] = {};
    char Name[4096] = {};
};
Unfinished Pending;
volatile std::sig_atomic_t Named = 0;

// A regular file with one link that the run may write can be replaced by
// a new file, given its owner, group, mode and extended attributes;
// anything else (a link, which is followed, a device, a FIFO, a file of
// several names) is written in place. Whatever cannot be looked at is left
// to the open in place too, which meets the same failure and reports it.
Standing StandingOf(const char* name, struct stat& old) {
    if (Calls.NameStatus(name, &old, false) != 0)
        return errno == ENOENT ? Standing::Absent : Standing::InPlace;
    if (!S_ISREG(old.st_mode) || old.st_nlink != 1) return Standing::InPlace;
    if (Calls.MayWrite(name) != 0) return Standing::InPlace;
    return Standing::Replaceable;
}

// Random letters for a name beside; without random bytes the clock, the
// process and the try make one, which the exclusive creation checks: mixed
// (splitmix64's finish) so that each try changes every letter.
std::uint64_t RandomNumber(int tries) {
    std::uint64_t random = 0;
    if (Calls.Random(&random, sizeof random) == static_cast<long>(sizeof random)) return random;
    random = (static_cast<std::uint64_t>(Calls.Time(nullptr)) << 22 ^
              static_cast<std::uint64_t>(::getpid())) +
             static_cast<std::uint64_t>(tries + 1) * 0x9E3779B97F4A7C15u;
    random = (random ^ (random >> 30)) * 0xBF58476D1CE4E5B9u;
    random = (random ^ (random >> 27)) * 0x94D049BB133111EBu;
    return random ^ (random >> 31);
}

// ---- What the old file had, given to the new one -------------------------------

// The names of the old file's and the new one's extended attributes, and
// one value of each at a time: a list or value longer than this cannot be
// compared, and the report is then written in place.
constexpr std::size_t AttributeRoom = 4096;
struct Attributes {
    char OldNames[AttributeRoom];
    char NewNames[AttributeRoom];
    unsigned char OldValue[AttributeRoom];
    unsigned char NewValue[AttributeRoom];
};
Attributes Kept;

// A list's length, an empty one where the file system has no attributes.
long ListLength(long length) {
    return length < 0 && errno == ENOTSUP ? 0 : length;
}

bool Listed(const char* names, long length, const char* attribute) {
    for (long at = 0; at < length; at += static_cast<long>(std::strlen(names + at)) + 1)
        if (std::strcmp(names + at, attribute) == 0) return true;
    return false;
}

// Each attribute of the old file that the new one lacks or holds with
// another value (a label, an access-control list, a user's) is given to
// it; an access-control list the new file got that the old one lacks (from
// the directory's default list) is taken away, so that the new report
// allows no more than the old one did. What else the system gave the new
// file (its own label) stays. False, errno set, when any cannot be.
bool KeepsAttributes(int handle, const char* name) {
    const long old = ListLength(Calls.AttributeList(name, Kept.OldNames, AttributeRoom));
    const long made = ListLength(Calls.HandleAttributeList(handle, Kept.NewNames, AttributeRoom));
    if (old < 0 || made < 0) return false;
    for (long at = 0; at < old; at += static_cast<long>(std::strlen(Kept.OldNames + at)) + 1) {
        const char* attribute = Kept.OldNames + at;
        const long size = Calls.AttributeValue(name, attribute, Kept.OldValue, AttributeRoom);
        if (size < 0) return false;
        if (Listed(Kept.NewNames, made, attribute) &&
            Calls.HandleAttributeValue(handle, attribute, Kept.NewValue, AttributeRoom) == size &&
            std::memcmp(Kept.OldValue, Kept.NewValue, static_cast<std::size_t>(size)) == 0)
            continue;
        if (Calls.GiveAttribute(handle, attribute, Kept.OldValue, static_cast<std::size_t>(size)) !=
            0)
            return false;
    }
    constexpr const char* AccessList = "system.posix_acl_access";
    if (Listed(Kept.NewNames, made, AccessList) && !Listed(Kept.OldNames, old, AccessList))
        return Calls.DropAttribute(handle, AccessList) == 0;
    return true;
}

// The old file's owner, group, attributes and mode given to the new one,
// each call made only where the new file differs; the mode last, after
// the owner, whose change may take the set-id bits away, and after the
// attributes, whose access-control list sets the mode bits too.
bool Keeps(int handle, const struct stat& made, const struct stat& old, const char* name) {
    const bool owned = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!owned && Calls.Own(handle, old.st_uid, old.st_gid) != 0) return false;
    if (!KeepsAttributes(handle, name)) return false;
    const auto mode = static_cast<mode_t>(old.st_mode & 07777);
    return (owned && (made.st_mode & 07777) == mode) || Calls.Permit(handle, mode) == 0;
}

// ---- Signals -------------------------------------------------------------------

// A run stopped by one of these removes its unfinished file, then dies by
// the same signal, so that whoever started it sees the signal.
constexpr int StoppingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The file beside's own name, in Pending.Directory.
const char* OwnName() {
    std::size_t length = 0;
    while (Pending.Beside[length] != '\0') ++length;
    return Pending.Beside + (length - FixedBesideLength);
}

// The unfinished file removed from its directory, which is let go.
void RemoveBeside() {
    if (Named != 0) Calls.DeleteAt(Pending.Directory, OwnName());
    Calls.Close(Pending.Directory);
    Pending.Directory = -1;
    Named = 0;
}

// A signal's handler set, or with nullptr its default action.
void HandleSignal(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler == nullptr ? SIG_DFL : handler;
    Calls.SignalAction(signal, &action, nullptr);
}

void RemoveUnfinishedAndStop(int signal) {
    if (Named != 0) Calls.DeleteAt(Pending.Directory, OwnName());
    HandleSignal(signal, nullptr);
    Calls.Raise(signal); // delivered as the handler returns
}

// Once, before the first file beside is made.
void CatchStoppingSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    for (const int signal : StoppingSignals) HandleSignal(signal, RemoveUnfinishedAndStop);
}

// ---- Making the new file ---------------------------------------------------------

// Whether a file could have name: no part longer than the 255 bytes a
// directory entry holds, nor the whole longer than a path may be.
bool Nameable(const char* name) {
    constexpr std::size_t LongestPart = 255;
    std::size_t length = 0;
    std::size_t part = 0;
    for (; name[length] != '\0'; ++length) {
        part = name[length] == '/' ? 0 : part + 1;
        if (part > LongestPart) return false;
    }
    return length < sizeof Pending.Name;
}

// Whether a new file beside the name is refused by the name's own state,
// and the report is then written in place: a directory that takes no new
// name for its permissions or is read-only, an owner, label or attribute
// the run cannot give. Anything else (no room, no inode, no quota, a failing
// disk) ends the run, the old report whole.
Verdict Refusal(int error, const char* name) {
    const bool named = error == EACCES || error == EPERM || error == EROFS || error == ENOTSUP ||
                       error == ENAMETOOLONG || error == ERANGE;
    return {named ? Standing::InPlace : Standing::Refused,
            ErrorNumberFor(error, FileAction::Create, name)};
}

// The name beside made at random, again for a name already taken; a
// stopping signal waits from before the file is made until it is known to
// be this run's, which the handler then removes. The handle, or below 0.
int MakeNamed(const char* own, unsigned mode) {
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | CommonFlags;
    Calls.HoldStoppingSignals(true);
    int handle = -1;
    for (int tries = 0; handle < 0 && tries < BesideTries; ++tries) {
        if (!FixedBesideName(Pending.Beside, sizeof Pending.Beside, Pending.Beside,
                             RandomNumber(tries), "/"))
            break;
        handle = Calls.OpenAt(Pending.Directory, own, Flags, mode);
        if (handle < 0 && errno != EEXIST) break;
    }
    const int created = errno;
    // Held while the file is written, so that a later run tells it from a
    // dead run's leftover.
    if (handle >= 0) Calls.Lock(handle, true);
    Named = handle >= 0 ? 1 : 0;
    Calls.HoldStoppingSignals(false);
    errno = created;
    return handle;
}

// ---- Dead runs' leftovers ---------------------------------------------------------

// A run killed outright where new files must have names leaves its file
// beside the report. The next such run removes every one that no run holds
// locked and that has not changed for a minute (a live run locks its file
// the moment it makes it); never its own, never a live run's.
constexpr std::time_t LeftoverAge = 60; // seconds
unsigned char Entries[4096];

bool IsLeftoverName(const char* entry) {
    static constexpr char Start[] = ".moxtru-";
    std::size_t length = 0;
    while (entry[length] != '\0') ++length;
    return length == FixedBesideLength && std::strncmp(entry, Start, sizeof Start - 1) == 0 &&
           std::strcmp(entry + length - 4, ".tmp") == 0 && std::strcmp(entry, OwnName()) != 0;
}

void RemoveIfDead(const char* entry, std::time_t now) {
    const int handle =
        Calls.OpenAt(Pending.Directory, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | CommonFlags, 0);
    if (handle < 0) return;
    struct stat status {};
    if (Calls.Status(handle, &status) == 0 && S_ISREG(status.st_mode) &&
        now - status.st_mtime >= LeftoverAge && Calls.Lock(handle, false) == 0)
        Calls.DeleteAt(Pending.Directory, entry);
    Calls.Close(handle);
}

void RemoveDeadLeftovers() {
    const int directory =
        Calls.OpenAt(Pending.Directory, ".", O_RDONLY | O_DIRECTORY | CommonFlags, 0);
    if (directory < 0) return;
    const std::time_t now = Calls.Time(nullptr);
    for (long got; (got = Calls.DirectoryEntries(directory, Entries, sizeof Entries)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(Entries + at);
            if (IsLeftoverName(entry->d_name)) RemoveIfDead(entry->d_name, now);
            at += entry->d_reclen;
        }
    }
    Calls.Close(directory);
}

// A name beside given to the finished unnamed file, for the rename:
// 0 or the error.
int LinkIn(int handle) {
    Calls.HoldStoppingSignals(true);
    int error = EEXIST;
    for (int tries = 0; error == EEXIST && tries < BesideTries; ++tries) {
        if (!FixedBesideName(Pending.Beside, sizeof Pending.Beside, Pending.Beside,
                             RandomNumber(tries), "/"))
            break;
        error = Calls.Link(handle, Pending.Directory, OwnName()) == 0 ? 0 : errno;
    }
    Named = error == 0 ? 1 : 0;
    Calls.HoldStoppingSignals(false);
    return error;
}

// A new file under a name made at random beside name, created exclusively
// and never through a link, so that nothing planted there is written
// through and no leftover stops the run: a taken name is made again. It is
// its owner's alone until, with old, it gets that file's owner, group,
// attributes and mode. Nothing is left behind when it fails.
Verdict MakeFileBeside(TextFile& file, const char* name, const struct stat* old) {
    // One at a time: a second file while one is unfinished is written in place.
    if (Pending.Handle >= 0) return {Standing::InPlace, TooManyOpenFiles};
    // A name no directory can hold is left to the open in place, which says so.
    if (!Nameable(name)) return {Standing::InPlace, PathNotFound};
    CatchStoppingSignals();
    if (!FixedBesideName(Pending.Beside, sizeof Pending.Beside, name, 0, "/"))
        return {Standing::InPlace, PathNotFound};
    // The directory part of the name beside, or the working directory.
    char* own = Pending.Beside + (std::strlen(Pending.Beside) - FixedBesideLength);
    const char kept = *own;
    *own = '\0';
    Pending.Directory = Calls.Open(own == Pending.Beside ? "." : Pending.Beside,
                                   O_PATH | O_DIRECTORY | CommonFlags, 0);
    *own = kept;
    // A directory that cannot be held is left to the open in place, as a
    // name that cannot be looked at is.
    if (Pending.Directory < 0)
        return {Standing::InPlace, ErrorNumberFor(errno, FileAction::Open, name)};
    const unsigned mode = old != nullptr ? 0600 : 0666;
    // Where the file system allows, the new file has no name until it is
    // whole, so that a run killed outright leaves nothing behind.
    int handle = Calls.OpenAt(Pending.Directory, ".", O_WRONLY | O_TMPFILE | CommonFlags, mode);
    // Elsewhere (and wherever the unnamed file is refused, which the
    // named one then meets and says why) it is made under a name.
    if (handle < 0) {
        handle = MakeNamed(own, mode);
        if (handle >= 0) RemoveDeadLeftovers();
    }
    if (handle < 0) {
        const Verdict refused = Refusal(errno, Pending.Beside);
        Calls.Close(Pending.Directory);
        Pending.Directory = -1;
        return refused;
    }
    struct stat status {};
    if (Calls.Status(handle, &status) != 0 ||
        (old != nullptr && !Keeps(handle, status, *old, name))) {
        const int error = errno;
        Calls.Close(handle);
        RemoveBeside();
        return Refusal(error, name);
    }
    std::size_t length = 0;
    while (name[length] != '\0' && length + 1 < sizeof Pending.Name) ++length;
    std::memcpy(Pending.Name, name, length);
    Pending.Name[length] = '\0';
    Pending.Handle = handle;
    Adopt(file, handle, true, status);
    return {};
}

// ---- Putting it in place -----------------------------------------------------------

// A name no rename can replace (a file bound over it, a mount point) gets
// the finished report copied over the old one where it stands: not in one
// step, but the report is written. 0 or the error number.
unsigned char CopyBuffer[8192];

std::uint16_t CopyInPlace() {
    const int from = Calls.Open(Pending.Beside, O_RDONLY | CommonFlags, 0);
    if (from < 0) return ErrorNumberFor(errno, FileAction::Open, Pending.Beside);
    const int to = Calls.Open(Pending.Name, O_WRONLY | O_NONBLOCK | CommonFlags, 0);
    if (to < 0) return Abandon(from, errno, FileAction::Create, Pending.Name);
    int error = Calls.Truncate(to, 0) == 0 ? 0 : errno;
    FileAction action = FileAction::Create;
    while (error == 0) {
        const long got = Calls.Read(from, CopyBuffer, sizeof CopyBuffer);
        if (got <= 0) {
            error = got < 0 && errno != EINTR ? errno : 0;
            if (got == 0 || error != 0) break;
            continue;
        }
        action = FileAction::Write;
        for (long sent = 0; sent < got && error == 0;) {
            const long put =
                Calls.Write(to, CopyBuffer + sent, static_cast<std::size_t>(got - sent));
            if (put > 0)
                sent += put;
            else if (put == 0)
                error = ENOSPC;
            else if (errno != EINTR)
                error = errno;
        }
    }
    if (error == 0 && Calls.Sync(to) != 0) error = errno;
    Calls.Close(from);
    if (Calls.Close(to) != 0 && error == 0 && errno != EINTR) error = errno;
    return error == 0 ? 0 : ErrorNumberFor(error, action, Pending.Name);
}

// The data on the disk before the rename, so that after a power failure
// the name holds the old file or the new one, never an empty one.
std::uint16_t PutInPlace(int handle) {
    Pending.Handle = -1;
    int error = Calls.Sync(handle) == 0 ? 0 : errno;
    if (error == 0 && Named == 0) error = LinkIn(handle);
    if (Calls.Close(handle) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && Calls.Rename(Pending.Beside, Pending.Name) == 0) {
        Calls.Close(Pending.Directory);
        Pending.Directory = -1;
        Named = 0;
        return 0;
    }
    const bool unrenamable = error == 0 && (errno == EBUSY || errno == EXDEV);
    if (error == 0) error = errno;
    // A missing directory part (the directory moved away) is 3, as at an open.
    const std::uint16_t number =
        unrenamable ? CopyInPlace() : ErrorNumberFor(error, FileAction::Close, Pending.Name);
    RemoveBeside();
    return number;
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
        return MakeFileBeside(file, name, standing == Standing::Replaceable ? &OldStatus : nullptr);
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

// Closed as well as removed, so that its blocks are free before the
// run-time error line is written on a full file system.
void DiscardUnfinished() {
    if (Pending.Handle < 0) return;
    Calls.Close(Pending.Handle);
    Pending.Handle = -1;
    RemoveBeside();
}

} // namespace host
