// The byte scans under the reader and the search. They look at 16 bytes
// at a time where the machine has vectors (SSE2 on x86-64, NEON on 64-bit
// ARM), 32 or 128 where the processor has AVX2, 128 in 64-byte operations
// where it has AVX-512BW, with a byte loop for the rest and for other
// machines; the results are the same either way. Each kind of step stops at
// what it found, or where fewer bytes are left than it takes, and the next,
// narrower kind goes on from there. Which kinds the processor has is asked
// once, at start-up.
//
// The search's vector filter: a position is a candidate when the byte
// before it is at most 13 (every line break is; in the SSE2 and AVX2 steps,
// whose compares are signed, bytes of 128 and over pass too) and the month's and
// the day's last digits, the key's fourth and sixth characters, stand in
// place; about one line in sixty passes, and each candidate is then checked
// exactly. Byte 26 is looked for in the same pass, among the bytes before
// the positions, so the log is read once.
#include "driver/scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define MOXTRU_AVX 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define MOXTRU_NEON 1
#endif

namespace {

#if MOXTRU_AVX
// Asked of the processor directly, in two questions: the compiler's
// run-time support asks a dozen before main, and in a virtual machine each
// costs microseconds, a tenth of the start-up of a short run.
__attribute__((target("xsave"))) ScanStep MachineWidest() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    // A processor with AVX has leaf 7 too, as it has leaf 13, where XSAVE is described.
    constexpr unsigned SavesState = 1u << 27, HasAvx = 1u << 28;
    if ((ecx & (SavesState | HasAvx)) != (SavesState | HasAvx)) return ScanStep::Narrow;
    // The system must save the registers across switches: xmm and ymm for
    // AVX2, and the masks and zmm registers for AVX-512.
    const auto saved = static_cast<unsigned>(_xgetbv(0));
    constexpr unsigned YmmState = 0x06, ZmmState = 0xE0;
    if ((saved & YmmState) != YmmState) return ScanStep::Narrow;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    constexpr unsigned HasAvx2 = 1u << 5, HasAvx512F = 1u << 16, HasAvx512Bw = 1u << 30;
    constexpr unsigned HasAvx512 = HasAvx512F | HasAvx512Bw;
    if ((saved & ZmmState) == ZmmState && (ebx & HasAvx512) == HasAvx512) return ScanStep::Avx512;
    return (ebx & HasAvx2) != 0 ? ScanStep::Avx2 : ScanStep::Narrow;
}
#elif defined(__SSE2__) || MOXTRU_NEON
ScanStep MachineWidest() {
    return ScanStep::Narrow;
}
#else
ScanStep MachineWidest() {
    return ScanStep::Bytes;
}
#endif

const ScanStep Machine = MachineWidest();
ScanStep Widest = Machine; // narrower only under a test

[[maybe_unused]] bool Uses(ScanStep step) {
    return Widest >= step;
}

#if defined(__SSE2__) || MOXTRU_AVX || MOXTRU_NEON
// The vector steps' one compare for "a line break or lower".
constexpr std::uint8_t HighestBreak = CarriageReturn > LineFeed ? CarriageReturn : LineFeed;
#endif

bool KeyStartsAt(const std::uint8_t* at, const std::uint8_t* key) {
    return IsLineBreak(at[-1]) && std::memcmp(at, key, SinceKeyLength) == 0;
}

// One position: byte 26 just before it, or the key after a line break.
const std::uint8_t* HitAt(const std::uint8_t* at, const std::uint8_t* to, const std::uint8_t* key) {
    if (at[-1] == EndOfData) return at - 1;
    if (to - at >= static_cast<std::ptrdiff_t>(SinceKeyLength) && KeyStartsAt(at, key)) return at;
    return nullptr;
}

// Byte steps until the byte before at starts a block of width bytes, so
// that the vector steps after them load whole blocks.
[[maybe_unused]] const std::uint8_t* StepToBlock(const std::uint8_t*& at, const std::uint8_t* to,
                                                 const std::uint8_t* key, std::uintptr_t width) {
    for (; at < to && (reinterpret_cast<std::uintptr_t>(at - 1) & (width - 1)) != 0; ++at)
        if (const std::uint8_t* hit = HitAt(at, to, key)) return hit;
    return nullptr;
}

