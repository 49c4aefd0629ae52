// What the process sets up before it opens anything, and the command line,
// from the system's own wide one.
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

} // namespace host
