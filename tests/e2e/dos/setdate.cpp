// SETDATE.COM: sets the DOS date for the end-to-end cases under DOS.
//   SETDATE YYYY MM DD
// Exit code 0 when DOS took the date, 1 when it refused it, 2 when the
// command line is not three numbers.
#include "tests/e2e/dos/runner_calls.h"

#include <cstdint>

int main(int, char**) {
    std::uint16_t values[3] = {};
    std::uint8_t found = 0;
    bool inNumber = false;
    const std::uint8_t length = dos::TailLength();
    for (std::uint8_t i = 0; i < length && i < 127; ++i) {
        const char c = dos::TailByte(i);
        if (c >= '0' && c <= '9') {
            if (!inNumber && found == 3) dos::Exit(2);
            if (!inNumber) ++found;
            inNumber = true;
            values[found - 1] = static_cast<std::uint16_t>(values[found - 1] * 10 + (c - '0'));
        } else if (static_cast<std::uint8_t>(c) <= 32) {
            inNumber = false;
        } else {
            dos::Exit(2);
        }
    }
    if (found != 3 || values[1] > 255 || values[2] > 255) dos::Exit(2);
    return dos::SetToday({values[0], static_cast<std::uint8_t>(values[1]),
                          static_cast<std::uint8_t>(values[2])})
               ? 0
               : 1;
}
