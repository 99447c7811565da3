// arith.h: the word-level arithmetic that every inner loop of the library shares.
//
//  - the bound of the narrow moduli (kNarrowMax) and the generator's standard multiplier;
//  - branch-free addition, subtraction and negation of residues;
//  - the one hardware 128-by-64 division (div_hw) and what is built on it;
//  - the reciprocal reduction steps (quotient and remainder of a 2-by-1 division by an
//    invariant, normalised divisor), for a product with a pre-shifted operand and for a 128-bit value,
//    and the fix-up of the high word of a short sum;
//  - multiplication by a fixed residue with a precomputed quotient;
//  - the modulus below which short sums need no folding, and the test that a sum of
//    products cannot reach 2^128.
//
// The accumulators of sums of products live in internal/accumulators.h; internal/kernels.h
// includes both. Internal to the library; not installed. Every loop that needs one of these
// calls it from here instead of writing it out again.
#ifndef DZ_INTERNAL_ARITH_H
#define DZ_INTERNAL_ARITH_H

#include <stdint.h>

#include "dizida2.h"
#include "internal/assert.h"

namespace dz {

typedef unsigned __int128 u128;

// The largest narrow modulus: residues below 2^31, so that a product fits in 62 bits, a
// sum of four in 64, and 32-bit lanes of vector registers hold them.
constexpr int64_t kNarrowMax = 0x7FFFFFFF;

static inline bool is_narrow(int64_t p) { return p <= kNarrowMax; }

// The multiplier that polroots64s gives the generator (and the problems of the tests and
// benchmarks use): 6364136223846793003.
constexpr uint64_t kGeneratorMult = 0x5851F42D4C957F2BULL;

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

// ---- hardware division ----------------------------------------------------------------

// (h*2^64 + l) / d with the remainder in *r, by one hardware 128-by-64 division; needs
// h < d (the quotient fits in one word). A plain u128 division would go through a generic
// library call instead. The library's only divq.
static inline uint64_t div_hw(uint64_t h, uint64_t l, uint64_t d, uint64_t *r) {
    DZ_ASSERT(h < d);
#if defined(__x86_64__) && defined(__GNUC__)
    uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(*r) : "a"(l), "d"(h), "rm"(d) : "cc");
    return q;
#else
    const u128 n = ((u128)h << 64) | l;
    *r = (uint64_t)(n % d);
    return (uint64_t)(n / d);
#endif
}

// (h*2^64 + l) mod d; needs h < d.
static inline uint64_t rem_hw(uint64_t h, uint64_t l, uint64_t d) {
    uint64_t r;
    (void)div_hw(h, l, d, &r);
    return r;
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

// The 2-by-1 division step by the invariant normalised divisor d0 on a two-word value
// (u1, u0) with u1 < d0: returns (u1*2^64 + u0) mod d0 and puts the quotient in *quot.
// Where the caller drops the quotient, its corrections are dead code and compile away.
static inline uint64_t rec_divstep(uint64_t u1, uint64_t u0, const Reciprocal1 &r, uint64_t *quot) {
    u128 q = (u128)r.v * u1;
    uint64_t q0 = (uint64_t)q + u0;
    uint64_t q1 = (uint64_t)(q >> 64) + u1 + 1 + (q0 < u0);
    uint64_t rem = u0 - q1 * r.d0;
    if (rem > q0) {
        q1 -= 1;
        rem += r.d0;
    }
    if (rem >= r.d0) {
        q1 += 1;
        rem -= r.d0;
    }
    *quot = q1;
    return rem;
}

// The core 2-by-1 remainder step on a normalised two-word value (u1, u0) with u1 < d0:
// returns (u1*2^64 + u0) mod d0, still scaled by 2^shift.
static inline uint64_t rec_step(uint64_t u1, uint64_t u0, const Reciprocal1 &r) {
    uint64_t quot;
    return rec_divstep(u1, u0, r, &quot);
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
    DZ_ASSERT(h < r.d0 >> r.shift);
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

// (h*2^64 + l) mod p for the 128-bit sum of a few products: its high word is a few p at
// most, so subtractions come first and a remainder step only after three of them.
static inline int64_t rec_reduce_short(uint64_t h, uint64_t l, uint64_t p, const Reciprocal1 &r) {
    for (int i = 0; i < 3 && h >= p; i++) h -= p;
    if (h >= p) h = (uint64_t)rec_reduce64(h, r);
    return rec_reduce128(h, l, r);
}

// p^-1 mod 2^64 for odd p, by Newton's iteration (each round doubles the correct bits,
// starting from 3: p*p = 1 mod 8).
static inline uint64_t word_inverse(uint64_t p) {
    DZ_ASSERT(p & 1);
    uint64_t x = p;
    for (int i = 0; i < 5; i++) x *= 2 - p * x;
    return x;
}

// ---- multiplication by a fixed residue (precomputed quotient) --------------------------

// floor(w * 2^64 / p) for a residue w, the companion of w in mulmod_fixed.
static inline uint64_t fixed_companion(int64_t w, int64_t p) {
    uint64_t r;
    return div_hw((uint64_t)w, 0, (uint64_t)p, &r);
}

// (x * w) mod p for residues x, w with wq = fixed_companion(w, p): the estimated quotient
// is short by at most one, so one conditional subtraction finishes (p < 2^63).
static inline int64_t mulmod_fixed(int64_t x, int64_t w, uint64_t wq, int64_t p) {
    uint64_t q = (uint64_t)(((u128)(uint64_t)x * wq) >> 64);
    uint64_t r = (uint64_t)x * (uint64_t)w - q * (uint64_t)p;
    return (int64_t)(r >= (uint64_t)p ? r - (uint64_t)p : r);
}

// ---- bounds of sums -------------------------------------------------------------------

// Below this modulus (p < 2^50) a sum of up to 2^28 products of residues, each below
// 2^100, stays below 2^128: the sums of the convolutions and of the leaf evaluations then
// need no folding of their high word.
constexpr uint64_t kExactSumBound = (uint64_t)1 << 50;

// True when a sum of `terms` products of residues below p cannot reach 2^128.
static inline bool sum_fits_128(int64_t terms, int64_t p) {
    if (terms <= 0) return true;
    const u128 m = (u128)(uint64_t)(p - 1) * (uint64_t)(p - 1);
    if (m == 0) return true;
    return (u128)(uint64_t)terms <= ~(u128)0 / m;
}

} // namespace dz

#endif // DZ_INTERNAL_ARITH_H
