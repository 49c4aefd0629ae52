// The name a new file is written under, in the same directory as the file
// it is to replace, until it is put in place under that file's name.
#include "host/internal.h"

namespace host {

namespace {

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Eight of 36 letters and digits: 41 bits of the random number.
char* RandomLetters(char* at, std::uint64_t random) {
    for (std::size_t i = 0; i < BesideRandomLength; ++i) {
        *at++ = Letters[random % 36];
        random /= 36;
    }
    return at;
}

} // namespace

bool FixedBesideName(char* into, std::size_t capacity, const char* name, std::uint64_t random,
                     const char* separators) {
    static constexpr char Start[] = ".moxtru-";
    static constexpr char Ending[] = ".tmp";
    std::size_t directory = 0; // the length of the directory part, its last separator included
    for (std::size_t i = 0; name[i] != '\0'; ++i)
        for (const char* separator = separators; *separator != '\0'; ++separator)
            if (name[i] == *separator) directory = i + 1;
    const std::size_t total = directory + FixedBesideLength + 1;
    if (total > capacity) return false;
    char* at = into;
    for (std::size_t i = 0; i < directory; ++i) *at++ = name[i];
    for (std::size_t i = 0; i + 1 < sizeof Start; ++i) *at++ = Start[i];
    at = RandomLetters(at, random);
    for (const char ch : Ending) *at++ = ch;
    return true;
}

bool BesideName(char* into, std::size_t capacity, const char* name, std::uint64_t random) {
    static constexpr char Ending[] = ".tmp";
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    const std::size_t total = length + 1 + BesideRandomLength + sizeof Ending;
    if (total > capacity) return false;
    char* at = into;
    for (std::size_t i = 0; i < length; ++i) *at++ = name[i];
    *at++ = '.';
    at = RandomLetters(at, random);
    for (const char ch : Ending) *at++ = ch;
    return true;
}

} // namespace host
