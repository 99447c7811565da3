// kernels.h: the small inline pieces that every inner loop of the library shares.
//
//  - branch-free addition, subtraction and negation of residues;
//  - the reciprocal reduction steps (remainder of a 2-by-1 division by an invariant,
//    normalised divisor), for a product with a pre-shifted operand and for a 128-bit value;
//  - the wide accumulator (128-bit sum of products, high word held below p), the narrow
//    accumulator (signed word, for p <= 0x7FFFFFFF) and the three-word accumulator (no
//    correction on the way, for any p and any length).
//
// Internal to the library; not installed. Every loop that needs one of these calls it
// from here instead of writing it out again.
#ifndef DZ_INTERNAL_KERNELS_H
#define DZ_INTERNAL_KERNELS_H

#include <stdint.h>

#include "dizida2.h"

namespace dz {

typedef unsigned __int128 u128;

// ---- residues -------------------------------------------------------------------------

// (a + b) mod p for residues a, b: t = a - p + b, plus p when t is negative.
static inline int64_t add_mod(int64_t a, int64_t b, int64_t p) {
    int64_t t = a - p + b;
    return t + ((t >> 63) & p);
}

// (a - b) mod p for residues a, b.
static inline int64_t sub_mod(int64_t a, int64_t b, int64_t p) {
    int64_t t = a - b;
    return t + ((t >> 63) & p);
}

// -a mod p for a residue a (0 stays 0).
static inline int64_t neg_mod(int64_t a, int64_t p) {
    return a == 0 ? 0 : p - a;
}

// (h*2^64 + l) mod d by one hardware 128-by-64 division; needs h < d (the quotient fits
// in one word). A plain u128 remainder would go through a generic library call instead.
static inline uint64_t rem_hw(uint64_t h, uint64_t l, uint64_t d) {
#if defined(__x86_64__)
    uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(l), "d"(h), "rm"(d) : "cc");
    (void)q;
    return r;
#else
    return (uint64_t)((((u128)h << 64) | l) % d);
#endif
}

// (a * b) mod p by hardware division of the 128-bit product; needs a*b < p*2^64.
static inline int64_t mul_mod_hw(int64_t a, int64_t b, int64_t p) {
    u128 t = (u128)(uint64_t)a * (uint64_t)b;
    return (int64_t)rem_hw((uint64_t)(t >> 64), (uint64_t)t, (uint64_t)p);
}

// The highest index <= d whose entry is non-zero, -1 if none: the degree of A[0 .. d]
// once its leading zeros are trimmed.
static inline int trim_degree(const int64_t *A, int d) {
    while (d >= 0 && A[d] == 0) --d;
    return d;
}

// ---- reciprocal reduction -------------------------------------------------------------

// The core 2-by-1 remainder step on a normalised two-word value (u1, u0) with u1 < d0:
// returns (u1*2^64 + u0) mod d0, still scaled by 2^shift.
static inline uint64_t rec_step(uint64_t u1, uint64_t u0, const Reciprocal1 &r) {
    u128 q = (u128)r.v * u1;
    uint64_t q0 = (uint64_t)q + u0;
    uint64_t q1 = (uint64_t)(q >> 64) + u1 + 1 + (q0 < u0);
    uint64_t rem = u0 - q1 * r.d0;
    if (rem > q0) rem += r.d0;
    if (rem >= r.d0) rem -= r.d0;
    return rem;
}

// Shifts an operand once, outside a loop, for mulrec_shifted.
static inline uint64_t rec_shift(int64_t b, const Reciprocal1 &r) {
    return (uint64_t)b << r.shift;
}

// (a * b) mod p where bs = b << shift was made once by rec_shift; a, b < p.
static inline int64_t mulrec_shifted(int64_t a, uint64_t bs, const Reciprocal1 &r) {
    u128 t = (u128)(uint64_t)a * bs;
    return (int64_t)(rec_step((uint64_t)(t >> 64), (uint64_t)t, r) >> r.shift);
}

// (a * b) mod p through the reciprocal; a, b < p.
static inline int64_t mulrec(int64_t a, int64_t b, const Reciprocal1 &r) {
    return mulrec_shifted(a, rec_shift(b, r), r);
}

// (h*2^64 + l) mod p through the reciprocal, for h < p.
static inline int64_t rec_reduce128(uint64_t h, uint64_t l, const Reciprocal1 &r) {
    // shift is at least 1 for every p < 2^63, so both shifts below are in range.
    uint64_t u1 = (h << r.shift) | (l >> (64 - r.shift));
    uint64_t u0 = l << r.shift;
    return (int64_t)(rec_step(u1, u0, r) >> r.shift);
}

// x mod p through the reciprocal, for any 64-bit x.
static inline int64_t rec_reduce64(uint64_t x, const Reciprocal1 &r) {
    return (int64_t)(rec_step(x >> (64 - r.shift), x << r.shift, r) >> r.shift);
}

// (h*2^64 + l) mod p through the reciprocal, for any h (two remainder steps when h >= p).
static inline int64_t rec_reduce128_any(uint64_t h, uint64_t l, const Reciprocal1 &r) {
    if (h >= r.d0 >> r.shift) h = (uint64_t)rec_reduce64(h, r);
    return rec_reduce128(h, l, r);
}

