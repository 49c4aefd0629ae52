// Text files over DOS handles, through the int 21h file services, whose
// error codes are the error numbers themselves. Every service is called
// through the table of host/dos/system_calls.cpp, which a test may replace.
//
// A report that is a plain file is written beside its name, under a name of
// DOS's making in the same directory, and put in place when it is whole:
// the old one deleted, the new one renamed. Between the two the name is
// briefly absent; DOS has no rename over an existing name.
#include "host/dos/internal.h"

namespace host {
namespace dos {
namespace {

char Upper(char ch) {
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool Separator(char ch) {
    return ch == '\\' || ch == '/';
}

// The parts of from after into's first end, each after a backslash.
std::size_t AddParts(CanonicalName& into, std::size_t end, const char* from) {
    const std::size_t root = 3; // "C:\"
    while (*from != '\0') {
        while (Separator(*from)) ++from;
        std::size_t part = 0;
        while (from[part] != '\0' && !Separator(from[part])) ++part;
        const bool here = part == 1 && from[0] == '.';
        if (part == 2 && from[0] == '.' && from[1] == '.') {
            while (end > root && into[end - 1] != '\\') --end;
            if (end > root) --end;
        } else if (part != 0 && !here) {
            if (end > root && end + 1 < sizeof into) into[end++] = '\\';
            for (std::size_t i = 0; i < part && end + 1 < sizeof into; ++i)
                into[end++] = Upper(from[i]);
        }
        from += part;
    }
    into[end] = '\0';
    return end;
}

} // namespace

void WholeName(const char* name, CanonicalName& into) {
    char drive = 0;
    if (name[0] != '\0' && name[1] == ':') {
        drive = Upper(name[0]);
        name += 2;
    } else {
        drive = static_cast<char>('A' + Calls.CurrentDrive());
    }
    into[0] = drive;
    into[1] = ':';
    into[2] = '\\';
    into[3] = '\0';
    std::size_t end = 3;
    // A drive whose current directory DOS cannot give is taken from its root.
    DirectoryPath current = {};
    if (!Separator(name[0]) &&
        Calls.CurrentDirectory(static_cast<std::uint8_t>(drive - 'A' + 1), current).Error == 0)
        end = AddParts(into, end, current);
    AddParts(into, end, name);
}

} // namespace dos

namespace {

// DOS takes names of at most 79 characters; a longer one is cut.
constexpr std::size_t LongestName = 79;
char CutName[LongestName + 1];

const char* Cut(const char* name) {
    std::size_t length = 0;
    while (length < LongestName && name[length] != '\0') {
        CutName[length] = name[length];
        ++length;
    }
    CutName[length] = '\0';
    return CutName;
}

// Services DOS 3 brought (60h, 5Ah, 59h) are used from DOS 3 on.
bool BeforeDos3() {
    return dos::DosVersion() < 0x0300;
}

// A file's identity is its canonical name, kept as two 64-bit digests of
// it; a name DOS cannot make canonical leaves the file unidentified (0, 0).
void Identify(TextFile& file, const char* name) {
    dos::CanonicalName canonical = {};
    if (BeforeDos3()) {
        dos::WholeName(name, canonical);
    } else if (Calls.TrueName(name, canonical).Error != 0) {
        return;
    }
    std::uint64_t first = 0xCBF29CE484222325u; // FNV-1a
    std::uint64_t second = 5381;               // Bernstein's, times 33
    for (const char ch : canonical) {
        if (ch == '\0') break;
        first = (first ^ static_cast<unsigned char>(ch)) * 0x100000001B3u;
        second = second * 33 + static_cast<unsigned char>(ch);
    }
    file.Device = first;
    file.Inode = second;
}

bool Identified(const TextFile& file) {
    return file.Device != 0 || file.Inode != 0;
}

bool SameFile(const TextFile& a, const TextFile& b) {
    return Identified(a) && Identified(b) && a.Device == b.Device && a.Inode == b.Inode;
}

bool IsCharacterDevice(std::uint16_t handle) {
    const dos::Outcome device = Calls.DeviceInformation(handle);
    return device.Error == 0 && (device.Value & dos::CharacterDevice) != 0;
}

std::uint16_t Adopt(TextFile& file, std::uint16_t handle, bool writing, const char* name) {
    file = TextFile{};
    file.Handle = handle;
    file.Writing = writing;
    file.IsDevice = IsCharacterDevice(handle);
    Identify(file, name);
    return 0;
}

// DOS would make a file of that very name, which no command can then name.
bool HasWildcard(const char* name) {
    for (; *name != '\0'; ++name)
        if (*name == '*' || *name == '?') return true;
    return false;
}

// ---- Whether what stands under the report's name is the log ------------------

// DOS cannot tell that two drive letters or two network names reach one
// directory, so names leave the log under such a spelling unseen. The
// bytes can show it: a file as long as the log that begins as the log does
// is taken for the log. A copy of the log is refused too, and loses nothing.
constexpr std::uint16_t ComparedBytes = 512;
std::uint8_t LogBytes[ComparedBytes];
std::uint8_t NameBytes[ComparedBytes];

std::uint32_t LengthOf(std::uint16_t handle) {
    const dos::Position here = Calls.Seek(handle, dos::FromHere, 0);
    const dos::Position end = Calls.Seek(handle, dos::FromEnd, 0);
    Calls.Seek(handle, dos::FromStart, here.Value);
    return here.Error != 0 || end.Error != 0 ? 0xFFFFFFFFu : end.Value;
}

// The first bytes from the start, the handle left where it was.
bool ReadFirst(std::uint16_t handle, std::uint8_t* into, std::uint16_t count) {
    const dos::Position here = Calls.Seek(handle, dos::FromHere, 0);
    if (here.Error != 0 || Calls.Seek(handle, dos::FromStart, 0).Error != 0) return false;
    const dos::Outcome read = Calls.Read(handle, into, count);
    const bool whole = read.Error == 0 && read.Value == count;
    return Calls.Seek(handle, dos::FromStart, here.Value).Error == 0 && whole;
}

bool HoldsTheLog(std::uint16_t handle, const TextFile& log) {
    if (!IsOpen(log) || log.IsDevice) return false;
    const std::uint32_t length = LengthOf(log.Handle);
    if (length == 0xFFFFFFFFu || LengthOf(handle) != length) return false;
    const auto count = static_cast<std::uint16_t>(length < ComparedBytes ? length : ComparedBytes);
    return ReadFirst(log.Handle, LogBytes, count) && ReadFirst(handle, NameBytes, count) &&
           __builtin_memcmp(LogBytes, NameBytes, count) == 0;
}

// ---- Written beside, then put in place -----------------------------------------

// What the name holds now, looked at through a handle of its own: a plain
// file can be replaced; a device, a file DOS keeps apart (read-only, hidden,
// system) or one that cannot be looked at is written in place, as DOS's
// create then finds it; the log itself is refused.
Standing Look(const char* name, const TextFile& log) {
    const dos::Outcome opened = Calls.Open(name, dos::OpenReading);
    if (opened.Error == FileNotFound) return Standing::Absent;
    if (opened.Error != 0) return Standing::InPlace;
    Standing standing = Standing::Replaceable;
    const dos::Outcome attributes = Calls.Attributes(name);
    if (IsCharacterDevice(opened.Value) || attributes.Error != 0 ||
        (attributes.Value & dos::KeptAttributes) != 0) {
        standing = Standing::InPlace;
    } else if (HoldsTheLog(opened.Value, log)) {
        standing = Standing::Refused;
    }
    Calls.Close(opened.Value);
    return standing;
}

// The report being written beside its name, until it is in place.
struct Beside {
    FileHandle Handle = NoHandle;
    dos::CanonicalName Made = {}; // the new file's own name
    char Name[LongestName + 1] = {};
    bool Replacing = false; // an old report stands under the name
};
Beside Pending;

// The directory part of name, ending in a backslash: "C:" and "" are the
// current directory, which 5Ah would take for the root.
void DirectoryOf(const char* name, dos::CanonicalName& into) {
    std::size_t end = 0;
    for (std::size_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') end = i + 1;
    __builtin_memcpy(into, name, end);
    if (end == 0 || name[end - 1] == ':') {
        into[end++] = '.';
        into[end++] = '\\';
    }
    into[end] = '\0';
}

// DOS 2 has no 5Ah: a name of eight hexadecimal digits that no file has
// yet, found from the clock's count, made with 3Ch.
dos::Outcome MakeUniqueOnDos2(dos::CanonicalName& into) {
    std::size_t end = 0;
    while (into[end] != '\0') ++end;
    std::uint32_t number = dos::TickCount();
    for (int tries = 0; tries < 64; ++tries, number = number * 69069u + 1u) {
        for (int digit = 0; digit < 8; ++digit)
            into[end + static_cast<std::size_t>(digit)] =
                "0123456789ABCDEF"[number >> (28 - 4 * digit) & 0xFu];
        into[end + 8] = '\0';
        const dos::Outcome looked = Calls.Attributes(into);
        if (looked.Error == FileNotFound) return Calls.Create(into);
        if (looked.Error != 0) return looked;
    }
    return {AccessDenied, 0};
}

// The new file, or false where the directory will not take one.
bool MakeFileBeside(TextFile& file, const char* name, bool replacing) {
    DirectoryOf(name, Pending.Made);
    const dos::Outcome made =
        BeforeDos3() ? MakeUniqueOnDos2(Pending.Made) : Calls.CreateUnique(Pending.Made);
    if (made.Error != 0) return false;
    Pending.Handle = made.Value;
    Pending.Replacing = replacing;
    std::size_t length = 0;
    for (; name[length] != '\0'; ++length) Pending.Name[length] = name[length];
    Pending.Name[length] = '\0';
    Adopt(file, made.Value, true, name);
    return true;
}

// The old report's own name while the new one takes its place: the new
// one's name with the extension OLD.
void AsideName(char (&into)[sizeof(dos::CanonicalName)]) {
    std::size_t end = 0;
    std::size_t dot = 0;
    for (; Pending.Made[end] != '\0'; ++end) {
        into[end] = Pending.Made[end];
        if (into[end] == '.') dot = end;
        if (into[end] == '\\') dot = 0;
    }
    if (dot != 0) end = dot;
    __builtin_memcpy(into + end, ".OLD", 5);
}

// The finished report copied over the old one, for a directory that will
// not rename it: made anew with 3Ch, which empties it, then written, as a
// report written in place is. 0 or DOS's code.
std::uint16_t CopyOverOld() {
    const dos::Outcome from = Calls.Open(Pending.Made, dos::OpenReading);
    if (from.Error != 0) return from.Error;
    const dos::Outcome to = Calls.Create(Pending.Name);
    std::uint16_t error = to.Error;
    while (error == 0) {
        const dos::Outcome read = Calls.Read(from.Value, NameBytes, ComparedBytes);
        if (read.Error != 0 || read.Value == 0) {
            error = read.Error;
            break;
        }
        const dos::Outcome written = Calls.Write(to.Value, NameBytes, read.Value);
        error = written.Error != 0 ? written.Error : written.Value != read.Value ? DiskFull : 0;
    }
    if (to.Error == 0) {
        const dos::Outcome closed = Calls.Close(to.Value);
        if (error == 0) error = closed.Error;
    }
    Calls.Close(from.Value);
    return error;
}

// The old report renamed aside, the new one renamed to its name, the old
// one deleted: the name is absent only between the two renames, and a
// failure at any step puts the old report back and removes the new one.
// A directory that will not rename the old report aside (DOSBox's rename
// takes a free entry, and the new file took the last) gets the finished
// report copied over the old one in place instead.
std::uint16_t PutInPlace(std::uint16_t closeError) {
    Pending.Handle = NoHandle;
    char aside[sizeof(dos::CanonicalName)];
    AsideName(aside);
    dos::Outcome failed = {closeError, 0};
    bool copied = false;
    if (failed.Error == 0 && Pending.Replacing) {
        failed = Calls.Rename(Pending.Name, aside);
        // The new file's name was no file's when it was made, so a file of
        // that name with OLD is what a run cut off between its renames left
        // (DOSBox gives the same names in every session): it is removed.
        if (failed.Error != 0 && Calls.Delete(aside).Error == 0)
            failed = Calls.Rename(Pending.Name, aside);
        copied = failed.Error != 0;
        if (copied) failed.Error = CopyOverOld();
    }
    if (failed.Error == 0 && !copied) {
        failed = Calls.Rename(Pending.Made, Pending.Name);
        if (failed.Error == 0 && Pending.Replacing) {
            const dos::Outcome deleted = Calls.Delete(aside);
            if (deleted.Error == 0) return 0;
            failed = deleted;
            Calls.Rename(Pending.Name, Pending.Made);
        }
        if (Pending.Replacing) Calls.Rename(aside, Pending.Name);
        if (failed.Error == 0) return 0;
    }
    Calls.Delete(Pending.Made);
    if (failed.Error == 0) return 0;
    return closeError != 0 ? closeError : ErrorNumberFor(failed.Error, FileAction::Close, "");
}

// Made anew with 3Ch, which empties whatever file stands under the name.
std::uint16_t Create(TextFile& file, const char* name) {
    const dos::Outcome created = Calls.Create(name);
    if (created.Error != 0) return ErrorNumberFor(created.Error, FileAction::Create, name);
    return Adopt(file, created.Value, true, name);
}

// What no file may be written to: a name with a wildcard, a directory and
// a read-only file, which are looked for first: DOS refuses them with 5,
// but some give 2 for a directory, and DOSBox empties a read-only file.
[[gnu::always_inline]] inline Verdict Unwritable(const char* name) {
    if (HasWildcard(name)) return {Standing::Refused, PathNotFound};
    const dos::Outcome looked = Calls.Attributes(name);
    if (looked.Error == 0 &&
        (looked.Value & (dos::DirectoryAttribute | dos::ReadOnlyAttribute)) != 0)
        return {Standing::Refused, AccessDenied};
    return {Standing::InPlace, 0};
}

// The looks and calls of this system from which CreateReport and
// ReplaceNote (host/internal.h) make the report and the note.
struct SystemFiles {
    static Verdict ReportStanding(const char* name, const TextFile& heldOpen) {
        name = Cut(name);
        const Verdict unwritable = Unwritable(name);
        if (unwritable.Is == Standing::Refused) return unwritable;
        TextFile made;
        Identify(made, name);
        // The very file held open is refused before a byte of it is lost.
        if (IsOpen(heldOpen) && SameFile(made, heldOpen)) return {Standing::Refused, AccessDenied};
        // A name DOS cannot make canonical is one its create refuses too, and
        // says why: it is created in place.
        if (!Identified(made)) return {Standing::InPlace, 0};
        const Standing standing = Look(name, heldOpen);
        return {standing, standing == Standing::Refused ? AccessDenied : std::uint16_t{0}};
    }

    // A note is always written in place.
    static Verdict NoteStanding(const char* name) { return Unwritable(Cut(name)); }

    // The looks have left the name as DOS takes it in CutName.
    static Verdict MakeBeside(TextFile& file, const char*, Standing standing) {
        if (MakeFileBeside(file, CutName, standing == Standing::Replaceable)) return {};
        return {Standing::InPlace, AccessDenied};
    }

    static std::uint16_t CreateInPlace(TextFile& file, const char*, const TextFile&) {
        return Create(file, CutName);
    }

    static std::uint16_t RewriteInPlace(TextFile& file, const char*, std::uint16_t) {
        return Create(file, CutName);
    }
};

} // namespace

// DOS's code is the number, but for three: closing a handle that is not
// open is 103; a device failure the critical-error handler failed (83, or
// the device's own code 19..31) is 150 plus the device's code.
std::uint16_t ErrorNumberFor(int error, FileAction action, const char*) {
    auto code = static_cast<std::uint16_t>(error);
    if (code == dos::InvalidHandle && action == FileAction::Close) return FileNotOpen;
    if (code == dos::FailedOnCriticalError && !BeforeDos3()) {
        const std::uint16_t extended = Calls.ExtendedError();
        if (extended != 0) code = extended;
    }
    if (code >= dos::FirstDeviceError && code <= dos::LastDeviceError)
        return static_cast<std::uint16_t>(WriteProtected + (code - dos::FirstDeviceError));
    return code;
}

std::string_view FileText(std::string_view argument) {
    return argument;
}

std::uint16_t OpenForReading(TextFile& file, const char* name) {
    name = Cut(name);
    const dos::Outcome opened = Calls.Open(name, dos::OpenReading);
    if (opened.Error != 0) return ErrorNumberFor(opened.Error, FileAction::Open, name);
    return Adopt(file, opened.Value, false, name);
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
    const auto asked = static_cast<std::uint16_t>(capacity < 0xFFFF ? capacity : 0xFFFF);
    const dos::Outcome read = Calls.Read(file.Handle, into, asked);
    if (read.Error != 0) return ErrorNumberFor(read.Error, FileAction::Read, "");
    count = read.Value;
    return 0;
}

long SendBytes(FileHandle handle, const char* from, std::size_t count) {
    const dos::Outcome written = Calls.Write(handle, from, static_cast<std::uint16_t>(count));
    return written.Error != 0 ? -static_cast<long>(written.Error)
                              : static_cast<long>(written.Value);
}

std::uint16_t WriteFailure(long sent) {
    if (sent >= 0) return DiskFull;
    return ErrorNumberFor(static_cast<std::uint16_t>(-sent), FileAction::Write, "");
}

std::uint16_t ReleaseHandle(FileHandle handle) {
    const dos::Outcome closed = Calls.Close(handle);
    const std::uint16_t error =
        closed.Error != 0 ? ErrorNumberFor(closed.Error, FileAction::Close, "") : 0;
    return handle == Pending.Handle ? PutInPlace(error) : error;
}

void DiscardUnfinished() {
    if (Pending.Handle == NoHandle) return;
    Calls.Close(Pending.Handle);
    Calls.Delete(Pending.Made);
    Pending.Handle = NoHandle;
}

} // namespace host
