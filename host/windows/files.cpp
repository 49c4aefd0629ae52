// Text files over Windows handles, binary throughout, with the error
// numbers of the DOS file services that the run-time error report prints.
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
int RealDelete(const wchar_t* name) {
    return ::DeleteFileW(name);
}
int RealMove(const wchar_t* from, const wchar_t* to) {
    return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}

const SystemCalls Real = {RealOpen,     RealRead,   RealWrite, RealClose,
                          RealTruncate, RealDelete, RealMove};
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

// The file behind a handle: a character device (NUL, CON, a serial port)
// takes its text at every line end; a disk file has an identity.
std::uint16_t Adopt(TextFile& file, HANDLE handle, bool writing) {
    Forget(file);
    file.Handle = handle;
    file.Writing = writing;
    file.IsDevice = ::GetFileType(handle) == FILE_TYPE_CHAR;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info)) {
        file.Device = info.dwVolumeSerialNumber;
        file.Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    return 0;
}

bool IsDirectory(const wchar_t* name) {
    const DWORD attributes = ::GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Windows renames over no file that another handle holds open, whatever
// that handle shares (only Windows 10's rename with POSIX semantics may, on
// NTFS alone, and Wine has none), so a note held by another run's short write
// is waited for: 20 tries 10 ms apart, 200 to 300 ms as the clock ticks. Each
// failed try deletes its own file first: no wait leaves a name of the run's.
constexpr int MoveTries = 20;
constexpr DWORD MovePause = 10; // milliseconds

// Whether the move's failure may be a file held open, not a directory.
bool MayBeHeld(const wchar_t* name) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(name);
    return (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
           attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint16_t Failure(FileAction action) {
    return ErrorNumberFor(static_cast<int>(::GetLastError()), action, "");
}

std::uint16_t Open(TextFile& file, const char* name, DWORD access, DWORD disposition,
                   FileAction action) {
    if (!Widen(name)) return PathNotFound;
    const HANDLE handle = OpenHandle(WideName, access, ShareAll, disposition);
    if (handle == nullptr) return Failure(action);
    return Adopt(file, handle, access != GENERIC_READ);
}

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
    // Opened without truncation first, so that a name for a file this
    // process holds open is refused before a byte of it is lost.
    TextFile opened;
    const std::uint16_t error = Open(opened, name, GENERIC_WRITE, OPEN_ALWAYS, FileAction::Create);
    if (error != 0) return error;
    const bool identified = opened.Inode != 0 || opened.Device != 0;
    if (IsOpen(heldOpen) && identified && opened.Device == heldOpen.Device &&
        opened.Inode == heldOpen.Inode) {
        Calls.Close(opened.Handle);
        return AccessDenied;
    }
    if (::GetFileType(opened.Handle) == FILE_TYPE_DISK && !Calls.Truncate(opened.Handle)) {
        const std::uint16_t number = Failure(FileAction::Create);
        Calls.Close(opened.Handle);
        return number;
    }
    file = opened;
    return 0;
}

// The new file is made under a name of its own and moved over the old
// name, which replaces the entry itself: a link there is never followed,
// not even by Wine, whose DeleteFileW removes a symbolic link's target.
// A note that another run holds open is waited for (MoveTries).
std::uint16_t ReplaceText(TextFile& file, const char* name) {
    if (!Widen(name)) return PathNotFound;
    if (IsDirectory(WideName)) return AccessDenied;
    static wchar_t fresh[WideCapacity + 16];
    const int made = ::_snwprintf(fresh, sizeof fresh / sizeof *fresh, L"%ls.%lu", WideName,
                                  ::GetCurrentProcessId());
    if (made < 0) return PathNotFound;
    for (int tries = 1;; ++tries) {
        const HANDLE handle = OpenHandle(fresh, GENERIC_WRITE, ShareAll, CREATE_NEW);
        if (handle == nullptr) return Failure(FileAction::Create);
        if (Calls.Move(fresh, WideName)) return Adopt(file, handle, true);
        const std::uint16_t number = Failure(FileAction::Create);
        const bool held = MayBeHeld(WideName);
        Calls.Close(handle);
        Calls.Delete(fresh);
        if (!held || tries == MoveTries) return number;
        ::Sleep(MovePause);
    }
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
    return Calls.Close(handle) ? 0 : Failure(FileAction::Close);
}

const SystemCalls& RealSystemCalls() {
    return Real;
}
void UseSystemCalls(const SystemCalls& calls) {
    Calls = calls;
}

} // namespace host
