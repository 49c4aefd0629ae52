/*
 * Collects what a run shows and answers in strings that a test can read back, and turns both ways
 * of ending a run into a thrown RunEnded. The strings, the pause count and the date are static
 * members of FakeHost, so they carry over from one run to the next until Reset is called.
 */
#include "tests/support/fake_host.h"

#include "host/internal.h"

#include <cstdio>

namespace testing_support {
namespace {

void Start() {}
void Clear() {
    FakeHost::Screen += "<clear>";
}
void Line(const host::ScreenLine& line) {
    for (const std::string_view piece : line.Pieces()) FakeHost::Screen += piece;
    FakeHost::Screen += '\n';
}
std::uint16_t Answer(std::string_view text) {
    FakeHost::Output += text;
    FakeHost::Output += '\n';
    return 0;
}
void Wait(std::uint32_t) {
    ++FakeHost::Pauses;
}
SystemDate Today() {
    return FakeHost::TodayIs;
}
CaseMapRoutine NoCountryMap() {
    return nullptr;
}
void End(int status) {
    throw RunEnded{status, ""};
}
void Fail(std::uint16_t number, std::uint32_t location) {
    // What the real report does besides its line: an unfinished file goes.
    host::DiscardUnfinished();
    char line[48];
    // The upper half of location is printed first: number 5 at 0x00120034 gives "Runtime error 005
    // at 0012:0034."
    std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", number, location >> 16,
                  location & 0xFFFFu);
    throw RunEnded{number, line};
}

} // namespace

const host::Services& FakeHost::Services() {
    // Entries are matched by position, so their order matters.
    static const host::Services Fake = {Start, Clear,        Line, Wait, Answer,
                                        Today, NoCountryMap, End,  Fail};
    return Fake;
}

void FakeHost::Reset() {
    Screen.clear();
    Output.clear();
    TodayIs = {2026, 12, 22};
    Pauses = 0;
}

RunState FakeRun(std::span<std::uint8_t> logBuffer) {
    RunState run;
    run.Host = &FakeHost::Services();
    run.Reader.Buffer = logBuffer;
    run.ColourStep = 1;
    return run;
}

} // namespace testing_support
