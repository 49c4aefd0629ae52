// The entry of every DOS program of the project's, at offset 100h of its
// segment (host/dos/com.ld tells how one is linked). In order: refuse a
// processor older than the 386 and a DOS older than 3.3, in code that runs
// on any of them; refuse a segment with too little room for the stack; make
// ESP's high half zero, as DOS promises only SP; clear the BSS; run the
// constructors of .init_array; call main(0, nullptr); end the process with
// main's result as its status.
//
// The refusals are one line on standard output and status 2 (DOS 1 knows
// no status and is left through int 20h); a segment too small ends with 8,
// DOS's number for too little memory.
//
// Another DOS program of the project's (a test runner) gets all of this by
// defining int main(int, char**) and being linked with moxtru_dos_runtime
// through host/dos/com.ld: cmake/dos-build.cmake's moxtru_dos_program(TARGET
// NAME) does it and makes NAME.COM.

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
    jmp 8f
2:  movb $0x30, %ah
    int $0x21
    cmpb $2, %al
    jb 9f
    xchgb %al, %ah
    cmpw $0x031E, %ax
    jae 3f
    movw $ProgramNeedsDos33, %dx
8:  movb $0x09, %ah
    int $0x21
    movw $0x4C02, %ax
    int $0x21
9:  movw $ProgramNeedsDos33, %dx
    movb $0x09, %ah
    int $0x21
    int $0x20
3:  cmpw $ProgramStackLimit, %sp
    jae 4f
    movw $ProgramNeedsMemory, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C08, %ax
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
6:  subl $8, %esp
    pushl $0
    pushl $0
    calll _Z4mainiPPc
    movb $0x4C, %ah
    int $0x21

ProgramNeeds386:
    .ascii "This program needs a 386 or later.\r\n$"
ProgramNeedsDos33:
    .ascii "This program needs DOS 3.3 or later.\r\n$"
ProgramNeedsMemory:
    .ascii "Not enough memory for this program.\r\n$"
    .text
)");
