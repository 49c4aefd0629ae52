// Text files over Windows handles, binary throughout, with the error
// numbers of the DOS file services that the run-time error report prints.
// rand_s, the C library's random numbers from the system's own source.
#define _CRT_RAND_S // NOLINT(bugprone-reserved-identifier): the library's own switch
#include <cstdlib>

#include "host/internal.h"
#include "host/windows/system_calls.h"
#include "host/windows/text.h"

#include <windows.h>

namespace host {
namespace {

// ---- The system calls, through the one table a test may replace ----------

HANDLE RealOpen(const wchar_t* name, unsigned long access, unsigned long share,
                unsigned long disposition) {
    // A link or reparse point under a name created anew is never followed.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (disposition == CREATE_NEW ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return ::CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}
int RealRead(HANDLE handle, void* into, unsigned long count, unsigned long* got) {
    return ::ReadFile(handle, into, count, got, nullptr);
}
int RealWrite(HANDLE handle, const void* from, unsigned long count, unsigned long* put) {
    return ::WriteFile(handle, from, count, put, nullptr);
}
int RealClose(HANDLE handle) {
    return ::CloseHandle(handle);
}
int RealTruncate(HANDLE handle) {
    return ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ::SetEndOfFile(handle);
}
int RealRename(HANDLE handle, const wchar_t* to) {
    // The information's size holds its name; the name needs no terminator.
    alignas(FILE_RENAME_INFO) static unsigned char
        room[sizeof(FILE_RENAME_INFO) + WideCapacity * sizeof(wchar_t)];
    std::size_t length = 0;
    while (to[length] != L'\0') ++length;
    if (length >= WideCapacity) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(room);
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
    __builtin_memcpy(info->FileName, to, (length + 1) * sizeof(wchar_t));
    return ::SetFileInformationByHandle(handle, FileRenameInfo, info, sizeof room);
}
int RealRemove(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition);
}
int RealRewind(HANDLE handle) {
    return ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}
HANDLE RealClaim(const wchar_t* name) {
    return ::CreateFileW(name, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
unsigned long RealFinalName(HANDLE handle, wchar_t* into, unsigned long capacity) {
    const DWORD length = ::GetFinalPathNameByHandleW(handle, into, capacity, FILE_NAME_NORMALIZED);
    return length < capacity ? length : 0;
}
void* RealFindFirst(const wchar_t* pattern, FoundName* into) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    __builtin_memcpy(into->Name, found.cFileName, sizeof into->Name);
    return search;
}
int RealFindNext(void* search, FoundName* into) {
    WIN32_FIND_DATAW found{};
    if (!::FindNextFileW(search, &found)) return 0;
    __builtin_memcpy(into->Name, found.cFileName, sizeof into->Name);
    return 1;
}
int RealFindEnd(void* search) {
    return ::FindClose(search);
}
unsigned long RealType(HANDLE handle) {
    ::SetLastError(NO_ERROR);
    return ::GetFileType(handle);
}
int RealInfo(HANDLE handle, FileInfo* into) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return 0;
    into->Volume = info.dwVolumeSerialNumber;
    into->Index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    into->Links = info.nNumberOfLinks;
    return 1;
}
unsigned long RealAttributes(const wchar_t* name) {
    return ::GetFileAttributesW(name);
}
int RealSetAttributes(const wchar_t* name, unsigned long attributes) {
    return ::SetFileAttributesW(name, attributes);
}
int RealSync(HANDLE handle) {
    return ::FlushFileBuffers(handle);
}
int RealRandom(void* into, unsigned long count) {
    auto* bytes = static_cast<unsigned char*>(into);
    for (unsigned long done = 0; done < count; done += sizeof(unsigned)) {
        unsigned random = 0;
        if (::rand_s(&random) != 0) return 0;
        const unsigned long taken = count - done < sizeof random ? count - done : sizeof random;
        __builtin_memcpy(bytes + done, &random, taken);
    }
    return 1;
}

const SystemCalls Real = {RealOpen,       RealRead,          RealWrite,   RealClose, RealTruncate,
                          RealRename,     RealRemove,        RealRewind,  RealClaim, RealFinalName,
                          RealFindFirst,  RealFindNext,      RealFindEnd, RealType,  RealInfo,
                          RealAttributes, RealSetAttributes, RealSync,    RealRandom};
SystemCalls Calls = Real;

HANDLE OpenHandle(const wchar_t* name, DWORD access, DWORD share, DWORD disposition) {
    const HANDLE handle = Calls.Open(name, access, share, disposition);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// No Windows file system takes a name of more than 255 characters between
// separators; Windows refuses one as a bad path, but Wine as a missing file.
constexpr std::size_t LongestComponent = 255;

bool ComponentsFit(const wchar_t* name, std::size_t length) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        run = name[i] == L'\\' || name[i] == L'/' ? 0 : run + 1;
        if (run > LongestComponent) return false;
    }
    return true;
}

// The name as the wide text the system takes; false when no system could.
wchar_t WideName[WideCapacity];
bool Widen(const char* name) {
    std::size_t length = 0;
    return ToWide(name, WideName, WideCapacity, length) && ComponentsFit(WideName, length);
}

void Forget(TextFile& file) {
    file = TextFile{};
}

std::uint16_t Failure(FileAction action) {
    return ErrorNumberFor(static_cast<int>(::GetLastError()), action, "");
}

// The handle let go after a failure; the number of the error that caused it.
std::uint16_t Abandon(HANDLE handle, FileAction action) {
    const std::uint16_t number = Failure(action);
    Calls.Close(handle);
    return number;
}

// The type and, for a disk file, the identity of what a handle is open on;
// false, the last error set, when the system cannot tell.
bool Inspect(HANDLE handle, DWORD& type, FileInfo& info) {
    type = Calls.Type(handle);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;
    return type != FILE_TYPE_DISK || Calls.Info(handle, &info);
}

void Take(TextFile& file, HANDLE handle, bool writing, DWORD type, const FileInfo& info) {
    Forget(file);
    file.Handle = handle;
    file.Writing = writing;
    file.IsDevice = type == FILE_TYPE_CHAR;
    file.Device = info.Volume;
    file.Inode = info.Index;
}

// The file behind a handle: a character device (NUL, CON, a serial port)
// takes its text at every line end; a disk file has an identity.
std::uint16_t Adopt(TextFile& file, HANDLE handle, bool writing, FileAction action) {
    DWORD type = 0;
    FileInfo info;
    if (!Inspect(handle, type, info)) return Abandon(handle, action);
    Take(file, handle, writing, type, info);
    return 0;
}

bool IsDirectory(const wchar_t* name) {
    const DWORD attributes = Calls.Attributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Whether the move's failure may be a file held open, not a directory.
bool MayBeHeld(const wchar_t* name, DWORD error) {
    const DWORD attributes = Calls.Attributes(name);
    return (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
           attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint16_t Open(TextFile& file, const char* name, DWORD access, DWORD disposition,
                   FileAction action) {
    if (!Widen(name)) return PathNotFound;
    const HANDLE handle = OpenHandle(WideName, access, ShareAll, disposition);
    if (handle == nullptr) return Failure(action);
    return Adopt(file, handle, access != GENERIC_READ, action);
}

// ---- Writing beside, then moving over --------------------------------------

// The one file being written beside the name it is to replace; a run
// writes one file at a time. The new file is held with delete access and
// without delete sharing while it is written: no other program can hold it
// in a way that keeps it from its name, and a later run can tell it from a
// dead run's leftover, which no handle holds.
struct Unfinished {
    HANDLE Handle = nullptr;
    wchar_t Beside[WideCapacity] = {};
    wchar_t Name[WideCapacity] = {};
    bool OverHeld = false; // written over the old file in place when that is held open
};
Unfinished Pending;

constexpr DWORD BesideAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
constexpr DWORD BesideSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The attributes a new file takes over from the one it replaces.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// A file with any other of these is written in place (a read-only one is
// then refused, as it always was).
constexpr DWORD InPlaceAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                    FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// A disk file of one name that is no link and not read-only can be replaced
// by a new file with its attributes; anything else (a device, CON, a link,
// which is followed, a file of several names) is written in place, and
// whatever cannot be looked at is left to the open in place, which meets
// the same failure and reports it; the log itself is refused. WideName
// holds the name.
Verdict StandingOf(const TextFile& heldOpen, DWORD& attributes) {
    const HANDLE probe = OpenHandle(WideName, FILE_READ_ATTRIBUTES, ShareAll, OPEN_EXISTING);
    if (probe == nullptr)
        return {::GetLastError() == ERROR_FILE_NOT_FOUND ? Standing::Absent : Standing::InPlace, 0};
    DWORD type = 0;
    FileInfo info;
    const bool known = Inspect(probe, type, info);
    Calls.Close(probe);
    if (!known || type != FILE_TYPE_DISK) return {Standing::InPlace, 0};
    if (IsOpen(heldOpen) && info.Volume == heldOpen.Device && info.Index == heldOpen.Inode)
        return {Standing::Refused, AccessDenied};
    if (info.Links != 1) return {Standing::InPlace, 0};
    attributes = Calls.Attributes(WideName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & InPlaceAttributes) != 0)
        return {Standing::InPlace, 0};
    return {Standing::Replaceable, 0};
}

// Random letters for a name beside; the clock and the process where the
// system gives no random bytes, which the exclusive creation checks anyway.
std::uint64_t RandomNumber() {
    std::uint64_t random = 0;
    if (!Calls.Random(&random, sizeof random))
        random = ::GetTickCount64() * 2654435761u ^ ::GetCurrentProcessId();
    return random;
}

bool NameTaken() {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// ---- Leftovers of dead runs beside the name ---------------------------------

wchar_t Folded(wchar_t ch) {
    return ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch;
}

bool SameLetters(const wchar_t* a, const wchar_t* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

std::size_t LengthOf(const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != L'\0') ++length;
    return length;
}

// Where the last part of a name starts.
std::size_t LeafStart(const wchar_t* name, std::size_t length) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == L'\\' || name[i] == L'/' || name[i] == L':') start = i + 1;
    return start;
}

// Whether found is a name that BesideName makes for leaf: the leaf, a dot,
// its letters and digits, ".tmp".
bool IsNameBeside(const wchar_t* found, const wchar_t* leaf, std::size_t leafLength) {
    constexpr std::size_t Ending = 4; // ".tmp"
    if (LengthOf(found) != leafLength + 1 + BesideRandomLength + Ending) return false;
    if (!SameLetters(found, leaf, leafLength) || found[leafLength] != L'.') return false;
    const wchar_t* random = found + leafLength + 1;
    for (std::size_t i = 0; i < BesideRandomLength; ++i)
        if (!((random[i] >= L'a' && random[i] <= L'z') || (random[i] >= L'0' && random[i] <= L'9')))
            return false;
    return SameLetters(random + BesideRandomLength, L".tmp", Ending);
}

// A leftover is removed only when nothing holds it (a live run's file is
// held, and so refused), when it is a file of one name, and when the file
// reached is the one of that name, not a link's target (Wine follows a
// Unix link and would remove what it points at).
void RemoveLeftover(const wchar_t* path, const wchar_t* found) {
    const HANDLE claimed = Calls.Claim(path);
    if (claimed == INVALID_HANDLE_VALUE || claimed == nullptr) return;
    static wchar_t reached[WideCapacity];
    const std::size_t length = Calls.FinalName(claimed, reached, WideCapacity);
    const std::size_t foundLength = LengthOf(found);
    FileInfo info;
    if (length > foundLength && reached[length - foundLength - 1] == L'\\' &&
        SameLetters(reached + length - foundLength, found, foundLength) &&
        Calls.Info(claimed, &info) && info.Links == 1)
        Calls.Remove(claimed);
    Calls.Close(claimed);
}

// Dead runs' files beside the name in WideName, left by a run that was
// killed before it could remove them, are removed, so that nothing grows
// from one killed run to the next. Whatever cannot be looked at is left.
void RemoveLeftovers() {
    static wchar_t path[WideCapacity];
    static constexpr wchar_t Pattern[] = L".*.tmp";
    const std::size_t length = LengthOf(WideName);
    const std::size_t leaf = LeafStart(WideName, length);
    if (length + sizeof Pattern / sizeof Pattern[0] > WideCapacity) return;
    __builtin_memcpy(path, WideName, length * sizeof(wchar_t));
    __builtin_memcpy(path + length, Pattern, sizeof Pattern);
    FoundName found;
    void* const search = Calls.FindFirst(path, &found);
    if (search == nullptr) return;
    do {
        const std::size_t foundLength = LengthOf(found.Name);
        if (!IsNameBeside(found.Name, WideName + leaf, length - leaf) ||
            leaf + foundLength >= WideCapacity)
            continue;
        __builtin_memcpy(path + leaf, found.Name, (foundLength + 1) * sizeof(wchar_t));
        RemoveLeftover(path, found.Name);
    } while (Calls.FindNext(search, &found));
    Calls.FindEnd(search);
}

// ---- Writing beside, then putting in place -----------------------------------

// A new file under a name made at random beside name (whose wide form is
// in WideName), created anew and never through a link, so that nothing
// planted there is written through and no leftover stops the run: a taken
// name is made again. It gets attributes, where there are any to keep. 0
// or the error number, with nothing left behind.
std::uint16_t MakeFileBeside(TextFile& file, const char* name, DWORD attributes, bool overHeld) {
    // One at a time: a second file while one is unfinished is written in place.
    if (Pending.Handle != nullptr) return TooManyOpenFiles;
    RemoveLeftovers();
    static char narrow[WideCapacity];
    HANDLE handle = nullptr;
    for (int tries = 0; handle == nullptr && tries < BesideTries; ++tries) {
        std::size_t length = 0;
        if (!BesideName(narrow, sizeof narrow, name, RandomNumber()) ||
            !ToWide(narrow, Pending.Beside, WideCapacity, length) ||
            !ComponentsFit(Pending.Beside, length))
            return PathNotFound;
        handle = OpenHandle(Pending.Beside, BesideAccess, BesideSharing, CREATE_NEW);
        if (handle == nullptr && !NameTaken()) break;
    }
    if (handle == nullptr) return Failure(FileAction::Create);
    FileInfo info;
    const DWORD kept = attributes & KeptAttributes;
    if ((kept != 0 && !Calls.SetAttributes(Pending.Beside, kept)) || !Calls.Info(handle, &info)) {
        const std::uint16_t number = Failure(FileAction::Create);
        Calls.Remove(handle);
        Calls.Close(handle);
        return number;
    }
    const std::size_t length = LengthOf(WideName);
    for (std::size_t i = 0; i <= length; ++i) Pending.Name[i] = WideName[i];
    Pending.Handle = handle;
    Pending.OverHeld = overHeld;
    Take(file, handle, true, FILE_TYPE_DISK, info);
    return 0;
}

// Windows renames over no file that another handle holds open, whatever
// that handle shares (only Windows 10's rename with POSIX semantics may,
// on NTFS alone, and Wine has none), so a name held is waited for: 50
// tries 20 ms apart, about a second, which covers a scanner's look at a
// file that has just changed (well under a second for a report's size)
// and costs nothing when nothing holds the name. A report still held
// after that, by a reader serving it, is written over in place.
constexpr int MoveTries = 50;
constexpr DWORD MovePause = 20; // milliseconds

// NO_ERROR, or the last try's error.
DWORD RenameInPlace(HANDLE handle) {
    for (int tries = 1;; ++tries) {
        if (Calls.Rename(handle, Pending.Name)) return NO_ERROR;
        const DWORD error = ::GetLastError();
        if (!MayBeHeld(Pending.Name, error) || tries == MoveTries) return error;
        ::Sleep(MovePause);
    }
}

// Every byte of from, from its start, written to to; NO_ERROR or the error.
DWORD CopyAll(HANDLE from, HANDLE to) {
    static unsigned char block[0x10000];
    if (!Calls.Rewind(from)) return ::GetLastError();
    for (;;) {
        DWORD got = 0;
        if (!Calls.Read(from, block, sizeof block, &got)) return ::GetLastError();
        if (got == 0) return NO_ERROR;
        DWORD put = 0;
        if (!Calls.Write(to, block, got, &put)) return ::GetLastError();
        if (put != got) return ERROR_DISK_FULL;
    }
}

// The finished report written over the old one that a reader holds, the
// way a report written in place is: emptied, then written. Not in one
// step, as a rename is: a failure on the way leaves the old one cut.
DWORD WriteOverHeld(HANDLE beside) {
    const HANDLE target = OpenHandle(Pending.Name, GENERIC_WRITE, ShareAll, OPEN_EXISTING);
    if (target == nullptr) return ::GetLastError();
    DWORD error = Calls.Truncate(target) ? CopyAll(beside, target) : ::GetLastError();
    if (!Calls.Close(target) && error == NO_ERROR) error = ::GetLastError();
    return error;
}

// The data on the disk before the rename, so that after a power failure
// the name holds the old file or the new one. The rename goes through the
// file's own handle, which nothing else can hold without sharing its
// deletion. Anything but a file in place under the name is removed.
std::uint16_t PutInPlace(HANDLE handle) {
    Pending.Handle = nullptr;
    DWORD error = Calls.Sync(handle) ? NO_ERROR : ::GetLastError();
    bool renamed = false;
    if (error == NO_ERROR) {
        error = RenameInPlace(handle);
        renamed = error == NO_ERROR;
        if (!renamed && Pending.OverHeld && MayBeHeld(Pending.Name, error))
            error = WriteOverHeld(handle);
    }
    if (!renamed) Calls.Remove(handle);
    if (!Calls.Close(handle) && error == NO_ERROR) error = ::GetLastError();
    return error == NO_ERROR ? 0 : ErrorNumberFor(static_cast<int>(error), FileAction::Close, "");
}

// The old report's attributes, from the look at its name to the new file's making.
DWORD OldAttributes = 0;
// Whether the file being made is the report, else the note.
bool MakingReport = false;

// The looks and calls of this system from which CreateReport and
// ReplaceNote (host/internal.h) make the report and the note.
struct SystemFiles {
    static Verdict ReportStanding(const char* name, const TextFile& heldOpen) {
        if (!Widen(name)) return {Standing::Refused, PathNotFound};
        OldAttributes = 0;
        MakingReport = true;
        return StandingOf(heldOpen, OldAttributes);
    }

    // The new note replaces whatever stands under its name but a directory: a
    // link there is never followed, not even by Wine, whose DeleteFileW removes
    // a symbolic link's target. A note that another run holds open is waited
    // for (MoveTries).
    static Verdict NoteStanding(const char* name) {
        if (!Widen(name)) return {Standing::Refused, PathNotFound};
        MakingReport = false;
        if (IsDirectory(WideName)) return {Standing::Refused, AccessDenied};
        return {Standing::Absent, 0};
    }

    // A report held open by a reader when it is to be put in place is
    // written over it in place; a note another run holds is not. No room
    // for a new report is no reason to empty the old one.
    static Verdict MakeBeside(TextFile& file, const char* name, Standing standing) {
        const std::uint16_t refusal = MakeFileBeside(
            file, name, standing == Standing::Replaceable ? OldAttributes : 0, MakingReport);
        const bool noRoom = MakingReport && refusal == DiskFull;
        return {noRoom ? Standing::Refused : Standing::InPlace, refusal};
    }

    // Opened without truncation first, so that a name for a file this process
    // holds open is refused before a byte of it is lost.
    static std::uint16_t CreateInPlace(TextFile& file, const char* name, const TextFile& heldOpen) {
        TextFile opened;
        const std::uint16_t error =
            Open(opened, name, GENERIC_WRITE, OPEN_ALWAYS, FileAction::Create);
        if (error != 0) return error;
        const bool identified = opened.Inode != 0 || opened.Device != 0;
        if (IsOpen(heldOpen) && identified && opened.Device == heldOpen.Device &&
            opened.Inode == heldOpen.Inode) {
            Calls.Close(opened.Handle);
            return AccessDenied;
        }
        if (!opened.IsDevice && identified && !Calls.Truncate(opened.Handle))
            return Abandon(opened.Handle, FileAction::Create);
        file = opened;
        return 0;
    }

    // A note whose directory takes no new name is rewritten where it is, if it
    // is a disk file and no link: opened as it stands, then emptied. WideName
    // holds the name.
    static std::uint16_t RewriteInPlace(TextFile& file, const char*, std::uint16_t refusal) {
        const DWORD attributes = Calls.Attributes(WideName);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & InPlaceAttributes) != 0)
            return refusal;
        const HANDLE handle = OpenHandle(WideName, GENERIC_WRITE, ShareAll, OPEN_EXISTING);
        if (handle == nullptr) return refusal;
        DWORD type = 0;
        FileInfo info;
        if (!Inspect(handle, type, info)) return Abandon(handle, FileAction::Create);
        if (type != FILE_TYPE_DISK) {
            Calls.Close(handle);
            return refusal;
        }
        if (!Calls.Truncate(handle)) return Abandon(handle, FileAction::Create);
        Take(file, handle, true, type, info);
        return 0;
    }
};

} // namespace

