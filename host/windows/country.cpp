// The country case map: the user's locale's upper case of the accented
// letters 128..165, through their Unicode values, back into code page 437.
#include "host/internal.h"

#include <windows.h>

namespace host {
namespace {

std::uint8_t CountryUpper(std::uint8_t ch) {
    if (ch < FirstHighCode || ch > LastHighCode) return ch;
    const auto unicode = static_cast<wchar_t>(HighCodeUnicode[ch - 128u]);
    wchar_t upper = 0;
    const int made = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, &unicode, 1, &upper,
                                     1, nullptr, nullptr, 0);
    const unsigned code = made == 1 ? CodeOf(upper) : 0;
    // An upper case the code page cannot show keeps the built-in answer.
    return code != 0 ? static_cast<std::uint8_t>(code) : HighUpperMap[ch - FirstHighCode];
}

} // namespace

CaseMapRoutine CountryCaseMap() {
    return CountryUpper;
}

} // namespace host
