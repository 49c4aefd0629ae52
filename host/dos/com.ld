/* A tiny-model DOS program (.COM): code, data, BSS and the stack share one
 * 64 KiB segment, and DOS loads the file at offset 100h, after the program
 * segment prefix. The ELF this script links is turned into the .COM by
 * `objcopy -O binary`; the BSS is not in the file, the start routine clears it.
 *
 * Any DOS program of the project's (a test runner, a date setter) is linked
 * the same way: compile it with the flags of cmake/toolchains/i386-dos.cmake,
 * give it an ordinary `int main(int, char**)` (both arguments are 0 and null;
 * the command tail is read from the prefix), link it with the library
 * moxtru_dos_runtime (host/dos/runtime/, interface dos.h: the start routine
 * start.cpp, the C functions cfunctions.cpp, the interrupt calls and the one
 * write interrupts.cpp) and
 *     -nostdlib -static -fuse-ld=lld -Wl,-T,host/dos/com.ld
 * then `objcopy -O binary` the result into NAME.COM. The CMake function
 * moxtru_dos_program (cmake/dos-build.cmake) does all of it.
 *
 * DOS sets SP to the top of the segment. The stack is given StackReserve
 * bytes below it (a full run needs about 2 KB); the link fails when the
 * program no longer leaves that much, as nothing else would notice: DOS
 * loads a .COM of any size below 64 KiB without a word.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

StackReserve = 0x2000;
SegmentEnd = 0x10000;

/* The program segment prefix, at offset 0 of the segment: the command
 * tail's length and its text. */
ProgramCommandTailLength = 0x80;
ProgramCommandTail = 0x81;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .init_array : {
        ProgramInitStart = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        ProgramInitEnd = .;
    }
    .bss (NOLOAD) : ALIGN(4) {
        ProgramBssStart = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        ProgramBssEnd = .;
    }
    ProgramStackLimit = ProgramBssEnd + StackReserve;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) }
}

ASSERT(ProgramStackLimit <= SegmentEnd - 0x10,
       "the program no longer fits its 64 KiB segment with the stack it needs")
