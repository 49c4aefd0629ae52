// The few C functions the compiler's code calls, for a program that links
// no C library: the copies and fills are the string instructions (the
// direction flag is clear, as the start routine and every call leave it);
// the rest are plain loops, which the freestanding build never turns back
// into calls of themselves; abort ends the process.
// Nothing is included that declares them for C++ in its own way.
#include "host/dos/runtime/dos.h"

#include <cstddef>

// NOLINTBEGIN(readability-identifier-naming): the names are C's.
extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) noexcept {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) noexcept {
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to <= from || to >= from + count) return memcpy(destination, source, count);
    // Overlapping with the destination above: from the last byte down.
    to += count - 1;
    from += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, std::size_t count) noexcept {
    void* to = destination;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) noexcept {
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (; count != 0; --count, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

void* memchr(const void* area, int value, std::size_t count) noexcept {
    const auto* at = static_cast<const unsigned char*>(area);
    const auto wanted = static_cast<unsigned char>(value);
    for (; count != 0; --count, ++at)
        if (*at == wanted) return const_cast<unsigned char*>(at);
    return nullptr;
}

std::size_t strlen(const char* text) noexcept {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Reached only if a run-time error report were to return.
[[noreturn]] void abort() noexcept {
    constexpr char Line[] = "Abnormal program termination\r\n";
    host::dos::Registers call;
    host::dos::WriteHandle(call, 2, Line, sizeof Line - 1);
    host::dos::EndWithStatus(255);
}

} // extern "C"
// NOLINTEND(readability-identifier-naming)
