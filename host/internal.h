// What the host's shared files and each system's files give each other, and
// what the host's own tests call; nothing above the host sees it.
#pragma once

#include "host/host.h"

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

// What was being done when the system's error was set; the same error means
// different things when opening, creating or writing.
enum class FileAction : std::uint8_t { Open, Create, Read, Write, Close };

// The system's error code (errno, or GetLastError on Windows) into the
// error number; name is the file's name, needed on POSIX to tell a missing
// file (2) from a missing directory (3).
[[nodiscard]] std::uint16_t ErrorNumberFor(int error, FileAction action, const char* name);

// ---- Text files ------------------------------------------------------------

// What each host's HandOverHeld does, given the host's one write of count
// bytes (never 0: on DOS a write of nothing cuts the file short), which
// gives 0 or the error number. Blocks go out in order until one fails;
// after a failure nothing is held, and what is short of a block moves to
// the front. Written here once and built into each host's HandOverHeld,
// so that the system's write is called from no deeper than that.
template <std::uint16_t (*WriteBytes)(FileHandle handle, const char* from, std::size_t count)>
std::uint16_t HandOverWith(TextFile& file, bool everything) {
    const std::size_t held = file.Held;
    const std::size_t going = everything ? held : held - held % WriteBufferSize;
    file.Held = 0;
    for (std::size_t done = 0; done < going; done += WriteBufferSize) {
        const std::size_t count = going - done < WriteBufferSize ? going - done : WriteBufferSize;
        if (const std::uint16_t error = WriteBytes(file.Handle, file.Buffer + done, count))
            return error;
    }
    if (going == held || going == 0) {
        file.Held = static_cast<std::uint16_t>(held - going);
        return 0;
    }
    // Fewer than 128 bytes are left, at least 128 bytes in: one block's
    // copy moves them, and reads no further than the buffer's end.
    static_assert((WriteBufferSize - 1 + LineRoom) / WriteBufferSize * WriteBufferSize +
                      WriteBufferSize <=
                  WriteBufferSize + LineRoom);
    __builtin_memcpy(file.Buffer, file.Buffer + going, WriteBufferSize);
    file.Held = static_cast<std::uint16_t>(held - going);
    return 0;
}
// Gives an open file back to the system; 0 or the error number.
[[nodiscard]] std::uint16_t ReleaseHandle(FileHandle handle);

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
