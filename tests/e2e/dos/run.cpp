// RUN.COM: runs a program and records how it ended, for the end-to-end
// cases under DOS.
//   RUN [/Hn] [/C] BASE PROGRAM [ARGUMENTS]
// BASE.OUT receives the program's standard output (handle 1); BASE.SCR the
// text screen after the run, characters and attributes row by row (the
// runner clears it first and writes the line RUN.COM at the top); BASE.ST
// one line: the EXEC error (0 when it ran), the exit code, the kind of
// ending (0 normal), and the DOS date as year, month and day. /Hn holds n
// more handles open (on NUL) while the program runs, so that the handle
// table fills; /C runs it with handle 1 closed instead (BASE.OUT is then
// empty). The arguments are handed over as typed.
#include "tests/e2e/dos/runner_calls.h"

#include <cstdint>

namespace {

// The runner's own command tail, copied out of the prefix.
char Tail[128];
std::uint8_t TailSize = 0;

struct [[gnu::packed]] ExecBlock {
    std::uint16_t Environment; // 0: a copy of ours
    std::uint16_t TailOffset, TailSegment;
    std::uint16_t Fcb1Offset, Fcb1Segment;
    std::uint16_t Fcb2Offset, Fcb2Segment;
};

ExecBlock Block;
char ChildTail[130];
// Two unopened FCBs with blank names, for programs that look at them.
char BlankFcb[2][37];
char Program[80];
char Base[72];
char Name[80];
std::uint8_t Screen[132 * 60 * 2];
std::uint16_t ExtraHandles[20];

std::uint16_t CodeSegment() {
    std::uint32_t segment = 0;
    asm volatile("movw %%cs, %w0" : "=r"(segment));
    return static_cast<std::uint16_t>(segment);
}

} // namespace

// Where the stack pointer is kept across EXEC: DOS 2 loses SS:SP there, and
// a real DOS promises nothing of the registers' upper halves.
extern "C" {
std::uint32_t RunnerSavedStack = 0;
}

namespace {

struct ExecResult {
    bool Failed;
    std::uint16_t Error;
};

ExecResult Exec() {
    std::uint32_t ax = 0x4B00;
    std::uint32_t bx = dos::Near(&Block);
    std::uint32_t dx = dos::Near(Program);
    std::uint32_t carry = 0;
    asm volatile("pushl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movl %%esp, %%cs:RunnerSavedStack\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bx\n\t"
                 "movw %%bx, %%ss\n\t"
                 "movl %%cs:RunnerSavedStack, %%esp\n\t"
                 "popw %%es\n\t"
                 "popw %%ds\n\t"
                 "popl %%ebp\n\t"
                 "setc %%cl\n\t"
                 "movzbl %%cl, %%ecx\n\t"
                 "cld"
                 : "+a"(ax), "+b"(bx), "+d"(dx), "=c"(carry)
                 :
                 : "esi", "edi", "memory", "cc");
    return {carry != 0, static_cast<std::uint16_t>(ax)};
}

constexpr bool Separates(char c) {
    return static_cast<std::uint8_t>(c) <= 32;
}

// The next word of the tail from position at, copied into into (at most
// size - 1 bytes and a zero); at is left after it.
std::uint8_t NextWord(std::uint8_t at, char* into, std::uint8_t size) {
    while (at < TailSize && Separates(Tail[at])) ++at;
    std::uint8_t length = 0;
    while (at < TailSize && !Separates(Tail[at])) {
        if (length + 1 < size) into[length++] = Tail[at];
        ++at;
    }
    into[length] = 0;
    return at;
}

char* Append(char* at, const char* text) {
    while (*text != 0) *at++ = *text++;
    *at = 0;
    return at;
}

char* AppendNumber(char* at, std::uint16_t value) {
    char digits[6];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0) *at++ = digits[--count];
    *at = 0;
    return at;
}

// BASE with the extension.
const char* BaseWith(const char* extension) {
    Append(Append(Name, Base), extension);
    return Name;
}

void WriteFile(const char* name, const std::uint8_t* bytes, std::uint16_t count) {
    const std::uint32_t handle = dos::Create(name);
    if ((handle & dos::Failed) != 0) return;
    dos::Write(static_cast<std::uint16_t>(handle), bytes, count);
    dos::Close(static_cast<std::uint16_t>(handle));
}

// Blanks in white on blue, the cursor at the top left, then the mark
// line: what a run that writes nothing leaves, whatever the case before it
// showed; a program that clears the screen removes the mark.
void ClearScreen(std::uint8_t rows, std::uint8_t columns) {
    std::uint32_t ax = 0x0600; // scroll the whole window: blank it
    std::uint32_t bx = 0x1F00; // in white on blue: not the colour DOS starts with
    std::uint32_t cx = 0;
    std::uint32_t dx = static_cast<std::uint32_t>((rows - 1) << 8 | (columns - 1));
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "movw $0x0200, %%ax\n\t"
                 "xorw %%bx, %%bx\n\t"
                 "xorw %%dx, %%dx\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "esi", "edi", "memory", "cc");
}

