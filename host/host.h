// The host: the only part of the program that talks to the operating system,
// POSIX (host/posix/), Windows (host/windows/) or DOS (host/dos/), one of
// which is built.
// Everything above it sees plain values and DOS-style error numbers.
#pragma once

#include "calendar/calendar.h"
#include "casefold/casefold.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace host {

// ---- Error numbers, as the run-time error report prints them ----------------

inline constexpr std::uint16_t FileNotFound = 2;
inline constexpr std::uint16_t PathNotFound = 3;
inline constexpr std::uint16_t TooManyOpenFiles = 4;
inline constexpr std::uint16_t AccessDenied = 5;
inline constexpr std::uint16_t DiskFull = 101;
inline constexpr std::uint16_t FileNotOpen = 103;
inline constexpr std::uint16_t WriteProtected = 150;
inline constexpr std::uint16_t DriveNotReady = 152;
inline constexpr std::uint16_t GeneralFailure = 162;

// What was being done when errno was set; the same errno means different
// things when opening, creating or writing.
enum class FileAction : std::uint8_t { Open, Create, Read, Write, Close };

// The system's error code (errno, or GetLastError on Windows) into the
// error number; name is the file's name, needed on POSIX to tell a missing
// file (2) from a missing directory (3).
[[nodiscard]] std::uint16_t ErrorNumberFor(int error, FileAction action, const char* name);

// ---- Command line ---------------------------------------------------------

// The argument vector's elements after the program name, used whole, as
// UTF-8 where the system gives wide text.
struct Arguments {
    int Count = 0;
    const char* const* Words = nullptr;
};

// Argument n (from 1); absent or empty gives the empty view, which is missing.
[[nodiscard]] std::string_view ArgumentWord(const Arguments& arguments, int n);
// Argument text as the bytes a text file holds: unchanged on POSIX, the OEM
// code page on Windows. The view lasts until the next call.
[[nodiscard]] std::string_view FileText(std::string_view argument);

// ---- Text files -----------------------------------------------------------

// Text written to a file is held here and handed to the system when these
// 128 bytes are full and at close; for a character device also at every line
// end. What a failure leaves on disk depends on this size.
inline constexpr std::size_t WriteBufferSize = 128;

// What the system knows an open file by, and its "none".
#if defined(_WIN32)
using FileHandle = void*; // a HANDLE
inline constexpr FileHandle NoHandle = nullptr;
#elif defined(__MSDOS__)
using FileHandle = std::uint16_t; // a DOS handle
inline constexpr FileHandle NoHandle = 0xFFFF;
#else
using FileHandle = int; // a descriptor
inline constexpr FileHandle NoHandle = -1;
#endif

struct TextFile {
    FileHandle Handle = NoHandle;
    bool Writing = false;
    bool IsDevice = false;
    // The first failure of the line being written; later pieces write nothing.
    std::uint16_t PendingError = 0;
    std::uint16_t Held = 0;
    // The file's identity: device and inode, volume serial and file index,
    // or digests of DOS's canonical name.
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    char Buffer[WriteBufferSize] = {};
};

[[nodiscard]] inline bool IsOpen(const TextFile& file) {
    return file.Handle != NoHandle;
}

// Each returns 0 or the error number.
[[nodiscard]] std::uint16_t OpenForReading(TextFile& file, const char* name);
// Creates or empties the file. Refuses with 5, emptying nothing, when the
// name denotes the very file that heldOpen has open.
[[nodiscard]] std::uint16_t CreateText(TextFile& file, const char* name, const TextFile& heldOpen);
// Creates the file anew under a name the program chose itself: whatever
// stands under that name (a file, or a link, which is never followed) is
// replaced; a directory is refused with 5.
[[nodiscard]] std::uint16_t ReplaceText(TextFile& file, const char* name);
[[nodiscard]] std::uint16_t OpenForAppending(TextFile& file, const char* name);
// Reads up to capacity bytes; count 0 means the end of the file.
[[nodiscard]] std::uint16_t ReadBytes(TextFile& file, std::uint8_t* into, std::size_t capacity,
                                      std::size_t& count);