// The first of the candidates that really is a hit: bit i * BitsPerByte
// stands for position at + i, and every one of them has a whole key's
// bytes before to.
template <int BitsPerByte = 1>
[[maybe_unused]] const std::uint8_t* FirstHit(const std::uint8_t* at, std::uint64_t candidates,
                                              const std::uint8_t* key) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::uint8_t* candidate = at + __builtin_ctzll(candidates) / BitsPerByte;
        if (candidate[-1] == EndOfData) return candidate - 1;
        if (KeyStartsAt(candidate, key)) return candidate;
    }
    return nullptr;
}

// ---- 128 bytes a step, where the processor has AVX-512BW ----

#if MOXTRU_AVX
struct WidestKey {
    __m512i Highest, End, Month, Day;
};

// A byte for each of 64 positions, 0 where the position is a candidate;
// at - 1 starts a block of 64. Each test of the filter gives 0 where it
// holds (the difference from the highest line break, saturated, or the bits
// that differ from a digit), so that three operations make the filter, and
// a byte 26 before a position zeroes its byte through a mask. One minimum
// and one compare into a mask then serve a whole step.
__attribute__((target("avx512bw"))) inline __m512i Misses512(const std::uint8_t* at,
                                                             const WidestKey& key) {
    // 0xF6 is a | (b ^ c): a test so far, or a digit that differs.
    constexpr int OrDiffers = 0xF6;
    const __m512i before = _mm512_load_si512(at - 1);
    const __m512i notBreak = _mm512_subs_epu8(before, key.Highest);
    const __m512i month =
        _mm512_ternarylogic_epi32(notBreak, key.Month, _mm512_loadu_si512(at + 3), OrDiffers);
    const __m512i digits =
        _mm512_ternarylogic_epi32(month, key.Day, _mm512_loadu_si512(at + 5), OrDiffers);
    const __mmask64 notEnd = ~_mm512_cmpeq_epi8_mask(before, key.End);
    return _mm512_maskz_mov_epi8(notEnd, digits);
}

__attribute__((target("avx512bw"))) inline std::uint64_t Zeros(__m512i bytes) {
    return _mm512_testn_epi8_mask(bytes, bytes);
}

// One test of each 128-byte step as a whole, as candidates are rare.
__attribute__((target("avx512bw"))) const std::uint8_t*
FindKeyOrEnd512(const std::uint8_t*& cursor, const std::uint8_t* to, const std::uint8_t* key) {
    if (!Uses(ScanStep::Avx512)) return nullptr;
    if (const std::uint8_t* hit = StepToBlock(cursor, to, key, 64)) return hit;
    const WidestKey widest = {_mm512_set1_epi8(HighestBreak), _mm512_set1_epi8(EndOfData),
                              _mm512_set1_epi8(static_cast<char>(key[3])),
                              _mm512_set1_epi8(static_cast<char>(key[5]))};
    const std::uint8_t* at = cursor; // a local, which no load can be taken to change
    const std::uint8_t* hit = nullptr;
    for (; hit == nullptr && to - at >= 128 + 5; at += 128) {
        const __m512i first = Misses512(at, widest), second = Misses512(at + 64, widest);
        if (Zeros(_mm512_min_epu8(first, second)) == 0) continue;
        hit = FirstHit(at, Zeros(first), key);
        if (hit == nullptr) hit = FirstHit(at + 64, Zeros(second), key);
    }
    cursor = at;
    return hit;
}
#else
const std::uint8_t* FindKeyOrEnd512(const std::uint8_t*& /*cursor*/, const std::uint8_t* /*to*/,
                                    const std::uint8_t* /*key*/) {
    return nullptr;
}
#endif

// ---- 32 and 128 bytes a step, where the processor has AVX2 ----

#if MOXTRU_AVX

struct WideKey {
    __m256i Highest, End, Month, Day;
};

__attribute__((target("avx2"))) inline __m256i Same(const std::uint8_t* at, __m256i byte) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), byte);
}

