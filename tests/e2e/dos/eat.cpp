// EAT.COM: stays resident holding all the memory it was given but the
// number of KiB its command tail names (100 if none), so that the next
// program starts with little conventional memory.
#include "tests/e2e/dos/runner_calls.h"

#include <cstdint>

int main(int, char**) {
    std::uint32_t left = 0;
    for (std::uint8_t i = 0; i < dos::TailLength(); ++i) {
        const char ch = dos::TailByte(i);
        if (ch >= '0' && ch <= '9') left = left * 10 + static_cast<std::uint32_t>(ch - '0');
    }
    if (left == 0) left = 100;
    std::uint32_t segment = 0;
    asm volatile("movw %%cs, %w0" : "=r"(segment));
    // The prefix's word at 2: the paragraph past the memory given.
    const auto here = static_cast<std::uint16_t>(segment);
    const std::uint32_t top =
        std::uint32_t{dos::PeekByte(here, 2)} | std::uint32_t{dos::PeekByte(here, 3)} << 8;
    const std::uint32_t kept = top - (segment & 0xFFFF) - left * 64;
    dos::Int21({.Ax = 0x3100, .Dx = kept});
    return 1;
}
