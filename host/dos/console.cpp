// The operator's screen is the text screen itself, through the BIOS: lines
// are written at the cursor as code page 437 glyphs (control bytes too),
// wrap at the right edge and scroll the screen at the bottom. Standard
// output carries only the answers to --help and --version and the run-time
// error report, so redirecting it captures them alone.
#include "host/dos/internal.h"

namespace host {

dos::Registers dos::Video(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    dos::Registers call;
    call.AX = ax;
    call.BX = bx;
    call.CX = cx;
    call.DX = dx;
    BiosInterrupt10(call);
    return call;
}

namespace {
using dos::Video;

struct Screen {
    std::uint8_t Page = 0;
    std::uint8_t Columns = 80;
    std::uint8_t Rows = 25;
    std::uint8_t Colour = 0x07; // the attribute under the cursor
    std::uint8_t Row = 0;
    std::uint8_t Column = 0;
};

Screen CurrentScreen() {
    Screen screen;
    const dos::Registers mode = Video(0x0F00);
    screen.Page = static_cast<std::uint8_t>(mode.BX >> 8);
    screen.Columns = static_cast<std::uint8_t>(mode.AX >> 8);
    // Adapters before the EGA leave DL alone: 25 rows.
    const dos::Registers font = Video(0x1130, 0, 0, 24);
    screen.Rows = static_cast<std::uint8_t>((font.DX & 0xFF) + 1);
    const dos::Registers cursor = Video(0x0300, std::uint16_t(screen.Page << 8));
    screen.Row = static_cast<std::uint8_t>(cursor.DX >> 8);
    screen.Column = static_cast<std::uint8_t>(cursor.DX & 0xFF);
    const dos::Registers cell = Video(0x0800, std::uint16_t(screen.Page << 8));
    screen.Colour = static_cast<std::uint8_t>(cell.AX >> 8);
    return screen;
}

void MoveCursor(const Screen& screen) {
    Video(0x0200, std::uint16_t(screen.Page << 8), 0,
          std::uint16_t(screen.Row << 8 | screen.Column));
}

// Blanks in the screen's colour over the rows from top on, or the whole
// window moved up by one row (scroll 1).
void Scroll(const Screen& screen, std::uint8_t lines) {
    Video(std::uint16_t(0x0600 | lines), std::uint16_t(screen.Colour << 8), 0,
          std::uint16_t((screen.Rows - 1) << 8 | (screen.Columns - 1)));
}

void NextRow(Screen& screen) {
    screen.Column = 0;
    if (screen.Row + 1 < screen.Rows) {
        ++screen.Row;
    } else {
        Scroll(screen, 1);
    }
}

void PutGlyph(Screen& screen, char ch) {
    MoveCursor(screen);
    // 0Ah stores the glyph and keeps the cell's colour; no byte is a control.
    Video(std::uint16_t(0x0A00 | static_cast<unsigned char>(ch)), std::uint16_t(screen.Page << 8),
          1);
    if (++screen.Column == screen.Columns) NextRow(screen);
}

// 0, or the error number of a write that failed or stored less.
std::uint16_t WriteStream(std::uint16_t handle, std::string_view text) {
    const dos::Outcome written =
        Calls.Write(handle, text.data(), static_cast<std::uint16_t>(text.size()));
    if (written.Error != 0) return ErrorNumberFor(written.Error, FileAction::Write, "");
    return written.Value < text.size() ? DiskFull : 0;
}

} // namespace

void ClearScreen() {
    Screen screen = CurrentScreen();
    Scroll(screen, 0);
    screen.Row = 0;
    screen.Column = 0;
    MoveCursor(screen);
}

void WriteScreenLine(const ScreenLine& line) {
    Screen screen = CurrentScreen();
    for (const std::string_view piece : line.Pieces())
        for (const char ch : piece) PutGlyph(screen, ch);
    NextRow(screen);
    MoveCursor(screen);
}

// The answer is what was asked for: unlike the screen, its loss fails the run.
std::uint16_t WriteOutputLine(std::string_view text) {
    const std::uint16_t error = WriteStream(1, text);
    return error != 0 ? error : WriteStream(1, "\r\n");
}

std::uint32_t dos::TickCount() {
    // 0040:006Ch, in one read with interrupts held off, so that the timer's
    // own update is never seen half made.
    std::uint32_t ticks = 0;
    asm volatile("pushfw\n\t"
                 "cli\n\t"
                 "pushw %%fs\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%fs\n\t"
                 "movl %%fs:0x6C, %0\n\t"
                 "popw %%fs\n\t"
                 "popfw"
                 : "=r"(ticks)
                 :
                 : "eax", "memory");
    return ticks;
}

// Names are upper case and a batch tests ERRORLEVEL; the command line has
// no quoting, so a quote would be part of the word.
const HelpWording Help = {.Command = "MOXTRU",
                          .ExitStatus = "ERRORLEVEL",
                          .HexadecimalDays = "$1E",
                          .SlashQuestionAsksForUsage = true,
                          .ManualPointer = "See MANUAL.TXT."};

namespace {

// The flags as they were; interrupts are on from here.
std::uint16_t InterruptsOn() {
    std::uint16_t flags = 0;
    asm volatile("pushfw\n\t"
                 "popw %0\n\t"
                 "sti"
                 : "=r"(flags)
                 :
                 : "memory");
    return flags;
}

void RestoreFlags(std::uint16_t flags) {
    asm volatile("pushw %0\n\t"
                 "popfw"
                 :
                 : "r"(flags)
                 : "memory", "cc");
}

} // namespace

void Pause(std::uint32_t milliseconds) {
    // The BIOS clock ticks 1,193,180 / 65,536 times a second; its count goes
    // back to 0 at midnight, after 1,573,040 ticks.
    constexpr std::uint32_t TicksPerDay = 0x1800B0;
    const std::uint32_t wanted = (milliseconds * 182u + 9999u) / 10000u;
    // The count moves only in the timer's interrupt: a wait entered with
    // interrupts off would never end, so they are on while it lasts and the
    // caller's flag comes back after.
    const std::uint16_t flags = InterruptsOn();
    const std::uint32_t start = dos::TickCount();
    std::uint32_t passed = 0;
    while (passed < wanted) {
        const std::uint32_t at = dos::TickCount();
        passed = at >= start ? at - start : at + TicksPerDay - start;
    }
    RestoreFlags(flags);
}

} // namespace host
