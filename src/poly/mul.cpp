// mul.cpp: products of dense polynomials (general, square, through the reciprocal, fused
// multiply-add), multiplication and division by a linear factor, the dot product, and the
// two linear kernels A - (a*x + b)*B that carry the Euclidean steps.
//
// Each output coefficient of a product is one sum of products, accumulated unreduced and
// reduced once. Products run from the top coefficient down and C[k] reads only entries
// 0 .. k of the inputs, so the result may overwrite either input.
#include <stdio.h>
#include <string.h>

#include "internal/kernels.h"
#include "poly/product_kernels.h"

using dz::add_mod;
using dz::sub_mod;
using dz::u128;

namespace {

// Highest index <= d whose entry is non-zero, -1 if none.
inline int trim(const int64_t *A, int d) {
    while (d >= 0 && A[d] == 0) --d;
    return d;
}

// sum_{i=lo..hi} A[i]*B[k-i] mod p with the wide accumulator: pairs, a fold after each
// pair, an odd last product alone; h is folded once more so that one reciprocal step
// reduces the sum.
inline int64_t column_wide(const int64_t *A, const int64_t *B, int k, int lo, int hi, uint64_t p,
                           const Reciprocal1 &r) {
    dz::WideAcc acc;
    int i = lo;
    for (; i + 1 <= hi; i += 2) {
        acc.add(A[i], B[k - i]);
        acc.add(A[i + 1], B[k - i - 1]);
        acc.fold(p);
    }
    if (i == hi) {
        acc.add(A[i], B[k - i]);
        acc.fold(p);
    }
    return dz::rec_reduce128(acc.h, acc.l, r);
}

// Columns k and k - 1 (k >= 1) of A*B, summed exactly and reduced once each.
inline void two_columns_wide(const int64_t *A, const int64_t *B, int k, int dA, int dB, const Reciprocal1 &r,
                             int64_t *C) {
    const int lo1 = k - dB > 0 ? k - dB : 0, hi1 = k < dA ? k : dA;
    const int lo0 = k - 1 - dB > 0 ? k - 1 - dB : 0, hi0 = k - 1 < dA ? k - 1 : dA;
    dz::Acc3 c1, c0;
    if (hi1 > hi0) c1.add((uint64_t)A[hi1], (uint64_t)B[k - hi1]);     // i = k, only in column k
    if (lo0 < lo1) c0.add((uint64_t)A[lo0], (uint64_t)B[k - 1 - lo0]); // only in column k - 1
    if (lo1 <= hi0) dz::dot2_rev(c1, c0, A + lo1, B + k - lo1, hi0 - lo1 + 1);
    C[k] = c1.reduce(r);
    C[k - 1] = c0.reduce(r);
}

// The same sum with the narrow accumulator (p <= 0x7FFFFFFF).
inline int64_t column_narrow(const int64_t *A, const int64_t *B, int k, int lo, int hi, int64_t p) {
    dz::NarrowAcc acc(p);
    int i = lo;
    for (; i + 1 <= hi; i += 2) acc.sub2(A[i], B[k - i], A[i + 1], B[k - i - 1]);
    if (i == hi) acc.sub1(A[i], B[k - i]);
    return acc.neg_residue(p);
}

} // namespace

extern "C" {

int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    if (dA < 0 || dB < 0) return -1;
    const int dC = dA + dB;
    if (p <= 0x7FFFFFFF) {
        for (int k = dC; k >= 0; k--) {
            int lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
            C[k] = column_narrow(A, B, k, lo, hi, p);
        }
    } else {
        const Reciprocal1 r = recip1(p);
        int k = dC;
        for (; k >= 1; k -= 2) two_columns_wide(A, B, k, dA, dB, r, C);
        if (k == 0) C[0] = column_wide(A, B, 0, 0, 0, (uint64_t)p, r);
    }
    return trim(C, dC);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
    if (dA < 0) return dA;
    const uint64_t up = (uint64_t)p;
    const Reciprocal1 r = recip1(p);
    for (int k = 2 * dA; k >= 0; k--) {
        int i = k - dA > 0 ? k - dA : 0, j = k < dA ? k : dA;
        dz::WideAcc acc;
        while (j - i > 2) {
            acc.add(A[i], A[j]);
            acc.fold(up);
            acc.add(A[i + 1], A[j - 1]);
            i += 2;
            j -= 2;
        }
        if (j > i) {
            acc.add(A[i], A[j]);
            i++;
            j--;
        }
        acc.fold(up);
        acc.h = (acc.h << 1) | (acc.l >> 63);
        acc.l <<= 1;
        acc.fold(up);
        if (i == j) acc.add(A[i], A[i]);
        acc.fold(up);
        B[k] = dz::rec_reduce128(acc.h, acc.l, r);
    }
    return trim(B, 2 * dA);
}

