// ntt_fixed.h: cyclic transform products of one fixed length on the vector engine, with
// operands that stay fixed kept in transformed form (one forward transform saved per
// product), for loops of many products of the same size (arithmetic modulo a polynomial).
//
// Entry i of a cyclic product of length n is the sum of the coefficients i, i + n, i + 2n ...
// of the plain product; every entry is the exact residue of that sum, as the words of the
// schoolbook product are. The caller chooses n so that the wrap-around is absent or known.
//
// Internal to src/poly (and the factorisation); usable() tells whether it applies.
#ifndef DZ_POLY_NTT_FIXED_H
#define DZ_POLY_NTT_FIXED_H

#include <stdint.h>

#include "poly/ntt_ifma.h"

namespace dz {

class CyclicProducts {
  public:
    // True when the processor runs the vector engine and its primes hold the entries of
    // cyclic products of length n (a power of two, at least 16) modulo p.
    static bool usable(int64_t p, int64_t n);
    // Transforms of length n modulo p; usable(p, n) must hold.
    CyclicProducts(int64_t p, int64_t n);
    CyclicProducts(const CyclicProducts &) = delete;
    CyclicProducts &operator=(const CyclicProducts &) = delete;

    int64_t length() const { return E_.n; }
    // Words of one transformed operand.
    int64_t words() const { return (int64_t)E_.k * E_.n; }
    // V (words() words) = the transform of A[0 .. la - 1], la <= n.
    void transform(const int64_t *A, int64_t la, uint64_t *V) const;
    // C[0 .. count - 1] = entries 0 .. count - 1 of the cyclic product of A (la <= n) and the
    // operand whose transform is V; count <= n. C may be A.
    void mul(const int64_t *A, int64_t la, const uint64_t *V, int64_t count, int64_t *C);
    // The same with both operands given (lb <= n); C may be A or B.
    void mul(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t count, int64_t *C);
    // The cyclic square of A (la <= n); C may be A.
    void sqr(const int64_t *A, int64_t la, int64_t count, int64_t *C);

  private:
    ntt52::Engine E_;
};

} // namespace dz

#endif // DZ_POLY_NTT_FIXED_H
