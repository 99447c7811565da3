// mul.h: the schoolbook products of src/poly that other files of the folder
// call (the vector product of the narrow moduli, the product that never allocates). Their
// sums of products are the accumulators of internal/accumulators.h.
//
// Internal to src/poly.
#ifndef DZ_POLY_MUL_H
#define DZ_POLY_MUL_H

#include <stdint.h>

#include "internal/accumulators.h"

namespace dz {

// The longest second factor that mul_narrow_blocks copies into a buffer on the stack.
constexpr int kNarrowBufferLen = 512;

// The schoolbook product C = A*B for p <= kNarrowMax, eight columns at a time in vector
// registers when the processor has them (mul_narrow.cpp). C may be the same array as A or B.
void mul_narrow_blocks(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, const Reciprocal1 &r);

// C = A*B (trimmed degree returned; -1 for a zero factor, C untouched), the same words as
// polmul64s, by the schoolbook loops only: nothing is taken from the heap, for callers that
// must not allocate (mul.cpp). C may be the same array as A or B.
int mul_schoolbook(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t p);

// polmul64s and polsqr64s with the Karatsuba crossover `cutoff` (shorter length, in
// coefficients, from which a product splits) in place of the measured one: the same words
// for any cutoff >= 2. For the sweep of the crossovers (bench/sweep_thresholds.cpp).
int mul_dense_at(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p, int cutoff);
int sqr_dense_at(const int64_t *A, int64_t *B, int dA, int64_t p, int cutoff);

} // namespace dz

#endif // DZ_POLY_MUL_H
