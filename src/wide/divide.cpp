// divide.cpp: division of wide numbers by invariant divisors. Two ways to the same
// results: reduction by a precomputed reciprocal of the normalised divisor (two-by-one
// steps for a one-word divisor, three-by-two steps for a two-word divisor), and a long
// division of 256 by 128 bits on 32-bit digits that needs no set-up.
#include "wide/divide.h"

#include "internal/fatal.h"
#include "wide/words.h"

using dz::u128;

namespace {

// The four-word reduction by a two-word reciprocal: (x3, x2, x1, x0) with (x3, x2) < d.
// Returns the low quotient word; the high one goes to *qhi, the remainder to (*r1, *r0).
inline uint64_t rec_four(uint64_t x3, uint64_t x2, uint64_t x1, uint64_t x0, const Reciprocal2 &R,
                         uint64_t *qhi, uint64_t *r1, uint64_t *r0) {
    const uint64_t s = R.shift;
    uint64_t a1, a0;
    // First step on (x3, x2, x1) normalised; x0 does not enter the low word.
    *qhi = dz::div3by2((x3 << s) | dz::top_bits(x2, s), (x2 << s) | dz::top_bits(x1, s), x1 << s, R.v,
                       R.d1, R.d0, &a1, &a0);
    // The normalised remainder has its low s bits clear, so joining x0 only fills them.
    uint64_t q0 = dz::div3by2(a1, a0 | dz::top_bits(x0, s), x0 << s, R.v, R.d1, R.d0, &a1, &a0);
    *r0 = (a0 >> s) | ((a1 << 1) << (63 - s));
    *r1 = a1 >> s;
    return q0;
}

// Second half of the product reduction: joins the true remainder (m1, m0) of the first step
// with x0, one more three-by-two step, and the remainder shifted back.
inline u128 rec_tail(uint64_t m1, uint64_t m0, uint64_t x0, const Reciprocal2 &R) {
    const uint64_t s = R.shift;
    uint64_t u2 = (m1 << s) | dz::top_bits(m0, s);
    uint64_t u1 = (m0 << s) | dz::top_bits(x0, s);
    uint64_t r1, r0;
    dz::div3by2(u2, u1, x0 << s, R.v, R.d1, R.d0, &r1, &r0);
    uint64_t lo = (r0 >> s) | ((r1 << 1) << (63 - s));
    return ((u128)(r1 >> s) << 64) | lo;
}

inline uint32_t lo32(uint64_t x) { return (uint32_t)x; }

} // namespace

extern "C" {

// ---- reciprocals ----------------------------------------------------------------------

Reciprocal2 recip2(const uint64_t *d) {
    if (d[1] == 0) dz::fatal("division by zero");
    const uint64_t s = (uint64_t)__builtin_clzll(d[1]);
    const uint64_t d1 = (d[1] << s) | dz::top_bits(d[0], s);
    const uint64_t d0 = d[0] << s;
    uint64_t rem;
    uint64_t v = dz::div_hw(~d1, ~(uint64_t)0, d1, &rem);
    // From the reciprocal of d1 to that of (d1, d0): at most three decrements.
    uint64_t p = d1 * v + d0;
    if (p < d0) {
        if (p >= d1) {
            v -= 2;
            p -= 2 * d1;
        } else {
            v -= 1;
            p -= d1;
        }
    }
    u128 t = (u128)v * d0;
    uint64_t t1 = (uint64_t)(t >> 64), t0 = (uint64_t)t;
    p += t1;
    if (p < t1) {
        // The second decrement needs the full two-word comparison (p, t0) >= (d1, d0):
        // with the high words alone, p = d1 and t0 < d0 would take one step too many.
        if (p > d1 || (p == d1 && t0 >= d0))
            v -= 2;
        else
            v -= 1;
    }
    Reciprocal2 R;
    R.shift = s;
    R.v = v;
    R.d0 = d0;
    R.d1 = d1;
    return R;
}

void rec128(uint64_t *X, Reciprocal1 R) {
    const uint64_t s = R.shift;
    const uint64_t u1 = (X[1] << s) | dz::top_bits(X[0], s);
    const uint64_t u0 = X[0] << s;
    uint64_t q;
    const uint64_t r = dz::rec_divstep(u1, u0, R, &q);
    X[0] = q;
    X[1] = r >> s;
}

} // extern "C"

