// itch.h: the workspace sizes, in 64-bit words, of the routines of src/poly that take one,
// as their header comments state them: the routines carve their workspaces by them and the
// tests size their arrays with them.
#ifndef DZ_POLY_ITCH_H
#define DZ_POLY_ITCH_H

#include <stdint.h>

namespace dz {

// mulmod64s: the product A*B (trimmed degrees dA, dB).
static inline int64_t mulmod_itch(int64_t dA, int64_t dB) { return dA + dB + 1; }

// polgcdext64s: the other cofactor rows of the cofactors asked for, m = max(dA, dB) + 1.
static inline int64_t gcdext_itch(int64_t dA, int64_t dB, bool want_s, bool want_t) {
    const int64_t m = (dA > dB ? dA : dB) + 1;
    return want_s && want_t ? m + dA + 1 : want_s ? dB + 1 : want_t ? dA + 1 : 0;
}

// polmodinv64s (trimmed degrees): copies of A and M, then the cofactor S of the gcd.
static inline int64_t modinv_itch(int64_t dA, int64_t dM) { return (dA + 1) + (dM + 1) + gcdext_itch(dA, dM, true, false); }

// polpowmod64s: at least one word.
static inline int64_t powmod_itch(int64_t dF) { return 2 * dF - 1 > 1 ? 2 * dF - 1 : 1; }

// polsplit64s for d roots.
static inline int64_t split_itch(int64_t d) { return 3 * d; }

// polroots64s: at least three words.
static inline int64_t roots_itch(int64_t dF) { return 3 * dF > 3 ? 3 * dF : 3; }

// polLambda64s for n points.
static inline int64_t lambda_itch(int64_t n) { return n; }

// BerlekampMassey64s for a minimal polynomial of degree at most m.
static inline int64_t berlekamp_itch(int64_t m) { return 6 * m + 3; }

} // namespace dz

#endif // DZ_POLY_ITCH_H