void WriteMark() {
    for (const char* c = "RUN.COM\r\n"; *c != 0; ++c) {
        std::uint32_t ax = 0x0E00u | static_cast<std::uint8_t>(*c); // teletype output
        std::uint32_t bx = 0;
        asm volatile("pushl %%ebp\n\t"
                     "int $0x10\n\t"
                     "popl %%ebp"
                     : "+a"(ax), "+b"(bx)
                     :
                     : "ecx", "edx", "esi", "edi", "memory", "cc");
    }
}

} // namespace

int main(int, char**) {
    TailSize = dos::TailLength();
    if (TailSize > 127) TailSize = 127;
    for (std::uint8_t i = 0; i < TailSize; ++i) Tail[i] = dos::TailByte(i);

    std::uint8_t at = 0;
    std::uint8_t extra = 0;
    bool closeOutput = false;
    for (;;) {
        char word[8];
        const std::uint8_t after = NextWord(at, word, sizeof word);
        if (word[0] != '/') break;
        if (word[1] == 'H' || word[1] == 'h') {
            extra = 0;
            for (const char* digit = word + 2; *digit >= '0' && *digit <= '9'; ++digit)
                extra = static_cast<std::uint8_t>(extra * 10 + (*digit - '0'));
        }
        if (word[1] == 'C' || word[1] == 'c') closeOutput = true;
        at = after;
    }
    at = NextWord(at, Base, sizeof Base);
    at = NextWord(at, Program, sizeof Program);
    if (Base[0] == 0 || Program[0] == 0) dos::Exit(2);

    // The rest, blank included, is the program's own tail.
    const std::uint8_t rest = static_cast<std::uint8_t>(TailSize - at);
    ChildTail[0] = static_cast<char>(rest);
    for (std::uint8_t i = 0; i < rest; ++i) ChildTail[1 + i] = Tail[at + i];
    ChildTail[1 + rest] = '\r';

    // A .COM program owns all memory; the child needs some of it back.
    dos::Int21({.Ax = 0x4A00, .Bx = 0x1000});

    const std::uint16_t segment = CodeSegment();
    for (auto& fcb : BlankFcb)
        for (std::uint8_t i = 1; i < 12; ++i) fcb[i] = ' ';
    Block = {0,       static_cast<std::uint16_t>(dos::Near(ChildTail)),
             segment, static_cast<std::uint16_t>(dos::Near(BlankFcb[0])),
             segment, static_cast<std::uint16_t>(dos::Near(BlankFcb[1])),
             segment};

    std::uint8_t held = 0;
    for (; held < extra && held < 20; ++held) {
        const std::uint32_t handle = dos::Open("NUL");
        if ((handle & dos::Failed) != 0) break;
        ExtraHandles[held] = static_cast<std::uint16_t>(handle);
    }

    const std::uint8_t columns = dos::PeekByte(0x40, 0x4A);
    std::uint8_t rows = static_cast<std::uint8_t>(dos::PeekByte(0x40, 0x84) + 1);
    if (rows < 25) rows = 25;
    ClearScreen(rows, columns);
    WriteMark();

    // Handle 1 goes to BASE.OUT for good: the runner writes nothing there,
    // and a copy kept to restore it would be one more handle the program
    // inherits.
    const std::uint32_t output = dos::Create(BaseWith(".OUT"));
    if ((output & dos::Failed) == 0) {
        dos::DuplicateOnto(static_cast<std::uint16_t>(output), 1);
        dos::Close(static_cast<std::uint16_t>(output));
    }
    if (closeOutput) dos::Close(1);
    const ExecResult result = Exec();
    while (held > 0) dos::Close(ExtraHandles[--held]);

    const dos::Registers ending = dos::Int21({.Ax = 0x4D00});

    std::uint16_t size = static_cast<std::uint16_t>(rows * columns * 2);
    if (size > sizeof Screen) size = sizeof Screen;
    for (std::uint16_t i = 0; i < size; ++i) Screen[i] = dos::PeekByte(0xB800, i);
    WriteFile(BaseWith(".SCR"), Screen, size);

    const dos::Date today = dos::Today();
    char line[48];
    char* end = AppendNumber(line, result.Failed ? result.Error : 0);
    end = AppendNumber(Append(end, " "), result.Failed ? 0 : (ending.Ax & 0xFF));
    end = AppendNumber(Append(end, " "), result.Failed ? 0 : ((ending.Ax >> 8) & 0xFF));
    end = AppendNumber(Append(end, " "), today.Year);
    end = AppendNumber(Append(end, " "), today.Month);
    end = AppendNumber(Append(end, " "), today.Day);
    end = Append(end, "\r\n");
    WriteFile(BaseWith(".ST"), reinterpret_cast<const std::uint8_t*>(line),
              static_cast<std::uint16_t>(end - line));
    return 0;
}
