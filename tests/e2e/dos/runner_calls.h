// The DOS services that RUN.COM, SETDATE.COM and EAT.COM call beyond what
// the program under test uses (EXEC's end code, setting the date, staying
// resident, a handle duplicated onto another), each one call over the
// interrupt and the write of host/dos/runtime/dos.h. Tiny model: code, data
// and stack share one segment, so every near pointer is an offset in DS and
// ES.
#pragma once

#include "host/dos/runtime/dos.h"

#include <cstdint>

namespace dos {

// The registers as these programs fill them in: 32 bits wide for their
// arithmetic, of which DOS takes and gives back the low 16.
struct Registers {
    std::uint32_t Ax = 0;
    std::uint32_t Bx = 0;
    std::uint32_t Cx = 0;
    std::uint32_t Dx = 0;
    bool Carry = false;
};

inline Registers Int21(Registers r) {
    host::dos::Registers call;
    call.AX = static_cast<std::uint16_t>(r.Ax);
    call.BX = static_cast<std::uint16_t>(r.Bx);
    call.CX = static_cast<std::uint16_t>(r.Cx);
    call.DX = static_cast<std::uint16_t>(r.Dx);
    DosInterrupt21(call);
    return {call.AX, call.BX, call.CX, call.DX, host::dos::Failed(call)};
}

inline std::uint32_t Near(const void* pointer) {
    return host::dos::Offset(pointer);
}

// Each answers the handle or 0 for success, or 0x10000 | the DOS error code.
inline constexpr std::uint32_t Failed = 0x10000;

inline std::uint32_t Answer(const Registers& r) {
    return r.Carry ? (Failed | (r.Ax & 0xFFFF)) : (r.Ax & 0xFFFF);
}

inline std::uint32_t Create(const char* name) {
    return Answer(Int21({.Ax = 0x3C00, .Cx = 0, .Dx = Near(name)}));
}
inline std::uint32_t Open(const char* name) {
    return Answer(Int21({.Ax = 0x3D00, .Dx = Near(name)}));
}
inline std::uint32_t Write(std::uint16_t handle, const void* bytes, std::uint16_t count) {
    host::dos::Registers written;
    host::dos::WriteHandle(written, handle, bytes, count);
    return Answer({.Ax = written.AX, .Carry = host::dos::Failed(written)});
}
inline void Close(std::uint16_t handle) {
    Int21({.Ax = 0x3E00, .Bx = handle});
}
// Makes target another name of handle.
inline std::uint32_t DuplicateOnto(std::uint16_t handle, std::uint16_t target) {
    return Answer(Int21({.Ax = 0x4600, .Bx = handle, .Cx = target}));
}

struct Date {
    std::uint16_t Year;
    std::uint8_t Month;
    std::uint8_t Day;
};

inline Date Today() {
    const Registers r = Int21({.Ax = 0x2A00});
    return {static_cast<std::uint16_t>(r.Cx), static_cast<std::uint8_t>(r.Dx >> 8),
            static_cast<std::uint8_t>(r.Dx)};
}
// False when DOS refuses the date.
inline bool SetToday(Date date) {
    const Registers r = Int21({.Ax = 0x2B00,
                               .Cx = date.Year,
                               .Dx = static_cast<std::uint32_t>(date.Month << 8 | date.Day)});
    return (r.Ax & 0xFF) == 0;
}

[[noreturn]] inline void Exit(std::uint8_t status) {
    host::dos::EndWithStatus(status);
}

// A byte outside the program's segment: the screen, the BIOS data area.
inline std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t value = 0;
    asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%2), %0"
                 : "=q"(value)
                 : "r"(static_cast<std::uint32_t>(segment)), "r"(static_cast<std::uint32_t>(offset))
                 : "memory");
    return value;
}

// The command tail in the program segment prefix: a count, the text, a
// carriage return.
inline std::uint8_t TailLength() {
    return ProgramCommandTailLength;
}
inline char TailByte(std::uint8_t index) {
    return ProgramCommandTail[index];
}

} // namespace dos
