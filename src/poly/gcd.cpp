// gcd.cpp: the Euclidean algorithm modulo p, in place in the input arrays: the monic gcd,
// the gcd with its cofactors, and the inverse modulo a polynomial.
//
// A step whose divisor is exactly one degree below the dividend (the generic case) is a
// linear kernel instead of a full division, and it needs no inverse: the remainders and
// cofactors are carried up to non-zero constant factors, which the final monic
// normalisation removes (the results are the words of the plain Euclidean algorithm).
#include <stddef.h>

#include "internal/cpu.h"
#include "internal/fatal.h"
#include "internal/kernels.h"
#include "poly/hgcd.h"
#include "poly/mul.h"
#include "poly/newton_div.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Combinations c*x + a*y + b*z of residues, below 3p^2, reduced once by a Montgomery step:
// the result is (c*x + a*y + b*z) / 2^64 mod p, or / 2^32 for p <= kNarrowMax, where the
// sum fits one word. Every entry of one step carries the same factor, a non-zero constant,
// and the sequences below only need their polynomials up to such constants.
template <bool Narrow> struct Lin3 {
    uint64_t c, a, b, p, pinv; // pinv = p^-1 mod 2^64
    // t/2^64 mod p for t = h*2^64 + l with h < p: m = l/p mod 2^64 makes t - m*p a
    // multiple of 2^64 in (-p*2^64, t].
    inline int64_t redc(uint64_t h, uint64_t l) const {
        uint64_t m = l * pinv;
        int64_t u = (int64_t)(h - (uint64_t)(((dz::u128)m * p) >> 64));
        return u + ((u >> 63) & (int64_t)p);
    }
    // t/2^32 mod p for t < 3p^2, p <= kNarrowMax: t - m*p with m = t/p mod 2^32 is a
    // multiple of 2^32, and the quotient lies in (-p, 2p).
    inline int64_t redc32(uint64_t t) const {
        uint64_t m = (uint32_t)((uint32_t)t * (uint32_t)pinv);
        int64_t u = (int64_t)(t >> 32) - (int64_t)((m * p) >> 32);
        u += (u >> 63) & (int64_t)p;
        return u >= (int64_t)p ? u - (int64_t)p : u;
    }
    inline int64_t operator()(uint64_t x, uint64_t y, uint64_t z) const {
        if (Narrow) return redc32(c * x + a * y + b * z);
        dz::u128 s = (dz::u128)c * x + (dz::u128)a * y + (dz::u128)b * z;
        uint64_t h = (uint64_t)(s >> 64);
        h -= h >= p ? p : 0;
        return redc(h, (uint64_t)s);
    }
};

// P[i] = L(P[i], Q[i-1], Q[i]) (narrow moduli) for i from i1 - 1 down, four at a time, as
// long as four remain above i0; returns the lowest index done. P and Q are different arrays.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) int lin3_narrow_avx2(int64_t *P, const int64_t *Q, int i0, int i1,
                                                      const Lin3<true> &L) {
    const __m256i cv = _mm256_set1_epi64x((long long)L.c), av = _mm256_set1_epi64x((long long)L.a),
                  bv = _mm256_set1_epi64x((long long)L.b), pv = _mm256_set1_epi64x((long long)L.p),
                  pm1 = _mm256_set1_epi64x((long long)L.p - 1),
                  piv = _mm256_set1_epi64x((long long)(uint32_t)L.pinv), zero = _mm256_setzero_si256();
    int i = i1;
    for (; i - 4 >= i0; ) {
        i -= 4;
        const __m256i x = _mm256_loadu_si256((const __m256i *)(P + i));
        const __m256i y = _mm256_loadu_si256((const __m256i *)(Q + i - 1));
        const __m256i z = _mm256_loadu_si256((const __m256i *)(Q + i));
        __m256i t = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(cv, x), _mm256_mul_epu32(av, y)),
                                     _mm256_mul_epu32(bv, z));
        __m256i m = _mm256_mul_epu32(t, piv);
        __m256i u = _mm256_sub_epi64(_mm256_srli_epi64(t, 32), _mm256_srli_epi64(_mm256_mul_epu32(m, pv), 32));
        u = _mm256_add_epi64(u, _mm256_and_si256(_mm256_cmpgt_epi64(zero, u), pv));
        u = _mm256_sub_epi64(u, _mm256_and_si256(_mm256_cmpgt_epi64(u, pm1), pv));
        _mm256_storeu_si256((__m256i *)(P + i), u);
    }
    return i;
}
#endif

