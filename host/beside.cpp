// The name a new file is written under, in the same directory as the file
// it is to replace, until it is put in place under that file's name.
#include "host/internal.h"

namespace host {

bool BesideName(char* into, std::size_t capacity, const char* name, std::uint64_t random) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr char Ending[] = ".tmp";
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    const std::size_t total = length + 1 + BesideRandomLength + sizeof Ending;
    if (total > capacity) return false;
    char* at = into;
    for (std::size_t i = 0; i < length; ++i) *at++ = name[i];
    *at++ = '.';
    // Eight of 36 letters and digits: 41 bits of the random number.
    for (std::size_t i = 0; i < BesideRandomLength; ++i) {
        *at++ = Letters[random % 36];
        random /= 36;
    }
    for (const char ch : Ending) *at++ = ch;
    return true;
}

} // namespace host
