// Argument 3 as any text: the conversion against one written another way,
// with the standard number parser.
#include "driver/driver.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Bad text comes back as 0, the same result as a real zero. Good text is parsed into 64 bits,
// checked against a 32-bit range and then cut to its low 16 bits, so "65537" gives 1.
std::int16_t Reference(std::string_view text) {
    const std::size_t blanks = text.find_first_not_of(' ');
    text.remove_prefix(blanks == std::string_view::npos ? text.size() : blanks);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const bool hex = !text.empty() && text[0] == '$';
    if (hex) text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || text[0] == '-') return 0;
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, hex ? 16 : 10);
    // Stopping short of the end rejects the whole text, so "12 " gives 0 although leading blanks
    // are skipped.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    // Hex may fill all 32 bits under either sign; decimal reaches 2147483648 only when negative.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    if (value > limit) return 0;
    // Unsigned negation wraps, so "-32769" ends in the bits 7FFF and gives 32767.
    const std::uint64_t bits = negative ? 0 - value : value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (DayCountFrom(text) != Reference(text)) std::abort();
    return 0;
}
