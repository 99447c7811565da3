// div.cpp: division with remainder in place (A receives the remainder in A[0 .. dB-1] and
// the quotient in A[dB .. dA]), in two versions that give the same words, and the product
// modulo a polynomial.
//
// Each output coefficient of the division is one sum of products of divisor entries and
// quotient coefficients already found, reduced once.
#include <string.h>

#include "internal/fatal.h"
#include "internal/kernels.h"

using dz::add_mod;
using dz::sub_mod;

namespace {

inline int trim(const int64_t *A, int d) {
    while (d >= 0 && A[d] == 0) --d;
    return d;
}

} // namespace

extern "C" {

int poldiv64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    if (dB < 0) dz::fatal("division by zero");
    if (dA < dB) return dA;
    if (dA == dB && B[dB] == 1) {
        const int64_t q = A[dA];
        for (int i = 0; i < dA; i++)
            if (B[i] != 0) A[i] = sub_mod(A[i], dz::mul_mod_hw(q, B[i], p), p);
        return trim(A, dA - 1);
    }
    const int e = dA - dB;
    const int64_t lc = B[dB];
    const int64_t inv = lc != 1 ? modinv64s(lc, p) : 1;
    const uint64_t up = (uint64_t)p;
    for (int k = dA; k >= 0; k--) {
        int lo = k - e > 0 ? k - e : 0, hi = k < dB - 1 ? k : dB - 1;
        const int64_t *Q = A + dB + k; // Q[-j] is the entry paired with B[j]
        int64_t t;
        if (p <= 0x7FFFFFFF) {
            dz::NarrowAcc acc(p, A[k]);
            int j = lo;
            for (; j + 1 <= hi; j += 2) acc.sub2(B[j], Q[-j], B[j + 1], Q[-j - 1]);
            if (j == hi) acc.sub1(B[j], Q[-j]);
            t = acc.residue(p);
        } else {
            dz::WideAcc acc;
            int j = lo;
            for (; j + 1 <= hi; j += 2) {
                acc.add(B[j], Q[-j]);
                acc.add(B[j + 1], Q[-j - 1]);
                acc.fold(up);
            }
            if (j == hi) acc.add(B[j], Q[-j]);
            t = sub_mod(A[k], acc.reduce(up), p);
        }
        A[k] = (k >= dB && lc != 1) ? dz::mul_mod_hw(t, inv, p) : t;
    }
    return trim(A, dB - 1);
}

int poldivrec64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    Reciprocal1 r = recip1(p);
    if (dB < 0) dz::fatal("division by zero");
    if (dA < dB) return dA;
    const int e = dA - dB;
    const int64_t lc = B[dB];
    const int64_t inv = lc != 1 ? modinv64s(lc, p) : 1;
    const uint64_t invs = dz::rec_shift(inv, r);
    for (int k = dA; k >= 0; k--) {
        int lo = k - e > 0 ? k - e : 0, hi = k < dB - 1 ? k : dB - 1;
        int64_t t = A[k];
        for (int j = lo; j <= hi; j++) t = sub_mod(t, dz::mulrec(B[j], A[dB + k - j], r), p);
        A[k] = (k >= dB && lc != 1) ? dz::mulrec_shifted(t, invs, r) : t;
    }
    return trim(A, dB - 1);
}

int mulmod64s(const int64_t *A, const int64_t *B, const int64_t *M, int dA, int dB, int dM, int64_t *W,
              int64_t *C, int dC, int mode, int64_t p) {
    dA = trim(A, dA);
    dB = trim(B, dB);
    int d = polmul64s(A, B, W, dA, dB, p);
    int r = poldiv64s(W, M, d, dM, p);
    if (mode == 0) {
        for (int i = 0; i <= r; i++) C[i] = W[i];
        for (int i = r + 1; i < dM; i++) C[i] = 0;
        return r;
    }
    r = mode == 1 ? poladd64s(C, W, C, dC, r, p) : polsub64s(C, W, C, dC, r, p);
    return trim(C, r);
}

} // extern "C"