namespace dz {

void _rec32(uint64_t u0, uint64_t u1, uint64_t u2, uint64_t s, uint64_t v, uint64_t d0,
            uint64_t d1, uint64_t *Q, uint64_t *Rm) {
    uint64_t n2 = (u2 << s) | dz::top_bits(u1, s);
    uint64_t n1 = (u1 << s) | dz::top_bits(u0, s);
    uint64_t n0 = u0 << s;
    uint64_t r1, r0;
    *Q = dz::div3by2(n2, n1, n0, v, d1, d0, &r1, &r0);
    Rm[0] = (r0 >> s) | ((r1 << 1) << (63 - s));
    Rm[1] = r1 >> s;
}

} // namespace dz

extern "C" {

void rec256(uint64_t *X, Reciprocal2 R) {
    uint64_t qhi, r1, r0;
    uint64_t qlo = rec_four(X[3], X[2], X[1], X[0], R, &qhi, &r1, &r0);
    X[0] = qlo;
    X[1] = qhi;
    X[2] = r0;
    X[3] = r1;
}

void mulrec128(uint64_t *Z, const uint64_t *A, const uint64_t *B, Reciprocal2 R) {
    uint64_t P[4], q, m[2];
    dz::mul2x2(P, A[0], A[1], B[0], B[1]);
    dz::_rec32(P[1], P[2], P[3], R.shift, R.v, R.d0, R.d1, &q, m);
    u128 r = rec_tail(m[1], m[0], P[0], R);
    Z[0] = (uint64_t)r;
    Z[1] = (uint64_t)(r >> 64);
}

unsigned __int128 mulrec128i(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1, Reciprocal2 R) {
    uint64_t P[4], q, m[2];
    dz::mul2x2(P, a0, a1, b0, b1);
    dz::_rec32(P[1], P[2], P[3], R.shift, R.v, R.d0, R.d1, &q, m);
    return rec_tail(m[1], m[0], P[0], R);
}

} // extern "C"

