// The byte scans under the reader and the search. Both look at 16 bytes at
// a time where the machine has SSE2 (every x86-64 does), with a byte loop
// for the rest and for other machines; the results are the same either way.
#include "driver/driver.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MOXTRU_AVX2 1
#endif

namespace {

#if defined(__SSE2__)
__m128i Load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
__m128i Splat(std::uint8_t byte) {
    return _mm_set1_epi8(static_cast<char>(byte));
}
unsigned Mask(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

#if MOXTRU_AVX2
// The same search 32 bytes at a time, on the machines that have AVX2.
__attribute__((target("avx2"))) const std::uint8_t*
FindKeyAfterBreakWide(const std::uint8_t*& at, const std::uint8_t* last, const std::uint8_t* key) {
    const __m256i cr = _mm256_set1_epi8(CarriageReturn), lf = _mm256_set1_epi8(LineFeed);
    const __m256i day10 = _mm256_set1_epi8(static_cast<char>(key[4]));
    const __m256i day1 = _mm256_set1_epi8(static_cast<char>(key[5]));
    for (; last - at >= 31; at += 32) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
        const __m256i tens = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4));
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 5));
        const __m256i breaks =
            _mm256_or_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(before, lf));
        const __m256i day =
            _mm256_and_si256(_mm256_cmpeq_epi8(tens, day10), _mm256_cmpeq_epi8(units, day1));
        for (auto candidates =
                 static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(breaks, day)));
             candidates != 0; candidates &= candidates - 1) {
            const std::uint8_t* candidate = at + __builtin_ctz(candidates);
            if (std::memcmp(candidate, key, SinceKeyLength) == 0) return candidate;
        }
    }
    return nullptr;
}

__attribute__((target("avx2"))) const std::uint8_t* FindLineStopWide(const std::uint8_t* from,
                                                                     const std::uint8_t* to) {
    const __m256i cr = _mm256_set1_epi8(CarriageReturn), lf = _mm256_set1_epi8(LineFeed);
    const __m256i sub = _mm256_set1_epi8(EndOfData);
    for (; to - from >= 32; from += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const auto stops = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf)),
            _mm256_cmpeq_epi8(bytes, sub))));
        if (stops != 0) return from + __builtin_ctz(stops);
    }
    return from;
}

const bool HasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
#if MOXTRU_AVX2
    if (HasAvx2) {
        from = FindLineStopWide(from, to);
        if (to - from >= 32) return from; // found within the wide steps
    }
#endif
#if defined(__SSE2__)
    const __m128i cr = Splat(CarriageReturn), lf = Splat(LineFeed), sub = Splat(EndOfData);
    for (; to - from >= 16; from += 16) {
        const __m128i bytes = Load(from);
        const unsigned stops =
            Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                              _mm_cmpeq_epi8(bytes, sub)));
        if (stops != 0) return from + __builtin_ctz(stops);
    }
#endif
    while (from != to && !IsLineStop(*from)) ++from;
    return from;
}

const std::uint8_t* FindKeyAfterBreak(const std::uint8_t* from, const std::uint8_t* last,
                                      const std::uint8_t* key) {
    const std::uint8_t* at = from;
#if MOXTRU_AVX2
    if (HasAvx2) {
        if (const std::uint8_t* found = FindKeyAfterBreakWide(at, last, key)) return found;
    }
#endif
#if defined(__SSE2__)
    // A candidate has a line break before it and the key's last two
    // characters (the day of the month) in place; only those are compared
    // whole. Each load ends before last + 6, so nothing past the key is read.
    const __m128i cr = Splat(CarriageReturn), lf = Splat(LineFeed);
    const __m128i day10 = Splat(key[4]), day1 = Splat(key[5]);
    for (; last - at >= 15; at += 16) {
        const __m128i before = Load(at - 1);
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(before, lf));
        const __m128i day =
            _mm_and_si128(_mm_cmpeq_epi8(Load(at + 4), day10), _mm_cmpeq_epi8(Load(at + 5), day1));
        for (unsigned candidates = Mask(_mm_and_si128(breaks, day)); candidates != 0;
             candidates &= candidates - 1) {
            const std::uint8_t* candidate = at + __builtin_ctz(candidates);
            if (std::memcmp(candidate, key, SinceKeyLength) == 0) return candidate;
        }
    }
#endif
    for (; at <= last; ++at)
        if (IsLineBreak(at[-1]) && std::memcmp(at, key, SinceKeyLength) == 0) return at;
    return nullptr;
}
