// mul.cpp: products of dense polynomials (general, square, through the reciprocal, fused
// multiply-add), multiplication and division by a linear factor, the dot product, and the
// two linear kernels A - (a*x + b)*B that carry the Euclidean steps.
//
// Each output coefficient of a product is one sum of products, accumulated unreduced and
// reduced once. Products run from the top coefficient down and C[k] reads only entries
// 0 .. k of the inputs, so the result may overwrite either input.
#include "poly/mul.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include "internal/buffer.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "poly/ntt.h"

using dz::add_mod;
using dz::sub_mod;
using dz::u128;

namespace {

// The modulus with the constants of the product loops, made once per call.
struct Mod {
    int64_t p;
    Reciprocal1 r;
    // The shorter length from which a product (a square) splits in halves.
    int kara, kara_sqr;
    // For p > 2^31 - 1 (odd): p^-1 mod 2^64, and 2^64 and 2^128 mod p with their companions
    // for mulmod_fixed. A factor scaled by 2^128 (or both by 2^64) makes every column sum
    // 2^128 times too large, which the two Montgomery steps of CarryAcc::redc2 take out again.
    uint64_t pinv = 0;
    int64_t r64 = 0, r128 = 0;
    uint64_t r64q = 0, r128q = 0;
    explicit Mod(int64_t p_)
        : Mod(p_, dz::is_narrow(p_) ? dz::thresholds::kKaraMulNarrow : dz::thresholds::kKaraMulWide,
              dz::is_narrow(p_) ? dz::thresholds::kKaraSqrNarrow : dz::thresholds::kKaraSqrWide) {}
    Mod(int64_t p_, int kara_, int kara_sqr_) : p(p_), r(recip1(p_)), kara(kara_), kara_sqr(kara_sqr_) {
        if (dz::is_narrow(p)) return;
        pinv = dz::word_inverse((uint64_t)p);
        r64 = dz::rec_reduce128(1, 0, r);
        r128 = dz::mulrec(r64, r64, r);
        r64q = dz::fixed_companion(r64, p);
        r128q = dz::fixed_companion(r128, p);
    }
};

// Columns k and k - 1 (k >= 1) of A*B, summed exactly and reduced once each. Acc is NarrowSum
// (narrow residues; reduced through the reciprocal) or CarryAcc (one factor scaled by 2^128,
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
        C[k] = c1.reduce((uint64_t)M.p, M.r);
        C[k - 1] = c0.reduce((uint64_t)M.p, M.r);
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
    if (dz::is_narrow(M.p)) {
        if (dA + dB >= 8) {
            dz::mul_narrow_blocks(A, dA, B, dB, C, M.r);
            return;
        }
        for (; k >= 1; k -= 2) two_columns<dz::NarrowSum, dz::dot2_rev<dz::NarrowSum>, false>(A, B, k, dA, dB, M, C);
    } else if ((dA < dB ? dA : dB) < kScaledMax && k >= 1) {
        int64_t S[kScaledMax];
        const int64_t a0 = A[0], b0 = B[0];
        if (dA <= dB) {
            for (int i = 0; i <= dA; i++) S[i] = dz::mulmod_fixed(A[i], M.r128, M.r128q, M.p);
            for (; k >= 1; k -= 2) two_columns<dz::CarryAcc, dz::dot2_rev<dz::CarryAcc>, true>(S, B, k, dA, dB, M, C);
        } else {
            for (int i = 0; i <= dB; i++) S[i] = dz::mulmod_fixed(B[i], M.r128, M.r128q, M.p);
            for (; k >= 1; k -= 2) two_columns<dz::CarryAcc, dz::dot2_rev<dz::CarryAcc>, true>(A, S, k, dA, dB, M, C);
        }
        if (k == 0) C[0] = dz::mulrec(a0, b0, M.r);
        return;
    } else {
        for (; k >= 1; k -= 2) two_columns<dz::CarryAcc, dz::dot2_rev<dz::CarryAcc>, false>(A, B, k, dA, dB, M, C);
    }
    if (k == 0) C[0] = dz::mulrec(A[0], B[0], M.r);
}

