// products.cpp: fastPolyMult (multiply-accumulate of two x-polynomials), convol64s (one
// bounded convolution sum) and the internal sum-of-products kernels behind them.
#include "lift/kernels/products.h"

#include <stdlib.h>

#include "dizida2.h"
#include "internal/buffer.h"
#include "internal/thresholds.h"

namespace dz {

namespace {

template <class Acc>
void mul_acc(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p, const Reciprocal1 &r) {
    for (int k = 0; k <= dA + dB; k++) {
        const int lo = k - dB > 0 ? k - dB : 0;
        const int hi = k < dA ? k : dA;
        Acc acc((uint64_t)p);
        dot_rev(acc, A + lo, B + (k - lo), hi - lo + 1);
        C[k] = add_mod(C[k], acc.reduce((uint64_t)p, r), p);
    }
}

template <class Acc>
void sum_acc(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p, const Reciprocal1 &r) {
    for (int k = 0; k <= dC; k++) {
        Acc acc;
        bool any = false;
        for (int t = 0; t < nterms; t++) {
            const ProductTerm &T = terms[t];
            const int lo = k - T.db > 0 ? k - T.db : 0;
            const int hi = k < T.da ? k : T.da;
            if (hi < lo) continue;
            any = true;
            dot_rev(acc, T.a + lo, T.b + (k - lo), hi - lo + 1);
        }
        if (any) C[k] = add_mod(C[k], acc.reduce((uint64_t)p, r), p);
    }
}

// ---- Karatsuba sums ---------------------------------------------------------------------
//
// R = (sum_t a_t*b_t) mod p for blocks a_t, b_t of h words each (2h - 1 residues out). Below
// kmin words (thresholds::kKaraSumMin unless the sweep of the crossovers sets another) the
// sum is taken directly, one reduction per coefficient; above, each block
// is split into a low part of h0 = ceil(h/2) words and a high part of h - h0 words and the
// three half-size sums R0 = sum a0*b0, R2 = sum a1*b1, R1 = sum (a0+a1)*(b0+b1) give
// R = R0 + x^h0*(R1 - R0 - R2) + x^(2*h0)*R2. Every coefficient is an exact residue, so the
// result is the same as that of the direct sum.

// Scratch words for the sums of one level and all levels below it.
int64_t kara_scratch(int nt, int h, int kmin) {
    int64_t w = 0;
    while (h >= kmin) {
        const int h0 = (h + 1) / 2;
        w += 2 * (int64_t)nt * h0 + 3 * (2 * (int64_t)h0 - 1);
        h = h0;
    }
    return w;
}

template <class Acc>
void ksum_direct(const int64_t *const *A, const int64_t *const *B, int nt, int h, int64_t *R, int64_t p,
                 const Reciprocal1 &r) {
    for (int c = 0; c <= 2 * h - 2; c++) {
        const int lo = c - (h - 1) > 0 ? c - (h - 1) : 0;
        const int hi = c < h - 1 ? c : h - 1;
        Acc acc;
        for (int t = 0; t < nt; t++) dot_rev(acc, A[t] + lo, B[t] + (c - lo), hi - lo + 1);
        R[c] = acc.reduce((uint64_t)p, r);
    }
}

void ksum(const int64_t **A, const int64_t **B, int nt, int h, int64_t *R, int64_t *scratch, int64_t p,
          const Reciprocal1 &r, int kmin) {
    if (h < kmin) {
        if (sum_fits_128((int64_t)nt * h, p))
            ksum_direct<ExactAcc128>(A, B, nt, h, R, p, r);
        else
            ksum_direct<CarryAcc>(A, B, nt, h, R, p, r);
        return;
    }
    const int h0 = (h + 1) / 2, h1 = h - h0;
    // Sums of the halves, h0 words each (the high half padded with a zero when h is odd).
    int64_t *sa = scratch, *sb = sa + (int64_t)nt * h0;
    int64_t *R0 = sb + (int64_t)nt * h0, *R1 = R0 + (2 * h0 - 1), *R2 = R1 + (2 * h0 - 1);
    int64_t *rest = R2 + (2 * h0 - 1);
    for (int t = 0; t < nt; t++) {
        int64_t *x = sa + (int64_t)t * h0, *y = sb + (int64_t)t * h0;
        for (int i = 0; i < h1; i++) {
            x[i] = add_mod(A[t][i], A[t][h0 + i], p);
            y[i] = add_mod(B[t][i], B[t][h0 + i], p);
        }
        if (h1 < h0) {
            x[h1] = A[t][h1];
            y[h1] = B[t][h1];
        }
    }
    // Pointer tables for the calls below: the caller's arrays have nt entries of room per
    // splitting level beyond this one.
    const int64_t **A1 = A + nt, **B1 = B + nt;
    for (int t = 0; t < nt; t++) {
        A1[t] = A[t] + h0;
        B1[t] = B[t] + h0;
    }
    if (h1 > 0) ksum(A1, B1, nt, h1, R2, rest, p, r, kmin);
    for (int t = 0; t < nt; t++) {
        A1[t] = sa + (int64_t)t * h0;
        B1[t] = sb + (int64_t)t * h0;
    }
    ksum(A1, B1, nt, h0, R1, rest, p, r, kmin);
    ksum(A, B, nt, h0, R0, rest, p, r, kmin);
    // R1 = R1 - R0 - R2 (the middle part).
    for (int c = 0; c <= 2 * h0 - 2; c++) R1[c] = sub_mod(R1[c], R0[c], p);
    for (int c = 0; h1 > 0 && c <= 2 * h1 - 2; c++) R1[c] = sub_mod(R1[c], R2[c], p);
    for (int c = 0; c <= 2 * h - 2; c++) R[c] = 0;
    for (int c = 0; c <= 2 * h0 - 2; c++) R[c] = R0[c];
    for (int c = 0; c <= 2 * h0 - 2; c++) R[h0 + c] = add_mod(R[h0 + c], R1[c], p);
    for (int c = 0; h1 > 0 && c <= 2 * h1 - 2; c++) R[2 * h0 + c] = add_mod(R[2 * h0 + c], R2[c], p);
}

// product_sum_acc by Karatsuba sums: every a_t is padded to h = max(da) + 1 words, every b_t
// cut into blocks of h words; block c of all terms makes one sum, added at offset c*h.
void product_sum_kara(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p, const Reciprocal1 &r,
                      int kmin) {
    int h = 0, nblocks = 0;
    for (int t = 0; t < nterms; t++) h = terms[t].da + 1 > h ? terms[t].da + 1 : h;
    for (int t = 0; t < nterms; t++) {
        const int nb = (terms[t].db + h) / h;
        nblocks = nb > nblocks ? nb : nblocks;
    }
    const int64_t pad = (int64_t)nterms * h;
    // Scratch from the library's allocator, which stops the process when memory runs out.
    Buffer<int64_t> buf(pad + (int64_t)nterms * h + (2 * (int64_t)h - 1) + kara_scratch(nterms, h, kmin));
    int64_t *Ap = buf.get(), *Bp = Ap + pad, *R = Bp + (int64_t)nterms * h, *scratch = R + (2 * h - 1);
    // Each splitting level takes nterms more pointers of either kind.
    int levels = 1;
    for (int g = h; g >= kmin; g = (g + 1) / 2) levels++;
    Buffer<const int64_t *> ptrs((int64_t)2 * levels * nterms);
    const int64_t **PA = ptrs.get(), **PB = PA + (int64_t)levels * nterms;
    for (int t = 0; t < nterms; t++) {
        int64_t *a = Ap + (int64_t)t * h;
        for (int i = 0; i < h; i++) a[i] = i <= terms[t].da ? terms[t].a[i] : 0;
    }
    for (int c = 0; c < nblocks; c++) {
        int m = 0;
        for (int t = 0; t < nterms; t++) {
            const int from = c * h;
            if (from > terms[t].db) continue;
            int64_t *b = Bp + (int64_t)m * h;
            for (int i = 0; i < h; i++) b[i] = from + i <= terms[t].db ? terms[t].b[from + i] : 0;
            PA[m] = Ap + (int64_t)t * h;
            PB[m] = b;
            m++;
        }
        if (m == 0) continue;
        ksum(PA, PB, m, h, R, scratch, p, r, kmin);
        for (int i = 0; i <= 2 * h - 2 && c * h + i <= dC; i++) C[c * h + i] = add_mod(C[c * h + i], R[i], p);
    }
}

} // namespace

void poly_mul_acc(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p,
                  const Reciprocal1 &r) {
    if (dA < 0 || dB < 0) return;
    const int terms = (dA < dB ? dA : dB) + 1;
    // Exact 128-bit sums while they cannot reach 2^128; beyond, the high word is reduced on
    // the way.
    if (sum_fits_128(terms, p))
        mul_acc<ExactAcc128>(A, B, C, dA, dB, p, r);
    else
        mul_acc<AccFold>(A, B, C, dA, dB, p, r);
}

void product_sum_acc_at(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p,
                        const Reciprocal1 &r, int kara_min, int kara_terms) {
    // An upper bound on the number of products in any one coefficient.
    int64_t most = 0;
    int live = 0;
    for (int t = 0; t < nterms; t++) {
        if (terms[t].da < 0 || terms[t].db < 0) continue;
        most += (terms[t].da < terms[t].db ? terms[t].da : terms[t].db) + 1;
        live++;
    }
    if (live == 0) return;
    if (live < nterms) {
        // Drop the empty terms once instead of testing them at every coefficient.
        ProductTerm kept[64];
        if (live <= 64) {
            int m = 0;
            for (int t = 0; t < nterms; t++)
                if (terms[t].da >= 0 && terms[t].db >= 0) kept[m++] = terms[t];
            product_sum_acc_at(kept, m, C, dC, p, r, kara_min, kara_terms);
            return;
        }
    }
    int maxda = -1;
    for (int t = 0; t < nterms; t++) maxda = terms[t].da > maxda ? terms[t].da : maxda;
    if (maxda + 1 >= kara_terms)
        product_sum_kara(terms, nterms, C, dC, p, r, kara_min);
    else if (sum_fits_128(most, p))
        sum_acc<ExactAcc128>(terms, nterms, C, dC, p, r);
    else
        sum_acc<CarryAcc>(terms, nterms, C, dC, p, r);
}

void product_sum_acc(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p,
                     const Reciprocal1 &r) {
    product_sum_acc_at(terms, nterms, C, dC, p, r, thresholds::kKaraSumMin, thresholds::kKaraSumTerms);
}

} // namespace dz

