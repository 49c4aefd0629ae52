// The screen, the pause and the date as DOS and the BIOS give them: what
// the host leaves on the screen is read back cell by cell.
#include "host/dos/internal.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

#include <string_view>

namespace dos_tests {
namespace {

using host::dos::Video;

void MoveCursor(unsigned row, unsigned column) {
    Video(0x0200, 0, 0, static_cast<std::uint16_t>(row << 8 | column));
}

struct Cell {
    std::uint8_t Glyph;
    std::uint8_t Colour;
};

Cell CellAt(unsigned row, unsigned column) {
    MoveCursor(row, column);
    const host::dos::Registers read = Video(0x0800);
    return {static_cast<std::uint8_t>(read.AX & 0xFF), static_cast<std::uint8_t>(read.AX >> 8)};
}

std::uint16_t Cursor() {
    return Video(0x0300).DX;
}

bool RowHolds(unsigned row, std::string_view text) {
    const std::uint16_t cursor = Cursor();
    bool holds = true;
    for (unsigned column = 0; column < text.size(); ++column)
        holds = holds && CellAt(row, column).Glyph == static_cast<std::uint8_t>(text[column]);
    Video(0x0200, 0, 0, cursor);
    return holds;
}

std::uint32_t Ticks() {
    host::dos::Registers call;
    BiosInterrupt1A(call);
    return std::uint32_t{call.CX} << 16 | call.DX;
}

// A BIOS's time of day (int 1Ah, 00h): the count, and the midnight flag,
// which it clears as it answers; DOS advances its date by that flag.
asm(R"(
    .text
FakeTimeOfDay:
    pushw %ds
    pushw $0x40
    popw %ds
    movw 0x6C, %dx
    movw 0x6E, %cx
    movb 0x70, %al
    movb $0, 0x70
    popw %ds
    iretw
)");
extern "C" void FakeTimeOfDay();

// Swaps the vector of int 1Ah for a far address; the old one.
std::uint32_t SwapTimeVector(std::uint32_t vector) {
    asm volatile("pushfw\n\t"
                 "cli\n\t"
                 "pushw %%fs\n\t"
                 "xorw %%ax, %%ax\n\t"
                 "movw %%ax, %%fs\n\t"
                 "xchgl %%fs:0x68, %0\n\t"
                 "popw %%fs\n\t"
                 "popfw"
                 : "+r"(vector)
                 :
                 : "eax", "memory");
    return vector;
}

void SetMidnightFlag(std::uint8_t flag) {
    asm volatile("pushw %%fs\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%fs\n\t"
                 "movb %0, %%fs:0x70\n\t"
                 "popw %%fs"
                 :
                 : "q"(flag)
                 : "eax", "memory");
}

std::uint8_t MidnightFlag() {
    std::uint8_t flag = 0;
    asm volatile("pushw %%fs\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%fs\n\t"
                 "movb %%fs:0x70, %0\n\t"
                 "popw %%fs"
                 : "=q"(flag)
                 :
                 : "eax", "memory");
    return flag;
}

constexpr std::uint16_t InterruptFlag = 0x0200;

std::uint16_t Flags() {
    std::uint16_t flags = 0;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags) : : "memory");
    return flags;
}

// A pause entered with interrupts off, as a caller that holds them off
// would enter it: the ticks it waited and the flags it left.
struct HeldOffPause {
    std::uint32_t Passed;
    std::uint16_t FlagsAfter;
};

HeldOffPause PauseWithInterruptsOff(std::uint32_t milliseconds) {
    const std::uint32_t before = Ticks();
    asm volatile("cli" ::: "memory");
    host::Pause(milliseconds);
    const std::uint16_t after = Flags();
    asm volatile("sti" ::: "memory");
    return {Ticks() - before, after};
}

} // namespace