std::uint16_t ErrorNumberFor(int error, FileAction action, const char*) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
        return TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return AccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return DiskFull;
    case ERROR_WRITE_PROTECT:
        return WriteProtected;
    case ERROR_NOT_READY:
        return DriveNotReady;
    case ERROR_INVALID_HANDLE:
        return action == FileAction::Close ? FileNotOpen : GeneralFailure;
    default:
        return GeneralFailure;
    }
}

std::string_view FileText(std::string_view argument) {
    static wchar_t wide[WideCapacity];
    static char bytes[2 * WideCapacity];
    std::size_t length = 0;
    if (!ToWide(argument, wide, WideCapacity, length)) return argument;
    return {bytes, ToOem(wide, length, bytes, sizeof bytes)};
}

std::uint16_t OpenForReading(TextFile& file, const char* name) {
    return Open(file, name, GENERIC_READ, OPEN_EXISTING, FileAction::Open);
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
    const auto asked = static_cast<DWORD>(capacity < 0x4000'0000 ? capacity : 0x4000'0000);
    DWORD got = 0;
    if (!Calls.Read(file.Handle, into, asked, &got)) {
        // A pipe whose writer has gone is at its end.
        if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return Failure(FileAction::Read);
    }
    count = got;
    return 0;
}

long SendBytes(FileHandle handle, const char* from, std::size_t count) {
    DWORD written = 0;
    if (!Calls.Write(handle, from, static_cast<DWORD>(count), &written)) return -1;
    return static_cast<long>(written);
}

std::uint16_t WriteFailure(long sent) {
    return sent < 0 ? Failure(FileAction::Write) : DiskFull;
}

std::uint16_t ReleaseHandle(FileHandle handle) {
    if (handle == Pending.Handle && handle != nullptr) return PutInPlace(handle);
    return Calls.Close(handle) ? 0 : Failure(FileAction::Close);
}

void DiscardUnfinished() {
    if (Pending.Handle == nullptr) return;
    // Gone when its handle is let go, at the latest when the process ends.
    Calls.Remove(Pending.Handle);
    Pending.Handle = nullptr;
}

const SystemCalls& RealSystemCalls() {
    return Real;
}
void UseSystemCalls(const SystemCalls& calls) {
    Calls = calls;
}

} // namespace host
