// What the host's shared files and each system's files give each other, and
// what the host's own tests call; nothing above the host sees it.
#pragma once

#include "host/host.h"
#include "host/line_in_place.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

// ---- The real services, gathered by SystemServices -------------------------

void StartProcess();
void ClearScreen();
void WriteScreenLine(const ScreenLine& line);
void Pause(std::uint32_t milliseconds);
[[nodiscard]] std::uint16_t WriteOutputLine(std::string_view text);
[[nodiscard]] SystemDate LocalToday();
// The locale's upper case for 128..165, or none where the host offers none.
[[nodiscard]] CaseMapRoutine CountryCaseMap();
[[noreturn]] void EndProcess(int status);
[[noreturn]] void RuntimeError(std::uint16_t number, std::uint32_t location);

// ---- Error numbers ---------------------------------------------------------

// The rest of what the run-time error report prints, beside FileNotFound.
inline constexpr std::uint16_t PathNotFound = 3;
inline constexpr std::uint16_t TooManyOpenFiles = 4;
inline constexpr std::uint16_t AccessDenied = 5;
inline constexpr std::uint16_t DiskFull = 101;
inline constexpr std::uint16_t FileNotOpen = 103;
inline constexpr std::uint16_t WriteProtected = 150;
inline constexpr std::uint16_t DriveNotReady = 152;
inline constexpr std::uint16_t GeneralFailure = 162;

// What was being done when the system's error was set; the same error means
// different things when opening, creating or writing.
enum class FileAction : std::uint8_t { Open, Create, Read, Write, Close };

// The system's error code (errno, or GetLastError on Windows) into the
// error number; name is the file's name, needed on POSIX to tell a missing
// file (2) from a missing directory (3).
[[nodiscard]] std::uint16_t ErrorNumberFor(int error, FileAction action, const char* name);

// ---- Text files ------------------------------------------------------------

// The system's one write of count bytes, never 0 of them (on DOS a write
// of nothing cuts the file short): the count it took, or below 0 for a
// refusal. On POSIX it ends in the system's own call, so that SendBlock's
// write returns straight to the line's end.
[[nodiscard]] long SendBytes(FileHandle handle, const char* from, std::size_t count);
// Why a write took less than it was handed: the error number, a full disk
// for a short count, or 0 where the system was only interrupted and the
// write is to be made again.
[[nodiscard]] std::uint16_t WriteFailure(long sent);
// Gives an open file back to the system; 0 or the error number. A file
// written beside the one it replaces is put in place here: its data made
// durable, then renamed over the old name in one step; when any of that
// fails it is removed and the old file stays as it was.
[[nodiscard]] std::uint16_t ReleaseHandle(FileHandle handle);
// After a failure that ends the run: a file being written beside the one it
// would replace is removed, so that only the old one remains.
void DiscardUnfinished();

// ---- Reading on ------------------------------------------------------------

// ReadOn's way through buffer, every system's: the kept bytes moved to its
// front and the file read after them.
[[nodiscard]] std::uint16_t ReadIntoHeld(TextFile& file, std::span<std::uint8_t> buffer,
                                         std::size_t keep, HeldBytes& held);
// Where the system maps files, the new bytes each window of a log brings.
// A test makes it small, to put the windows' edges among a small log's
// lines, or 0, to read every log through the buffer.
// The program's own is large enough that a window's system calls are a small
// part of its scan, and small enough that the pages mapped stay few.
inline constexpr std::size_t ProgramMapWindow = std::size_t{2} << 20;
void UseMapWindow(std::size_t bytes);
// Whether this host maps a log at all; where it does not, the window's size
// changes nothing.
[[nodiscard]] bool MapsLogs();

// ---- Writing beside --------------------------------------------------------

// How many random letters a name beside holds.
inline constexpr std::size_t BesideRandomLength = 8;
// name, a dot, eight letters and digits taken from random, and ".tmp"
// ("report.txt.k3v9x0qa.tmp"), terminated; false when capacity is short.
[[nodiscard]] bool BesideName(char* into, std::size_t capacity, const char* name,
                              std::uint64_t random);
// The same of a fixed length, so that it fits wherever a report's name
// does (a name of 255 bytes, the most a directory holds): the directory
// part of name (up to its last character of separators), then ".moxtru-",
// the eight letters and ".tmp" ("logs/.moxtru-k3v9x0qa.tmp").
inline constexpr std::size_t FixedBesideLength = 8 + BesideRandomLength + 4;
[[nodiscard]] bool FixedBesideName(char* into, std::size_t capacity, const char* name,
                                   std::uint64_t random, const char* separators);
