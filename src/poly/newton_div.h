// newton_div.h: division with remainder of large dense polynomials by Newton iteration on
// the reversed divisor, with the products of polmul64s (transforms at large sizes).
//
// Internal to src/poly. Allocates its temporaries with array() (out of memory stops the
// process as every allocation of the library does) and frees them before returning.
#ifndef DZ_POLY_NEWTON_DIV_H
#define DZ_POLY_NEWTON_DIV_H

#include <stdint.h>

namespace dz {

// G[0 .. n - 1] = F^-1 mod x^n for F[0 .. lf - 1] with F[0] invertible mod p (n, lf >= 1).
// G must not overlap F.
void series_inverse(const int64_t *F, int lf, int64_t *G, int n, int64_t p);

// A (degree dA) divided by B (degree dB, 0 <= dB <= dA, B[dB] invertible), in place with the
// layout of poldiv64s: A[0 .. dB - 1] the remainder, A[dB .. dA] the quotient. The quotient
// and remainder are unique, so the words are those of the column division. Returns the
// degree of the remainder, trimmed from dB - 1 down (-1 when it is zero).
int newton_divrem(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);

// The length from which poldiv64s divides by Newton iteration (quotient length and divisor
// degree both at least this), for p and the product engine of this processor.
int newton_div_cutoff(int64_t p);

// The column division of poldiv64s (div.cpp), the same words and layout, which takes
// nothing from the heap: for the Euclidean routines, which must not allocate.
int div_columns(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);

} // namespace dz

#endif // DZ_POLY_NEWTON_DIV_H
