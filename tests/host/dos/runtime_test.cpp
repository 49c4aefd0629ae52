// The C functions and the start routine, as the DOS build compiles them.
#include "host/dos/internal.h"
#include "host/internal.h"
#include "tests/host/dos/check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The first byte of the BSS and the end of the image, from host/dos/com.ld.
extern "C" std::uint8_t ProgramBssStart[];
extern "C" std::uint8_t ProgramBssEnd[];

namespace dos_tests {
namespace {

// Through pointers the compiler cannot see through, so that each call is a
// call of the function itself and never a copy the compiler made up.
void* (*volatile Copy)(void*, const void*, std::size_t) = std::memcpy;
void* (*volatile Move)(void*, const void*, std::size_t) = std::memmove;
void* (*volatile Fill)(void*, int, std::size_t) = std::memset;
int (*volatile Compare)(const void*, const void*, std::size_t) = std::memcmp;
const void* (*volatile Find)(const void*, int, std::size_t) = std::memchr;
std::size_t (*volatile Length)(const char*) = std::strlen;

bool Holds(const std::uint8_t* bytes, const char* wanted, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != static_cast<std::uint8_t>(wanted[i])) return false;
    return true;
}

// A BSS a start that skipped the clearing would leave as the last program
// left it (DOSTEST.COM DIRTY fills it first).
volatile std::uint8_t Untouched[2048];

volatile int Seed = 41;
int Constructed = 0;
struct MadeAtStart {
    int Value;
    MadeAtStart() : Value(Seed + 1) { ++Constructed; }
};
MadeAtStart Made; // built by .init_array, before main

} // namespace

void DirtyMemory() {
    // From this program's BSS to below its stack.
    std::uint8_t here = 0;
    for (std::uint8_t* at = ProgramBssStart; at < &here - 256; ++at) *at = 0xAA;
}

void TheCFunctionsDoWhatTheCompilerExpects() {
    std::uint8_t area[16];
    for (std::uint8_t i = 0; i < 16; ++i) area[i] = static_cast<std::uint8_t>('a' + i);

    CHECK(Copy(area + 8, "XYZ", 3) == area + 8);
    CHECK(Holds(area, "abcdefghXYZlmnop", 16));
    CHECK(Copy(area, "Q", 0) == area);
    CHECK(Holds(area, "abcdefghXYZlmnop", 16));

    // Overlapping both ways, and no overlap at all.
    CHECK(Move(area + 1, area, 5) == area + 1);
    CHECK(Holds(area, "aabcdeghXYZlmnop", 16));
    CHECK(Move(area, area + 2, 5) == area);
    CHECK(Holds(area, "bcdegeghXYZlmnop", 16));
    CHECK(Move(area + 10, area, 3) == area + 10);
    CHECK(Holds(area, "bcdegeghXYbcdnop", 16));
    CHECK(Move(area + 15, area, 0) == area + 15);

    CHECK(Fill(area + 2, 0x1FF, 3) == area + 2); // the value is taken as a byte
    CHECK(area[1] == 'c' && area[2] == 0xFF && area[4] == 0xFF && area[5] == 'e');
    CHECK(Fill(area, 0, 0) == area && area[0] == 'b');

    struct {
        const char* Left;
        const char* Right;
        std::size_t Count;
        int Sign;
    } const comparisons[] = {
        {"abc", "abc", 3, 0}, {"abc", "abd", 3, -1},
        {"abd", "abc", 3, 1}, {"ab\x80", "ab\x01", 3, 1}, // bytes compare unsigned
        {"abc", "xyz", 0, 0},
    };
    for (const auto& c : comparisons) {
        const int got = Compare(c.Left, c.Right, c.Count);
        CHECK_EQ((got > 0) - (got < 0), c.Sign);
    }

    const char text[] = "log\x1A\xE9tail";
    CHECK(Find(text, 0x1A, sizeof text) == text + 3);
    CHECK(Find(text, 0xE9, sizeof text) == text + 4); // taken as a byte
    CHECK(Find(text, 'z', sizeof text) == nullptr);
    CHECK(Find(text, 'l', 0) == nullptr);

    CHECK_EQ(Length(""), 0u);
    CHECK_EQ(Length(text), 9u);
}

void TheStartRoutineClearsTheBssAndBuildsStatics() {
    bool cleared = true;
    for (const std::uint8_t byte : Untouched) cleared = cleared && byte == 0;
    CHECK(cleared);
    CHECK_EQ(Made.Value, 42);
    CHECK_EQ(Constructed, 1);

    std::uint32_t esp = 0;
    asm volatile("movl %%esp, %0" : "=r"(esp));
    CHECK_EQ(esp >> 16, 0u);
    // The image, then the BSS, below the stack.
    CHECK(reinterpret_cast<std::uintptr_t>(ProgramBssStart) >= 0x100);
    CHECK(reinterpret_cast<std::uintptr_t>(ProgramBssEnd) < esp);
}

void TheCriticalErrorHandlerKeepsTheCodeAndAnswersAsTold() {
    // The host's start-up makes its own handler the critical-error one,
    // and that answers "fail" (3).
    host::StartProcess();
    std::uint32_t vector = 0;
    asm volatile("pushw %%fs\n\t"
                 "xorw %%ax, %%ax\n\t"
                 "movw %%ax, %%fs\n\t"
                 "movl %%fs:0x90, %0\n\t"
                 "popw %%fs"
                 : "=b"(vector)
                 :
                 : "eax");
    std::uint16_t segment = 0;
    asm("movw %%cs, %0" : "=r"(segment));
    CHECK_EQ(vector & 0xFFFFu,
             host::dos::Offset(reinterpret_cast<const void*>(&FailCriticalError)));
    CHECK_EQ(vector >> 16, segment);
    // It answers "fail" (3), or "ignore" (0) on DOS 2, which has no "fail",
    // and keeps DOS's code of the failure (DI's low byte, from 19) for the
    // call that met it.
    for (const std::uint8_t given : {std::uint8_t{3}, std::uint8_t{0}}) {
        CriticalErrorAnswer = given;
        std::uint32_t answer = 0x0100; // a read on drive A:, what DOS would say
        std::uint32_t device = 0xAB02; // "drive not ready"
        asm volatile("int $0x24" : "+a"(answer), "+D"(device) : : "memory");
        CHECK_EQ(answer & 0xFFu, given);
        CHECK_EQ(device, 0xAB02u);
        CHECK_EQ(CriticalErrorCode, 21u);
    }
    CriticalErrorAnswer = 3;
    CriticalErrorCode = 0;
}

} // namespace dos_tests