// p^-1 mod 2^64 for odd p, by Newton's iteration (each round doubles the correct bits,
// starting from 3: p*p = 1 mod 8).
static inline uint64_t word_inverse(uint64_t p) {
    uint64_t x = p;
    for (int i = 0; i < 5; i++) x *= 2 - p * x;
    return x;
}

// ---- multiplication by a fixed residue (precomputed quotient) --------------------------

// floor(w * 2^64 / p) for a residue w, the companion of w in mulmod_fixed.
static inline uint64_t fixed_companion(int64_t w, int64_t p) {
#if defined(__x86_64__) && defined(__GNUC__)
    uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"((uint64_t)0), "d"((uint64_t)w), "r"((uint64_t)p) : "cc");
    (void)r;
    return q;
#else
    return (uint64_t)(((u128)(uint64_t)w << 64) / (uint64_t)p);
#endif
}

// (x * w) mod p for residues x, w with wq = fixed_companion(w, p): the estimated quotient
// is short by at most one, so one conditional subtraction finishes (p < 2^63).
static inline int64_t mulmod_fixed(int64_t x, int64_t w, uint64_t wq, int64_t p) {
    uint64_t q = (uint64_t)(((u128)(uint64_t)x * wq) >> 64);
    uint64_t r = (uint64_t)x * (uint64_t)w - q * (uint64_t)p;
    return (int64_t)(r >= (uint64_t)p ? r - (uint64_t)p : r);
}

// ---- wide accumulator -----------------------------------------------------------------

// A 128-bit sum of products of residues, (h, l). Products are below 2^126, so two can be
// added between corrections as long as h stays below p beforehand.
struct WideAcc {
    uint64_t h = 0, l = 0;

    inline void add(int64_t a, int64_t b) {
        // Written as one 128-bit sum so that it compiles to add/adc.
        u128 t = (((u128)h << 64) | l) + (u128)(uint64_t)a * (uint64_t)b;
        l = (uint64_t)t;
        h = (uint64_t)(t >> 64);
    }
    // Subtracts p*2^64 when the high word has reached p (the value mod p is unchanged).
    inline void fold(uint64_t p) {
        if (h >= p) h -= p;
    }
    // The final two-division reduction: h mod p, then (h*2^64 + l) mod p.
    inline int64_t reduce(uint64_t p) const {
        uint64_t hh = h >= p ? h % p : h;
        return (int64_t)rem_hw(hh, l, p);
    }
    // The same value as reduce, with both divisions made by the reciprocal.
    inline int64_t reduce_rec(uint64_t p, const Reciprocal1 &r) const {
        uint64_t hh = h >= p ? (uint64_t)rec_reduce64(h, r) : h;
        return rec_reduce128(hh, l, r);
    }
};

// ---- narrow accumulator ---------------------------------------------------------------

// For p <= 0x7FFFFFFF: a signed word t holding minus the running sum modulo p. Products
// (below 2^62) are subtracted two at a time, and p*2^32 is added whenever t went negative.
struct NarrowAcc {
    int64_t t = 0;
    int64_t pk = 0; // p * 2^32

    explicit NarrowAcc(int64_t p, int64_t start = 0) : t(start), pk(p << 32) {}

    inline void sub2(int64_t a0, int64_t b0, int64_t a1, int64_t b1) {
        t -= a0 * b0;
        t -= a1 * b1;
        t += (t >> 63) & pk;
    }
    inline void sub1(int64_t a, int64_t b) { t -= a * b; }
    // The residue of -t.
    inline int64_t neg_residue(int64_t p) const {
        int64_t r = (-t) % p;
        return r + ((r >> 63) & p);
    }
    // The residue of t.
    inline int64_t residue(int64_t p) const {
        int64_t r = t % p;
        return r + ((r >> 63) & p);
    }
};

// ---- three-word accumulator -----------------------------------------------------------

// A 128-bit sum of products of residues with a count of its overflows (the value is
// t*2^128 + s), so that no correction is needed on the way for any modulus below 2^63 and
// any length. Two of them taking alternate products keep the carry chains independent.
struct CarryAcc {
    u128 s = 0;
    uint64_t t = 0; // the value is t*2^128 + s

    inline void add(int64_t a, int64_t b) { t += __builtin_add_overflow(s, (u128)(uint64_t)a * (uint64_t)b, &s); }
    inline void merge(const CarryAcc &o) { t += o.t + __builtin_add_overflow(s, o.s, &s); }
    // The residue of the value. Every overflow takes at least four products (each below
    // 2^126), so t stays far below 2^64, but it may reach a small p.
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const {
        uint64_t tt = t >= p ? (uint64_t)rec_reduce128(0, t, r) : t;
        uint64_t h = (uint64_t)rec_reduce128(tt, (uint64_t)(s >> 64), r);
        return rec_reduce128(h, (uint64_t)s, r);
    }
};

} // namespace dz

#endif // DZ_INTERNAL_KERNELS_H
