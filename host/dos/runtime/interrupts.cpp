// The interrupt calls of every DOS program of the project's. DOS, the BIOS
// and resident programs promise nothing about the high halves of the 32-bit
// registers, and some change DS, ES or BP: each routine saves them all
// around the call and reloads ESP's high half.
#include "host/dos/runtime/dos.h"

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
)");

namespace host::dos {

void WriteHandle(Registers& call, std::uint16_t handle, const void* bytes, std::uint16_t count) {
    call = Registers{}; // nothing written, no failure
    if (count == 0) return;
    call.AX = 0x4000;
    call.BX = handle;
    call.CX = count;
    call.DX = Offset(bytes);
    DosInterrupt21(call);
}

} // namespace host::dos