// From the top down: the next step needs the top entries first, so its constants can be
// formed while the lower entries are still being computed.
template <bool Narrow> inline void lin3_range(int64_t *P, const int64_t *Q, int i0, int i1, const Lin3<Narrow> &L) {
    int i = i1; // entries [i, i1) done
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (Narrow) {
        if (i1 - i0 >= 8 && dz::cpu::avx2()) i = lin3_narrow_avx2(P, Q, i0, i1, L);
    }
#endif
    // The constants in locals: the stores into P could otherwise alias them.
    const Lin3<Narrow> K = L;
    if (i <= i0) return;
    uint64_t z = (uint64_t)Q[i - 1];
    for (i--; i >= i0; i--) {
        const uint64_t y = (uint64_t)Q[i - 1];
        P[i] = K((uint64_t)P[i], y, z);
        z = y;
    }
}

// The step constants. Dividing U (degree dV + 1, top entries u1, u0) by V (degree dV,
// top entries v1 != 0, v0) leaves R = U - (q1*x + q0)*V with q1 = u1/v1 and
// q0 = (u0 - q1*v0)/v1. Times v1^2 this needs no inverse:
//   v1^2*R = c*U + a*x*V + b*V, c = v1^2, a = -v1*u1, b = u1*v0 - v1*u0.
// The whole remainder sequence (and its cofactors) is then scaled by non-zero constants,
// which the final monic normalisation removes: the results are the same words.
template <bool Narrow>
Lin3<Narrow> step_constants(int64_t u1, int64_t u0, int64_t v1, int64_t v0, int64_t p, uint64_t pw) {
    Lin3<Narrow> L;
    L.p = (uint64_t)p;
    L.pinv = pw;
    // Only the ratios c : a : b matter, so the four products may all carry the Montgomery
    // factor of the step's reduction.
    auto prod = [&L](int64_t x, int64_t y) -> int64_t {
        dz::u128 t = (dz::u128)(uint64_t)x * (uint64_t)y;
        if (Narrow) return L.redc32((uint64_t)t);
        return L.redc((uint64_t)(t >> 64), (uint64_t)t);
    };
    L.c = (uint64_t)prod(v1, v1);
    L.a = (uint64_t)dz::neg_mod(prod(v1, u1), p);
    L.b = (uint64_t)dz::sub_mod(prod(u1, v0), prod(v1, u0), p);
    return L;
}

// U = v1^2 * 2^-64 (2^-32 for narrow p) * (remainder of U by V) for dU = dV + 1,
// dV >= 1; returns its degree.
template <bool Narrow> int linear_step(int64_t *U, const int64_t *V, int dV, const Lin3<Narrow> &L) {
    U[dV] = 0; // the two top entries cancel
    U[dV + 1] = 0;
    lin3_range(U, V, 1, dV, L);
    U[0] = L((uint64_t)U[0], 0, (uint64_t)V[0]);
    return dz::trim_degree(U, dV - 1);
}

