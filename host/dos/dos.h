// What the DOS host's files, its tests and the project's other DOS programs
// share: the interrupt calls, the file services of int 21h in one table the
// files always call through (a test may put its own in its place), and the
// pieces of the host that its tests check on their own.
#pragma once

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
// The critical-error handler (int 24h): it answers "fail", so a device
// failure fails the call that met it and nobody is asked to retry.
extern "C" void FailCriticalError();

namespace host::dos {

// Writes count bytes to a handle, for the start-up's and abort's messages.
void WriteHandle(std::uint16_t handle, const char* bytes, std::uint16_t count);
[[noreturn]] void EndWithStatus(std::uint8_t status);

// ---- The file services of int 21h ------------------------------------------

// Carry set: Error is DOS's code (AX) and Value 0; else Error 0 and Value AX.
struct Outcome {
    std::uint16_t Error = 0;
    std::uint16_t Value = 0;
};

// The canonical name DOS gives a name: drive, root, every directory.
using CanonicalName = char[128];

struct FileServices {
    Outcome (*Create)(const char* name);                  // 3Ch, normal attributes
    Outcome (*Open)(const char* name, std::uint8_t mode); // 3Dh
    Outcome (*Close)(std::uint16_t handle);               // 3Eh
    Outcome (*Read)(std::uint16_t handle, void* into, std::uint16_t count);        // 3Fh
    Outcome (*Write)(std::uint16_t handle, const void* from, std::uint16_t count); // 40h
    Outcome (*SeekToEnd)(std::uint16_t handle);                                    // 4202h
    Outcome (*Attributes)(const char* name);                    // 4300h: the attributes in Value
    Outcome (*DeviceInformation)(std::uint16_t handle);         // 4400h: the word in Value
    Outcome (*TrueName)(const char* name, CanonicalName& into); // 60h
    std::uint16_t (*ExtendedError)();                           // 59h: its code
};

inline constexpr std::uint8_t OpenReading = 0;
inline constexpr std::uint8_t OpenWriting = 1;
inline constexpr std::uint16_t DirectoryAttribute = 0x10;
inline constexpr std::uint16_t CharacterDevice = 0x80;
// DOS's codes the error numbers make something of.
inline constexpr std::uint16_t InvalidHandle = 6;
inline constexpr std::uint16_t FirstDeviceError = 19; // write-protected
inline constexpr std::uint16_t LastDeviceError = 31;  // general failure
inline constexpr std::uint16_t FailedOnCriticalError = 83;

[[nodiscard]] const FileServices& SystemFileServices();
void UseFileServices(const FileServices& services);

// ---- Parts of the host its tests reach ---------------------------------------

// The command tail split into words at every byte of 32 or below.
[[nodiscard]] Arguments SplitCommandTail(const char* tail, std::size_t length);
// The same, of the program's own command tail in its prefix.
[[nodiscard]] Arguments ProgramCommandLine();

} // namespace host::dos
