// A 256-bit value live across a call, which Win64 makes the compiler keep
// on the stack: what the stack-vector check must find.
#include <immintrin.h>

void Elsewhere();

__attribute__((target("avx2"))) void KeptAcrossACall(__m256i* out, const __m256i* in) {
    const __m256i kept = _mm256_loadu_si256(in);
    Elsewhere();
    _mm256_storeu_si256(out, _mm256_add_epi8(kept, _mm256_loadu_si256(in + 1)));
}
