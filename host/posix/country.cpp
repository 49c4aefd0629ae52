// The country case map: the locale's upper case of the accented letters
// 128..165, found through their Unicode values and brought back into code
// page 437.
#include "host/internal.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>

namespace host {
namespace {

locale_t CountryLocale = nullptr;

std::uint8_t CountryUpper(std::uint8_t ch) {
    if (ch < FirstHighCode || ch > LastHighCode) return ch;
    const auto unicode = static_cast<wint_t>(HighCodeUnicode[ch - 128u]);
    const unsigned upper = CodeOf(static_cast<char32_t>(::towupper_l(unicode, CountryLocale)));
    // An upper case the code page cannot show keeps the built-in answer.
    return upper != 0 ? static_cast<std::uint8_t>(upper) : HighUpperMap[ch - FirstHighCode];
}

const char* CharacterLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

} // namespace

CaseMapRoutine CountryCaseMap() {
    const char* name = CharacterLocaleName();
    if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return nullptr;
    if (CountryLocale == nullptr) CountryLocale = ::newlocale(LC_CTYPE_MASK, name, nullptr);
    // A locale the system does not have offers no map.
    return CountryLocale != nullptr ? CountryUpper : nullptr;
}

} // namespace host
