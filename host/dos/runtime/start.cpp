// The entry of every DOS program of the project's, at offset 100h of its
// segment (host/dos/com.ld tells how one is linked). In order: refuse a
// processor older than the 386 and a DOS older than 2.0, in code that runs
// on any of them; refuse a memory block short of the whole 64 KiB segment,
// and a segment with too little room for the stack; make
// ESP's high half zero, as DOS promises only SP; clear the BSS; run the
// constructors of .init_array; call main(0, nullptr) through ProgramMain;
// end the process with main's result as its status.
//
// The refusals are one line on standard output and status 2 (DOS 1 knows
// no status and is left through int 20h); too little memory ends with 8,
// DOS's number for it.
//
// Another DOS program of the project's (a test runner) gets all of this by
// defining int main(int, char**) and being linked with moxtru_dos_runtime
// through host/dos/com.ld: cmake/dos-build.cmake's moxtru_dos_program(TARGET
// NAME) does it and makes NAME.COM.
#include "host/dos/runtime/dos.h"

asm(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    .code16
    # A 8086 keeps flag bits 12..15 set, a 286 in real mode keeps them clear.
    pushf
    pushf
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    orw $0xF000, %cx
    pushw %cx
    popf
    pushf
    popw %ax
    popf
    testw $0xF000, %ax
    jnz 2f
1:  movw $ProgramNeeds386, %dx
    movw $0x4C02, %bx
    jmp 8f
2:  movb $0x30, %ah
    int $0x21
    cmpb $2, %al
    jae 3f
    movw $ProgramNeedsDos2, %dx
    movb $0x09, %ah
    int $0x21
    int $0x20
    # The whole segment must be the program's: DOS may start a .COM with SP
    # at the segment's top in a block that ends below it. The prefix gives
    # the paragraph past the block, the block's header (a paragraph below
    # the prefix) its size; either short of 64 KiB is too little.
3:  movw %cs, %bx
    movw 0x0002, %ax
    subw %bx, %ax
    cmpw $0x1000, %ax
    jb 7f
    decw %bx
    movw %bx, %es
    cmpw $0x1000, %es:0x0003
    jb 7f
    pushw %cs
    popw %es
    cmpw $ProgramStackLimit, %sp
    jae 4f
7:  pushw %cs
    popw %es
    movw $ProgramNeedsMemory, %dx
    movw $0x4C08, %bx
8:  movb $0x09, %ah
    int $0x21
    movw %bx, %ax
    int $0x21
    .code16gcc
4:  cld
    movzwl %sp, %esp
    andl $0xFFF0, %esp
    movl $ProgramBssStart, %edi
    movl $ProgramBssEnd, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    rep stosb
    movl $ProgramInitStart, %esi
5:  cmpl $ProgramInitEnd, %esi
    jae 6f
    calll *(%esi)
    addl $4, %esi
    jmp 5b
6:  calll ProgramMain

ProgramNeeds386:
    .ascii "This program needs a 386 or later.\r\n$"
ProgramNeedsDos2:
    .ascii "This program needs DOS 2.0 or later.\r\n$"
ProgramNeedsMemory:
    .ascii "Not enough memory for this program.\r\n$"
    .text
)");

// Every program's own. The build is freestanding, where main is a function
// like any other, mangled as C++ names are: the start routine reaches it
// through this entry, whose name is C's.
// NOLINTNEXTLINE(readability-identifier-naming): the name is C++'s own.
int main(int count, char** words);

extern "C" [[noreturn]] void ProgramMain() {
    host::dos::EndWithStatus(static_cast<std::uint8_t>(main(0, nullptr)));
}
