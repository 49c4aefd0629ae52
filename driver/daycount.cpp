// Argument 3 becomes the number of days: an optional sign, then decimal
// digits that fit a signed 32-bit number, or "$" and hexadecimal digits that
// fit 32 bits. Only the low 16 bits are kept, read as signed.
#include "driver/driver.h"

namespace {

int DigitValue(char ch, unsigned base) {
    unsigned value = 99;
    if (ch >= '0' && ch <= '9')
        value = static_cast<unsigned>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
        value = static_cast<unsigned>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
        value = static_cast<unsigned>(ch - 'A' + 10);
    return value < base ? static_cast<int>(value) : -1;
}

// The magnitude of the digits, or -1 when one is not a digit or it exceeds limit.
std::int64_t Magnitude(std::string_view digits, unsigned base, std::int64_t limit) {
    if (digits.empty()) return -1;
    std::int64_t value = 0;
    for (const char ch : digits) {
        const int digit = DigitValue(ch, base);
        if (digit < 0) return -1;
        value = value * base + digit;
        if (value > limit) return -1;
    }
    return value;
}

} // namespace

std::int16_t DayCountFrom(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);

    std::int64_t value;
    if (!text.empty() && text.front() == '$') {
        value = Magnitude(text.substr(1), 16, 0xFFFF'FFFF);
    } else {
        // One more below zero than above: -2147483648 is a 32-bit number.
        value = Magnitude(text, 10, negative ? 2147483648 : 2147483647);
    }
    if (value < 0) return 0;
    const auto bits = static_cast<std::uint32_t>(negative ? -value : value);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}
