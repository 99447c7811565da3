// accumulators.h: the sums of products of residues and their reductions, one type a kind,
// and the dot-product loops over them.
//
//  - ExactAcc128: a plain 128-bit sum, for sums that cannot reach 2^128 (sum_fits_128);
//  - WideAcc: a 128-bit sum whose high word the caller folds below p (any length);
//  - AccFold: WideAcc folded after every product;
//  - CarryAcc: three words (a 128-bit sum and its count of overflows), exact for any
//    modulus below 2^63 and any length, no correction on the way; also reduced by two
//    Montgomery steps (redc2);
//  - NarrowSum: two words for products below 2^62 (residues modulo p <= kNarrowMax).
//
// Every accumulator offers add(a, b) and reduce(p, r) (r the reciprocal of p), so the loops
// below are written once for all of them. Internal to the library; not installed.
#ifndef DZ_INTERNAL_ACCUMULATORS_H
#define DZ_INTERNAL_ACCUMULATORS_H

#include <stdint.h>

#include "internal/arith.h"

namespace dz {

// ---- exact 128-bit sum ----------------------------------------------------------------

// A 128-bit sum with no reduction on the way; the caller knows it cannot reach 2^128.
struct ExactAcc128 {
    u128 s = 0;
    ExactAcc128() {}
    explicit ExactAcc128(uint64_t) {}
    inline void add(int64_t a, int64_t b) { s += (u128)(uint64_t)a * (uint64_t)b; }
    inline void merge(const ExactAcc128 &o) { s += o.s; }
    // A sum of few products has a high word of a few p at most.
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const {
        return rec_reduce_short((uint64_t)(s >> 64), (uint64_t)s, p, r);
    }
};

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
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const { return reduce_rec(p, r); }
};

// A 128-bit sum whose high word is folded below p after every product. A product's high
// word is below p/2 + 1 for p < 2^63, so the high word never overflows, for sums of any
// length. (Written on the two words apart from WideAcc: the compiler keeps this form in
// registers through the unrolled loops.)
struct AccFold {
    uint64_t h = 0, l = 0, p;
    explicit AccFold(uint64_t mod) : p(mod) {}
    inline void add(int64_t a, int64_t b) {
        u128 t = (u128)(uint64_t)a * (uint64_t)b;
        uint64_t lo = (uint64_t)t;
        l += lo;
        h += (uint64_t)(t >> 64) + (l < lo);
        if (h >= p) h -= p;
    }
    inline int64_t reduce(uint64_t, const Reciprocal1 &r) const { return rec_reduce128(h, l, r); }
};

// ---- three-word accumulator -----------------------------------------------------------

// An exact sum of products of residues, t*2^128 + s. Every product is below 2^126, so each
// overflow of s takes at least four products: t stays far below 2^64 for any length,
// though it may reach a small p. No correction is needed on the way, for any modulus below
// 2^63. Two of them taking alternate products keep the carry chains independent.
struct CarryAcc {
    u128 s = 0;
    uint64_t t = 0; // the value is t*2^128 + s