// The same combination on a cofactor: P = c*P + (a*x + b)*Q, P of degree dP, Q of degree
// dQ; P needs room for max(dP, dQ + 1) + 1 entries. Returns the new degree of P.
template <bool Narrow> int cofactor_step(int64_t *P, const int64_t *Q, int dP, int dQ, const Lin3<Narrow> &L) {
    const int D = dQ + 1 > dP ? dQ + 1 : dP;
    if (dQ < 0) {
        for (int i = 0; i <= dP; i++) P[i] = L((uint64_t)P[i], 0, 0);
        return dz::trim_degree(P, dP);
    }
    for (int i = dP + 1; i <= D; i++) P[i] = 0;
    P[0] = L((uint64_t)P[0], 0, (uint64_t)Q[0]);
    lin3_range(P, Q, 1, dQ + 1, L);
    P[dQ + 1] = L((uint64_t)P[dQ + 1], (uint64_t)Q[dQ], 0);
    for (int i = dQ + 2; i <= D; i++) P[i] = L((uint64_t)P[i], 0, 0);
    return dz::trim_degree(P, D);
}

// Equal degrees (the first step only): U - (u1/v1)*V times v1 is c*U + b*V with c = v1,
// b = -u1, no inverse either. The same Montgomery factor as in the linear step.
template <bool Narrow> Lin3<Narrow> const_constants(int64_t u1, int64_t v1, int64_t p, uint64_t pw) {
    Lin3<Narrow> L;
    L.p = (uint64_t)p;
    L.pinv = pw;
    L.c = (uint64_t)v1;
    L.a = 0;
    L.b = (uint64_t)dz::neg_mod(u1, p);
    return L;
}

// U = v1 * K * (remainder of U by V) for dU = dV >= 0; returns its degree.
template <bool Narrow> int const_step(int64_t *U, const int64_t *V, int dV, const Lin3<Narrow> &L) {
    U[dV] = 0; // the top entries cancel
    if (dV >= 2) lin3_range(U, V, 1, dV, L); // a = 0: the entry V[i-1] does not count
    if (dV >= 1) U[0] = L((uint64_t)U[0], 0, (uint64_t)V[0]);
    return dz::trim_degree(U, dV - 1);
}

// P = c*P + b*Q on a cofactor; P needs room for max(dP, dQ) + 1 entries.
template <bool Narrow> int cofactor_const_step(int64_t *P, const int64_t *Q, int dP, int dQ, const Lin3<Narrow> &L) {
    const int D = dQ > dP ? dQ : dP;
    for (int i = dP + 1; i <= D; i++) P[i] = 0;
    if (dQ >= 1) lin3_range(P, Q, 1, dQ + 1, L);
    if (dQ >= 0) P[0] = L((uint64_t)P[0], 0, (uint64_t)Q[0]);
    for (int i = (dQ >= 0 ? dQ + 1 : 0); i <= dP; i++) P[i] = L((uint64_t)P[i], 0, 0);
    return dz::trim_degree(P, D);
}

// One sequence of cofactors: the previous and the current polynomial, each in one of two
// arrays that swap roles at every step.
struct Cofactors {
    int64_t *prev, *cur;
    int dprev, dcur;
    void rotate(int dnew) {
        int64_t *t = prev;
        prev = cur;
        cur = t;
        dprev = dcur;
        dcur = dnew;
    }
};

} // namespace

