// The host: the only part of the program that talks to the operating system,
// POSIX (host/posix/), Windows (host/windows/) or DOS (host/dos/), one of
// which is built.
// Everything above it sees plain values and DOS-style error numbers.
#pragma once

#include "calendar/calendar.h"
#include "casefold/casefold.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// ---- Error numbers, as the run-time error report prints them ----------------

// The one the driver tells apart: a missing log gets its own note. The rest
// are the host's own (host/internal.h).
inline constexpr std::uint16_t FileNotFound = 2;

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

// Text written to a file is held and handed to the system 128 bytes at a
// time, as soon as there are that many, and at close; for a character device
// also at every line end. What a failure leaves on disk depends on this size.
inline constexpr std::size_t WriteBufferSize = 128;
// Past what is held there is room for a whole line, its line end included,
// so that a line can be put together where it is held.
inline constexpr std::size_t LineRoom = 384;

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

// The error note's name: in the working directory, or on DOS, where the
// note has always been, in the root directory of the current drive.
#if defined(__MSDOS__)
inline constexpr char ErrorNotePath[] = "\\MOXTRU.Err";
#else
inline constexpr char ErrorNotePath[] = "MOXTRU.Err";
#endif

struct TextFile {
    FileHandle Handle = NoHandle;
    bool Writing = false;
    bool IsDevice = false;
    // The first failure of the line being written; later pieces write nothing.
    std::uint16_t PendingError = 0;
    // Fewer than WriteBufferSize between calls.
    std::uint16_t Held = 0;
    // The file's identity: device and inode, volume serial and file index,
    // or digests of DOS's canonical name.
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    char Buffer[WriteBufferSize + LineRoom] = {};
};

[[nodiscard]] inline bool IsOpen(const TextFile& file) {
    return file.Handle != NoHandle;
}

// Each returns 0 or the error number.
[[nodiscard]] std::uint16_t OpenForReading(TextFile& file, const char* name);
// Opens the file for writing from its start. A plain file, or a name that is
// none yet, is written beside its name and put in place whole when it is
// closed, so that a failure leaves what stood there; anything else (a link,
// a file of several names, a device, a pipe) is emptied and written where it
// is. Refuses with 5, emptying nothing, when the name denotes the very file
// that heldOpen has open.
[[nodiscard]] std::uint16_t CreateText(TextFile& file, const char* name, const TextFile& heldOpen);
// Creates the file anew under a name the program chose itself: whatever
// stands under that name (a file, or a link, which is never followed) is
// replaced; a directory is refused with 5.
[[nodiscard]] std::uint16_t ReplaceText(TextFile& file, const char* name);
// Reads up to capacity bytes; count 0 means the end of the file.
[[nodiscard]] std::uint16_t ReadBytes(TextFile& file, std::uint8_t* into, std::size_t capacity,
                                      std::size_t& count);
// What of a file being read is at hand: bytes Data[Start, End).
struct HeldBytes {
    const std::uint8_t* Data = nullptr;
    std::size_t Start = 0;
    std::size_t End = 0;
};
// Goes on through a file read once from its start: the last keep bytes of
// held, followed by what the file holds next, become held; nothing follows
// them at the end of the file, and held is empty only then or on a failure.
// The bytes are read into buffer, the kept ones moved to its front, or,
// where the system maps files and the file is a large plain one, they are
// seen where the system maps them, a window at a time; the bytes are the
// same either way. A file that shrinks under its window fails with
// GeneralFailure where the next bytes are asked for, never with a signal.
[[nodiscard]] std::uint16_t ReadOn(TextFile& file, std::span<std::uint8_t> buffer, std::size_t keep,
                                   HeldBytes& held);
// The search is over: the rows that follow read the log far slower than
// its pages come in, so none are brought in ahead of them, and the run
// goes on in one thread, where each write of the report costs less.
void StopReadingAhead();
// Writing a line: pieces, then EndLine, whose result tells how the line went.
void WriteText(TextFile& file, std::string_view text);
[[nodiscard]] std::uint16_t EndLine(TextFile& file);

// Or a line put together where it is held: host/line_in_place.h.

// Hands over what is held, then closes; 103 when the file is not open.
[[nodiscard]] std::uint16_t CloseText(TextFile& file);

// ---- Services a test can replace ------------------------------------------

// A screen line's pieces, at most eight: a call site with more does not compile.
struct ScreenLine {
    static constexpr std::size_t MostPieces = 8;
    std::string_view Held[MostPieces];
    std::size_t Count = 0;

    // Not explicit, so that a call site writes the line as {"a", b, "c"}.
    template <typename... Piece>
    ScreenLine(const Piece&... pieces)
        : Held{std::string_view(pieces)...}, Count(sizeof...(Piece)) {
        static_assert(sizeof...(Piece) <= MostPieces, "a screen line has at most eight pieces");
    }
    [[nodiscard]] std::span<const std::string_view> Pieces() const { return {Held, Count}; }
};

struct Services {
    // Before anything is opened: the standard streams, signals, the time zone.
    void (*StartProcess)();
    void (*ClearScreen)();
    // One screen line, ended with the host's line end and handed over whole.
    void (*WriteScreenLine)(const ScreenLine& line);
    void (*Pause)(std::uint32_t milliseconds);
    // One line of an answer on standard output, with the host's line end;
    // 0 or the error number of the write.
    std::uint16_t (*WriteOutputLine)(std::string_view text);
    TodayReader Today;
    CaseMapRoutine (*CountryCaseMap)();
    // Both end the process and never return.
    void (*EndProcess)(int status);
    void (*RuntimeError)(std::uint16_t number, std::uint32_t location);
};

// The real ones. The screen is the system's own: standard error, cleared and
// paused only when it is a terminal (POSIX) or a console (Windows), or on DOS
// the text screen through the BIOS, always cleared and paused. Today is the
// local date. The run-time error report goes to standard output and ends the
// process at once, flushing and closing none of the program's files.
[[nodiscard]] const Services& SystemServices();
// The command line, from what main was given (or, on Windows, the system's
// own wide command line, which main's words may have lost characters of).
[[nodiscard]] Arguments CommandLine(int count, char** words);
// How --help speaks where it runs.
struct HelpWording {
    // The command as typed at this system's prompt.
    std::string_view Command;
    // What a batch or a job reads the outcome as.
    std::string_view ExitStatus;
    // A hexadecimal DAYS as typed at this system's command line.
    std::string_view HexadecimalDays;
    // Whether "/?" (or "-?") alone asks for the usage, as it does of every
    // command of the system; where it does not, it is a name like any other.
    bool SlashQuestionAsksForUsage;
    // The last line: where this system's copy of the manual is.
    std::string_view ManualPointer;
};
extern const HelpWording Help;

} // namespace host