    inline void add(uint64_t a, uint64_t b) { add_run((u128)a * b); }
    inline void add(int64_t a, int64_t b) { add_run((u128)(uint64_t)a * (uint64_t)b); }
    // Adds a 128-bit value (an exact run of products summed elsewhere).
    inline void add_run(u128 v) {
#if defined(__x86_64__) && defined(__GNUC__)
        // One add/adc/adc chain on the halves (the overflow test compiles to more). lo and
        // hi are written before the high input is read: early-clobbered, or the compiler may
        // give an input of the same known value (a fresh sum, a product by 1) their register.
        uint64_t lo = (uint64_t)s, hi = (uint64_t)(s >> 64);
        __asm__("addq %3, %0\n\tadcq %4, %1\n\tadcq $0, %2"
                : "+&r"(lo), "+&r"(hi), "+r"(t)
                : "r"((uint64_t)v), "r"((uint64_t)(v >> 64))
                : "cc");
        s = ((u128)hi << 64) | lo;
#else
        t += __builtin_add_overflow(s, v, &s);
#endif
    }
    // The same sum written for the compiler to schedule: faster where two or more of them
    // take alternate products (their chains interleave), slower in a single chain.
    inline void add_interleaved(int64_t a, int64_t b) {
        t += __builtin_add_overflow(s, (u128)(uint64_t)a * (uint64_t)b, &s);
    }
    inline void merge(const CarryAcc &o) { t += o.t + __builtin_add_overflow(s, o.s, &s); }
    // Doubles the sum.
    inline void twice() {
        const uint64_t lo = (uint64_t)s, hi = (uint64_t)(s >> 64);
        t = (t << 1) | (hi >> 63);
        s = ((u128)((hi << 1) | (lo >> 63)) << 64) | (lo << 1);
    }
    // sum / 2^128 mod p (two Montgomery steps), for odd p with pinv = p^-1 mod 2^64 and
    // t < p: each step subtracts m*p with m chosen to clear the low word, and the result
    // lies in [-p, p) before the final correction.
    inline int64_t redc2(uint64_t pinv, uint64_t p) const {
        DZ_ASSERT(t < p);
        const uint64_t l = (uint64_t)s, h = (uint64_t)(s >> 64);
        uint64_t m = l * pinv;
        uint64_t q = (uint64_t)(((u128)m * p) >> 64);
        uint64_t h1 = h - q;
        int64_t x1 = (int64_t)t - (int64_t)(h < q);
        uint64_t m2 = h1 * pinv;
        int64_t v = x1 - (int64_t)(((u128)m2 * p) >> 64);
        return v + ((v >> 63) & (int64_t)p);
    }
    // The residue of the sum.
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const {
        const uint64_t tt = t >= p ? (uint64_t)rec_reduce64(t, r) : t;
        const uint64_t h = (uint64_t)rec_reduce128(tt, (uint64_t)(s >> 64), r);
        return rec_reduce128(h, (uint64_t)s, r);
    }
};

// ---- narrow sum -----------------------------------------------------------------------

// An exact sum of products below 2^62 (residues modulo p <= kNarrowMax), h*2^64 + l.
struct NarrowSum {
    uint64_t l = 0, h = 0;

    inline void add(uint64_t a, uint64_t b) {
        uint64_t t = a * b;
#if defined(__x86_64__) && defined(__GNUC__)
        __asm__("addq %2, %0\n\tadcq $0, %1" : "+r"(l), "+r"(h) : "r"(t) : "cc");
#else
        l += t;
        h += l < t;
#endif
    }
    inline int64_t reduce(uint64_t, const Reciprocal1 &r) const { return rec_reduce128_any(h, l, r); }
};

// ---- dot products ---------------------------------------------------------------------

// acc += sum_{t < n} a[t]*b[-t] (b walks downward).
template <class Acc>
static inline void dot_rev(Acc &acc, const int64_t *a, const int64_t *b, int n) {
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        acc.add(a[t], b[-t]);
        acc.add(a[t + 1], b[-t - 1]);
        acc.add(a[t + 2], b[-t - 2]);
        acc.add(a[t + 3], b[-t - 3]);
    }
    for (; t < n; t++) acc.add(a[t], b[-t]);
}

// c1 += sum_{t < n} a[t]*b[-t] and c0 += sum_{t < n} a[t]*b[-t-1]: two neighbouring
// columns of a product, sharing the loads.
template <class Acc>
static inline void dot2_rev(Acc &c1, Acc &c0, const int64_t *a, const int64_t *b, int n) {
    int t = 0;
    for (; t + 2 <= n; t += 2) {
        const uint64_t a0 = (uint64_t)a[t], a1 = (uint64_t)a[t + 1];
        const uint64_t b0 = (uint64_t)b[-t], b1 = (uint64_t)b[-t - 1], b2 = (uint64_t)b[-t - 2];
        c1.add(a0, b0);
        c0.add(a0, b1);
        c1.add(a1, b1);
        c0.add(a1, b2);
    }
    if (t < n) {
        const uint64_t at = (uint64_t)a[t];
        c1.add(at, (uint64_t)b[-t]);
        c0.add(at, (uint64_t)b[-t - 1]);
    }
}

} // namespace dz

#endif // DZ_INTERNAL_ACCUMULATORS_H
