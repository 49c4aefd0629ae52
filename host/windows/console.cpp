// The operator's screen is the standard error handle. On a console, lines
// go out as UTF-16, so names show as typed, and the screen is cleared and
// the banner held; redirected, lines are bytes of the OEM code page. Every
// line ends in CR LF and is handed over in one write.
#include "host/internal.h"
#include "host/windows/text.h"

#include <windows.h>

namespace host {
namespace {

HANDLE Screen() {
    return ::GetStdHandle(STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// A line is at most one argument and a few fixed words.
wchar_t WideLine[2 * WideCapacity];
char ByteLine[6 * WideCapacity];

// The pieces as one UTF-16 line ended by CR LF; its length.
std::size_t WideFrom(const ScreenLine& pieces) {
    std::size_t length = 0;
    for (const std::string_view piece : pieces.Pieces()) {
        std::size_t made = 0;
        if (!ToWide(piece, WideLine + length, sizeof WideLine / sizeof *WideLine - length - 2,
                    made))
            break; // a line longer than any argument can make is cut
        length += made;
    }
    WideLine[length++] = L'\r';
    WideLine[length++] = L'\n';
    return length;
}

// A missing or closed handle swallows what is written to it; otherwise 0 or
// the error number of the write.
std::uint16_t WriteStream(HANDLE handle, const char* bytes, std::size_t count) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    if (!::WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr))
        return ErrorNumberFor(static_cast<int>(::GetLastError()), FileAction::Write, "");
    return written < count ? DiskFull : 0;
}

} // namespace

void ClearScreen() {
    const HANDLE screen = Screen();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!IsConsole(screen) || !::GetConsoleScreenBufferInfo(screen, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(screen, L' ', cells, COORD{0, 0}, &done);
    ::FillConsoleOutputAttribute(screen, info.wAttributes, cells, COORD{0, 0}, &done);
    ::SetConsoleCursorPosition(screen, COORD{0, 0});
}

void WriteScreenLine(const ScreenLine& line) {
    const HANDLE screen = Screen();
    const std::size_t length = WideFrom(line);
    if (IsConsole(screen)) {
        DWORD written = 0;
        ::WriteConsoleW(screen, WideLine, static_cast<DWORD>(length), &written, nullptr);
        return;
    }
    // A screen that cannot be written to is no reason to stop the run.
    [[maybe_unused]] const std::uint16_t ignored =
        WriteStream(screen, ByteLine, ToOem(WideLine, length, ByteLine, sizeof ByteLine));
}

// The answer is what was asked for: unlike the screen, its loss fails the run.
std::uint16_t WriteOutputLine(std::string_view text) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // Where the screen would swallow the line, the answer is lost: a failure.
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return ErrorNumberFor(ERROR_INVALID_HANDLE, FileAction::Write, "");
    const std::size_t length = WideFrom({text});
    return WriteStream(out, ByteLine, ToOem(WideLine, length, ByteLine, sizeof ByteLine));
}

// The manual page is no part of a Windows system; the zip has it as text.
// cmd hands a quoted word over with its quotes, and a $ needs none.
const HelpWording Help = {.Command = "moxtru",
                          .ExitStatus = "Exit status",
                          .HexadecimalDays = "$1E",
                          .SlashQuestionAsksForUsage = true,
                          .ManualPointer = "See moxtru-manual.txt, beside moxtru.exe."};

void Pause(std::uint32_t milliseconds) {
    // With no console there is no banner to hold.
    if (IsConsole(Screen())) ::Sleep(milliseconds);
}

} // namespace host
