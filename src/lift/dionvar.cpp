// dionvar.cpp: the univariate multi-factor Diophantine solver of the liftings.
//
// Solves sum_i u_i * prod_{j != i} f_j = E with deg u_i < deg f_i by removing one factor
// at a time: u_i = (e*S_i) mod f_i, then e = (e - Q_{i+1}*u_i) / f_i, with the tail
// products Q and cofactors S made once per lifting (eea.cpp). Each solve costs products
// and divisions only.
#include <string.h>

#include "dizida2.h"
#include "internal/kernels.h"
#include "lift/kernels/products.h"
#include "lift/tables.h"

namespace {

// One factor f (degree df >= 1) with what its divisions need: the inverse of its leading
// coefficient and b = inv*f[df - 1], each with its companion for mulmod_fixed.
struct Divisor {
    const int64_t *f;
    int df;
    int64_t inv, b;
    uint64_t invq, bq;
    bool exact; // every sum of df products fits in 128 bits
};

Divisor make_divisor(const int64_t *f, int df, int64_t p) {
    Divisor D;
    D.f = f;
    D.df = df;
    D.inv = f[df] != 1 ? modinv64s(f[df], p) : 1;
    D.invq = dz::fixed_companion(D.inv, p);
    D.b = df >= 1 ? dz::mulmod_fixed(f[df - 1], D.inv, D.invq, p) : 0;
    D.bq = dz::fixed_companion(D.b, p);
    D.exact = dz::sum_fits_128((int64_t)df, p);
    return D;
}

// Q[0 .. dr - df] = the quotient of R (degree dr >= df) by f, from the top, each word one sum
// of products reduced once: the quotient words of poldiv64s. Q may be R + df (in place, as
// poldiv64s lays it out). The term of Q[k + 1], the word just made, is taken out of the sum
// for Q[k]: Q[k] = inv*(R[k + df] - the terms of Q[k + 2] and above) - b*Q[k + 1], so that
// from one word to the next there is one product by a fixed residue, and the long sums
// run ahead of it.
template <class Acc>
void quotient_top(const int64_t *R, int dr, const Divisor &D, int64_t *Q, int64_t p, const Reciprocal1 &r) {
    const int df = D.df, dq = dr - df;
    const int64_t *f = D.f;
    for (int k = dq; k >= 0; k--) {
        const int hi = dq < k + df ? dq : k + df;
        Acc acc;
        // t = k + 2 .. hi read f[k + df - t] downwards from f[df - 2].
        if (hi >= k + 2) dz::dot_rev(acc, Q + k + 2, f + df - 2, hi - k - 1);
        int64_t c = dz::sub_mod(R[k + df], acc.reduce((uint64_t)p, r), p);
        if (D.inv != 1) c = dz::mulmod_fixed(c, D.inv, D.invq, p);
        Q[k] = k < dq ? dz::sub_mod(c, dz::mulmod_fixed(Q[k + 1], D.b, D.bq, p), p) : c;
    }
}

// Q = R / f for R divisible by f (the remainder, zero or discarded, is not formed).
void exact_quotient(const int64_t *R, int dr, const Divisor &D, int64_t *Q, int64_t p, const Reciprocal1 &r) {
    if (D.exact)
        quotient_top<dz::ExactAcc128>(R, dr, D, Q, p, r);
    else
        quotient_top<dz::CarryAcc>(R, dr, D, Q, p, r);
}

// A[k] -= (quotient*f)[k] for k < df, the quotient in A[df .. da]: the remainder words, each
// an independent sum of products reduced once.
template <class Acc>
void remainder_low(int64_t *A, int da, const Divisor &D, int64_t p, const Reciprocal1 &r) {
    const int dq = da - D.df;
    const int64_t *Q = A + D.df;
    for (int k = 0; k < D.df; k++) {
        const int hi = k < dq ? k : dq;
        Acc acc;
        dz::dot_rev(acc, Q, D.f + k, hi + 1);
        A[k] = dz::sub_mod(A[k], acc.reduce((uint64_t)p, r), p);
    }
}

// poldiv64s(A, f, da, df) for da >= df: the quotient in A[df .. da], the remainder in
// A[0 .. df - 1]; returns the degree of the remainder (-1 when it is zero).
int divide_rem(int64_t *A, int da, const Divisor &D, int64_t p, const Reciprocal1 &r) {
    if (D.exact) {
        quotient_top<dz::ExactAcc128>(A, da, D, A + D.df, p, r);
        remainder_low<dz::ExactAcc128>(A, da, D, p, r);
    } else {
        quotient_top<dz::CarryAcc>(A, da, D, A + D.df, p, r);
        remainder_low<dz::CarryAcc>(A, da, D, p, r);
    }
    return poldeg64s(A, D.df - 1);
}

// Index of the highest non-zero word of A[0 .. d], 0 for the zero polynomial.
inline int scan_degree(const int64_t *A, int d) {
    int t = poldeg64s(A, d);
    return t < 0 ? 0 : t;
}

// Whether u_i = (e*S_i) mod f_i is better found from e mod f_i: when e has at least 2*df
// words (the product shrinks from deg e by deg S_i to deg f_i by deg S_i, the divisions keep
// the same number of quotient words; at 2*df words, the last step of every solve, the
// product saved still outweighs the extra remainder words), and only when the degree of
// e*S_i is de + ds, as the count of operations needs it without forming the product.
inline bool reduce_first(const int64_t *e, int de, const int64_t *S, int ds, int df, int64_t p) {
    if (df < 1 || ds < 0 || de < 2 * df - 1) return false;
    return e[de] != 0 && S[ds] != 0 && dz::mul_mod_hw(e[de], S[ds], p) != 0;
}

} // namespace

