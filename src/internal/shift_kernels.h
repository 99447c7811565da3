// shift_kernels.h: the pass of additions of the Taylor shift in y, shared by the liftings'
// shifts (lift/kernels/shift.cpp, cubic/shift.cpp): every column of a block of rows is
// shifted by one, row_j += row_(j+1) for i = 0 .. dy-1 and j = dy-1 down to i. The portable
// loop, and the same additions on four lanes (AVX2) or eight (AVX-512F), chosen at run time
// (the default build has no -mavx2). Additions modulo p are exact, so every form gives the
// same words. Internal to the library.
#ifndef DZ_INTERNAL_SHIFT_KERNELS_H
#define DZ_INTERNAL_SHIFT_KERNELS_H

#include <stdint.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_SHIFT_X86 1
#endif

#include "internal/arith.h"
#include "internal/cpu.h"

namespace dz {

// The portable pass on `width` columns of dy + 1 rows at a stride of `stride` words.
static inline void shift_by_one_portable(int64_t *B, int width, int64_t stride, int dy, int64_t p) {
    for (int i = 0; i < dy; i++)
        for (int j = dy - 1; j >= i; j--) {
            int64_t *a = B + j * stride;
            const int64_t *b = a + stride;
            for (int t = 0; t < width; t++) a[t] = add_mod(a[t], b[t], p);
        }
}

#ifdef DZ_SHIFT_X86
// Four lanes: a + b - p, plus p where that is negative.
__attribute__((target("avx2"))) static inline void shift_by_one_avx2(int64_t *B, int width, int64_t stride, int dy,
                                                                     int64_t p) {
    const __m256i P = _mm256_set1_epi64x(p), Z = _mm256_setzero_si256();
    const int w4 = width & ~3;
    for (int i = 0; i < dy; i++)
        for (int j = dy - 1; j >= i; j--) {
            int64_t *a = B + j * stride;
            const int64_t *b = a + stride;
            for (int t = 0; t < w4; t += 4) {
                __m256i s = _mm256_sub_epi64(_mm256_add_epi64(_mm256_loadu_si256((const __m256i *)(a + t)),
                                                              _mm256_loadu_si256((const __m256i *)(b + t))),
                                             P);
                s = _mm256_add_epi64(s, _mm256_and_si256(_mm256_cmpgt_epi64(Z, s), P));
                _mm256_storeu_si256((__m256i *)(a + t), s);
            }
            for (int t = w4; t < width; t++) a[t] = add_mod(a[t], b[t], p);
        }
}

// Eight lanes, F passes i .. i+F-1 fused: row j receives, pass after pass, the new row j+1
// of each pass, which is held in a register (carry q for pass i+q: the row written just
// before), so every row is loaded and stored once per F passes; pass i+q reaches down to
// row i+q. C blocks of eight columns at once keep their chains of additions apart. The
// sum s = a + b < 2p reduces as min(s, s - p) (unsigned: s - p wraps above s when s < p).
template <int F, int C>
__attribute__((target("avx512f"))) static inline void shift_passes_avx512(int64_t *c, int64_t stride, int dy, int i,
                                                                          __m512i P) {
    __m512i carry[C][F];
    const int64_t *top = c + (int64_t)dy * stride;
    for (int b = 0; b < C; b++) {
        const __m512i v = _mm512_loadu_si512((const void *)(top + 8 * b));
        for (int q = 0; q < F; q++) carry[b][q] = v;
    }
    int j = dy - 1;
    for (; j >= i + F - 1; j--) { // every pass reaches row j
        int64_t *a = c + j * stride;
        for (int b = 0; b < C; b++) {
            __m512i x = _mm512_loadu_si512((const void *)(a + 8 * b));
            for (int q = 0; q < F; q++) {
                const __m512i s = _mm512_add_epi64(x, carry[b][q]);
                x = _mm512_maskz_min_epu64(0xFF, s, _mm512_sub_epi64(s, P));
                carry[b][q] = x;
            }
            _mm512_storeu_si512((void *)(a + 8 * b), x);
        }
    }
    for (; j >= i; j--) { // passes i .. j only
        int64_t *a = c + j * stride;
        for (int b = 0; b < C; b++) {
            __m512i x = _mm512_loadu_si512((const void *)(a + 8 * b));
            for (int q = 0; q <= j - i; q++) {
                const __m512i s = _mm512_add_epi64(x, carry[b][q]);
                x = _mm512_maskz_min_epu64(0xFF, s, _mm512_sub_epi64(s, P));
                carry[b][q] = x;
            }
            _mm512_storeu_si512((void *)(a + 8 * b), x);
        }
    }
}

template <int C>
__attribute__((target("avx512f"))) static inline void shift_columns_avx512(int64_t *c, int64_t stride, int dy,
                                                                           __m512i P) {
    int i = 0;
    for (; i + 4 <= dy; i += 4) shift_passes_avx512<4, C>(c, stride, dy, i, P);
    if (dy - i == 3) shift_passes_avx512<3, C>(c, stride, dy, i, P);
    if (dy - i == 2) shift_passes_avx512<2, C>(c, stride, dy, i, P);
    if (dy - i == 1) shift_passes_avx512<1, C>(c, stride, dy, i, P);
}

__attribute__((target("avx512f"))) static inline void shift_by_one_avx512(int64_t *B, int width, int64_t stride, int dy,
                                                                          int64_t p) {
    const __m512i P = _mm512_set1_epi64(p);
    int t = 0;
    for (; t + 32 <= width; t += 32) shift_columns_avx512<4>(B + t, stride, dy, P);
    for (; t + 8 <= width; t += 8) shift_columns_avx512<1>(B + t, stride, dy, P);
    if (t < width) shift_by_one_portable(B + t, width - t, stride, dy, p);
}

static inline bool shift_have_avx2() {
    return dz::cpu::avx2();
}

static inline bool shift_have_avx512() {
    return dz::cpu::avx512f();
}
#endif

// The pass on the widest lanes the processor has.
static inline void shift_by_one_block(int64_t *B, int width, int64_t stride, int dy, int64_t p) {
#ifdef DZ_SHIFT_X86
    if (width >= 8 && shift_have_avx512()) {
        shift_by_one_avx512(B, width, stride, dy, p);
        return;
    }
    if (shift_have_avx2()) {
        shift_by_one_avx2(B, width, stride, dy, p);
        return;
    }
#endif
    shift_by_one_portable(B, width, stride, dy, p);
}

} // namespace dz

#endif // DZ_INTERNAL_SHIFT_KERNELS_H
