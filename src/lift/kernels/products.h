// products.h: the sum-of-products kernels of the lifting code, shared by the row products
// of the liftings and by fastPolyMult / convol64s.
//
// A coefficient of a product is one sum of exact 128-bit products reduced once. When the
// sum cannot reach 2^128 (terms * (p - 1)^2 < 2^128) it is kept in 128 bits; otherwise a
// third word counts the carries out of the 128-bit sum, so that no sum of any length
// wraps. The reduction at the end goes through the reciprocal of p. Sums of long rows are
// taken by Karatsuba splitting of the operands (products.cpp); every coefficient is an exact
// residue either way, so the results do not depend on the path.
//
// Internal to the library.
#ifndef DZ_LIFT_KERNELS_PRODUCTS_H
#define DZ_LIFT_KERNELS_PRODUCTS_H

#include <stdint.h>

#include "internal/kernels.h"

namespace dz {

// True when a sum of `terms` products of residues below p cannot reach 2^128.
static inline bool sum_fits_128(int64_t terms, int64_t p) {
    if (terms <= 0) return true;
    const u128 m = (u128)(uint64_t)(p - 1) * (uint64_t)(p - 1);
    if (m == 0) return true;
    return (u128)(uint64_t)terms <= ~(u128)0 / m;
}

// Exact 128-bit sum, no reduction on the way.
struct ExactAcc128 {
    u128 s = 0;
    ExactAcc128() {}
    explicit ExactAcc128(uint64_t) {}
    inline void add(int64_t a, int64_t b) { s += (u128)(uint64_t)a * (uint64_t)b; }
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const {
        uint64_t h = (uint64_t)(s >> 64), l = (uint64_t)s;
        // A sum of few products has a high word of a few p at most: subtractions first.
        for (int i = 0; i < 3 && h >= p; i++) h -= p;
        if (h >= p) h = (uint64_t)rec_reduce64(h, r);
        return rec_reduce128(h, l, r);
    }
};

// 128-bit sum whose high word is held below p: after every product, p is subtracted from
// it once it has reached p (p*2^64 is a multiple of p). A product's high word is below p/2 + 1
// for p < 2^63, so the high word never overflows, for sums of any length.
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


// Adds sum_{i=0}^{len-1} a[i]*b[-i] to acc (b walks downward).
template <class Acc>
static inline void dot_down(Acc &acc, const int64_t *a, const int64_t *b, int len) {
    int i = 0;
    for (; i + 4 <= len; i += 4) {
        acc.add(a[i], b[-i]);
        acc.add(a[i + 1], b[-i - 1]);
        acc.add(a[i + 2], b[-i - 2]);
        acc.add(a[i + 3], b[-i - 3]);
    }
    for (; i < len; i++) acc.add(a[i], b[-i]);
}

// C[k] = C[k] + (A*B)[k] mod p for k = 0 .. dA + dB; nothing when dA < 0 or dB < 0.
void poly_mul_acc(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p,
                  const Reciprocal1 &r);

// (sum_{i=lo}^{hi} A[i]*B[k - i]) mod p, 0 when lo > hi: the value of convol64s, reduced
// through the caller's reciprocal instead of a division.
static inline int64_t convol_rec(const int64_t *A, const int64_t *B, int64_t lo, int64_t hi, int64_t k, int64_t p,
                                 const Reciprocal1 &r) {
    if (lo > hi) return 0;
    const int len = (int)(hi - lo + 1);
    if (sum_fits_128(len, p)) {
        ExactAcc128 acc;
        dot_down(acc, A + lo, B + (k - lo), len);
        return acc.reduce((uint64_t)p, r);
    }
    CarryAcc acc;
    dot_down(acc, A + lo, B + (k - lo), len);
    return acc.reduce((uint64_t)p, r);
}

// One operand pair of a sum of products.
struct ProductTerm {
    const int64_t *a;
    const int64_t *b;
    int da, db; // degrees; a term with a negative degree contributes nothing
};

// C[k] = C[k] + (sum_t a_t*b_t)[k] mod p for k = 0 .. dC, where dC is at least the largest
// da + db of the terms; one reduction per coefficient of C.
void product_sum_acc(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p,
                     const Reciprocal1 &r);

} // namespace dz

#endif // DZ_LIFT_KERNELS_PRODUCTS_H
