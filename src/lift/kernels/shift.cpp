// shift.cpp: the Taylor shift in y of a dense bivariate polynomial (altDiv2) and the
// row addition that carries it (poladdFast).
//
// altDiv2 rewrites A(x, y) as A(x, y + alpha) in three passes: scale row k by alpha^k,
// shift every column by one with additions only, unscale row k by alpha^-k. The additions
// run on blocks of 32 columns copied into the workspace when the rows are wide, so the
// rows being added stay in cache; narrow arrays are shifted in place and the workspace is
// not touched at all. The additions themselves are internal/shift_kernels.h's, on vector
// lanes when the processor has them.
#include <string.h>
#include <time.h>

#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "internal/shift_kernels.h"
#include "lift/kernels/shift.h"

namespace {

const int kBlock = dz::thresholds::kLiftShiftBlock;

// row_k *= s^k for k = 1 .. dy, the power carried from row to row; each row multiplied by
// its fixed power through the power's precomputed quotient (one division per row).
void scale_rows(int64_t *A, int dx, int dy, int64_t s, int64_t p) {
    if (s < 0 || s >= p) { // not a residue: no quotient exists; the reciprocal's words
        const Reciprocal1 r = recip1(p);
        const uint64_t ss = dz::rec_shift(s, r);
        int64_t w = s;
        for (int k = 1; k <= dy; k++) {
            int64_t *row = A + (int64_t)k * (dx + 1);
            const uint64_t ws = dz::rec_shift(w, r);
            for (int j = 0; j <= dx; j++) row[j] = dz::mulrec_shifted(row[j], ws, r);
            w = dz::mulrec_shifted(w, ss, r);
        }
        return;
    }
    const uint64_t sq = dz::fixed_companion(s, p);
    int64_t w = s;
    for (int k = 1; k <= dy; k++) {
        int64_t *row = A + (int64_t)k * (dx + 1);
        const uint64_t wq = dz::fixed_companion(w, p);
        for (int j = 0; j <= dx; j++) row[j] = dz::mulmod_fixed(row[j], w, wq, p);
        w = dz::mulmod_fixed(w, s, sq, p);
    }
}

} // namespace

extern "C" {

void poladdFast(const int64_t *A, const int64_t *B, int64_t *C, int dA, int64_t p) {
    for (int i = 0; i <= dA; i++) C[i] = dz::add_mod(A[i], B[i], p);
}

clock_t altDiv2(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p) {
    dz::shift_y(A, dx, dy, alpha, W, p);
    return clock();
}

} // extern "C"

void dz::shift_y(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p) {
    if (dy > 0) {
        scale_rows(A, dx, dy, alpha, p);
        const int64_t stride = (int64_t)dx + 1;
        if (dx < kBlock) {
            dz::shift_by_one_block(A, dx + 1, stride, dy, p);
        } else {
            // Blocks of 32 columns, then one of the (dx + 1) - 32*floor(dx/32) columns left.
            memset(W, 0, sizeof(int64_t) * (size_t)kBlock * (size_t)(dy + 1));
            const int full = dx / kBlock;
            for (int b = 0; b <= full; b++) {
                const int c0 = b * kBlock;
                const int width = b < full ? kBlock : dx + 1 - full * kBlock;
                for (int r = 0; r <= dy; r++)
                    memcpy(W + (int64_t)r * width, A + r * stride + c0, sizeof(int64_t) * (size_t)width);
                dz::shift_by_one_block(W, width, width, dy, p);
                for (int r = 0; r <= dy; r++)
                    memcpy(A + r * stride + c0, W + (int64_t)r * width, sizeof(int64_t) * (size_t)width);
            }
        }
        scale_rows(A, dx, dy, modinv64s(alpha, p), p);
    }
}
