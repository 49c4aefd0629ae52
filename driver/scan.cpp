// The byte scans under the reader and the search. They look at 16 bytes
// at a time where the machine has vectors (SSE2 on x86-64, NEON on 64-bit
// ARM), 32 or 64 where the processor has AVX2, with a byte loop for the
// rest and for other machines; the results are the same either way.
//
// The search's vector filter: a position is a candidate when the byte
// before it is at most 13 (every line break is) and the day of the month,
// the key's last two characters, stands in place; about one line start in
// thirty passes, and each candidate is then checked exactly.
#include "driver/driver.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MOXTRU_AVX2 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define MOXTRU_NEON 1
#endif

namespace {

constexpr std::uint8_t HighestBreak = CarriageReturn > LineFeed ? CarriageReturn : LineFeed;

bool KeyStartsAt(const std::uint8_t* at, const std::uint8_t* key) {
    return IsLineBreak(at[-1]) && std::memcmp(at, key, SinceKeyLength) == 0;
}

// The first of the candidates that really is one: bit i * BitsPerByte
// stands for position at + i.
template <int BitsPerByte = 1>
const std::uint8_t* FirstWhole(const std::uint8_t* at, std::uint64_t candidates,
                               const std::uint8_t* key) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::uint8_t* candidate = at + __builtin_ctzll(candidates) / BitsPerByte;
        if (KeyStartsAt(candidate, key)) return candidate;
    }
    return nullptr;
}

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
struct WideKey {
    __m256i Highest, Day10, Day1;
};

__attribute__((target("avx2"))) inline __m256i Same(const std::uint8_t* at, __m256i byte) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), byte);
}

__attribute__((target("avx2"))) inline unsigned CandidatesWide(const std::uint8_t* at,
                                                               const WideKey& key) {
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(before, key.Highest), before);
    const __m256i day = _mm256_and_si256(Same(at + 4, key.Day10), Same(at + 5, key.Day1));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(low, day)));
}

// The search 64 bytes a step, on the machines that have AVX2.
__attribute__((target("avx2"))) const std::uint8_t*
FindKeyAfterBreakWide(const std::uint8_t*& cursor, const std::uint8_t* last,
                      const std::uint8_t* key) {
    const WideKey wide = {_mm256_set1_epi8(static_cast<char>(HighestBreak)),
                          _mm256_set1_epi8(static_cast<char>(key[4])),
                          _mm256_set1_epi8(static_cast<char>(key[5]))};
    const std::uint8_t* at = cursor;
    const std::uint8_t* found = nullptr;
    for (; found == nullptr && last - at >= 63; at += 64) {
        const std::uint64_t candidates =
            CandidatesWide(at, wide) | std::uint64_t{CandidatesWide(at + 32, wide)} << 32;
        if (candidates != 0) found = FirstWhole(at, candidates, key);
    }
    cursor = at;
    return found;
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

#if MOXTRU_NEON
// Four bits a byte, all set where the byte's lane is.
std::uint64_t NibbleMask(uint8x16_t lanes) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}
constexpr std::uint64_t OneBitPerNibble = 0x8888'8888'8888'8888;

const std::uint8_t* FindLineStopNeon(const std::uint8_t* from, const std::uint8_t* to) {
    const uint8x16_t cr = vdupq_n_u8(CarriageReturn), lf = vdupq_n_u8(LineFeed);
    const uint8x16_t sub = vdupq_n_u8(EndOfData);
    for (; to - from >= 16; from += 16) {
        const uint8x16_t bytes = vld1q_u8(from);
        const uint8x16_t stops =
            vorrq_u8(vorrq_u8(vceqq_u8(bytes, cr), vceqq_u8(bytes, lf)), vceqq_u8(bytes, sub));
        if (const std::uint64_t mask = NibbleMask(stops); mask != 0)
            return from + (__builtin_ctzll(mask) >> 2);
    }
    return from;
}

const std::uint8_t* FindKeyAfterBreakNeon(const std::uint8_t*& cursor, const std::uint8_t* last,
                                          const std::uint8_t* key) {
    const uint8x16_t highest = vdupq_n_u8(HighestBreak);
    const uint8x16_t day10 = vdupq_n_u8(key[4]), day1 = vdupq_n_u8(key[5]);
    const std::uint8_t* at = cursor;
    const std::uint8_t* found = nullptr;
    for (; found == nullptr && last - at >= 15; at += 16) {
        const uint8x16_t low = vcleq_u8(vld1q_u8(at - 1), highest);
        const uint8x16_t day =
            vandq_u8(vceqq_u8(vld1q_u8(at + 4), day10), vceqq_u8(vld1q_u8(at + 5), day1));
        const uint8x16_t candidates = vandq_u8(low, day);
        if (const std::uint64_t mask = NibbleMask(candidates) & OneBitPerNibble; mask != 0)
            found = FirstWhole<4>(at, mask, key);
    }
    cursor = at;
    return found;
}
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
#if MOXTRU_NEON
    from = FindLineStopNeon(from, to);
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
    // Each load ends before last + 6, so nothing past the key is read.
    const __m128i highest = Splat(HighestBreak), day10 = Splat(key[4]), day1 = Splat(key[5]);
    for (; last - at >= 15; at += 16) {
        const __m128i before = Load(at - 1);
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(before, highest), before);
        const __m128i day =
            _mm_and_si128(_mm_cmpeq_epi8(Load(at + 4), day10), _mm_cmpeq_epi8(Load(at + 5), day1));
        const unsigned candidates = Mask(_mm_and_si128(low, day));
        if (candidates != 0)
            if (const std::uint8_t* found = FirstWhole(at, candidates, key)) return found;
    }
#endif
#if MOXTRU_NEON
    if (const std::uint8_t* found = FindKeyAfterBreakNeon(at, last, key)) return found;
#endif
    for (; at <= last; ++at)
        if (KeyStartsAt(at, key)) return at;
    return nullptr;
}