extern "C" {

int fastPolyMult(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    if (dA < 0 || dB < 0) return 0;
    dz::poly_mul_acc(A, B, C, dA, dB, p, recip1(p));
    return 0;
}

int64_t convol64s(const int64_t *A, const int64_t *B, int lo, int64_t hi, int64_t k, int64_t p) {
    if ((int64_t)lo > hi) return 0;
    const uint64_t up = (uint64_t)p;
    dz::WideAcc acc;
    int64_t i = lo;
    if ((uint64_t)p < dz::kExactSumBound) {
        // Exact: at most 2^28 products below 2^100 fit in 128 bits.
        for (; i + 3 <= hi + 1; i += 3) {
            acc.add(A[i], B[k - i]);
            acc.add(A[i + 1], B[k - i - 1]);
            acc.add(A[i + 2], B[k - i - 2]);
        }
        for (; i <= hi; i++) acc.add(A[i], B[k - i]);
    } else {
        // The high word is held below p: after the first and the third product of each pass
        // of four, and after every product of the tail.
        for (; i + 4 <= hi + 1; i += 4) {
            acc.add(A[i], B[k - i]);
            acc.fold(up);
            acc.add(A[i + 1], B[k - i - 1]);
            acc.add(A[i + 2], B[k - i - 2]);
            acc.fold(up);
            acc.add(A[i + 3], B[k - i - 3]);
        }
        for (; i <= hi; i++) {
            acc.add(A[i], B[k - i]);
            acc.fold(up);
        }
    }
    return acc.reduce(up);
}

} // extern "C"
