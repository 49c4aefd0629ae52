// The country case map comes from the locale of the character classes; none
// is offered under C or POSIX, or when the system cannot make that locale.
#include "host/internal.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace host {
namespace {

locale_t CountryLocale = nullptr;

const char* CharacterLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

char32_t LocaleUpper(char32_t unicode) {
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(unicode), CountryLocale));
}

} // namespace

bool OffersCountryMap() {
    const char* name = CharacterLocaleName();
    if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return false;
    if (CountryLocale == nullptr) CountryLocale = ::newlocale(LC_CTYPE_MASK, name, nullptr);
    return CountryLocale != nullptr;
}

std::uint8_t SystemUpperCase(std::uint8_t ch) {
    return UpperThroughUnicode(ch, LocaleUpper);
}

} // namespace host
