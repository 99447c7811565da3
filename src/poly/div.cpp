// div.cpp: division with remainder in place (A receives the remainder in A[0 .. dB-1] and
// the quotient in A[dB .. dA]), in two versions that give the same words, and the product
// modulo a polynomial.
//
// Each output coefficient of the division is one sum of products of divisor entries and
// quotient coefficients already found, reduced once.
#include <string.h>

#include "internal/fatal.h"
#include "internal/kernels.h"
#include "poly/mul.h"
#include "poly/newton_div.h"

using dz::add_mod;
using dz::sub_mod;

namespace {

// (sum_{j = lo .. hi} B[j]*a[-j]) mod p, exact and reduced once.
template <class Acc, void (*Dot)(Acc &, const int64_t *, const int64_t *, int)>
inline int64_t column(const int64_t *B, const int64_t *a, int lo, int hi, const Reciprocal1 &r) {
    Acc acc;
    if (lo <= hi) Dot(acc, B + lo, a - lo, hi - lo + 1);
    return acc.reduce(r.d0 >> r.shift, r);
}

// The general division, in two passes over A.
//  Quotient, k = dA down to dB: q_k = inv*(A[k] - sum_{j < dB} B[j]*q_{k+dB-j}). The one
//  term that needs q_{k+1} (j = dB - 1) is taken out: q_k = c_k - b*q_{k+1} with
//  b = inv*B[dB-1] and c_k = inv*(A[k] - the other terms), so that one step from one
//  quotient coefficient to the next is a single multiplication by a fixed residue.
//  Remainder, k = dB - 1 down to 0: A[k] - sum_j B[j]*q_{k-j}, columns independent of
//  each other.
// Every value is exact modulo p, so the words are those of the column-by-column division.
template <class Acc, void (*Dot)(Acc &, const int64_t *, const int64_t *, int)>
void divide(int64_t *A, const int64_t *B, int dA, int dB, int64_t p, const Reciprocal1 &r) {
    const int e = dA - dB;
    const int64_t lc = B[dB];
    const int64_t inv = lc != 1 ? modinv64s(lc, p) : 1;
    const uint64_t invq = dz::fixed_companion(inv, p);
    if (dB == 0) {
        if (lc != 1)
            for (int k = dA; k >= 0; k--) A[k] = dz::mulmod_fixed(A[k], inv, invq, p);
        return;
    }
    const int64_t b = dz::mulmod_fixed(B[dB - 1], inv, invq, p);
    const uint64_t bq = dz::fixed_companion(b, p);
    // Top coefficient: no earlier quotient term.
    A[dA] = dz::mulmod_fixed(A[dA], inv, invq, p);
    for (int k = dA - 1; k >= dB; k--) {
        // terms j = max(0, k - e) .. dB - 2 read q at indices >= k + 2
        const int lo = k - e > 0 ? k - e : 0;
        int64_t s = column<Acc, Dot>(B, A + dB + k, lo, dB - 2, r);
        int64_t c = dz::mulmod_fixed(sub_mod(A[k], s, p), inv, invq, p);
        A[k] = sub_mod(c, dz::mulmod_fixed(A[k + 1], b, bq, p), p);
    }
    for (int k = dB - 1; k >= 0; k--) {
        const int lo = k - e > 0 ? k - e : 0;
        A[k] = sub_mod(A[k], column<Acc, Dot>(B, A + dB + k, lo, k, r), p);
    }
}

} // namespace

namespace dz {

int div_columns(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    if (dB < 0) dz::fatal("division by zero");
    if (dA < dB) return dA;
    if (dA == dB && B[dB] == 1) {
        const int64_t q = A[dA];
        for (int i = 0; i < dA; i++)
            if (B[i] != 0) A[i] = sub_mod(A[i], dz::mul_mod_hw(q, B[i], p), p);
        return dz::trim_degree(A, dA - 1);
    }
    const Reciprocal1 r = recip1(p);
    if (dz::is_narrow(p))
        divide<dz::NarrowSum, dz::dot_rev<dz::NarrowSum>>(A, B, dA, dB, p, r);
    else
        divide<dz::CarryAcc, dz::dot_rev<dz::CarryAcc>>(A, B, dA, dB, p, r);
    return dz::trim_degree(A, dB - 1);
}

// Long quotients by long divisors go through Newton's iteration (it allocates); the rest,
// and every division that must allocate nothing, through the column division.
int div_rem(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    if (dB < 0) dz::fatal("division by zero");
    const int newton = dz::newton_div_cutoff(p);
    if (dA - dB + 1 >= newton && dB >= newton && B[dB] != 0) return dz::newton_divrem(A, B, dA, dB, p);
    return div_columns(A, B, dA, dB, p);
}

int div_rem_rec(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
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
    return dz::trim_degree(A, dB - 1);
}

int mul_mod_poly(const int64_t *A, const int64_t *B, const int64_t *M, int dA, int dB, int dM, int64_t *W,
                 int64_t *C, int dC, int mode, int64_t p) {
    dA = dz::trim_degree(A, dA);
    dB = dz::trim_degree(B, dB);
    int d = polmul64s(A, B, W, dA, dB, p);
    int r = poldiv64s(W, M, d, dM, p);
    if (mode == 0) {
        for (int i = 0; i <= r; i++) C[i] = W[i];
        for (int i = r + 1; i < dM; i++) C[i] = 0;
        return r;
    }
    r = mode == 1 ? poladd64s(C, W, C, dC, r, p) : polsub64s(C, W, C, dC, r, p);
    return dz::trim_degree(C, r);
}

} // namespace dz

extern "C" {

int poldiv64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    return dz::div_rem(A, B, dA, dB, p);
}

int poldivrec64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    return dz::div_rem_rec(A, B, dA, dB, p);
}

int mulmod64s(const int64_t *A, const int64_t *B, const int64_t *M, int dA, int dB, int dM, int64_t *W,
              int64_t *C, int dC, int mode, int64_t p) {
    return dz::mul_mod_poly(A, B, M, dA, dB, dM, W, C, dC, mode, p);
}

} // extern "C"
