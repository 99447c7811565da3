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

#include "internal/accumulators.h"

namespace dz {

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
        dot_rev(acc, A + lo, B + (k - lo), len);
        return acc.reduce((uint64_t)p, r);
    }
    CarryAcc acc;
    dot_rev(acc, A + lo, B + (k - lo), len);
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

// product_sum_acc with the crossovers of its Karatsuba sums given (blocks split from
// kara_min >= 2 words; terms take that route from kara_terms words) in place of the
// measured ones: the same words for any values. For the sweep of the crossovers.
void product_sum_acc_at(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p,
                        const Reciprocal1 &r, int kara_min, int kara_terms);

} // namespace dz

#endif // DZ_LIFT_KERNELS_PRODUCTS_H
