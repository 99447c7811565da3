// ntt_avx2.h: the AVX2 engine of the transform products (ntt.cpp), for processors with AVX2
// but without AVX-512 IFMA: primes q < 2^30 with 2^20 | q - 1, each residue in a 64-bit lane
// (products by _mm256_mul_epu32), four butterflies per instruction group, the last two
// stages of the forward transform and the first two of the inverse by lane permutations.
// Up to six primes (above 2^29.9 each): five for p near 2^63, three for p <= 2^31 - 1.
// The words are the same as those of the scalar engine: both give the exact residues of the
// column sums.
//
// Internal to src/poly; used only when available() says so.
#ifndef DZ_POLY_NTT_AVX2_H
#define DZ_POLY_NTT_AVX2_H

#include <stdint.h>

#include "dizida2.h"

namespace dz {
namespace ntt30 {

// True when the processor runs AVX2 instructions.
bool available();

// The longest transform (2^20).
const int64_t kMaxLength = (int64_t)1 << 20;

// The number of 30-bit primes (at most 6) whose product exceeds every coefficient of a
// product of `terms` products of residues below p; 0 when six are not enough.
int primes_needed(int64_t p, int64_t terms);

// The transforms of length n (a power of two, 8 <= n <= kMaxLength) modulo the first k
// primes (k <= 6), with the working vectors X and Y (k*n words each); the interface of the
// scalar engine.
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
    uint64_t *z_[6], *zi_[6], scale_[6];
    uint64_t qinv_[6]; // q_j^-1 mod 2^32
    // Garner constants: inv_[j] = (q_0 ... q_(j-1))^-1 mod q_j and qm_[j][i] = q_i mod q_j
    // (Montgomery form), pp_[j] = q_0 ... q_(j-1) mod p.
    uint64_t inv_[6], qm_[6][6], pp_[6];
};

} // namespace ntt30
} // namespace dz

#endif // DZ_POLY_NTT_AVX2_H
