// The floor under the search of a mapped log: maps a file a window at a
// time, as the program does, and loads each byte once with the widest step
// the processor has, folding the loads together so that none is left out,
// and looks at nothing else.
//
//   mapprobe FILE [WINDOW_MIB [populate|advise|plain]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compiled for AVX2 whatever the rest of the build targets, so it may run only after main has seen
// that the processor has it. The result is no digest: lane top bits and tail bytes share the low
// bits, and it serves just to make every load count.
__attribute__((target("avx2"))) std::uint64_t FoldAvx2(const std::uint8_t* at, std::size_t count) {
    __m256i fold = _mm256_setzero_si256();
    std::size_t i = 0;
    // Four 32-byte loads a step, unaligned ones, so any start will do. A count of 300 takes two
    // steps for 256 bytes and leaves 44 to the byte loop; below 128 the byte loop does it all.
    for (; i + 128 <= count; i += 128) {
        const auto* v = reinterpret_cast<const __m256i*>(at + i);
        fold = _mm256_or_si256(
            fold,
            _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                            _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3))));
    }
    std::uint64_t rest = 0;
    for (; i < count; ++i) rest |= at[i];
    return static_cast<std::uint64_t>(_mm256_movemask_epi8(fold)) | rest;
}

__attribute__((target("avx512bw"))) std::uint64_t FoldAvx512(const std::uint8_t* at,
                                                             std::size_t count) {
    __m512i fold = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 256 <= count; i += 256) {
        const auto* v = reinterpret_cast<const __m512i*>(at + i);
        // 0xFE is the truth table of a three-way OR: a result bit is 0 only where all three inputs
        // are 0. One instruction thus joins both pairs to the fold.
        fold = _mm512_ternarylogic_epi64(
            fold, _mm512_or_si512(_mm512_loadu_si512(v), _mm512_loadu_si512(v + 1)),
            _mm512_or_si512(_mm512_loadu_si512(v + 2), _mm512_loadu_si512(v + 3)), 0xFE);
    }
    std::uint64_t rest = 0;
    for (; i < count; ++i) rest |= at[i];
    return _mm512_movepi8_mask(fold) | rest;
}

std::uint64_t FoldSse2(const std::uint8_t* at, std::size_t count) {
    __m128i fold = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const auto* v = reinterpret_cast<const __m128i*>(at + i);
        fold = _mm_or_si128(
            fold, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                               _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3))));
    }
    std::uint64_t rest = 0;
    for (; i < count; ++i) rest |= at[i];
    return static_cast<std::uint64_t>(_mm_movemask_epi8(fold)) | rest;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: mapprobe FILE [WINDOW_MIB [populate|advise|plain]]\n");
        return 2;
    }
    // Whole mebibytes keep every offset a multiple of the page size, as mmap demands. A word that
    // is no number parses as 0 and is refused below.
    const std::size_t window = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2) << 20;
    const char* how = argc > 3 ? argv[3] : "populate";
    // MAP_POPULATE fills the page tables inside mmap, so the fold does not fault page by page. Any
    // word but populate and advise acts as plain.
    const int flags = MAP_SHARED | (std::strcmp(how, "populate") == 0 ? MAP_POPULATE : 0);
    const bool advise = std::strcmp(how, "advise") == 0;
    // The later test wins, so the widest supported fold is kept.
    std::uint64_t (*fold)(const std::uint8_t*, std::size_t) = FoldSse2;
    if (__builtin_cpu_supports("avx2")) fold = FoldAvx2;
    if (__builtin_cpu_supports("avx512bw")) fold = FoldAvx512;

    const int from = ::open(argv[1], O_RDONLY);
    struct stat status {};
    // A window of 0 would never advance the offset, and the loop would not end.
    if (from < 0 || ::fstat(from, &status) != 0 || window == 0) return 1;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::uint64_t folded = 0;
    for (std::uint64_t offset = 0; offset < size; offset += window) {
        // The last window is cut to the file's end: 5 MiB in windows of 2 gives 2, 2 and 1.
        const auto length =
            static_cast<std::size_t>(size - offset < window ? size - offset : window);
        void* at = ::mmap(nullptr, length, PROT_READ, flags, from, static_cast<off_t>(offset));
        if (at == MAP_FAILED) return 1;
        if (advise) ::madvise(at, length, MADV_WILLNEED);
        folded |= fold(static_cast<const std::uint8_t*>(at), length);
        ::munmap(at, length);
    }
    // The fold is printed nowhere, only tested, so that no load can be dropped.
    return folded == 0xFFFF'FFFF'FFFF'FFFFu ? 3 : ::close(from);
}
