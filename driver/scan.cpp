// The byte scans under the reader and the search. Each kind of step is a
// table of the three scans; the widest the processor has is chosen once, at
// start-up, and every call goes through it. The vector kinds (SSE2 on
// x86-64, NEON on 64-bit ARM, AVX2, AVX-512BW) are one set of functions,
// driver/scan_kernel.h, over each instruction set's small wrapper; the
// search's loop there calls a filter, made of compares for every set but
// AVX-512BW, whose own filter, below, suits it better. Each kind goes on a
// byte at a time where fewer bytes are left than its step takes, and the
// byte kind is the whole of the scans on other machines. The results are
// the same either way.
//
// The search's vector filter: a position is a candidate when the byte
// before it is at most 13 (every line break is; where the compare is signed,
// as in SSE2 and AVX2, bytes of 128 and over pass too) and the month's and
// the day's last digits, the key's fourth and sixth characters, stand in
// place; about one line in sixty passes, and each candidate is then checked
// exactly. Byte 26 is looked for in the same pass, among the bytes before
// the positions, so the log is read once.
#include "driver/scan.h"

#include <cstring>
#include <iterator>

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

// A stretch of functions compiled for an instruction set the machine's
// baseline lacks, asked of the processor before any of them runs.
#define MOXTRU_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define MOXTRU_TARGET_BEGIN(isa)                                                                   \
    MOXTRU_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define MOXTRU_TARGET_END MOXTRU_PRAGMA(clang attribute pop)
#else
#define MOXTRU_TARGET_BEGIN(isa) MOXTRU_PRAGMA(GCC push_options) MOXTRU_PRAGMA(GCC target(isa))
#define MOXTRU_TARGET_END MOXTRU_PRAGMA(GCC pop_options)
#endif

namespace {

// ---- A byte at a time, and what every kind shares ----

// The vector filter's one compare for "a line break or lower".
[[maybe_unused]] constexpr std::uint8_t HighestBreak =
    CarriageReturn > LineFeed ? CarriageReturn : LineFeed;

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

// The first of the candidates that really is a hit: bit i stands for
// position at + i, and every one of them has a whole key's bytes before to.
[[maybe_unused]] const std::uint8_t* FirstHit(const std::uint8_t* at, std::uint64_t candidates,
                                              const std::uint8_t* key) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::uint8_t* candidate = at + __builtin_ctzll(candidates);
        if (candidate[-1] == EndOfData) return candidate - 1;
        if (KeyStartsAt(candidate, key)) return candidate;
    }
    return nullptr;
}

const std::uint8_t* FindLineStopBytes(const std::uint8_t* from, const std::uint8_t* to) {
    while (from != to && !IsLineStop(*from)) ++from;
    return from;
}

void MarkLineStopsBytes(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    for (std::size_t word = 0; word < words; ++word, from += 64) {
        std::uint64_t bits = 0;
        for (unsigned i = 0; i < 64; ++i) bits |= std::uint64_t{IsLineStop(from[i])} << i;
        marks[word] = bits;
    }
}

const std::uint8_t* FindKeyOrEndBytes(const std::uint8_t* at, const std::uint8_t* to,
                                      const std::uint8_t* key) {
    for (;; ++at) {
        if (const std::uint8_t* hit = HitAt(at, to, key)) return hit;
        if (at == to) return nullptr;
    }
}

// One kind of step: the three scans as it makes them.
struct Scans {
    const std::uint8_t* (*FindLineStop)(const std::uint8_t* from, const std::uint8_t* to);
    void (*MarkLineStops)(const std::uint8_t* from, std::uint64_t* marks, std::size_t words);
    const std::uint8_t* (*FindKeyOrEnd)(const std::uint8_t* from, const std::uint8_t* to,
                                        const std::uint8_t* key);
};

// ---- SSE2, 16 bytes an operation ----

