// mul.cpp: products of dense polynomials (general, square, through the reciprocal, fused
// multiply-add), multiplication and division by a linear factor, the dot product, and the
// two linear kernels A - (a*x + b)*B that carry the Euclidean steps.
//
// Each output coefficient of a product is one sum of products, accumulated unreduced and
// reduced once. Products run from the top coefficient down and C[k] reads only entries
// 0 .. k of the inputs, so the result may overwrite either input.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>


#include "internal/kernels.h"
#include "poly/ntt.h"
#include "poly/product_kernels.h"

using dz::add_mod;
using dz::sub_mod;
using dz::u128;

namespace {

// The modulus with the constants of the product loops, made once per call.
struct Mod {
    int64_t p;
    Reciprocal1 r;
    // For p > 2^31 - 1 (odd): p^-1 mod 2^64, and 2^64 and 2^128 mod p with their companions
    // for mulmod_fixed. A factor scaled by 2^128 (or both by 2^64) makes every column sum
    // 2^128 times too large, which the two Montgomery steps of Acc3::redc2 take out again.
    uint64_t pinv = 0;
    int64_t r64 = 0, r128 = 0;
    uint64_t r64q = 0, r128q = 0;
    explicit Mod(int64_t p_) : p(p_), r(recip1(p_)) {
        if (p <= 0x7FFFFFFF) return;
        pinv = dz::word_inverse((uint64_t)p);
        r64 = dz::rec_reduce128(1, 0, r);
        r128 = dz::mulrec(r64, r64, r);
        r64q = dz::fixed_companion(r64, p);
        r128q = dz::fixed_companion(r128, p);
    }
};

// Columns k and k - 1 (k >= 1) of A*B, summed exactly and reduced once each. Acc is Acc2
// (narrow residues; reduced through the reciprocal) or Acc3 (one factor scaled by 2^128,
// reduced by two Montgomery steps).
template <class Acc, void (*Dot2)(Acc &, Acc &, const int64_t *, const int64_t *, int), bool Redc>
inline void two_columns(const int64_t *A, const int64_t *B, int k, int dA, int dB, const Mod &M, int64_t *C) {
    const int lo1 = k - dB > 0 ? k - dB : 0, hi1 = k < dA ? k : dA;
    const int lo0 = k - 1 - dB > 0 ? k - 1 - dB : 0, hi0 = k - 1 < dA ? k - 1 : dA;
    Acc c1, c0;
    if (hi1 > hi0) c1.add((uint64_t)A[hi1], (uint64_t)B[k - hi1]);     // i = k, only in column k
    if (lo0 < lo1) c0.add((uint64_t)A[lo0], (uint64_t)B[k - 1 - lo0]); // only in column k - 1
    if (lo1 <= hi0) Dot2(c1, c0, A + lo1, B + k - lo1, hi0 - lo1 + 1);
    if constexpr (Redc) {
        C[k] = c1.redc2(M.pinv, (uint64_t)M.p);
        C[k - 1] = c0.redc2(M.pinv, (uint64_t)M.p);
    } else {
        C[k] = c1.reduce(M.r);
        C[k - 1] = c0.reduce(M.r);
    }
}

// Room for the scaled copy of the shorter factor (the basecase is only used below the
// Karatsuba crossovers; longer ones reduce through the reciprocal instead).
const int kScaledMax = 128;

// Schoolbook product, from the top column down: C[k] is written after every input entry
// it needs was read, and lower columns read only lower entries, so C may be A or B (the
// scaled factor is a copy).
void mul_basecase(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, const Mod &M) {
    int k = dA + dB;
    if (M.p <= 0x7FFFFFFF) {
        if (dA + dB >= 8) {
            dz::mul_narrow_blocks(A, dA, B, dB, C, M.r);
            return;
        }
        for (; k >= 1; k -= 2) two_columns<dz::Acc2, dz::dot2_rev_narrow, false>(A, B, k, dA, dB, M, C);
    } else if ((dA < dB ? dA : dB) < kScaledMax && k >= 1) {
        int64_t S[kScaledMax];
        const int64_t a0 = A[0], b0 = B[0];
        if (dA <= dB) {
            for (int i = 0; i <= dA; i++) S[i] = dz::mulmod_fixed(A[i], M.r128, M.r128q, M.p);
            for (; k >= 1; k -= 2) two_columns<dz::Acc3, dz::dot2_rev, true>(S, B, k, dA, dB, M, C);
        } else {
            for (int i = 0; i <= dB; i++) S[i] = dz::mulmod_fixed(B[i], M.r128, M.r128q, M.p);
            for (; k >= 1; k -= 2) two_columns<dz::Acc3, dz::dot2_rev, true>(A, S, k, dA, dB, M, C);
        }
        if (k == 0) C[0] = dz::mulrec(a0, b0, M.r);
        return;
    } else {
        for (; k >= 1; k -= 2) two_columns<dz::Acc3, dz::dot2_rev, false>(A, B, k, dA, dB, M, C);
    }
    if (k == 0) C[0] = dz::mulrec(A[0], B[0], M.r);
}

// Schoolbook square: each cross product A[i]*A[k-i], i < k - i, once, doubled, plus the
// middle term; two columns per pass as in the product. B may be A (A is read through a
// scaled copy).
void sqr_basecase(const int64_t *A, int dA, int64_t *B, const Mod &M) {
    if (M.p <= 0x7FFFFFFF && dA >= 4) {
        dz::mul_narrow_blocks(A, dA, A, dA, B, M.r);
        return;
    }
    const bool redc = M.p > 0x7FFFFFFF && dA < kScaledMax;
    int64_t S[kScaledMax];
    const int64_t a0 = A[0];
    if (redc) {
        // both factors scaled by 2^64
        for (int i = 0; i <= dA; i++) S[i] = dz::mulmod_fixed(A[i], M.r64, M.r64q, M.p);
        A = S;
    }
    int k = 2 * dA;
    for (; k >= 1; k -= 2) {
        // cross ranges: column k, i in [lo1, m1]; column k - 1, i in [lo0, m0]
        const int lo1 = k - dA > 0 ? k - dA : 0, m1 = (k - 1) / 2;
        const int lo0 = k - 1 - dA > 0 ? k - 1 - dA : 0, m0 = (k - 2) / 2;
        dz::Acc3 c1, c0;
        if (m1 > m0 && m1 >= lo1) c1.add((uint64_t)A[m1], (uint64_t)A[k - m1]);
        if (lo0 < lo1 && lo0 <= m0) c0.add((uint64_t)A[lo0], (uint64_t)A[k - 1 - lo0]);
        const int hi = m1 < m0 ? m1 : m0;
        if (lo1 <= hi) dz::dot2_rev(c1, c0, A + lo1, A + k - lo1, hi - lo1 + 1);
        c1.twice();
        c0.twice();
        if ((k & 1) == 0)
            c1.add((uint64_t)A[k / 2], (uint64_t)A[k / 2]);
        else
            c0.add((uint64_t)A[(k - 1) / 2], (uint64_t)A[(k - 1) / 2]);
        if (redc) {
            B[k] = c1.redc2(M.pinv, (uint64_t)M.p);
            B[k - 1] = c0.redc2(M.pinv, (uint64_t)M.p);
        } else {
            B[k] = c1.reduce(M.r);
            B[k - 1] = c0.reduce(M.r);
        }
    }
    if (k == 0) B[0] = dz::mulrec(a0, a0, M.r);
}

// ---- Karatsuba ------------------------------------------------------------------------
// Products of length (number of coefficients) at least kKaraMin on the shorter side split
// in halves; the three half products are exact residues, so the result is word for word
// the schoolbook one. Lengths here count coefficients; C never overlaps the inputs.
// Crossovers, measured: the vector schoolbook product of the narrow moduli stays ahead up
// to some 300 coefficients, the 128-bit one only to about 48 (products) and 96 (squares).
const int kKaraWide = 48, kKaraNarrow = 300, kKaraSqrWide = 96, kKaraSqrNarrow = 300;
// The shorter length from which a product splits.
inline int kara_cutoff(int64_t p) { return p <= 0x7FFFFFFF ? kKaraNarrow : kKaraWide; }
inline int kara_sqr_cutoff(int64_t p) { return p <= 0x7FFFFFFF ? kKaraSqrNarrow : kKaraSqrWide; }

// C[0 .. n) = X[0 .. n) + Y[0 .. m) mod p, m <= n.
inline void add_into(int64_t *C, const int64_t *X, int n, const int64_t *Y, int m, int64_t p) {
    for (int i = 0; i < m; i++) C[i] = add_mod(X[i], Y[i], p);
    for (int i = m; i < n; i++) C[i] = X[i];
}

// With P0 in C[0 .. 2m - 2], P2 (l2 entries) in C[2m ..] and P1 = (A0 + A1)(B0 + B1) of
// 2m - 1 entries: C[m ..] += P1 - P0 - P2. The differences are formed in P1 first, since
// C[m ..] overlaps both halves.
inline void add_middle(int64_t *C, int64_t *P1, int m, int l2, int64_t p) {
    const int l0 = 2 * m - 1;
    for (int i = 0; i < l0; i++) P1[i] = sub_mod(P1[i], C[i], p);
    for (int i = 0; i < l2; i++) P1[i] = sub_mod(P1[i], C[2 * m + i], p);
    for (int i = 0; i < l0; i++) C[m + i] = add_mod(C[m + i], P1[i], p);
}

void kara_mul(const int64_t *A, int la, const int64_t *B, int lb, int64_t *C, int64_t *W, const Mod &M) {
    const int64_t p = M.p;
    if (la < lb) {
        const int64_t *t = A;
        A = B;
        B = t;
        int n = la;
        la = lb;
        lb = n;
    }
    if (lb < kara_cutoff(p)) {
        mul_basecase(A, la - 1, B, lb - 1, C, M);
        return;
    }
    if (la >= 2 * lb) {
        // Blocks of lb coefficients of A, each a balanced product added into C.
        kara_mul(A, lb, B, lb, C, W, M);
        int64_t *T = W;
        for (int s = lb; s < la; s += lb) {
            const int n = la - s < lb ? la - s : lb;
            kara_mul(A + s, n, B, lb, T, W + 2 * lb, M);
            // C[s .. s + lb - 2] overlaps the previous block's top; above it is fresh.
            for (int i = 0; i < lb - 1; i++) C[s + i] = add_mod(C[s + i], T[i], p);
            for (int i = lb - 1; i < n + lb - 1; i++) C[s + i] = T[i];
        }
        return;
    }
    // Balanced: la < 2*lb, m = ceil(la / 2) <= lb.
    const int m = (la + 1) / 2, la1 = la - m, lb1 = lb - m;
    if (lb1 == 0) {
        kara_mul(A, m, B, lb, C, W, M);
        int64_t *T = W;
        kara_mul(A + m, la1, B, lb, T, W + la1 + lb, M);
        for (int i = 0; i < lb - 1; i++) C[m + i] = add_mod(C[m + i], T[i], p);
        for (int i = lb - 1; i < la1 + lb - 1; i++) C[m + i] = T[i];
        return;
    }
    int64_t *SA = W, *SB = W + m, *P1 = W + 2 * m, *W2 = W + 4 * m;
    add_into(SA, A, m, A + m, la1, p);
    add_into(SB, B, m, B + m, lb1, p);
    kara_mul(A, m, B, m, C, W2, M);                       // P0 in C[0 .. 2m - 2]
    kara_mul(A + m, la1, B + m, lb1, C + 2 * m, W2, M);   // P2 in C[2m ..]
    C[2 * m - 1] = 0;
    kara_mul(SA, m, SB, m, P1, W2, M);                    // (A0 + A1)(B0 + B1)
    add_middle(C, P1, m, la1 + lb1 - 1, p);
}

void kara_sqr(const int64_t *A, int la, int64_t *C, int64_t *W, const Mod &M) {
    const int64_t p = M.p;
    if (la < kara_sqr_cutoff(p)) {
        sqr_basecase(A, la - 1, C, M);
        return;
    }
    const int m = (la + 1) / 2, la1 = la - m;
    int64_t *SA = W, *P1 = W + m, *W2 = W + 3 * m;
    add_into(SA, A, m, A + m, la1, p);
    kara_sqr(A, m, C, W2, M);
    kara_sqr(A + m, la1, C + 2 * m, W2, M);
    C[2 * m - 1] = 0;
    kara_sqr(SA, m, P1, W2, M);
    add_middle(C, P1, m, 2 * la1 - 1, p);
}

// Room for the Karatsuba temporaries of a product of lengths la, lb (with the result).
inline int64_t kara_room(int la, int lb) { return 10 * (int64_t)(la + lb) + 256; }

} // namespace

