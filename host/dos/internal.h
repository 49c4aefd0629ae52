// What the DOS host's files give each other beyond host/internal.h, and the
// parts of it that its own tests check alone. The interrupt calls beneath
// it are host/dos/runtime/dos.h; the file services, host/dos/system_calls.h.
#pragma once

#include "host/dos/runtime/dos.h"
#include "host/dos/system_calls.h"
#include "host/internal.h"

#include <cstddef>
#include <cstdint>

// Calls the far routine at CountryCaseMapAddress (offset, then segment)
// with ch in AL; its answer is what it leaves in AL.
extern "C" std::uint8_t CallCountryCaseMap(std::uint8_t ch);
extern "C" std::uint16_t CountryCaseMapAddress[2];
// The critical-error handler (int 24h): it keeps DOS's code of the device
// failure, 19 to 31, in CriticalErrorCode and answers CriticalErrorAnswer:
// "fail" (3), or on DOS 2, which has no "fail", "ignore" (0). The call that
// met it is then failed with that code, and nobody is asked to retry.
extern "C" void FailCriticalError();
extern "C" std::uint16_t CriticalErrorCode;
extern "C" std::uint8_t CriticalErrorAnswer;

namespace host::dos {

// DOS's version, major * 256 + minor, as StartProcess asked it; 0 before.
[[nodiscard]] std::uint16_t DosVersion();

// A video service of the BIOS (int 10h) with AX..DX as given; what it gave back.
Registers Video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0);

// The BIOS clock's count of ticks since midnight, read where the BIOS keeps
// it: int 1Ah would also take the midnight flag that DOS's date waits for.
[[nodiscard]] std::uint32_t TickCount();

// The name made whole, for a DOS before 3, which has no 60h: the drive, the
// root, the current directory where the name does not start at the root,
// then the name's own parts, "." and ".." taken away, in upper case.
void WholeName(const char* name, CanonicalName& into);

// The command tail split into words at every byte of 32 or below; it ends
// at its carriage return or its length, whichever comes first.
[[nodiscard]] Arguments SplitCommandTail(const char* tail, std::size_t length);
// The same, of the program's own command tail in its prefix.
[[nodiscard]] Arguments ProgramCommandLine();

} // namespace host::dos