#if defined(__SSE2__)
namespace sse2 {
struct Vector {
    using Bytes = __m128i;
    using Lanes = __m128i; // each lane all ones or all zeros
    static constexpr std::size_t Width = 16;
    static Bytes Load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Bytes LoadAligned(const std::uint8_t* at) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Bytes Splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Lanes Same(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
    // Signed: a byte of 128 or over is never above.
    static Lanes SurelyAbove(Bytes a, Bytes b) { return _mm_cmpgt_epi8(a, b); }
    static Lanes And(Lanes a, Lanes b) { return _mm_and_si128(a, b); }
    static Lanes AndNot(Lanes no, Lanes yes) { return _mm_andnot_si128(no, yes); }
    static Lanes Or(Lanes a, Lanes b) { return _mm_or_si128(a, b); }
    static bool Any(Lanes lanes) { return _mm_movemask_epi8(lanes) != 0; }
    static std::uint64_t Bits(Lanes lanes) {
        return static_cast<unsigned>(_mm_movemask_epi8(lanes));
    }
};
#include "driver/scan_kernel.h"
} // namespace sse2
constexpr Scans Sse2OrNeon = {sse2::FindLineStop, sse2::MarkLineStops,
                              sse2::FindKeyOrEnd<sse2::ByCompares<sse2::Vector>>};
#endif

// ---- NEON, 16 bytes an operation ----

#if MOXTRU_NEON
namespace neon {
struct Vector {
    using Bytes = uint8x16_t;
    using Lanes = uint8x16_t; // each lane all ones or all zeros
    static constexpr std::size_t Width = 16;
    static Bytes Load(const std::uint8_t* at) { return vld1q_u8(at); }
    static Bytes LoadAligned(const std::uint8_t* at) { return vld1q_u8(at); }
    static Bytes Splat(std::uint8_t byte) { return vdupq_n_u8(byte); }
    static Lanes Same(Bytes a, Bytes b) { return vceqq_u8(a, b); }
    static Lanes SurelyAbove(Bytes a, Bytes b) { return vcgtq_u8(a, b); }
    static Lanes And(Lanes a, Lanes b) { return vandq_u8(a, b); }
    static Lanes AndNot(Lanes no, Lanes yes) { return vbicq_u8(yes, no); }
    static Lanes Or(Lanes a, Lanes b) { return vorrq_u8(a, b); }
    static bool Any(Lanes lanes) { return vmaxvq_u8(lanes) != 0; }
    // Each lane keeps its own bit of its half's byte, and each half adds up.
    static std::uint64_t Bits(Lanes lanes) {
        const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const uint8x16_t kept = vandq_u8(lanes, bit);
        return vaddv_u8(vget_low_u8(kept)) | std::uint64_t{vaddv_u8(vget_high_u8(kept))} << 8;
    }
};
#include "driver/scan_kernel.h"
} // namespace neon
constexpr Scans Sse2OrNeon = {neon::FindLineStop, neon::MarkLineStops,
                              neon::FindKeyOrEnd<neon::ByCompares<neon::Vector>>};
#endif

// ---- AVX2, 32 bytes an operation ----

#if MOXTRU_AVX
MOXTRU_TARGET_BEGIN("avx2")
namespace avx2 {
struct Vector {
    using Bytes = __m256i;
    using Lanes = __m256i; // each lane all ones or all zeros
    static constexpr std::size_t Width = 32;
    static Bytes Load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    // Kept in a register: left to itself the compiler loads the same bytes
    // again for their second compare, and loads are what this step waits on.
    static Bytes LoadAligned(const std::uint8_t* at) {
        Bytes bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
        asm("" : "+x"(bytes));
        return bytes;
    }
    static Bytes Splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Lanes Same(Bytes a, Bytes b) { return _mm256_cmpeq_epi8(a, b); }
    // Signed: a byte of 128 or over is never above.
    static Lanes SurelyAbove(Bytes a, Bytes b) { return _mm256_cmpgt_epi8(a, b); }
    static Lanes And(Lanes a, Lanes b) { return _mm256_and_si256(a, b); }
    static Lanes AndNot(Lanes no, Lanes yes) { return _mm256_andnot_si256(no, yes); }
    static Lanes Or(Lanes a, Lanes b) { return _mm256_or_si256(a, b); }
    static bool Any(Lanes lanes) { return _mm256_testz_si256(lanes, lanes) == 0; }
    static std::uint64_t Bits(Lanes lanes) {
        return static_cast<unsigned>(_mm256_movemask_epi8(lanes));
    }
};
#include "driver/scan_kernel.h"
} // namespace avx2
MOXTRU_TARGET_END

// ---- AVX-512BW, 64 bytes an operation ----

MOXTRU_TARGET_BEGIN("avx512bw")
namespace avx512bw {
struct Vector {
    using Bytes = __m512i;
    using Lanes = __mmask64; // a bit to a lane
    static constexpr std::size_t Width = 64;
    static Bytes Load(const std::uint8_t* at) { return _mm512_loadu_si512(at); }
    static Bytes Splat(std::uint8_t byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
    static Lanes Same(Bytes a, Bytes b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static Lanes Or(Lanes a, Lanes b) { return a | b; }
    static std::uint64_t Bits(Lanes lanes) { return lanes; }
};
#include "driver/scan_kernel.h"

// The search's filter here: a byte for each of 64 positions, 0 where the
// position is a candidate. Each test gives 0 where it holds (the difference
// from the highest line break, saturated, or the bits that differ from a
// digit), so that three operations make the filter, and a byte 26 before a
// position zeroes its byte through a mask; one minimum and one test then
// serve a whole step. Fewer operations than compares into masks would take,
// and faster in cache.
struct ByMisses {
    using Marks = __m512i;
    __m512i Highest, End, Month, Day;

    explicit ByMisses(const std::uint8_t* key)
        : Highest(Vector::Splat(HighestBreak)), End(Vector::Splat(EndOfData)),
          Month(Vector::Splat(key[3])), Day(Vector::Splat(key[5])) {}
    // at - 1 starts a block of 64.
    Marks At(const std::uint8_t* at) const {
        constexpr int OrDiffers = 0xF6; // a | (b ^ c): a test so far, or a digit that differs
        const __m512i before = _mm512_load_si512(at - 1);
        const __m512i notBreak = _mm512_subs_epu8(before, Highest);
        const __m512i month =
            _mm512_ternarylogic_epi32(notBreak, Month, _mm512_loadu_si512(at + 3), OrDiffers);
        const __m512i digits =
            _mm512_ternarylogic_epi32(month, Day, _mm512_loadu_si512(at + 5), OrDiffers);
        return _mm512_maskz_mov_epi8(~_mm512_cmpeq_epi8_mask(before, End), digits);
    }
    static Marks Join(Marks a, Marks b) { return _mm512_min_epu8(a, b); }
    static bool Any(Marks marks) { return Bits(marks) != 0; }
    static std::uint64_t Bits(Marks marks) { return _mm512_testn_epi8_mask(marks, marks); }
};
} // namespace avx512bw
MOXTRU_TARGET_END

// Asked of the processor directly, in two questions: the compiler's
// run-time support asks a dozen before main, and in a virtual machine each
// costs microseconds, a tenth of the start-up of a short run.
__attribute__((target("xsave"))) ScanStep MachineWidest() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    // A processor with AVX has leaf 7 too, as it has leaf 13, where XSAVE is described.
    constexpr unsigned SavesState = 1u << 27, HasAvx = 1u << 28;
    if ((ecx & (SavesState | HasAvx)) != (SavesState | HasAvx)) return ScanStep::Sse2OrNeon;
    // The system must save the registers across switches: xmm and ymm for
    // AVX2, and the masks and zmm registers for AVX-512.
    const auto saved = static_cast<unsigned>(_xgetbv(0));
    constexpr unsigned YmmState = 0x06, ZmmState = 0xE0;
    if ((saved & YmmState) != YmmState) return ScanStep::Sse2OrNeon;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    constexpr unsigned HasAvx2 = 1u << 5, HasAvx512F = 1u << 16, HasAvx512Bw = 1u << 30;
    constexpr unsigned HasAvx512 = HasAvx512F | HasAvx512Bw;
    if ((saved & ZmmState) == ZmmState && (ebx & HasAvx512) == HasAvx512) return ScanStep::Avx512Bw;
    return (ebx & HasAvx2) != 0 ? ScanStep::Avx2 : ScanStep::Sse2OrNeon;
}
#endif

// ---- The table in use ----

// The kinds built for this machine, narrowest first, in ScanStep's order.
constexpr Scans Built[] = {
    {FindLineStopBytes, MarkLineStopsBytes, FindKeyOrEndBytes},
#if defined(__SSE2__) || MOXTRU_NEON
    Sse2OrNeon,
#endif
#if MOXTRU_AVX
    {avx2::FindLineStop, avx2::MarkLineStops, avx2::FindKeyOrEnd<avx2::ByCompares<avx2::Vector>>},
    {avx512bw::FindLineStop, avx512bw::MarkLineStops, avx512bw::FindKeyOrEnd<avx512bw::ByMisses>},
#endif
};

#if MOXTRU_AVX
static_assert(std::size(Built) == static_cast<std::size_t>(ScanStep::Avx512Bw) + 1);
#else
// Every kind built here runs on every processor the build is for.
ScanStep MachineWidest() {
    return static_cast<ScanStep>(std::size(Built) - 1);
}
#endif

const ScanStep Machine = MachineWidest();
Scans InUse = Built[static_cast<std::size_t>(Machine)];

} // namespace

const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
    return InUse.FindLineStop(from, to);
}

void MarkLineStops(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    InUse.MarkLineStops(from, marks, words);
}

const std::uint8_t* FindKeyOrEnd(const std::uint8_t* from, const std::uint8_t* to,
                                 const std::uint8_t* key) {
    return InUse.FindKeyOrEnd(from, to, key);
}

ScanStep UseWidestStepUpTo(ScanStep widest) {
    const ScanStep step = widest < Machine ? widest : Machine;
    InUse = Built[static_cast<std::size_t>(step)];
    return step;
}