// The candidates among 32 positions; at - 1 starts a block of 32.
__attribute__((target("avx2"))) inline __m256i CandidatesWide(const std::uint8_t* at,
                                                              const WideKey& key) {
    const __m256i before = _mm256_load_si256(reinterpret_cast<const __m256i*>(at - 1));
    const __m256i high = _mm256_cmpgt_epi8(before, key.Highest);
    const __m256i digits = _mm256_and_si256(Same(at + 3, key.Month), Same(at + 5, key.Day));
    return _mm256_or_si256(_mm256_andnot_si256(high, digits), _mm256_cmpeq_epi8(before, key.End));
}

__attribute__((target("avx2"))) inline unsigned MaskWide(__m256i bytes) {
    return static_cast<unsigned>(_mm256_movemask_epi8(bytes));
}

// The candidates among 64 positions, bit i for position at + i.
__attribute__((target("avx2"))) inline std::uint64_t Candidates64(__m256i first, __m256i second) {
    return MaskWide(first) | std::uint64_t{MaskWide(second)} << 32;
}

// One test of each 128-byte step as a whole, as candidates are rare.
__attribute__((target("avx2"))) const std::uint8_t*
FindKeyOrEndWide(const std::uint8_t*& cursor, const std::uint8_t* to, const std::uint8_t* key) {
    if (!Uses(ScanStep::Avx2)) return nullptr;
    if (const std::uint8_t* hit = StepToBlock(cursor, to, key, 64)) return hit;
    const WideKey wide = {_mm256_set1_epi8(HighestBreak), _mm256_set1_epi8(EndOfData),
                          _mm256_set1_epi8(static_cast<char>(key[3])),
                          _mm256_set1_epi8(static_cast<char>(key[5]))};
    const std::uint8_t* at = cursor; // a local, which no load can be taken to change
    const std::uint8_t* hit = nullptr;
    for (; hit == nullptr && to - at >= 128 + 5; at += 128) {
        const __m256i a = CandidatesWide(at, wide), b = CandidatesWide(at + 32, wide);
        const __m256i c = CandidatesWide(at + 64, wide), d = CandidatesWide(at + 96, wide);
        if (MaskWide(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) == 0) continue;
        hit = FirstHit(at, Candidates64(a, b), key);
        if (hit == nullptr) hit = FirstHit(at + 64, Candidates64(c, d), key);
    }
    cursor = at;
    return hit;
}

__attribute__((target("avx2"))) const std::uint8_t* FindLineStopWide(const std::uint8_t* from,
                                                                     const std::uint8_t* to) {
    if (!Uses(ScanStep::Avx2)) return from;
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
#else
const std::uint8_t* FindKeyOrEndWide(const std::uint8_t*& /*cursor*/, const std::uint8_t* /*to*/,
                                     const std::uint8_t* /*key*/) {
    return nullptr;
}
const std::uint8_t* FindLineStopWide(const std::uint8_t* from, const std::uint8_t* /*to*/) {
    return from;
}
#endif

// ---- 16 bytes a step, where the machine has vectors ----

#if defined(__SSE2__)
__m128i Splat(std::uint8_t byte) {
    return _mm_set1_epi8(static_cast<char>(byte));
}
__m128i Same(const std::uint8_t* at, __m128i byte) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), byte);
}
unsigned Mask(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

const std::uint8_t* FindKeyOrEndNarrow(const std::uint8_t*& at, const std::uint8_t* to,
                                       const std::uint8_t* key) {
    if (!Uses(ScanStep::Narrow)) return nullptr;
    if (const std::uint8_t* hit = StepToBlock(at, to, key, 16)) return hit;
    const __m128i highest = Splat(HighestBreak), end = Splat(EndOfData);
    const __m128i month = Splat(key[3]), day = Splat(key[5]);
    for (; to - at >= 16 + 5; at += 16) {
        const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(at - 1));
        const __m128i high = _mm_cmpgt_epi8(before, highest);
        const __m128i digits = _mm_and_si128(Same(at + 3, month), Same(at + 5, day));
        const unsigned candidates =
            Mask(_mm_or_si128(_mm_andnot_si128(high, digits), _mm_cmpeq_epi8(before, end)));
        if (candidates != 0)
            if (const std::uint8_t* hit = FirstHit(at, candidates, key)) return hit;
    }
    return nullptr;
}

