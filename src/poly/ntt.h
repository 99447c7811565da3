// ntt.h: products of dense polynomials modulo any p < 2^63 by number-theoretic transforms.
//
// The exact integer product of the residue vectors is formed modulo one, two or three
// primes q < 2^62 with 2^40 | q - 1 (as many as the size of its terms needs: three for
// p > 2^31, two for p <= 2^31 - 1 at any practical length, one for tiny p), by cyclic
// transforms of power-of-two length, and brought back to p by the Chinese remainder
// theorem. Every coefficient is therefore the exact residue of the column sum: the words
// are those of the schoolbook product.
//
// Lengths just above a power of two take the cyclic product of half that length plus a
// separate product of the top coefficients (which the wrap-around mixes in); a long factor
// times a short one goes in blocks of the long one against one transform of the short one.
//
// Internal to src/poly. The routines allocate their buffers with array() (which stops the
// process with "out of memory" as every allocation of the library does) and free them
// before returning.
#ifndef DZ_POLY_NTT_H
#define DZ_POLY_NTT_H

#include <stdint.h>

namespace dz {

// C[0 .. la + lb - 2] = A[0 .. la - 1] * B[0 .. lb - 1] mod p, not trimmed; la, lb >= 1,
// 2 <= p < 2^63, entries residues. C may be the same array as A or B, or overlap them.
void ntt_mul(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p);

// C[0 .. 2*la - 2] = A^2 mod p, not trimmed (one transform of A instead of two); C may be A.
void ntt_sqr(const int64_t *A, int64_t la, int64_t *C, int64_t p);

// The same with the engine chosen: 0 (or false) forces the scalar engine, 1 (or true) takes
// the AVX-512 IFMA engine and 2 the AVX2 engine where they apply (the caller checks that the
// processor has them); elsewhere the scalar engine.
void ntt_mul_engine(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p, int engine);
void ntt_sqr_engine(const int64_t *A, int64_t la, int64_t *C, int64_t p, int engine);

// The engine ntt_mul and ntt_sqr take on this processor (0 scalar, 1 IFMA, 2 AVX2).
int default_engine();

// True when the products run on the AVX-512 IFMA engine (the crossovers of the routes
// built on them depend on it).
bool ntt_vector_engine();

// The lengths from which polmul64s (shorter factor) and polsqr64s take these routes, for
// p and the engine this processor runs (thresholds.h).
int ntt_mul_cutoff(int64_t p);
int ntt_sqr_cutoff(int64_t p);

} // namespace dz

#endif // DZ_POLY_NTT_H
