// The country case map is always offered: the user's locale upper-cases.
#include "host/internal.h"

#include <windows.h>

namespace host {
namespace {

char32_t LocaleUpper(char32_t unicode) {
    const auto wide = static_cast<wchar_t>(unicode);
    wchar_t upper = 0;
    const int made = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, &wide, 1, &upper, 1,
                                     nullptr, nullptr, 0);
    return made == 1 ? upper : 0;
}

} // namespace

bool OffersCountryMap() {
    return true;
}

std::uint8_t SystemUpperCase(std::uint8_t ch) {
    return UpperThroughUnicode(ch, LocaleUpper);
}

} // namespace host