namespace dz {

int gcd(int64_t *A, int64_t *B, int dA, int dB, int64_t p) {
    if (dB < 0) dz::fatal("division by zero");
    const int hg = dz::hgcd_cutoff(p, false);
    if ((dA < dB ? dA : dB) >= hg && A[dA] != 0 && B[dB] != 0) return dz::hgcd_gcd(A, B, dA, dB, p, hg);
    const Reciprocal1 pinv = recip1(p);
    const uint64_t pw = (p & 1) ? dz::word_inverse((uint64_t)p) : 0; // used for odd p only
    int64_t *U = A, *V = B;
    int dU = dA, dV = dB;
    if (dB > dA) {
        U = B;
        V = A;
        dU = dB;
        dV = dA;
    }
    for (;;) {
        int r;
        if (dU == dV && V[dV] != 0 && U[dU] != 0 && (p & 1)) {
            if (dz::is_narrow(p))
                r = const_step(U, V, dV, const_constants<true>(U[dU], V[dV], p, pw));
            else
                r = const_step(U, V, dV, const_constants<false>(U[dU], V[dV], p, pw));
        } else if (dV > 0 && dU - dV == 1 && V[dV] != 0 && (p & 1)) {
            if (dz::is_narrow(p))
                r = linear_step(U, V, dV, step_constants<true>(U[dU], U[dU - 1], V[dV], V[dV - 1], p, pw));
            else
                r = linear_step(U, V, dV, step_constants<false>(U[dU], U[dU - 1], V[dV], V[dV - 1], p, pw));
        } else if (dV > 0 && dU - dV == 1) {
            // The plain step: p = 2, or a zero leading entry in the divisor (reported).
            int64_t inv = modinv64s(V[dV], p);
            int64_t q1 = dz::mulrec(U[dU], inv, pinv);
            int64_t q0 = dz::mulrec(dz::sub_mod(U[dU - 1], dz::mulrec(q1, V[dV - 1], pinv), p), inv, pinv);
            r = polsubmulP(U, V, q1, q0, dU, dV, p, pinv);
            // A divisor with a zero leading entry cannot lower the degree: the remainder
            // sequence would never end.
            if (r == dU) dz::fatal("failure");
        } else {
            r = dz::div_columns(U, V, dU, dV, p); // allocation-free
        }
        if (r < 0) break;
        int64_t *t = U;
        U = V;
        V = t;
        dU = dV;
        dV = r;
    }
    if (dV == 0) {
        // a constant gcd is made monic without an inverse
        A[0] = 1;
        return 0;
    }
    if (V != A) polcopy64s(V, dV, A);
    monic64s(A, dV, p);
    return dV;
}

void gcd_ext(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG,
             int *dS, int *dT, int64_t *W, int64_t p) {
    const Reciprocal1 pinv = recip1(p);
    if (dA < 0 || dB < 0) dz::fatal("inputs must be non-zero");
    const int hg = dz::hgcd_cutoff(p, true);
    if ((dA < dB ? dA : dB) >= hg && A[dA] != 0 && B[dB] != 0) {
        dz::hgcd_gcdext(A, B, dA, dB, G, S, T, dG, dS, dT, p, hg);
        return;
    }
    const uint64_t pw = (p & 1) ? dz::word_inverse((uint64_t)p) : 0; // used for odd p only
    const int m = (dA > dB ? dA : dB) + 1;
    Cofactors s = {S, W, 0, -1}, t = {T, S ? W + m : W, -1, 0};
    if (S) S[0] = 1;
    if (T) t.cur[0] = 1;
    int64_t *U = A, *V = B;
    int dU = dA, dV = dB;
    for (;;) {
        int r, ds = -1, dt = -1;
        if (dU == dV && V[dV] != 0 && U[dU] != 0 && (p & 1)) {
            if (dz::is_narrow(p)) {
                auto L = const_constants<true>(U[dU], V[dV], p, pw);
                r = const_step(U, V, dV, L);
                if (S) ds = cofactor_const_step(s.prev, s.cur, s.dprev, s.dcur, L);
                if (T) dt = cofactor_const_step(t.prev, t.cur, t.dprev, t.dcur, L);
            } else {
                auto L = const_constants<false>(U[dU], V[dV], p, pw);
                r = const_step(U, V, dV, L);
                if (S) ds = cofactor_const_step(s.prev, s.cur, s.dprev, s.dcur, L);
                if (T) dt = cofactor_const_step(t.prev, t.cur, t.dprev, t.dcur, L);
            }
        } else if (dV != 0 && dU - dV == 1 && V[dV] != 0 && (p & 1)) {
            if (dz::is_narrow(p)) {
                auto L = step_constants<true>(U[dU], U[dU - 1], V[dV], V[dV - 1], p, pw);
                r = linear_step(U, V, dV, L);
                if (S) ds = cofactor_step(s.prev, s.cur, s.dprev, s.dcur, L);
                if (T) dt = cofactor_step(t.prev, t.cur, t.dprev, t.dcur, L);
            } else {
                auto L = step_constants<false>(U[dU], U[dU - 1], V[dV], V[dV - 1], p, pw);
                r = linear_step(U, V, dV, L);
                if (S) ds = cofactor_step(s.prev, s.cur, s.dprev, s.dcur, L);
                if (T) dt = cofactor_step(t.prev, t.cur, t.dprev, t.dcur, L);
            }
        } else if (dV != 0 && dU - dV == 1) {
            int64_t inv = modinv64s(V[dV], p);
            int64_t q1 = mul64s(U[dU], inv, p);
            int64_t q0 = mul64s(inv, sub64s(U[dU - 1], mul64s(q1, V[dV - 1], p), p), p);
            r = polsubmulP(U, V, q1, q0, dU, dV, p, pinv);
            if (r == dU) dz::fatal("failure");
            if (S) ds = polsubmulP(s.prev, s.cur, q1, q0, s.dprev, s.dcur, p, pinv);
            if (T) dt = polsubmulP(t.prev, t.cur, q1, q0, t.dprev, t.dcur, p, pinv);
        } else {
            r = dz::div_columns(U, V, dU, dV, p); // allocation-free
            // q*s_cur and q*t_cur by the schoolbook product, which takes nothing from the heap
            const int64_t *q = U + dV;
            const int dq = dU - dV;
            if (S) {
                int d = dz::mul_schoolbook(q, dq, s.cur, s.dcur, G, p);
                ds = polsub64s(s.prev, G, s.prev, s.dprev, d, p);
            }
            if (T) {
                int d = dz::mul_schoolbook(q, dq, t.cur, t.dcur, G, p);
                dt = polsub64s(t.prev, G, t.prev, t.dprev, d, p);
            }
        }
        if (r < 0) break;
        if (S) s.rotate(ds);
        if (T) t.rotate(dt);
        int64_t *x = U;
        U = V;
        V = x;
        dU = dV;
        dV = r;
    }
    polcopy64s(V, dV, G);
    if (S && s.cur != S) polcopy64s(s.cur, s.dcur, S);
    if (T && t.cur != T) polcopy64s(t.cur, t.dcur, T);
    if (G[dV] != 1) {
        int64_t inv = modinv64s(G[dV], p);
        polscamul64s(inv, G, dV, p);
        if (S) polscamul64s(inv, S, s.dcur, p);
        if (T) polscamul64s(inv, T, t.dcur, p);
    }
    *dG = dV;
    if (S) *dS = s.dcur;
    if (T) *dT = t.dcur;
}

int mod_inverse(const int64_t *A, const int64_t *M, int dA, int dM, int64_t *G, int64_t *S, int64_t *W,
                int64_t p) {
    dA = dz::trim_degree(A, dA);
    if (dA < 0) dz::fatal("A is zero");
    dM = dz::trim_degree(M, dM);
    if (dM < 0 || dA >= dM) dz::fatal("deg(A) < deg(M) error");
    int64_t *WA = W, *WM = W + dA + 1;
    polcopy64s(A, dA, WA);
    polcopy64s(M, dM, WM);
    int dG = 0, dS = -1;
    polgcdext64s(WA, WM, dA, dM, G, S, NULL, &dG, &dS, NULL, W + dA + dM + 2, p);
    return dG > 0 ? -dG : dS;
}

} // namespace dz

extern "C" {

int polgcd64s(int64_t *A, int64_t *B, int dA, int dB, int64_t p) {
    return dz::gcd(A, B, dA, dB, p);
}

void polgcdext64s(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG,
                  int *dS, int *dT, int64_t *W, int64_t p) {
    dz::gcd_ext(A, B, dA, dB, G, S, T, dG, dS, dT, W, p);
}

int polmodinv64s(const int64_t *A, const int64_t *M, int dA, int dM, int64_t *G, int64_t *S, int64_t *W,
                 int64_t p) {
    return dz::mod_inverse(A, M, dA, dM, G, S, W, p);
}

} // extern "C"