int polmulrec64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    Reciprocal1 r = recip1(p);
    if (dA < 0 || dB < 0) return -1;
    const int dC = dA + dB;
    for (int k = dC; k >= 0; k--) {
        int lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
        int64_t s = 0;
        for (int i = lo; i <= hi; i++) s = add_mod(s, dz::mulrec(A[i], B[k - i], r), p);
        C[k] = s;
    }
    return trim(C, dC);
}

int polfma64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int dC, int64_t p) {
    if (dA < 0 || dB < 0) return dC;
    const Reciprocal1 r = recip1(p);
    const int e = dA + dB;
    for (int k = 0; k <= e; k++) {
        int lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
        int64_t v = column_wide(A, B, k, lo, hi, (uint64_t)p, r);
        C[k] = k <= dC ? add_mod(C[k], v, p) : v;
    }
    return trim(C, e > dC ? e : dC);
}

void polmul164s(int64_t *A, int dA, int64_t alpha, int64_t p, Reciprocal1 pinv) {
    if (dA < 0) {
        A[0] = 0;
        return;
    }
    memmove(A + 1, A, (size_t)(dA + 1) * sizeof(int64_t));
    A[0] = 0;
    const uint64_t as = dz::rec_shift(alpha, pinv);
    for (int j = 0; j <= dA; j++) A[j] = add_mod(A[j], dz::mulrec_shifted(A[j + 1], as, pinv), p);
}

int64_t poldiv164s(const int64_t *A, int dA, int64_t alpha, int64_t *Q, int64_t p, Reciprocal1 pinv) {
    if (dA < 0) return 0;
    const uint64_t as = dz::rec_shift(alpha, pinv);
    Q[dA] = A[dA];
    for (int i = dA; i >= 1; i--) Q[i - 1] = add_mod(A[i - 1], dz::mulrec_shifted(Q[i], as, pinv), p);
    int64_t rem = Q[0];
    if (dA >= 1) memmove(Q, Q + 1, (size_t)dA * sizeof(int64_t));
    return rem;
}

int64_t dotprod64s(const int64_t *A, const int64_t *B, int n, int64_t p) {
    if (n <= 0) return 0;
    const uint64_t up = (uint64_t)p;
    dz::WideAcc acc;
    int i = 0;
    for (; i + 1 < n; i += 2) {
        acc.add(A[i], B[i]);
        acc.add(A[i + 1], B[i + 1]);
        acc.fold(up);
    }
    if (i < n) acc.add(A[i], B[i]);
    acc.fold(up);
    return dz::rec_reduce128(acc.h, acc.l, recip1(p));
}

int polsubmul(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p) {
    if (dB < 0) return dA;
    int d = dA;
    if (dB >= dA) {
        for (int i = dA + 1; i <= dB + 1; i++) A[i] = 0;
        d = dB + 1;
    }
    const uint64_t up = (uint64_t)p;
    A[0] = sub_mod(A[0], dz::mul_mod_hw(b, B[0], p), p);
    for (int i = 1; i <= dB; i++) {
        u128 s = (u128)(uint64_t)a * (uint64_t)B[i - 1] + (u128)(uint64_t)b * (uint64_t)B[i];
        uint64_t h = (uint64_t)(s >> 64);
        if (h >= up) h %= up;
        int64_t r = (int64_t)((((u128)h << 64) | (uint64_t)s) % up);
        A[i] = sub_mod(A[i], r, p);
    }
    A[dB + 1] = sub_mod(A[dB + 1], dz::mul_mod_hw(a, B[dB], p), p);
    return trim(A, d);
}

int polsubmulP(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p,
               Reciprocal1 pinv) {
    if (dB < 0) return dA;
    int d = dA;
    if (dB >= dA) {
        for (int i = dA + 1; i <= dB + 1; i++) A[i] = 0;
        d = dB + 1;
    }
    A[0] = sub_mod(A[0], dz::mulrec(b, B[0], pinv), p);
    for (int i = 1; i <= dB; i++)
        A[i] = sub_mod(A[i], add_mod(dz::mulrec(a, B[i - 1], pinv), dz::mulrec(b, B[i], pinv), p), p);
    A[dB + 1] = sub_mod(A[dB + 1], dz::mulrec(a, B[dB], pinv), p);
    d = trim(A, d);
    if (d == dA) printf("polsubmul failure: dAin=%d dAout=%d\n", d, d);
    return d;
}

} // extern "C"
