// finish.cpp: the last phase of the cubic lifting. The lifted factors carry the leading
// coefficient of A; their contents in y are removed (what remains of lc^(n-1) divides the
// last factor), they are shifted back to powers of y, their degrees are recorded, and each
// is scaled to agree with its image at y = alpha.
#include <stdio.h>
#include <string.h>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/message.h"
#include "internal/shift_kernels.h"
#include "internal/thresholds.h"
#include "lift/kernels/shift.h"

namespace dz {

namespace {

// floor(w*2^64/p) (fixed_companion) through the reciprocal: the quotient of
// (w << shift)*2^64 by the normalised p << shift.
inline uint64_t companion_rec(int64_t w, const Reciprocal1 &r) {
    uint64_t q;
    (void)rec_divstep((uint64_t)w << r.shift, 0, r, &q);
    return q;
}

// Copies column i (rows 0..ny, row stride dx+1) of P into C; returns its degree (-1: zero).
int gather_column(const int64_t *P, int i, int dx, int ny, int64_t *C) {
    int g = -1;
    for (int t = 0; t <= ny; t++) {
        C[t] = P[(int64_t)t * (dx + 1) + i];
        if (C[t] != 0) g = t;
    }
    return g;
}

// Divides column i of the factor P (rows 0..ny) by D (degree dD >= 0), through the buffer
// B of ny+1 words, and writes the quotient back; rows above it become zero.
void divide_column(int64_t *P, int i, int dx, int ny, const int64_t *D, int dD, int64_t *B, int64_t p) {
    int e = gather_column(P, i, dx, ny, B);
    if (e < 0) return;
    int q = -1; // degree of the quotient
    if (e >= dD) {
        poldiv64s(B, D, e, dD, p);
        q = e - dD;
    }
    for (int t = 0; t <= ny; t++) P[(int64_t)t * (dx + 1) + i] = t <= q ? B[dD + t] : 0;
}

// row_k *= s^k for k = 1 .. dy (s a residue), every row through the companion of its power,
// the companions from the reciprocal (no hardware division).
void scale_rows_rec(int64_t *A, int dx, int dy, int64_t s, int64_t p, const Reciprocal1 &r) {
    const uint64_t sq = companion_rec(s, r);
    int64_t w = s;
    for (int k = 1; k <= dy; k++) {
        int64_t *row = A + (int64_t)k * (dx + 1);
        const uint64_t wq = companion_rec(w, r);
        for (int j = 0; j <= dx; j++) row[j] = mulmod_fixed(row[j], w, wq, p);
        w = mulmod_fixed(w, s, sq, p);
    }
}

} // namespace

// The words of shift_y(A, dx, dy, alpha, W, p) for a residue alpha != 0: the same three
// passes (scale by alpha^k, shift by one, scale by alpha^-k), the scalings without hardware
// divisions, alpha^-1 given (ainv) so that the lifting inverts alpha once.
void cubic_shift_rec(int64_t *A, int dx, int dy, int64_t alpha, int64_t ainv, int64_t *W, int64_t p) {
    if (dy <= 0) return;
    const Reciprocal1 r = recip1(p);
    scale_rows_rec(A, dx, dy, alpha, p, r);
    const int64_t stride = (int64_t)dx + 1;
    const int block = thresholds::kLiftShiftBlock;
    // Blocks of up to 32 columns, the last one (or the only one) padded with zero columns
    // to a multiple of 8 in W when vector lanes shift it: the pass then has no scalar tail
    // (the columns are shifted apart, the zero ones stay zero and are not copied back).
    bool lanes = false;
#ifdef DZ_SHIFT_X86
    lanes = shift_have_avx512() || shift_have_avx2();
#endif
    const int full = dx / block; // blocks of 32 columns before the last
    if (W == nullptr || (dx < block && (!lanes || dx < 7 || (dx + 1) % 8 == 0))) {
        if (dx < block) shift_by_one_block(A, dx + 1, stride, dy, p);
        else
            shift_y(A, dx, dy, 1, W, p); // not reached by the lifting (W is always given)
    } else {
        for (int b = 0; b <= full; b++) {
            const int c0 = b * block;
            const int width = b < full ? block : dx + 1 - full * block;
            if (width == 0) break;
            const int wide = lanes && width % 8 != 0 && width > 8 ? (width + 7) / 8 * 8 : width;
            if (wide != width) memset(W, 0, sizeof(int64_t) * (size_t)wide * (size_t)(dy + 1));
            for (int t = 0; t <= dy; t++)
                memcpy(W + (int64_t)t * wide, A + t * stride + c0, sizeof(int64_t) * (size_t)width);
            shift_by_one_block(W, wide, wide, dy, p);
            for (int t = 0; t <= dy; t++)
                memcpy(A + t * stride + c0, W + (int64_t)t * wide, sizeof(int64_t) * (size_t)width);
        }
    }
    scale_rows_rec(A, dx, dy, ainv, p, r);
}

namespace {

} // namespace

int finish_factors(const FinishArgs &a) {
    const int n = a.n, dx = a.dx, dy = a.dy, dfx = a.dfx;
    const int64_t p = (int64_t)a.p;
    const int ny = 2 * dy;
    const int64_t block = 2 * (int64_t)(dx + 1) * (dy + 1);
    int64_t *R = a.R;
    int dL = a.dL;
    int *ly = a.degY; // becomes the y-degree of every finished factor

    // Contents of the first n - 1 factors, removed from them and from R.
    for (int j = 0; j + 1 < n; j++) {
        int64_t *Lj = a.L + j * block;
        int c = Content(Lj, a.C, dfx, dx, ny, p, a.scratch);
        if (c < 0) c = 0;
        ly[j] -= c;
        if (c > 0)
            for (int i = 0; i <= dfx; i++) divide_column(Lj, i, dx, ny, a.C, c, a.column, p);
        else if (a.C[0] != 1)
            for (int i = 0; i <= dfx; i++) divide_column(Lj, i, dx, ny, a.C, 0, a.column, p);
        if (dL > 0 && c <= dL) {
            poldiv64s(R, a.C, dL, c, p);
            R += c;
            dL -= c;
        }
    }
    // What is left of lc^(n-1) divides the last factor.
    int64_t *Ll = a.L + (int64_t)(n - 1) * block;
    if (!(dL == 0 && R[0] == 1)) // a division by the constant 1 changes nothing
        for (int i = 0; i <= dfx; i++) divide_column(Ll, i, dx, ny, R, dL, a.column, p);
    ly[n - 1] -= dL;

    // Every factor must fit in dy + 1 rows, the room of dLx.
    for (int j = 0; j < n; j++)
        if (ly[j] < 0 || ly[j] > dy) {
            message("Error: a lifted factor has y-degree %d, outside 0..%d\n", ly[j], dy);
            return -1;
        }

    // Back to powers of y, and the row degrees. The shift is by -alpha, whose inverse is
    // -alpha^-1: one inversion for all factors.
    const bool residue = a.alpha < a.p;
    const int64_t nalpha = p - (int64_t)a.alpha;
    const int64_t ninv = a.alpha != 0 && residue ? neg_mod(modinv64s((int64_t)a.alpha, p), p) : 0;
    for (int j = 0; j < n; j++) {
        int64_t *Lj = a.L + j * block;
        if (a.alpha != 0 && ly[j] > 0) {
            // The factor has rows 0..ly[j] and columns 0..dfx; the shift of that part alone,
            // packed, gives the words of the shift of the whole block.
            const int w = dfx + 1;
            for (int t = 0; t <= ly[j]; t++)
                memcpy(a.pack + (int64_t)t * w, Lj + (int64_t)t * (dx + 1), (size_t)w * sizeof(int64_t));
            if (residue && ninv != 0)
                cubic_shift_rec(a.pack, dfx, ly[j], nalpha, ninv, a.scratch, p);
            else
                shift_y(a.pack, dfx, ly[j], p - (int64_t)a.alpha, a.scratch, p);
            for (int t = 0; t <= ly[j]; t++)
                memcpy(Lj + (int64_t)t * (dx + 1), a.pack + (int64_t)t * w, (size_t)w * sizeof(int64_t));
        }
        for (int t = 0; t <= ly[j]; t++) {
            int64_t d = -1;
            for (int i = dfx; i >= 0; i--)
                if (Lj[(int64_t)t * (dx + 1) + i] != 0) {
                    d = i;
                    break;
                }
            a.dLx[(int64_t)j * (dy + 1) + t] = d;
        }
        a.dLy[j] = ly[j];
    }

    // Scaling: at an x-power where the image is non-zero, the factor's value at y = alpha
    // must equal the image's coefficient. The highest such power whose value is non-zero.
    // The values of all factors are inverted together (one modular inverse): in the
    // scratch, free again after the shifts, sv[j] holds the value (0: none), at[j] its
    // x-power, pre[j] the product of the non-zero values before j.
    const Reciprocal1 r = recip1(p);
    const uint64_t aq = fixed_companion((int64_t)a.alpha, p);
    int64_t *sv = a.scratch, *pre = a.scratch + n, *at = a.scratch + 2 * n;
    int64_t acc = 1;
    for (int j = 0; j < n; j++) {
        const int64_t *Lj = a.L + j * block;
        const int64_t *Fj = a.F + (int64_t)j * (dfx + 1);
        int64_t v = 0;
        int at_i = -1;
        for (int i = dfx; i >= 0 && v == 0; i--) {
            if (Fj[i] == 0) continue;
            int64_t pw = 1;
            for (int t = 0; t <= ly[j]; t++) {
                v = add_mod(v, mulrec(Lj[(int64_t)t * (dx + 1) + i], pw, r), p);
                pw = mulmod_fixed(pw, (int64_t)a.alpha, aq, p);
            }
            at_i = i;
        }
        sv[j] = v;
        at[j] = at_i;
        pre[j] = acc;
        if (v != 0) acc = mulrec(acc, v, r);
    }
    int64_t inv = modinv64s(acc, p);
    for (int j = n - 1; j >= 0; j--) {
        if (sv[j] == 0) continue;
        const int64_t vinv = mulrec(inv, pre[j], r);
        inv = mulrec(inv, sv[j], r);
        const int64_t s = mulrec(a.F[(int64_t)j * (dfx + 1) + at[j]], vinv, r);
        if (s == 0 || s == 1) continue;
        int64_t *Lj = a.L + j * block;
        const uint64_t sq = fixed_companion(s, p);
        for (int t = 0; t <= ly[j]; t++) {
            int64_t d = a.dLx[(int64_t)j * (dy + 1) + t];
            int64_t *row = Lj + (int64_t)t * (dx + 1);
            for (int64_t i = 0; i <= d; i++) row[i] = mulmod_fixed(row[i], s, sq, p);
        }
    }
    return 0;
}

} // namespace dz

extern "C" {

int Content(const int64_t *P, int64_t *C, int dfx, int dx, int ny, int64_t p, int64_t *W) {
    if (ny < 0) return -1;
    memset(C, 0, (size_t)(ny + 1) * sizeof(int64_t));
    memset(W, 0, (size_t)(ny + 1) * sizeof(int64_t));
    int i = 0, g = -1;
    for (; i <= dfx; i++) {
        g = dz::gather_column(P, i, dx, ny, C);
        if (g >= 0) break;
    }
    if (g < 0) { // no non-zero column: the content is taken as 1
        C[0] = 1;
        return 0;
    }
    // Once the gcd is the constant 1 it stays 1: the remaining columns change nothing.
    for (int j = i + 1; j <= dfx && !(g == 0 && C[0] == 1); j++) {
        int e = dz::gather_column(P, j, dx, ny, W);
        if (e >= 0) g = polgcd64s(C, W, g, e, p);
    }
    return g;
}

} // extern "C"
