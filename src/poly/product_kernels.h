// product_kernels.h: the inner loops shared by the products and the division of dense
// polynomials: sums of products a[t]*b[-t] (one index rising, the other falling), one or
// two columns at a time, accumulated exactly in three words and reduced once.
//
// Internal to src/poly.
#ifndef DZ_POLY_PRODUCT_KERNELS_H
#define DZ_POLY_PRODUCT_KERNELS_H

#include <stdint.h>

#include "internal/kernels.h"

namespace dz {

// An exact sum of products of residues, x*2^128 + h*2^64 + l. Every product is below
// 2^126, so x counts at most one carry per product and stays far below p for the counts
// used here (fewer than 2^31 products).
struct Acc3 {
    uint64_t l = 0, h = 0, x = 0;

    inline void add(uint64_t a, uint64_t b) {
        u128 t = (u128)a * b;
#if defined(__x86_64__) && defined(__GNUC__)
        __asm__("addq %3, %0\n\tadcq %4, %1\n\tadcq $0, %2"
                : "+r"(l), "+r"(h), "+r"(x)
                : "r"((uint64_t)t), "r"((uint64_t)(t >> 64))
                : "cc");
#else
        u128 s = (((u128)h << 64) | l) + t;
        x += (uint64_t)(s >> 64) < h;
        l = (uint64_t)s;
        h = (uint64_t)(s >> 64);
#endif
    }
    // Doubles the sum.
    inline void twice() {
        x = (x << 1) | (h >> 63);
        h = (h << 1) | (l >> 63);
        l <<= 1;
    }
    // sum / 2^128 mod p (two Montgomery steps), for odd p with pinv = p^-1 mod 2^64 and
    // x < p: each step subtracts m*p with m chosen to clear the low word, and the result
    // lies in [-p, p) before the final correction.
    inline int64_t redc2(uint64_t pinv, uint64_t p) const {
        uint64_t m = l * pinv;
        uint64_t q = (uint64_t)(((u128)m * p) >> 64);
        uint64_t h1 = h - q;
        int64_t x1 = (int64_t)x - (int64_t)(h < q);
        uint64_t m2 = h1 * pinv;
        int64_t v = x1 - (int64_t)(((u128)m2 * p) >> 64);
        return v + ((v >> 63) & (int64_t)p);
    }
    // The residue of the sum; needs x < p.
    inline int64_t reduce(const Reciprocal1 &r) const {
        uint64_t t = (uint64_t)rec_reduce128(x, h, r);
        return rec_reduce128(t, l, r);
    }
};

// An exact sum of products below 2^62 (residues modulo p <= 0x7FFFFFFF), h*2^64 + l.
struct Acc2 {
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
    inline int64_t reduce(const Reciprocal1 &r) const { return rec_reduce128_any(h, l, r); }
};

// acc += sum_{t < n} a[t]*b[-t] for residues below 2^31.
static inline void dot_rev_narrow(Acc2 &acc, const int64_t *a, const int64_t *b, int n) {
    int t = 0;
    for (; t + 2 <= n; t += 2) {
        acc.add((uint64_t)a[t], (uint64_t)b[-t]);
        acc.add((uint64_t)a[t + 1], (uint64_t)b[-t - 1]);
    }
    if (t < n) acc.add((uint64_t)a[t], (uint64_t)b[-t]);
}

// The two-column form of dot_rev_narrow.
static inline void dot2_rev_narrow(Acc2 &c1, Acc2 &c0, const int64_t *a, const int64_t *b, int n) {
    for (int t = 0; t < n; t++) {
        const uint64_t at = (uint64_t)a[t];
        c1.add(at, (uint64_t)b[-t]);
        c0.add(at, (uint64_t)b[-t - 1]);
    }
}

// acc += sum_{t < n} a[t]*b[-t].
static inline void dot_rev(Acc3 &acc, const int64_t *a, const int64_t *b, int n) {
    int t = 0;
    for (; t + 2 <= n; t += 2) {
        acc.add((uint64_t)a[t], (uint64_t)b[-t]);
        acc.add((uint64_t)a[t + 1], (uint64_t)b[-t - 1]);
    }
    if (t < n) acc.add((uint64_t)a[t], (uint64_t)b[-t]);
}

// c1 += sum_{t < n} a[t]*b[-t] and c0 += sum_{t < n} a[t]*b[-t-1]: two neighbouring
// columns of a product, sharing the loads.
static inline void dot2_rev(Acc3 &c1, Acc3 &c0, const int64_t *a, const int64_t *b, int n) {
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

// The schoolbook product C = A*B for p <= 0x7FFFFFFF, eight columns at a time in vector
// registers when the processor has them (mul_narrow.cpp). C may be the same array as A or B.
void mul_narrow_blocks(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, const Reciprocal1 &r);

// C = A*B (trimmed degree returned; -1 for a zero factor, C untouched), the same words as
// polmul64s, by the schoolbook loops only: nothing is taken from the heap, for callers that
// must not allocate (mul.cpp). C may be the same array as A or B.
int mul_schoolbook(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t p);

} // namespace dz

#endif // DZ_POLY_PRODUCT_KERNELS_H