const std::uint8_t* FindLineStopNarrow(const std::uint8_t* from, const std::uint8_t* to) {
    if (!Uses(ScanStep::Narrow)) return from;
    const __m128i cr = Splat(CarriageReturn), lf = Splat(LineFeed), sub = Splat(EndOfData);
    for (; to - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned stops =
            Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                              _mm_cmpeq_epi8(bytes, sub)));
        if (stops != 0) return from + __builtin_ctz(stops);
    }
    return from;
}
#elif MOXTRU_NEON
// Four bits a byte, all set where the byte's lane is.
std::uint64_t NibbleMask(uint8x16_t lanes) {
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}
constexpr std::uint64_t OneBitPerNibble = 0x8888'8888'8888'8888;

const std::uint8_t* FindKeyOrEndNarrow(const std::uint8_t*& at, const std::uint8_t* to,
                                       const std::uint8_t* key) {
    if (!Uses(ScanStep::Narrow)) return nullptr;
    if (const std::uint8_t* hit = StepToBlock(at, to, key, 16)) return hit;
    const uint8x16_t highest = vdupq_n_u8(HighestBreak), end = vdupq_n_u8(EndOfData);
    const uint8x16_t month = vdupq_n_u8(key[3]), day = vdupq_n_u8(key[5]);
    for (; to - at >= 16 + 5; at += 16) {
        const uint8x16_t before = vld1q_u8(at - 1);
        const uint8x16_t digits =
            vandq_u8(vceqq_u8(vld1q_u8(at + 3), month), vceqq_u8(vld1q_u8(at + 5), day));
        const uint8x16_t candidates =
            vorrq_u8(vandq_u8(vcleq_u8(before, highest), digits), vceqq_u8(before, end));
        if (const std::uint64_t mask = NibbleMask(candidates) & OneBitPerNibble; mask != 0)
            if (const std::uint8_t* hit = FirstHit<4>(at, mask, key)) return hit;
    }
    return nullptr;
}

const std::uint8_t* FindLineStopNarrow(const std::uint8_t* from, const std::uint8_t* to) {
    if (!Uses(ScanStep::Narrow)) return from;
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
#else
const std::uint8_t* FindKeyOrEndNarrow(const std::uint8_t*& /*at*/, const std::uint8_t* /*to*/,
                                       const std::uint8_t* /*key*/) {
    return nullptr;
}
const std::uint8_t* FindLineStopNarrow(const std::uint8_t* from, const std::uint8_t* /*to*/) {
    return from;
}
#endif

// ---- Marks of the line stops, 64 bytes to a word ----

using MarksStep = void (*)(const std::uint8_t* from, std::uint64_t* marks, std::size_t words);

std::uint64_t StopMarksBytes(const std::uint8_t* from) {
    std::uint64_t marks = 0;
    for (unsigned i = 0; i < 64; ++i) marks |= std::uint64_t{IsLineStop(from[i])} << i;
    return marks;
}
void MarkStopsBytes(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    for (std::size_t word = 0; word < words; ++word) marks[word] = StopMarksBytes(from + 64 * word);
}

#if MOXTRU_AVX
__attribute__((target("avx2"))) inline std::uint64_t StopMarks32(const std::uint8_t* from) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    return static_cast<unsigned>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(CarriageReturn)),
                                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(LineFeed))),
                        _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(EndOfData)))));
}
__attribute__((target("avx2"))) void MarkStopsWide(const std::uint8_t* from, std::uint64_t* marks,
                                                   std::size_t words) {
    for (std::size_t word = 0; word < words; ++word, from += 64)
        marks[word] = StopMarks32(from) | StopMarks32(from + 32) << 32;
}
__attribute__((target("avx512bw"))) void MarkStops512(const std::uint8_t* from,
                                                      std::uint64_t* marks, std::size_t words) {
    const __m512i cr = _mm512_set1_epi8(CarriageReturn), lf = _mm512_set1_epi8(LineFeed);
    const __m512i end = _mm512_set1_epi8(EndOfData);
    for (std::size_t word = 0; word < words; ++word, from += 64) {
        const __m512i bytes = _mm512_loadu_si512(from);
        marks[word] = _mm512_cmpeq_epi8_mask(bytes, cr) | _mm512_cmpeq_epi8_mask(bytes, lf) |
                      _mm512_cmpeq_epi8_mask(bytes, end);
    }
}
#else
void MarkStopsWide(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    MarkStopsBytes(from, marks, words);
}
void MarkStops512(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    MarkStopsBytes(from, marks, words);
}
#endif

