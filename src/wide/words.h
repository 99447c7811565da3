// words.h: inline word-level pieces of the wide-integer routines (four-word carry and
// borrow chains, the schoolbook 128-by-128 product, two-word comparisons and shifts).
// Internal; not installed.
#ifndef DZ_WIDE_WORDS_H
#define DZ_WIDE_WORDS_H

#include <stdint.h>

#include "internal/kernels.h"

namespace dz {

// X <- X + Y mod 2^256.
static inline void add4(uint64_t *X, const uint64_t *Y) {
    uint64_t c = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t s = X[i] + c;
        c = s < c;
        uint64_t t = s + Y[i];
        c += t < s;
        X[i] = t;
    }
}

// X <- X - Y mod 2^256.
static inline void sub4(uint64_t *X, const uint64_t *Y) {
    uint64_t b = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t x = X[i];
        uint64_t t = x - Y[i];
        uint64_t b1 = x < Y[i];
        uint64_t u = t - b;
        b = b1 | (t < b);
        X[i] = u;
    }
}

// X <- (a1*2^64 + a0)(b1*2^64 + b0): low*low into words 0-1, high*high into words 2-3,
// then the two cross products added at word 1 with the carries rippling upward.
static inline void mul2x2(uint64_t *X, uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
    u128 ll = (u128)a0 * b0;
    u128 hh = (u128)a1 * b1;
    u128 c0 = (u128)a0 * b1;
    u128 c1 = (u128)a1 * b0;
    uint64_t x0 = (uint64_t)ll, x1 = (uint64_t)(ll >> 64);
    uint64_t x2 = (uint64_t)hh, x3 = (uint64_t)(hh >> 64);
    // add c0 at word 1
    u128 s = (u128)x1 + (uint64_t)c0;
    x1 = (uint64_t)s;
    s = (u128)x2 + (uint64_t)(c0 >> 64) + (uint64_t)(s >> 64);
    x2 = (uint64_t)s;
    x3 += (uint64_t)(s >> 64);
    // add c1 at word 1
    s = (u128)x1 + (uint64_t)c1;
    x1 = (uint64_t)s;
    s = (u128)x2 + (uint64_t)(c1 >> 64) + (uint64_t)(s >> 64);
    x2 = (uint64_t)s;
    x3 += (uint64_t)(s >> 64);
    X[0] = x0;
    X[1] = x1;
    X[2] = x2;
    X[3] = x3;
}

// The top s bits of x brought down to the bottom (x >> (64 - s)), 0 for s = 0.
static inline uint64_t top_bits(uint64_t x, uint64_t s) {
    return (x >> 1) >> (63 - s);
}

// One three-by-two division step by the normalised divisor (d1, d0) with reciprocal v,
// on (u2, u1, u0) with (u2, u1) < (d1, d0): returns the quotient word, the remainder in
// (*r1, *r0).
static inline uint64_t div3by2(uint64_t u2, uint64_t u1, uint64_t u0, uint64_t v, uint64_t d1,
                               uint64_t d0, uint64_t *r1, uint64_t *r0) {
    u128 q = (u128)v * u2 + (((u128)u2 << 64) | u1);
    uint64_t q1 = (uint64_t)(q >> 64), q0 = (uint64_t)q;
    uint64_t h = u1 - q1 * d1;
    u128 r = (((u128)h << 64) | u0) - (((u128)d1 << 64) | d0) - (u128)d0 * q1;
    q1 += 1;
    u128 d = ((u128)d1 << 64) | d0;
    if ((uint64_t)(r >> 64) >= q0) {
        q1 -= 1;
        r += d;
    }
    if (r >= d) {
        q1 += 1;
        r -= d;
    }
    *r1 = (uint64_t)(r >> 64);
    *r0 = (uint64_t)r;
    return q1;
}

} // namespace dz

#endif // DZ_WIDE_WORDS_H
