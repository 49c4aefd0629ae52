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
// POSIX: whether standard output was closed when the process started.
[[nodiscard]] bool StandardOutputWasClosed();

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
// How often a name beside that is already taken is made again.
inline constexpr int BesideTries = 100;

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