void TheScreenIsClearedInTheColourUnderTheCursor() {
    MoveCursor(5, 5);
    Video(0x0900 | 'Z', 0x1E, 1);
    host::ClearScreen();
    CHECK_EQ(Cursor(), 0u);
    const unsigned rows = (Video(0x1130, 0, 0, 24).DX & 0xFF) + 1u;
    bool blank = true;
    for (const auto& [row, column] : {std::pair{0u, 0u}, {5u, 5u}, {rows - 1, 79u}, {12u, 40u}}) {
        const Cell cell = CellAt(row, column);
        blank = blank && cell.Glyph == ' ' && cell.Colour == 0x1E;
    }
    CHECK(blank);
    MoveCursor(0, 0);
}

void ScreenLinesShowEveryByteWrapAndScroll() {
    // Every byte is a glyph: a bell, a carriage return and a shade alike.
    host::ClearScreen();
    const unsigned rows = (Video(0x1130, 0, 0, 24).DX & 0xFF) + 1u;
    host::WriteScreenLine({"ab", "\x07\x0D\xB1", ""});
    CHECK(RowHolds(0, "ab\x07\x0D\xB1 "));
    CHECK_EQ(Cursor(), 0x0100u);
    CHECK_EQ(CellAt(0, 1).Colour, 0x1E);
    MoveCursor(1, 0);

    // A line longer than the screen is wide goes on on the next row.
    char wide[85];
    for (std::size_t i = 0; i < sizeof wide; ++i) wide[i] = static_cast<char>('0' + i % 10);
    host::WriteScreenLine({std::string_view(wide, sizeof wide)});
    CHECK(RowHolds(1, {wide, 80}));
    CHECK(RowHolds(2, "01234 "));
    CHECK_EQ(Cursor(), 0x0300u);
    MoveCursor(3, 0);

    // A line on the last row moves the screen up.
    MoveCursor(rows - 1, 0);
    host::WriteScreenLine({"bottom"});
    CHECK(RowHolds(rows - 2, "bottom"));
    CHECK(RowHolds(rows - 1, "      "));
    CHECK(RowHolds(0, {wide, 80}));
    CHECK_EQ(Cursor(), (rows - 1) << 8);
    MoveCursor(rows - 1, 0);
    host::ClearScreen();
}

void APauseLastsItsTimeByTheBiosClock() {
    // A second: 18.2 ticks.
    const std::uint32_t before = Ticks();
    host::Pause(1000);
    const std::uint32_t passed = Ticks() - before;
    CHECK(passed >= 18 && passed <= 40);
    // The pause gives back the flag it was entered with, here set.
    CHECK((Flags() & InterruptFlag) != 0);
}

// Entered with interrupts off, the clock still moves and the pause ends on
// time, leaving them off.
void APauseEnteredWithInterruptsOffEndsOnTimeAndLeavesThemOff() {
    const HeldOffPause heldOff = PauseWithInterruptsOff(500);
    CHECK(heldOff.Passed >= 9 && heldOff.Passed <= 30);
    CHECK_EQ(heldOff.FlagsAfter & InterruptFlag, std::uint16_t{0});
}

void APauseOverMidnightLeavesTheFlagForDos() {
    std::uint16_t segment = 0;
    asm("movw %%cs, %0" : "=r"(segment));
    const std::uint32_t bios =
        SwapTimeVector(std::uint32_t{segment} << 16 |
                       host::dos::Offset(reinterpret_cast<const void*>(&FakeTimeOfDay)));
    SetMidnightFlag(1);
    host::Pause(120);
    const std::uint8_t flag = MidnightFlag();
    SetMidnightFlag(0);
    SwapTimeVector(bios);
    CHECK_EQ(flag, 1u);
}

void TodayIsTheDateDosWasSet() {
    host::dos::Registers set;
    set.AX = 0x2B00;
    set.CX = 2001;
    set.DX = 2 << 8 | 3;
    DosInterrupt21(set);
    CHECK_EQ(set.AX & 0xFFu, 0u);
    const SystemDate today = host::LocalToday();
    CHECK(today.Year == 2001 && today.Month == 2 && today.Day == 3);
}

} // namespace dos_tests
