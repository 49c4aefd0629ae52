// The run-time error report's line, put together digit by digit: no host
// needs a formatting library for it.
#include "host/internal.h"

namespace host {
namespace {

char* PutDecimal(char* at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    return at + digits;
}

char* PutHex(char* at, unsigned value) {
    constexpr char Digits[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i, value >>= 4) at[i] = Digits[value & 0xFu];
    return at + 4;
}

char* Put(char* at, const char* text) {
    while (*text != '\0') *at++ = *text++;
    return at;
}

} // namespace

std::size_t RuntimeErrorLine(char (&line)[48], std::uint16_t number, std::uint32_t location,
                             const char* lineEnd) {
    char* at = Put(line, "Runtime error ");
    // Three digits, or all of them for a number above 999.
    at = PutDecimal(at, number, number > 9999 ? 5 : number > 999 ? 4 : 3);
    at = Put(at, " at ");
    at = PutHex(at, (location >> 16) & 0xFFFFu);
    *at++ = ':';
    at = PutHex(at, location & 0xFFFFu);
    *at++ = '.';
    // The line end is at most a carriage return and a line feed.
    for (int i = 0; i < 2 && lineEnd[i] != '\0'; ++i) *at++ = lineEnd[i];
    return static_cast<std::size_t>(at - line);
}

} // namespace host
