// What the DOS host's files, its tests and the project's other DOS programs
// share: the interrupt calls, and the pieces of the host that its tests
// check on their own. The file services are in host/dos/system_calls.h.
#pragma once

#include "host/dos/system_calls.h"
#include "host/host.h"

#include <cstddef>
#include <cstdint>

namespace host::dos {

// The 16-bit registers an interrupt takes and gives back. The segment
// registers are the program's own, one segment for everything.
struct Registers {
    std::uint16_t AX = 0;
    std::uint16_t BX = 0;
    std::uint16_t CX = 0;
    std::uint16_t DX = 0;
    std::uint16_t SI = 0;
    std::uint16_t DI = 0;
    std::uint16_t Flags = 0; // after the call
};
inline constexpr std::uint16_t CarryFlag = 0x0001;

[[nodiscard]] inline bool Failed(const Registers& registers) {
    return (registers.Flags & CarryFlag) != 0;
}

// An offset in the program's segment, as DOS takes a near address.
[[nodiscard]] inline std::uint16_t Offset(const void* at) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(at));
}

} // namespace host::dos

// The interrupts, through routines that keep every 32-bit register and the
// segment registers whatever the system's code does with them.
extern "C" void DosInterrupt21(host::dos::Registers& registers);
extern "C" void BiosInterrupt10(host::dos::Registers& registers);
extern "C" void BiosInterrupt1A(host::dos::Registers& registers);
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

// A video service of the BIOS (int 10h) with AX..DX as given; what it gave back.
Registers Video(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0);

// Writes count bytes to a handle, for the start-up's and abort's messages.
void WriteHandle(std::uint16_t handle, const char* bytes, std::uint16_t count);
[[noreturn]] void EndWithStatus(std::uint8_t status);

// The BIOS clock's count of ticks since midnight, read where the BIOS keeps
// it: int 1Ah would also take the midnight flag that DOS's date waits for.
[[nodiscard]] std::uint32_t TickCount();

// The report written beside its name is closed and removed: a run that
// fails leaves the old report and no new name.
void AbandonReport();

// ---- Parts of the host its tests reach ---------------------------------------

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
