// DOSTEST.COM: the DOS host's own tests, run by tests/host/dos/dosbox-run
// inside DOSBox. Its command tail is checked too, so it is run as
//     DOSTEST.COM CHECK  ALL   WORDS
// and, before that, as DOSTEST.COM DIRTY, which fills the memory above
// its image so that the next start has a BSS to clear.
#include "host/dos/internal.h"
#include "tests/host/dos/check.h"

#include <string_view>

namespace dos_tests {

void CFunctionSuite();
void StartSuite();
void CommandTailSuite();
void ErrorNumberSuite();
void FileSuite();
void ReplaceSuite();
void CountrySuite();
void RealServicesSuite();
void ConsoleSuite();
void DirtyMemory();

namespace {

constexpr Suite Suites[] = {
    {"C functions", CFunctionSuite},
    {"start routine", StartSuite},
    {"command tail", CommandTailSuite},
    {"error numbers", ErrorNumberSuite},
    {"text files", FileSuite},
    {"reports written beside", ReplaceSuite},
    {"country case map", CountrySuite},
    {"DOS file services", RealServicesSuite},
    {"screen, pause and date", ConsoleSuite},
};

int Checks = 0;
int Failures = 0;

void Out(std::string_view text) {
    host::dos::Registers call;
    host::dos::WriteHandle(call, 1, text.data(), static_cast<std::uint16_t>(text.size()));
}

void OutNumber(std::uint32_t number) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    char shown[10];
    for (int i = 0; i < count; ++i) shown[i] = digits[count - 1 - i];
    Out({shown, static_cast<std::size_t>(count)});
}

} // namespace

bool Record(bool held, const char* what, const char* file, int line, std::uint32_t got,
            std::uint32_t wanted, bool numbers) {
    ++Checks;
    if (held) return true;
    ++Failures;
    Out("FAILED ");
    Out(file);
    Out(":");
    OutNumber(static_cast<std::uint32_t>(line));
    Out(": ");
    Out(what);
    if (numbers) {
        Out(" (got ");
        OutNumber(got);
        Out(", wanted ");
        OutNumber(wanted);
        Out(")");
    }
    Out("\r\n");
    return false;
}

void Note(std::string_view text) {
    Out(text);
    Out("\r\n");
}

void Note(std::string_view text, std::uint32_t number) {
    Out(text);
    OutNumber(number);
    Out("\r\n");
}

} // namespace dos_tests

int main(int, char**) {
    using namespace dos_tests;
    const host::Arguments words = host::dos::ProgramCommandLine();
    if (words.Count == 1 && std::string_view(words.Words[0]) == "DIRTY") {
        DirtyMemory();
        return 0;
    }
    for (const Suite& suite : Suites) {
        const int failedBefore = Failures;
        suite.Run();
        Out(Failures == failedBefore ? "ok     " : "FAILED ");
        Out(suite.Name);
        Out("\r\n");
    }
    OutNumber(static_cast<std::uint32_t>(Checks));
    Out(" checks, ");
    OutNumber(static_cast<std::uint32_t>(Failures));
    Out(" failed\r\n");
    Out(Failures == 0 ? "ALL PASSED\r\n" : "SOME FAILED\r\n");
    return Failures == 0 ? 0 : 1;
}
