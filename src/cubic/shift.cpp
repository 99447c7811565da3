// shift.cpp: the Taylor shift in y of the cubic lifting, A(x, y) <- A(x, y + alpha), with its
// additions on four lanes when the processor has AVX2 (chosen at run time; the portable
// build has no -mavx2). Three passes as in shift_y: row k times alpha^k, the shift by one
// of every column with additions only, row k times alpha^-k. The shift of a polynomial is
// unique, so the words are those of shift_y.
#include <string.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_CUBIC_X86 1
#endif

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "lift/kernels/shift.h"

namespace dz {

namespace {

const int kBlock = thresholds::kCubicShiftBlock; // columns shifted together in the workspace

// row_k *= s^k for k = 1 .. dy (s a residue), each row by its fixed power.
void scale_rows(int64_t *A, int64_t stride, int width, int dy, int64_t s, int64_t p) {
    const uint64_t sq = fixed_companion(s, p);
    int64_t w = s;
    for (int k = 1; k <= dy; k++) {
        int64_t *row = A + (int64_t)k * stride;
        const uint64_t wq = fixed_companion(w, p);
        for (int j = 0; j < width; j++) row[j] = mulmod_fixed(row[j], w, wq, p);
        w = mulmod_fixed(w, s, sq, p);
    }
}

// For i = 0 .. dy-1, for j = dy-1 down to i: row_j += row_(j+1), on `width` columns.
void shift_by_one(int64_t *B, int width, int64_t stride, int dy, int64_t p) {
    for (int i = 0; i < dy; i++)
        for (int j = dy - 1; j >= i; j--) {
            int64_t *a = B + j * stride;
            const int64_t *b = a + stride;
            for (int t = 0; t < width; t++) a[t] = add_mod(a[t], b[t], p);
        }
}

#ifdef DZ_CUBIC_X86
// The same additions, four at a time: a + b - p, plus p where that is negative.
__attribute__((target("avx2"))) void shift_by_one_avx2(int64_t *B, int width, int64_t stride, int dy, int64_t p) {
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

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

void shift_block(int64_t *B, int width, int64_t stride, int dy, int64_t p) {
#ifdef DZ_CUBIC_X86
    if (have_avx2()) {
        shift_by_one_avx2(B, width, stride, dy, p);
        return;
    }
#endif
    shift_by_one(B, width, stride, dy, p);
}

} // namespace

void cubic_shift_y(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p) {
    if (dy <= 0) return;
    if (alpha < 0 || alpha >= p) { // not a residue: shift_y's own treatment
        shift_y(A, dx, dy, alpha, W, p);
        return;
    }
    const int64_t stride = (int64_t)dx + 1;
    scale_rows(A, stride, dx + 1, dy, alpha, p);
    if (dx < kBlock || W == nullptr) {
        shift_block(A, dx + 1, stride, dy, p);
    } else {
        // Blocks of 32 columns copied into W, so that the rows being added stay in cache.
        for (int c0 = 0; c0 <= dx; c0 += kBlock) {
            const int width = dx + 1 - c0 < kBlock ? dx + 1 - c0 : kBlock;
            for (int r = 0; r <= dy; r++)
                memcpy(W + (int64_t)r * width, A + r * stride + c0, sizeof(int64_t) * (size_t)width);
            shift_block(W, width, width, dy, p);
            for (int r = 0; r <= dy; r++)
                memcpy(A + r * stride + c0, W + (int64_t)r * width, sizeof(int64_t) * (size_t)width);
        }
    }
    scale_rows(A, stride, dx + 1, dy, modinv64s(alpha, p), p);
}

} // namespace dz
