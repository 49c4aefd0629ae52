// The country case map of every host: the accented letters 128..165 as the
// system upper-cases them, where it offers a map at all, and the built-in
// answer wherever the system gives none.
#include "host/internal.h"

namespace host {
namespace {

std::uint8_t CountryUpper(std::uint8_t ch) {
    if (ch < FirstHighCode || ch > LastHighCode) return ch;
    const std::uint8_t upper = SystemUpperCase(ch);
    return upper != 0 ? upper : HighUpperMap[ch - FirstHighCode];
}

} // namespace

CaseMapRoutine CountryCaseMap() {
    return OffersCountryMap() ? CountryUpper : nullptr;
}

std::uint8_t UpperThroughUnicode(std::uint8_t ch, char32_t (*upper)(char32_t unicode)) {
    const unsigned code = CodeOf(upper(HighCodeUnicode[ch - 128u]));
    // An upper case the code page cannot show is none.
    return static_cast<std::uint8_t>(code);
}

} // namespace host
