// The only code that raises an interrupt or calls into the system's own
// code. DOS, the BIOS and resident programs promise nothing about the high
// halves of the 32-bit registers, and some change DS, ES or BP: each
// routine saves them all around the call and reloads ESP's high half.
#include "host/dos/dos.h"

#include <cstdlib>

extern "C" {
std::uint16_t CountryCaseMapAddress[2] = {0, 0};
std::uint8_t CriticalErrorAnswer = 3;
}

// Each takes the address of a Registers (cdecl, at 4(%esp)) and leaves the
// registers and flags after the call in it.
asm(R"(
    .macro interrupt name, number
    .text
    .globl \name
\name:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %ebp
    pushl %ebp
    movw 0(%ebp), %ax
    movw 2(%ebp), %bx
    movw 4(%ebp), %cx
    movw 6(%ebp), %dx
    movw 8(%ebp), %si
    movw 10(%ebp), %di
    int $\number
    movzwl %sp, %esp
    popl %ebp
    pushfw
    movw %ax, 0(%ebp)
    movw %bx, 2(%ebp)
    movw %cx, 4(%ebp)
    movw %dx, 6(%ebp)
    movw %si, 8(%ebp)
    movw %di, 10(%ebp)
    popw %ax
    movw %ax, 12(%ebp)
    popw %es
    popw %ds
    popal
    cld
    retl
    .endm

    interrupt DosInterrupt21, 0x21
    interrupt BiosInterrupt10, 0x10
    interrupt BiosInterrupt1A, 0x1A

    .globl CallCountryCaseMap
CallCountryCaseMap:
    pushal
    pushw %ds
    pushw %es
    movb 40(%esp), %al
    lcallw *CountryCaseMapAddress
    movzwl %sp, %esp
    popw %es
    popw %ds
    movb %al, 28(%esp)
    popal
    movzbl %al, %eax
    cld
    retl

    .globl FailCriticalError
FailCriticalError:
    pushw %di
    andw $0x00FF, %di
    addw $19, %di
    movw %di, %cs:CriticalErrorCode
    popw %di
    movb %cs:CriticalErrorAnswer, %al
    iretw
)");

namespace host::dos {

void WriteHandle(std::uint16_t handle, const char* bytes, std::uint16_t count) {
    Registers call;
    call.AX = 0x4000;
    call.BX = handle;
    call.CX = count;
    call.DX = Offset(bytes);
    if (count != 0) DosInterrupt21(call); // a write of nothing would cut a file short
}

void EndWithStatus(std::uint8_t status) {
    Registers call;
    call.AX = static_cast<std::uint16_t>(0x4C00u | status);
    DosInterrupt21(call);
    __builtin_unreachable();
}

} // namespace host::dos

// Reached only if a run-time error report were to return.
extern "C" void abort() noexcept {
    constexpr char Line[] = "Abnormal program termination\r\n";
    host::dos::WriteHandle(2, Line, sizeof Line - 1);
    host::dos::EndWithStatus(255);
}