namespace dz {

int mul_schoolbook(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t p) {
    if (dA < 0 || dB < 0) return -1;
    const Mod M(p);
    // The vector kernel copies B into a buffer on the stack when it has at most 512
    // entries; longer second factors go first, and two long ones take the column loop.
    if (p <= 0x7FFFFFFF && dB >= 512) {
        if (dA < 512) {
            const int64_t *t = A;
            A = B;
            B = t;
            const int d = dA;
            dA = dB;
            dB = d;
        } else {
            int k = dA + dB;
            for (; k >= 1; k -= 2) two_columns<dz::Acc2, dz::dot2_rev_narrow, false>(A, B, k, dA, dB, M, C);
            if (k == 0) C[0] = dz::mulrec(A[0], B[0], M.r);
            return dz::trim_degree(C, dA + dB);
        }
    }
    mul_basecase(A, dA, B, dB, C, M);
    return dz::trim_degree(C, dA + dB);
}

} // namespace dz

extern "C" {

int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    if (dA < 0 || dB < 0) return -1;
    const int dC = dA + dB;
    const Mod M(p);
    if ((dA < dB ? dA : dB) + 1 >= dz::ntt_mul_cutoff(p)) {
        dz::ntt_mul(A, dA + 1, B, dB + 1, C, p);
    } else if ((dA < dB ? dA : dB) + 1 < kara_cutoff(p)) {
        mul_basecase(A, dA, B, dB, C, M);
    } else {
        // The halves are formed out of place: the result goes through a temporary.
        int64_t *T = array(kara_room(dA + 1, dB + 1));
        kara_mul(A, dA + 1, B, dB + 1, T, T + dC + 1, M);
        memcpy(C, T, (size_t)(dC + 1) * sizeof(int64_t));
        free(T);
    }
    return dz::trim_degree(C, dC);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
    if (dA < 0) return dA;
    const Mod M(p);
    if (dA + 1 >= dz::ntt_sqr_cutoff(p)) {
        dz::ntt_sqr(A, dA + 1, B, p);
    } else if (dA + 1 < kara_sqr_cutoff(p)) {
        sqr_basecase(A, dA, B, M);
    } else {
        int64_t *T = array(kara_room(dA + 1, dA + 1));
        kara_sqr(A, dA + 1, T, T + 2 * dA + 1, M);
        memcpy(B, T, (size_t)(2 * dA + 1) * sizeof(int64_t));
        free(T);
    }
    return dz::trim_degree(B, 2 * dA);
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
    return dz::trim_degree(C, dC);
}