// Writing a line: pieces, then EndLine, whose result tells how the line went.
void WriteText(TextFile& file, std::string_view text);
[[nodiscard]] std::uint16_t EndLine(TextFile& file);
// Hands over what is held, then closes; 103 when the file is not open.
[[nodiscard]] std::uint16_t CloseText(TextFile& file);

// ---- What each host says in its own way --------------------------------

// The last line of the --help answer: where the manual is.
extern const std::string_view HelpPointer;
// Where the error note is written: the working directory, or on DOS the
// root directory of the current drive.
extern const char ErrorNotePath[];

// ---- Services a test can replace ------------------------------------------

struct Services {
    // Before anything is opened: the standard streams, signals, the time zone.
    void (*StartProcess)();
    void (*ClearScreen)();
    // One screen line made of at most eight pieces, ended with a line feed
    // and handed over whole.
    void (*WriteScreenLine)(std::initializer_list<std::string_view> pieces);
    void (*Pause)(std::uint32_t milliseconds);
    // One line of an answer on standard output, with the host's line end.
    void (*WriteOutputLine)(std::string_view text);
    TodayReader Today;
    CaseMapRoutine (*CountryCaseMap)();
    // Both end the process and never return.
    void (*EndProcess)(int status);
    void (*RuntimeError)(std::uint16_t number, std::uint32_t location);
};

// The real ones: the screen is standard error, cleared and paused only when
// it is a terminal; today is the local date; the run-time error report goes
// to standard output and ends the process at once, flushing and closing none
// of the program's files.
[[nodiscard]] const Services& SystemServices();
// The command line, from what main was given (or, on Windows, the system's
// own wide command line, which main's words may have lost characters of).
[[nodiscard]] Arguments CommandLine(int count, char** words);

void StartProcess();
void ClearScreen();
void WriteScreenLine(std::initializer_list<std::string_view> pieces);
void Pause(std::uint32_t milliseconds);
void WriteOutputLine(std::string_view text);
[[nodiscard]] SystemDate LocalToday();
// The locale's upper case for 128..165, or none under C or POSIX.
[[nodiscard]] CaseMapRoutine CountryCaseMap();
[[noreturn]] void EndProcess(int status);
[[noreturn]] void RuntimeError(std::uint16_t number, std::uint32_t location);

#if MOXTRU_FAULT_SEAM && defined(_WIN32)
// Test-only: every system call on a file goes through this table, so a test
// can make any one of them fail. Absent from the shipped program.
struct SystemCalls {
    FileHandle (*Create)(const wchar_t* name, unsigned long access, unsigned long share,
                         unsigned long disposition);
    int (*Read)(FileHandle handle, void* into, unsigned long count, unsigned long* got);
    int (*Write)(FileHandle handle, const void* from, unsigned long count, unsigned long* put);
    int (*Close)(FileHandle handle);
    int (*Truncate)(FileHandle handle);
    int (*Delete)(const wchar_t* name);
    int (*Move)(const wchar_t* from, const wchar_t* to);
};
[[nodiscard]] const SystemCalls& RealSystemCalls();
void UseSystemCalls(const SystemCalls& calls);
#elif MOXTRU_FAULT_SEAM
// Test-only: every system call on a file goes through this table, so a test
// can make any one of them fail. Absent from the shipped program.
struct SystemCalls {
    int (*Open)(const char* name, int flags, unsigned mode);
    long (*Read)(int handle, void* into, std::size_t count);
    long (*Write)(int handle, const void* from, std::size_t count);
    int (*Close)(int handle);
    int (*Ftruncate)(int handle, long length);
    int (*Unlink)(const char* name);
};
[[nodiscard]] const SystemCalls& RealSystemCalls();
void UseSystemCalls(const SystemCalls& calls);
#endif

} // namespace host
