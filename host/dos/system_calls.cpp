// The int 21h services as the DOS host calls them, each through the
// table Calls, which a test may replace to have DOS answer as it chooses.
#include "host/dos/internal.h"

namespace host {
namespace dos {
namespace {

// A device failure the critical-error handler met during the call (its
// code is cleared before each call) is the call's failure, whatever DOS
// made of the handler's answer: DOS 2 knows no "fail" and is told
// "ignore", so the call would seem to succeed.
Outcome Judged(const Registers& call) {
    if (CriticalErrorCode != 0) return {CriticalErrorCode, 0};
    if (Failed(call)) return {call.AX, 0};
    return {0, call.AX};
}

Outcome Call(Registers& call) {
    CriticalErrorCode = 0;
    DosInterrupt21(call);
    return Judged(call);
}

// The runtime's write, judged as the rest.
Outcome Write(std::uint16_t handle, const void* from, std::uint16_t count) {
    Registers call;
    CriticalErrorCode = 0;
    WriteHandle(call, handle, from, count);
    return Judged(call);
}

Outcome WithName(std::uint16_t ax, const char* name, std::uint16_t cx = 0,
                 const char* other = nullptr) {
    Registers call;
    call.AX = ax;
    call.CX = cx;
    call.DX = Offset(name);
    call.DI = Offset(other); // 56h's new name, at ES:DI
    return Call(call);
}

Outcome WithHandle(std::uint16_t ax, std::uint16_t handle, std::uint16_t cx = 0,
                   const void* buffer = nullptr) {
    Registers call;
    call.AX = ax;
    call.BX = handle;
    call.CX = cx;
    call.DX = Offset(buffer);
    return Call(call);
}

Outcome Attributes(const char* name) {
    Registers call;
    call.AX = 0x4300;
    call.DX = Offset(name);
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.CX};
}

Outcome DeviceInformation(std::uint16_t handle) {
    Registers call;
    call.AX = 0x4400;
    call.BX = handle;
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.DX};
}

Position Seek(std::uint16_t handle, std::uint8_t from, std::uint32_t offset) {
    Registers call;
    call.AX = static_cast<std::uint16_t>(0x4200 | from);
    call.BX = handle;
    call.CX = static_cast<std::uint16_t>(offset >> 16);
    call.DX = static_cast<std::uint16_t>(offset);
    const Outcome moved = Call(call);
    if (moved.Error != 0) return {moved.Error, 0};
    return {0, std::uint32_t{call.DX} << 16 | call.AX};
}

std::uint16_t Version() {
    Registers call;
    call.AX = 0x3000;
    DosInterrupt21(call);
    return static_cast<std::uint16_t>((call.AX & 0xFF) << 8 | call.AX >> 8);
}

std::uint8_t CurrentDrive() {
    Registers call;
    call.AX = 0x1900;
    DosInterrupt21(call);
    return static_cast<std::uint8_t>(call.AX & 0xFF);
}

// DOS writes the path into the buffer it is given at DS:SI.
// cppcheck-suppress constParameterCallback
Outcome CurrentDirectory(std::uint8_t drive, DirectoryPath& into) {
    Registers call;
    call.AX = 0x4700;
    call.DX = drive;
    call.SI = Offset(into);
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {};
}

Date Today() {
    Registers call;
    call.AX = 0x2A00;
    DosInterrupt21(call);
    return {call.CX, static_cast<std::uint8_t>(call.DX >> 8),
            static_cast<std::uint8_t>(call.DX & 0xFF)};
}

// DOS writes the information into the buffer it is given at DS:DX.
// cppcheck-suppress constParameterCallback
Outcome Country(CountryInformation& into) {
    Registers call;
    call.AX = 0x3800; // the current country
    call.DX = Offset(into);
    DosInterrupt21(call);
    if (Failed(call)) return {call.AX, 0};
    return {0, call.BX};
}

void SetInterruptVector(std::uint8_t number, const void* handler) {
    Registers call;
    call.AX = static_cast<std::uint16_t>(0x2500 | number);
    call.DX = Offset(handler);
    DosInterrupt21(call);
}

// DOS writes the canonical name into the buffer it is given at DS:DI.
// cppcheck-suppress constParameterCallback
Outcome TrueName(const char* name, CanonicalName& into) {
    Registers call;
    call.AX = 0x6000;
    call.SI = Offset(name);
    call.DI = Offset(into);
    return Call(call);
}

std::uint16_t ExtendedError() {
    Registers call;
    call.AX = 0x5900;
    DosInterrupt21(call);
    return call.AX;
}

constexpr SystemCalls Real = {
    [](const char* name) { return WithName(0x3C00, name); },
    [](const char* name, std::uint8_t mode) {
        return WithName(static_cast<std::uint16_t>(0x3D00 | mode), name);
    },
    [](std::uint16_t handle) { return WithHandle(0x3E00, handle); },
    [](std::uint16_t handle, void* into, std::uint16_t count) {
        return WithHandle(0x3F00, handle, count, into);
    },
    Write,
    Attributes,
    DeviceInformation,
    TrueName,
    ExtendedError,
    Seek,
    [](const char* name) { return WithName(0x4100, name); },
    [](const char* name, const char* newName) { return WithName(0x5600, name, 0, newName); },
    [](CanonicalName& into) { return WithName(0x5A00, into); },
    Version,
    CurrentDrive,
    CurrentDirectory,
    Today,
    Country,
    SetInterruptVector,
};

} // namespace
} // namespace dos

SystemCalls Calls = dos::Real;

const SystemCalls& RealSystemCalls() {
    return dos::Real;
}

void UseSystemCalls(const SystemCalls& calls) {
    Calls = calls;
}

} // namespace host
