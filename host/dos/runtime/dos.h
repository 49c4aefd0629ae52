// What every DOS program of the project's is given below its own code: the
// interrupt calls, the program segment prefix's command tail, a write to a
// handle and the end of the process. The start routine, the C functions the
// compiler's code calls and these make up the library moxtru_dos_runtime;
// it knows nothing of the program above it but its main.
#pragma once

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

// The prefix's command tail (host/dos/com.ld places them at 80h and 81h):
// DOS gives at most 127 bytes, ended by a carriage return.
extern "C" const std::uint8_t ProgramCommandTailLength;
extern "C" const char ProgramCommandTail[127];

namespace host::dos {

// Writes count bytes to a handle (40h), the one write of every DOS
// program of the project's; call is left as the interrupt left it. A
// write of nothing is not made: it would cut a file short.
void WriteHandle(Registers& call, std::uint16_t handle, const void* bytes, std::uint16_t count);

// Ends the process with status as its ERRORLEVEL (4Ch).
[[noreturn]] inline void EndWithStatus(std::uint8_t status) {
    Registers call;
    call.AX = static_cast<std::uint16_t>(0x4C00u | status);
    DosInterrupt21(call);
    __builtin_unreachable();
}

} // namespace host::dos
