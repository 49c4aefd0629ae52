// Start-up, the command line, and the ends of the process.
#include "host/internal.h"
#include "host/windows/text.h"

#include <windows.h>

// The C run-time's own split of the wide command line, by its rules.
extern "C" int __wgetmainargs(int* count, wchar_t*** words, wchar_t*** environment, int globbing,
                              int* startInfo);

namespace host {
namespace {

// The words as UTF-8; the command line holds at most 32767 characters.
char WordText[4 * WideCapacity];
const char* WordStarts[WideCapacity / 2];

} // namespace

void StartProcess() {
    // A failed file operation reports its error; no window asks the operator.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

Arguments CommandLine(int, char**) {
    int count = 0;
    wchar_t** words = nullptr;
    wchar_t** environment = nullptr;
    int startInfo = 0;
    if (__wgetmainargs(&count, &words, &environment, 0, &startInfo) != 0 || count < 1) return {};
    std::size_t used = 0;
    int kept = 0;
    for (int i = 1; i < count && kept < static_cast<int>(sizeof WordStarts / sizeof *WordStarts);
         ++i) {
        const int made =
            ::WideCharToMultiByte(CP_UTF8, 0, words[i], -1, WordText + used,
                                  static_cast<int>(sizeof WordText - used), nullptr, nullptr);
        if (made <= 0) break;
        WordStarts[kept++] = WordText + used;
        used += static_cast<std::size_t>(made);
    }
    return {kept, WordStarts};
}

void EndProcess(int status) {
    ::ExitProcess(static_cast<UINT>(status));
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    char line[48];
    const std::size_t length = RuntimeErrorLine(line, number, location, "\r\n");
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        ::WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
    // At once: nothing held for the program's files is flushed or closed.
    ::ExitProcess(number & 0xFFu);
}

} // namespace host