extern "C" {

void Dionvar(const int64_t *F, int n, int d, const int64_t *E, int dE, const int64_t *Q, const int64_t *S,
             const int *dS, int64_t *W, int64_t *U, int64_t p, int64_t *ops) {
    memset(U, 0, sizeof(int64_t) * (size_t)((int64_t)n * (d + 1)));
    // Three scratch polynomials, each with room for the longest of them.
    const int64_t nd = (int64_t)n * d;
    int64_t room = nd + d + 1;
    if (room < (int64_t)dE + 1) room = (int64_t)dE + 1;
    const Reciprocal1 pr = recip1(p);
    int64_t *e = W;
    int64_t *t = e + room;
    int64_t *q = t + room;

    memcpy(e, E, sizeof(int64_t) * (size_t)(dE + 1));
    int de = scan_degree(e, dE);

    for (int i = 0; i <= n - 2; i++) {
        const int64_t *fi = F + (int64_t)i * (d + 1);
        const int di = poldeg64s(fi, d);
        const int64_t *Si = S + (int64_t)i * (dE + 1);

        // The divisor f_i, for the divisions of this step (used when di >= 1).
        Divisor D{};
        if (di >= 1) D = make_divisor(fi, di, p);

        // u_i = (e*S_i) mod f_i, counted as the product e*S_i of degree dt and its division.
        int du;
        const int ds = dS[i];
        if (reduce_first(e, de, Si, ds, di, p)) {
            // The same remainder as ((e mod f_i)*S_i) mod f_i: e is reduced first (a copy,
            // in q), so that the product is d by d instead of deg e by d. The leading words
            // of e and S_i have a non-zero product, so e*S_i has the degree de + ds.
            const int dt = de + ds;
            *ops += (int64_t)(ds + 1) * (de + 1);
            *ops += (int64_t)(dt - di + 1) * di;
            memcpy(q, e, sizeof(int64_t) * (size_t)(de + 1));
            const int dre = divide_rem(q, de, D, p, pr);
            du = -1;
            if (dre >= 0) {
                const int dp = polmul64s(q, Si, t, dre, ds, p);
                du = dp < di ? dp : divide_rem(t, dp, D, p, pr);
            }
        } else {
            int dt = polmul64s(e, Si, t, de, ds, p);
            *ops += (int64_t)(ds + 1) * (de + 1);
            if (dt < 0) {
                t[0] = 0;
                dt = 0;
            }
            *ops += (int64_t)(dt - di + 1) * di;
            du = di >= 1 && dt >= di ? divide_rem(t, dt, D, p, pr) : poldiv64s(t, fi, dt, di, p);
        }
        if (du >= 0) memcpy(U + (int64_t)i * d, t, sizeof(int64_t) * (size_t)(du + 1));

        // e = e - Q_{i+1}*u_i.
        if (du >= 0) {
            const int64_t lq = (int64_t)(n - 1 - i) * d + 1;
            const int64_t *Qi = Q + dz::tail_offset(i + 1, n, d);
            const int dQ = poldeg64s(Qi, (int)lq - 1);
            const int dq = polmul64s(Qi, t, q, dQ, du, p);
            polsub64s(e, q, e, de, dq, p);
            de = de > dq ? de : dq;
        }
        const int dr = poldeg64s(e, de);
        if (dr < 0) return; // the remaining u stay zero

        // e = r / f_i, exact: the quotient, formed in t (free now), becomes e.
        if (dr >= di) {
            if (di >= 1) {
                exact_quotient(e, dr, D, t, p, pr);
            } else {
                // A constant factor: the quotient is r times the inverse of f_i[0].
                const int64_t inv = fi[0] != 1 ? modinv64s(fi[0], p) : 1;
                for (int k = 0; k <= dr; k++) t[k] = inv == 1 ? e[k] : dz::mulrec(e[k], inv, pr);
            }
            int64_t *o = e;
            e = t;
            t = o;
            de = scan_degree(e, dr - di);
        } else {
            e[0] = 0;
            de = 0;
        }
    }
    // u_{n-1} = e has degree below d when the factors have their full degree d. Factors of
    // lower actual degree with a right-hand side they cannot take leave a longer e: only the
    // words that U holds (n*(d + 1) in all) are written.
    int64_t dl = poldeg64s(e, de);
    const int64_t last = (int64_t)n * (d + 1) - (int64_t)(n - 1) * d - 1;
    if (dl > last) dl = last;
    if (dl >= 0) memcpy(U + (int64_t)(n - 1) * d, e, sizeof(int64_t) * (size_t)(dl + 1));
}

} // extern "C"
