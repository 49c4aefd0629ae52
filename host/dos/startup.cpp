// What the process sets up before it opens anything, and the command line
// it was given.
//
// A critical-error handler fails the operation, so a write-protected disk
// or an empty drive gives its error number instead of DOS's "Abort, Retry,
// Fail?". DOS puts the caller's handler back when the process ends.
#include "host/dos/internal.h"

extern "C" {
std::uint16_t CriticalErrorCode = 0;
std::uint8_t CriticalErrorAnswer = 3;
}

// Entered by DOS with the device's error in DI's low byte; the data
// segment is whatever DOS's own is, so both variables are reached through
// CS, which is the program's one segment.
asm(R"(
    .text
    .globl FailCriticalError
FailCriticalError:
    pushw %di
    andw $0x00FF, %di
    addw $19, %di
    movw %di, %cs:CriticalErrorCode
    popw %di
    movb %cs:CriticalErrorAnswer, %al
    iretw
)");

namespace host {
namespace {

std::uint16_t KeptVersion = 0;

} // namespace

// The version is asked here alone: what the host does by it (the handler's
// answer, the services of DOS 3, the country's routine) is decided by one
// answer for the whole run.
void StartProcess() {
    KeptVersion = Calls.Version();
    CriticalErrorAnswer = KeptVersion < 0x0300 ? std::uint8_t{0} : std::uint8_t{3};
    Calls.SetInterruptVector(0x24, reinterpret_cast<const void*>(&FailCriticalError));
}

namespace dos {

std::uint16_t DosVersion() {
    return KeptVersion;
}

namespace {

// At most 127 bytes, so at most 64 words, each ended by a zero.
char TailWords[128 + 1];
const char* WordStarts[64];

constexpr bool Separates(char ch) {
    return static_cast<unsigned char>(ch) <= 32;
}

} // namespace

Arguments SplitCommandTail(const char* tail, std::size_t length) {
    if (length > sizeof TailWords - 1) length = sizeof TailWords - 1;
    for (std::size_t at = 0; at < length; ++at)
        if (tail[at] == '\r') length = at;
    int count = 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < length;) {
        if (Separates(tail[at])) {
            ++at;
            continue;
        }
        WordStarts[count++] = TailWords + used;
        while (at < length && !Separates(tail[at])) TailWords[used++] = tail[at++];
        TailWords[used++] = '\0';
    }
    return {count, WordStarts};
}

Arguments ProgramCommandLine() {
    // Read within the segment: the length DOS gives is at most 127, and the
    // tail ends at its carriage return even if the length says more.
    std::size_t length = ProgramCommandTailLength;
    if (length > sizeof ProgramCommandTail) length = sizeof ProgramCommandTail;
    return SplitCommandTail(ProgramCommandTail, length);
}

} // namespace dos

Arguments CommandLine(int, char**) {
    return dos::ProgramCommandLine();
}

} // namespace host
