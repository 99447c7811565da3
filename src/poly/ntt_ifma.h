// ntt_ifma.h: the vector engine of the transform products (ntt.cpp), for processors with
// AVX-512 IFMA (52-bit multiply-add): primes q < 2^50 with 2^32 | q - 1, eight butterflies
// per instruction group, the stages of fewer than eight entries per block in scalar code.
// The words are the same as those of the scalar engine: both give the exact residues of the
// column sums.
//
// Internal to src/poly; used only when ifma_available() says so.
#ifndef DZ_POLY_NTT_IFMA_H
#define DZ_POLY_NTT_IFMA_H

#include <stdint.h>

#include "dizida2.h"

namespace dz {
namespace ntt52 {

// True when the processor runs AVX-512F and AVX-512 IFMA instructions.
bool available();

// The number of 50-bit primes (at most 4) whose product exceeds every coefficient of a
// product of `terms` products of residues below p; 0 when four are not enough.
int primes_needed(int64_t p, int64_t terms);

// The transforms of length n (a power of two >= 4) modulo the first k primes (k <= 4), with
// the working vectors X and Y (k*n words each); the interface of the scalar engine.
struct Engine {
    int k;
    int64_t n;
    uint64_t *X, *Y;

    Engine(int64_t p, int k, int64_t n);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // V_j = transform of A[0 .. la - 1] (la <= n) modulo prime j, for every j.
    void load_forward(uint64_t *V, const int64_t *A, int64_t la) const;
    // X = inverse transform of X*Y / n (Y may be X), entries reduced.
    void multiply_inverse(const uint64_t *Yv);
    // The residue mod p of entry i of the product in X.
    int64_t residue(int64_t i) const;
    // out[i] = residue(i) for i < count.
    void residues(int64_t count, int64_t *out) const;

  private:
    int64_t p_;
    Reciprocal1 rp_;
    uint64_t *mem_;
    uint64_t *z_[4], *zi_[4], scale_[4];
    uint64_t qinv_[4]; // q_j^-1 mod 2^52
    // Garner constants: inv_[j] = (q_0 ... q_(j-1))^-1 mod q_j and qm_[j][i] = q_i mod q_j
    // (Montgomery form), pp_[j] = q_0 ... q_(j-1) mod p.
    uint64_t inv_[4], qm_[4][4], pp_[4];
};

} // namespace ntt52
} // namespace dz

#endif // DZ_POLY_NTT_IFMA_H
