// The command line from the program segment prefix, and the ends of the
// process.
#include "host/dos/dos.h"
#include "host/internal.h"

// The prefix's command tail (host/dos/com.ld places them at 80h and 81h).
extern "C" const std::uint8_t ProgramCommandTailLength;
extern "C" const char ProgramCommandTail[127];

namespace host {
namespace dos {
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

void EndProcess(int status) {
    dos::AbandonReport();
    dos::EndWithStatus(static_cast<std::uint8_t>(status));
}

void RuntimeError(std::uint16_t number, std::uint32_t location) {
    char line[48];
    const std::size_t length = RuntimeErrorLine(line, number, location, "\r\n");
    // Nothing held for the program's files is flushed or closed; a report
    // written beside its name is removed, so the old one stays as it was.
    dos::AbandonReport();
    dos::WriteHandle(1, line, static_cast<std::uint16_t>(length));
    dos::EndWithStatus(static_cast<std::uint8_t>(number & 0xFFu));
}

} // namespace host