#if defined(__SSE2__)
std::uint64_t StopMarks16(const std::uint8_t* from) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    return Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, Splat(CarriageReturn)),
                                          _mm_cmpeq_epi8(bytes, Splat(LineFeed))),
                             _mm_cmpeq_epi8(bytes, Splat(EndOfData))));
}
void MarkStopsNarrow(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    for (std::size_t word = 0; word < words; ++word, from += 64)
        marks[word] = StopMarks16(from) | StopMarks16(from + 16) << 16 |
                      StopMarks16(from + 32) << 32 | StopMarks16(from + 48) << 48;
}
#elif MOXTRU_NEON
uint8x16_t Stops16(const std::uint8_t* from) {
    const uint8x16_t bytes = vld1q_u8(from);
    const uint8x16_t stops = vorrq_u8(vorrq_u8(vceqq_u8(bytes, vdupq_n_u8(CarriageReturn)),
                                               vceqq_u8(bytes, vdupq_n_u8(LineFeed))),
                                      vceqq_u8(bytes, vdupq_n_u8(EndOfData)));
    // Each lane keeps its own bit of its byte of the word.
    const uint8x16_t bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    return vandq_u8(stops, bits);
}
// Three rounds of adding neighbouring lanes gather the 64 bits in order.
void MarkStopsNarrow(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    for (std::size_t word = 0; word < words; ++word, from += 64) {
        const uint8x16_t low = vpaddq_u8(Stops16(from), Stops16(from + 16));
        const uint8x16_t high = vpaddq_u8(Stops16(from + 32), Stops16(from + 48));
        const uint8x16_t quads = vpaddq_u8(low, high);
        marks[word] = vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
    }
}
#else
void MarkStopsNarrow(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    MarkStopsBytes(from, marks, words);
}
#endif

MarksStep MarksFor(ScanStep step) {
    switch (step) {
    case ScanStep::Avx512:
        return MarkStops512;
    case ScanStep::Avx2:
        return MarkStopsWide;
    case ScanStep::Narrow:
        return MarkStopsNarrow;
    case ScanStep::Bytes:
        break;
    }
    return MarkStopsBytes;
}

MarksStep MarkStops = MarksFor(Widest);

} // namespace

void MarkLineStops(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    MarkStops(from, marks, words);
}

const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
    // A line mostly ends within the first kind of step that runs.
    from = FindLineStopWide(from, to);
    if (from != to && IsLineStop(*from)) return from;
    from = FindLineStopNarrow(from, to);
    while (from != to && !IsLineStop(*from)) ++from;
    return from;
}

const std::uint8_t* FindKeyOrEnd(const std::uint8_t* from, const std::uint8_t* to,
                                 const std::uint8_t* key) {
    // Each vector step loads up to at + 5 + its width, which stays before to.
    const std::uint8_t* at = from;
    if (const std::uint8_t* hit = FindKeyOrEnd512(at, to, key)) return hit;
    if (const std::uint8_t* hit = FindKeyOrEndWide(at, to, key)) return hit;
    if (const std::uint8_t* hit = FindKeyOrEndNarrow(at, to, key)) return hit;
    for (;; ++at) {
        if (const std::uint8_t* hit = HitAt(at, to, key)) return hit;
        if (at == to) return nullptr;
    }
}

ScanStep UseWidestStepUpTo(ScanStep widest) {
    Widest = widest < Machine ? widest : Machine;
    MarkStops = MarksFor(Widest);
    return Widest;
}
