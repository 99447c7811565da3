// hgcd.h: the gcd routes of polgcd64s and polgcdext64s at large degrees, by the half-gcd
// (a 2x2 polynomial matrix that jumps half way down the remainder sequence, computed
// recursively from the top halves of the operands, with the products of polmul64s).
//
// The monic gcd and the cofactors within their degree bounds (deg S < deg B - deg G,
// deg T < deg A - deg G) are unique, so the results are the words of the Euclidean route.
//
// Internal to src/poly. Unlike the Euclidean loop, these routes allocate their working
// polynomials with array() (out of memory stops the process with "out of memory") and
// free them before returning.
#ifndef DZ_POLY_HGCD_H
#define DZ_POLY_HGCD_H

#include <stdint.h>

namespace dz {

// Both routes go down the remainder sequence by half-gcd steps while the smaller degree is
// at least `until` (>= 0), then finish with the Euclidean routine on the pair reached.

// The smaller degree from which polgcd64s (ext = false) or polgcdext64s (ext = true) takes
// these routes, for p and the product engine of this processor.
int hgcd_cutoff(int64_t p, bool ext);

// polgcd64s for A, B non-zero with normalised entries: the monic gcd into A, its degree
// returned; A and B are destroyed.
int hgcd_gcd(int64_t *A, int64_t *B, int dA, int dB, int64_t p, int until);

// polgcdext64s for A, B non-zero with normalised entries (same arguments and results, no
// workspace): G monic, S and T (each may be null) with S*A + T*B = G; A and B are destroyed.
void hgcd_gcdext(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG, int *dS,
                 int *dT, int64_t p, int until);

} // namespace dz

#endif // DZ_POLY_HGCD_H
