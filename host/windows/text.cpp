// Text conversions between the program's UTF-8 and the system's code pages.
#include "host/windows/text.h"

#include <windows.h>

namespace host {

bool ToWide(std::string_view text, wchar_t* wide, std::size_t capacity, std::size_t& length) {
    length = 0;
    if (text.size() >= capacity) return false;
    if (!text.empty()) {
        const int made =
            ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide,
                                  static_cast<int>(capacity - 1));
        if (made <= 0) return false;
        length = static_cast<std::size_t>(made);
    }
    wide[length] = L'\0';
    return true;
}

std::size_t ToOem(const wchar_t* wide, std::size_t length, char* into, std::size_t capacity) {
    if (length == 0) return 0;
    // No best fit: a letter shown without its accent would name another file.
    const int made =
        ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(length), into,
                              static_cast<int>(capacity), "?", nullptr);
    return made > 0 ? static_cast<std::size_t>(made) : 0;
}

} // namespace host