namespace dz {

// ---- long division --------------------------------------------------------------------

void _div42(const uint64_t *N, const uint64_t *D, uint64_t *Q, uint64_t *Rm) {
    // The quotient fits in two words exactly when (N[3], N[2]) < D; this also rejects D = 0.
    if (!(N[3] < D[1] || (N[3] == D[1] && N[2] < D[0]))) dz::fatal("division by zero");
    if (N[3] == 0 && N[2] == 0 && (D[1] > N[1] || (D[1] == N[1] && N[0] < D[0]))) {
        uint64_t n0 = N[0], n1 = N[1];
        Q[0] = Q[1] = 0;
        Rm[0] = n0;
        Rm[1] = n1;
        return;
    }
    uint32_t u[9], v[4], q[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        u[2 * i] = lo32(N[i]);
        u[2 * i + 1] = lo32(N[i] >> 32);
    }
    for (int i = 0; i < 2; ++i) {
        v[2 * i] = lo32(D[i]);
        v[2 * i + 1] = lo32(D[i] >> 32);
    }
    int m = 8, n = 4;
    while (m > 0 && u[m - 1] == 0) --m;
    while (n > 1 && v[n - 1] == 0) --n;
    uint64_t r0 = 0, r1 = 0;
    if (n == 1) {
        // Short division, top digit first.
        uint64_t r = 0;
        for (int j = m - 1; j >= 0; --j) {
            uint64_t t = (r << 32) | u[j];
            q[j] = lo32(t / v[0]);
            r = t % v[0];
        }
        r0 = r;
    } else {
        const int s = __builtin_clz(v[n - 1]);
        uint32_t vn[4], un[9];
        for (int i = n - 1; i > 0; --i) vn[i] = lo32(((uint64_t)v[i] << s) | ((uint64_t)v[i - 1] >> (32 - s)));
        vn[0] = lo32((uint64_t)v[0] << s);
        un[m] = lo32((uint64_t)u[m - 1] >> (32 - s));
        for (int i = m - 1; i > 0; --i) un[i] = lo32(((uint64_t)u[i] << s) | ((uint64_t)u[i - 1] >> (32 - s)));
        un[0] = lo32((uint64_t)u[0] << s);
        const uint64_t b = (uint64_t)1 << 32;
        for (int j = m - n; j >= 0; --j) {
            uint64_t num = ((uint64_t)un[j + n] << 32) | un[j + n - 1];
            uint64_t qhat = num / vn[n - 1];
            uint64_t rhat = num - qhat * vn[n - 1];
            while (qhat >= b || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
                qhat -= 1;
                rhat += vn[n - 1];
                if (rhat >= b) break;
            }
            // Multiply and subtract, with a signed borrow.
            int64_t k = 0, t;
            for (int i = 0; i < n; ++i) {
                uint64_t p = qhat * vn[i];
                t = (int64_t)un[i + j] - k - (int64_t)(p & 0xFFFFFFFFu);
                un[i + j] = lo32((uint64_t)t);
                k = (int64_t)(p >> 32) - (t >> 32);
            }
            t = (int64_t)un[j + n] - k;
            un[j + n] = lo32((uint64_t)t);
            if (t < 0) {
                // One too many: add the divisor back.
                q[j] = lo32(qhat - 1);
                uint64_t c = 0;
                for (int i = 0; i < n; ++i) {
                    uint64_t w = (uint64_t)un[i + j] + vn[i] + c;
                    un[i + j] = lo32(w);
                    c = w >> 32;
                }
                un[j + n] = lo32(un[j + n] + c);
            } else {
                q[j] = lo32(qhat);
            }
        }
        uint32_t r[4] = {0, 0, 0, 0};
        for (int i = 0; i < n - 1; ++i) r[i] = lo32(((uint64_t)un[i] >> s) | ((uint64_t)un[i + 1] << (32 - s)));
        r[n - 1] = un[n - 1] >> s;
        r0 = ((uint64_t)r[1] << 32) | r[0];
        r1 = ((uint64_t)r[3] << 32) | r[2];
    }
    // q[4..7] are zero: the quotient is below 2^128.
    Q[0] = ((uint64_t)q[1] << 32) | q[0];
    Q[1] = ((uint64_t)q[3] << 32) | q[2];
    Rm[0] = r0;
    Rm[1] = r1;
}

} // namespace dz

extern "C" {

void div256(uint64_t *X, const uint64_t *D) {
    uint64_t Q[2], Rm[2];
    dz::_div42(X, D, Q, Rm);
    X[0] = Q[0];
    X[1] = Q[1];
    X[2] = Rm[0];
    X[3] = Rm[1];
}

void div256i(const uint64_t *X, uint64_t d_lo, uint64_t d_hi, uint64_t *Q, uint64_t *Rm) {
    const uint64_t D[2] = {d_lo, d_hi};
    dz::_div42(X, D, Q, Rm);
}

void mulmod128(uint64_t *Z, const uint64_t *A, const uint64_t *B, const uint64_t *D) {
    uint64_t P[4], Q[2];
    dz::mul2x2(P, A[0], A[1], B[0], B[1]);
    dz::_div42(P, D, Q, Z);
}

unsigned __int128 mulmod128i(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1, uint64_t d_lo,
                             uint64_t d_hi) {
    uint64_t P[4], Q[2], Rm[2];
    const uint64_t D[2] = {d_lo, d_hi};
    dz::mul2x2(P, a0, a1, b0, b1);
    dz::_div42(P, D, Q, Rm);
    return ((u128)Rm[1] << 64) | Rm[0];
}

// The C names of the two internal steps.
void _rec32(uint64_t u0, uint64_t u1, uint64_t u2, uint64_t s, uint64_t v, uint64_t d0,
            uint64_t d1, uint64_t *Q, uint64_t *Rm) {
    dz::_rec32(u0, u1, u2, s, v, d0, d1, Q, Rm);
}

void _div42(const uint64_t *N, const uint64_t *D, uint64_t *Q, uint64_t *Rm) { dz::_div42(N, D, Q, Rm); }

} // extern "C"