// Schoolbook square: each cross product A[i]*A[k-i], i < k - i, once, doubled, plus the
// middle term; two columns per pass as in the product. B may be A (A is read through a
// scaled copy).
void sqr_basecase(const int64_t *A, int dA, int64_t *B, const Mod &M) {
    if (dz::is_narrow(M.p) && dA >= 4) {
        dz::mul_narrow_blocks(A, dA, A, dA, B, M.r);
        return;
    }
    const bool redc = !dz::is_narrow(M.p) && dA < kScaledMax;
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
        dz::CarryAcc c1, c0;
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
            B[k] = c1.reduce((uint64_t)M.p, M.r);
            B[k - 1] = c0.reduce((uint64_t)M.p, M.r);
        }
    }
    if (k == 0) B[0] = dz::mulrec(a0, a0, M.r);
}

// ---- Karatsuba ------------------------------------------------------------------------
// Products of length (number of coefficients) at least M.kara on the shorter side split
// in halves; the three half products are exact residues, so the result is word for word
// the schoolbook one. Lengths here count coefficients; C never overlaps the inputs.
// The crossovers are in internal/thresholds.h.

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
    if (lb < M.kara) {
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
    if (la < M.kara_sqr) {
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

// The dense product C = A*B (trimmed degree returned): the schoolbook loops below the
// Karatsuba crossover of M, the Karatsuba splits above it.
int mul_dense(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, const Mod &M) {
    if (dA < 0 || dB < 0) return -1;
    const int dC = dA + dB;
    if ((dA < dB ? dA : dB) + 1 < M.kara) {
        mul_basecase(A, dA, B, dB, C, M);
    } else {
        // The halves are formed out of place: the result goes through a temporary.
        dz::Buffer<int64_t> T(kara_room(dA + 1, dB + 1));
        kara_mul(A, dA + 1, B, dB + 1, T.get(), T.get() + dC + 1, M);
        memcpy(C, T.get(), (size_t)(dC + 1) * sizeof(int64_t));
    }
    return dz::trim_degree(C, dC);
}

// The dense square B = A^2, in the same way.
int sqr_dense(const int64_t *A, int64_t *B, int dA, const Mod &M) {
    if (dA < 0) return dA;
    if (dA + 1 < M.kara_sqr) {
        sqr_basecase(A, dA, B, M);
    } else {
        dz::Buffer<int64_t> T(kara_room(dA + 1, dA + 1));
        kara_sqr(A, dA + 1, T.get(), T.get() + 2 * dA + 1, M);
        memcpy(B, T.get(), (size_t)(2 * dA + 1) * sizeof(int64_t));
    }
    return dz::trim_degree(B, 2 * dA);
}

} // namespace

namespace dz {

int mul_dense_at(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p, int cutoff) {
    return mul_dense(A, B, C, dA, dB, Mod(p, cutoff, cutoff));
}

int sqr_dense_at(const int64_t *A, int64_t *B, int dA, int64_t p, int cutoff) {
    return sqr_dense(A, B, dA, Mod(p, cutoff, cutoff));
}

// The public products: transforms from their crossover on, the dense routes below it.
int mul_poly(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    if (dA >= 0 && dB >= 0 && (dA < dB ? dA : dB) + 1 >= dz::ntt_mul_cutoff(p)) {
        dz::ntt_mul(A, dA + 1, B, dB + 1, C, p);
        return dz::trim_degree(C, dA + dB);
    }
    return mul_dense(A, B, C, dA, dB, Mod(p));
}
int sqr_poly(const int64_t *A, int64_t *B, int dA, int64_t p) {
    if (dA >= 0 && dA + 1 >= dz::ntt_sqr_cutoff(p)) {
        dz::ntt_sqr(A, dA + 1, B, p);
        return dz::trim_degree(B, 2 * dA);
    }
    return sqr_dense(A, B, dA, Mod(p));
}

int mul_schoolbook(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t p) {
    if (dA < 0 || dB < 0) return -1;
    const Mod M(p);
    // The vector kernel copies B into a buffer on the stack when it has at most 512
    // entries; longer second factors go first, and two long ones take the column loop.
    if (dz::is_narrow(p) && dB >= dz::kNarrowBufferLen) {
        if (dA < dz::kNarrowBufferLen) {
            std::swap(A, B);
            std::swap(dA, dB);
        } else {
            int k = dA + dB;
            for (; k >= 1; k -= 2) two_columns<dz::NarrowSum, dz::dot2_rev<dz::NarrowSum>, false>(A, B, k, dA, dB, M, C);
            if (k == 0) C[0] = dz::mulrec(A[0], B[0], M.r);
            return dz::trim_degree(C, dA + dB);
        }
    }
    mul_basecase(A, dA, B, dB, C, M);
    return dz::trim_degree(C, dA + dB);
}

} // namespace dz

namespace dz {

int mul_rec(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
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

int mul_add(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int dC, int64_t p) {
    if (dA < 0 || dB < 0) return dC;
    const Reciprocal1 r = recip1(p);
    const int e = dA + dB;
    for (int k = 0; k <= e; k++) {
        int lo = k - dB > 0 ? k - dB : 0, hi = k < dA ? k : dA;
        dz::CarryAcc acc;
        dz::dot_rev(acc, A + lo, B + k - lo, hi - lo + 1);
        int64_t v = acc.reduce((uint64_t)p, r);
        C[k] = k <= dC ? add_mod(C[k], v, p) : v;
    }
    return dz::trim_degree(C, e > dC ? e : dC);
}

void mul_linear(int64_t *A, int dA, int64_t alpha, int64_t p, Reciprocal1 pinv) {
    if (dA < 0) {
        A[0] = 0;
        return;
    }
    memmove(A + 1, A, (size_t)(dA + 1) * sizeof(int64_t));
    A[0] = 0;
    const uint64_t as = dz::rec_shift(alpha, pinv);
    for (int j = 0; j <= dA; j++) A[j] = add_mod(A[j], dz::mulrec_shifted(A[j + 1], as, pinv), p);
}

int64_t div_linear(const int64_t *A, int dA, int64_t alpha, int64_t *Q, int64_t p, Reciprocal1 pinv) {
    if (dA < 0) return 0;
    const uint64_t as = dz::rec_shift(alpha, pinv);
    Q[dA] = A[dA];
    for (int i = dA; i >= 1; i--) Q[i - 1] = add_mod(A[i - 1], dz::mulrec_shifted(Q[i], as, pinv), p);
    int64_t rem = Q[0];
    if (dA >= 1) memmove(Q, Q + 1, (size_t)dA * sizeof(int64_t));
    return rem;
}

int64_t dot_product(const int64_t *A, const int64_t *B, int n, int64_t p) {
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

int sub_mul_linear(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p) {
    if (dB < 0) return dA;
    int d = dA;
    if (dB >= dA) {
        for (int i = dA + 1; i <= dB + 1; i++) A[i] = 0;
        d = dB + 1;
    }
    const uint64_t up = (uint64_t)p;
    A[0] = sub_mod(A[0], dz::mul_mod_hw(b, B[0], p), p);
    for (int i = 1; i <= dB; i++) {
        dz::WideAcc s; // below 2p^2: no fold needed before the final reduction
        s.add(a, B[i - 1]);
        s.add(b, B[i]);
        A[i] = sub_mod(A[i], s.reduce(up), p);
    }
    A[dB + 1] = sub_mod(A[dB + 1], dz::mul_mod_hw(a, B[dB], p), p);
    return dz::trim_degree(A, d);
}

int sub_mul_linear_rec(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p,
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
    if (dz::is_narrow(p)) {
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

} // namespace dz

extern "C" {

int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    return dz::mul_poly(A, B, C, dA, dB, p);
}

int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p) {
    return dz::sqr_poly(A, B, dA, p);
}

int polmulrec64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    return dz::mul_rec(A, B, C, dA, dB, p);
}

int polfma64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int dC, int64_t p) {
    return dz::mul_add(A, B, C, dA, dB, dC, p);
}

void polmul164s(int64_t *A, int dA, int64_t alpha, int64_t p, Reciprocal1 pinv) {
    dz::mul_linear(A, dA, alpha, p, pinv);
}

int64_t poldiv164s(const int64_t *A, int dA, int64_t alpha, int64_t *Q, int64_t p, Reciprocal1 pinv) {
    return dz::div_linear(A, dA, alpha, Q, p, pinv);
}

int64_t dotprod64s(const int64_t *A, const int64_t *B, int n, int64_t p) {
    return dz::dot_product(A, B, n, p);
}

int polsubmul(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p) {
    return dz::sub_mul_linear(A, B, a, b, dA, dB, p);
}

int polsubmulP(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p,
               Reciprocal1 pinv) {
    return dz::sub_mul_linear_rec(A, B, a, b, dA, dB, p, pinv);
}

} // extern "C"