// How often a name beside that is already taken is made again.
inline constexpr int BesideTries = 100;

// ---- Making the report and the note -----------------------------------------

// What stands under a name a new file is to be written to, and so how it
// is written.
enum class Standing : std::uint8_t {
    Absent,      // nothing: the new file is made beside, then named
    Replaceable, // a file the new one stands in for, given what the old one has
    InPlace,     // written where it stands, emptied first
    Refused,     // not written at all; Number says why
};

// A look's answer: the standing, and with Refused (or a refusal to make a
// new file beside) the error number.
struct Verdict {
    Standing Is = Standing::Absent;
    std::uint16_t Number = 0;
};

// The choice between writing beside and writing in place, the same on every
// system. Each system's files.cpp makes CreateText and ReplaceText of these
// over a type of its own (System) whose static functions are its looks and
// calls, in its own unnamed namespace so that the compiler may fold them in:
//
//   Verdict ReportStanding(const char* name, const TextFile& heldOpen)
//       what stands under a report's name; Refused for the log itself
//       (heldOpen) and whatever no report may be written to;
//   Verdict NoteStanding(const char* name)
//       what stands under a note's name: Refused, InPlace, or Absent (a
//       note keeps nothing of the old one);
//   Verdict MakeBeside(TextFile& file, const char* name, Standing standing)
//       a new file beside name, put in place when its handle is released;
//       from Replaceable it gets what the old file has. Number 0 when it is
//       made; otherwise Is says whether the file is then written in place
//       (InPlace: the name's own state refuses a new file beside it) or the
//       run ends with Number (Refused: no room, no inode), nothing left
//       behind either way;
//   std::uint16_t CreateInPlace(TextFile& file, const char* name, const TextFile& heldOpen)
//       the report opened where its name stands, then emptied;
//   std::uint16_t RewriteInPlace(TextFile& file, const char* name, std::uint16_t refusal)
//       the note rewritten where it stands; refusal is the number of the
//       refused new file beside it, 0 where none was tried.

// A report is made beside its name wherever what stands there allows, and
// written in place only where the name itself asks it; any other refusal
// of the new file ends the run and leaves the old report whole.
template <typename System>
[[nodiscard]] std::uint16_t CreateReport(TextFile& file, const char* name,
                                         const TextFile& heldOpen) {
    const Verdict standing = System::ReportStanding(name, heldOpen);
    if (standing.Is == Standing::Refused) return standing.Number;
    if (standing.Is != Standing::InPlace) {
        const Verdict made = System::MakeBeside(file, name, standing.Is);
        if (made.Number == 0) return 0;
        if (made.Is == Standing::Refused) return made.Number;
    }
    return System::CreateInPlace(file, name, heldOpen);
}

// A note keeps nothing of the one it replaces; where no new file can be
// made beside it, it is rewritten where it stands.
template <typename System>
[[nodiscard]] std::uint16_t ReplaceNote(TextFile& file, const char* name) {
    const Verdict standing = System::NoteStanding(name);
    if (standing.Is == Standing::Refused) return standing.Number;
    std::uint16_t refusal = 0;
    if (standing.Is != Standing::InPlace) {
        const Verdict made = System::MakeBeside(file, name, Standing::Absent);
        if (made.Number == 0) return 0;
        if (made.Is == Standing::Refused) return made.Number;
        refusal = made.Number;
    }
    return System::RewriteInPlace(file, name, refusal);
}

// ---- Shared pieces -----------------------------------------------------------

// The run-time error report's line, with the host's line end; its length.
[[nodiscard]] std::size_t RuntimeErrorLine(char (&line)[48], std::uint16_t number,
                                           std::uint32_t location, const char* lineEnd);

// ---- The country case map -------------------------------------------------

// Each host's: whether the system offers a country map at all, and its upper
// case of one of the letters 128..165 as a code page 437 code, 0 for none.
[[nodiscard]] bool OffersCountryMap();
[[nodiscard]] std::uint8_t SystemUpperCase(std::uint8_t ch);
// The upper case of ch found through its Unicode value, 0 for none, for a
// system whose case mapping speaks Unicode.
[[nodiscard]] std::uint8_t UpperThroughUnicode(std::uint8_t ch,
                                               char32_t (*upper)(char32_t unicode));

// Unicode values of code page 437's characters 128..255.
extern const std::array<char32_t, 128> HighCodeUnicode;
// The code page 437 code of a Unicode value, or 0 when it has none.
[[nodiscard]] unsigned CodeOf(char32_t unicode);

} // namespace host