int polfma64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int dC, int64_t p) {
    if (dA < 0 || dB < 0) return dC;
    const Reciprocal1 r = recip1(p);
    const int e = dA + dB;
    for (int k = 0; k <= e; k++) {
        int lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
        dz::Acc3 acc;
        dz::dot_rev(acc, A + lo, B + k - lo, hi - lo + 1);
        int64_t v = acc.reduce(r);
        C[k] = k <= dC ? add_mod(C[k], v, p) : v;
    }
    return dz::trim_degree(C, e > dC ? e : dC);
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
    return dz::trim_degree(A, d);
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
    // a*B[i-1] + b*B[i] is below 2p^2 < p*2^64: one reduction of the exact sum.
    const uint64_t ua = (uint64_t)a, ub = (uint64_t)b;
    if (p <= 0x7FFFFFFF) {
        for (int i = 1; i <= dB; i++)
            A[i] = sub_mod(A[i], dz::rec_reduce64(ua * (uint64_t)B[i - 1] + ub * (uint64_t)B[i], pinv), p);
    } else {
        for (int i = 1; i <= dB; i++) {
            u128 s = (u128)ua * (uint64_t)B[i - 1] + (u128)ub * (uint64_t)B[i];
            A[i] = sub_mod(A[i], dz::rec_reduce128((uint64_t)(s >> 64), (uint64_t)s, pinv), p);
        }
    }
    A[dB + 1] = sub_mod(A[dB + 1], dz::mulrec(a, B[dB], pinv), p);
    d = dz::trim_degree(A, d);
    if (d == dA) printf("polsubmul failure: dAin=%d dAout=%d\n", d, d);
    return d;
}

} // extern "C"
