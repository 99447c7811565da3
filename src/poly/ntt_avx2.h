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
#include "poly/ntt_engine.h"

namespace dz {
namespace ntt30 {

// True when the processor runs AVX2 instructions.
bool available();

// The longest transform (2^20).
const int64_t kMaxLength = (int64_t)1 << 20;

// The number of 30-bit primes (at most 6) whose product exceeds every coefficient of a
// product of `terms` products of residues below p; 0 when six are not enough.
int primes_needed(int64_t p, int64_t terms);

// The engine: VectorEngine (ntt_engine.h) over these primes and the loops of ntt_avx2.cpp.
struct Isa {
    // q = c*2^20 + 1, the six largest below 2^30, and roots of order exactly 2^20; R = 2^32.
    static constexpr VectorPrimes<6> kSet{32, 4, 20,
        {1053818881ULL, 1051721729ULL, 1045430273ULL, 1012924417ULL, 1007681537ULL, 1004535809ULL},
        {973782742ULL, 531741956ULL, 36657000ULL, 547381916ULL, 437477051ULL, 848723745ULL}};
    static const VectorLoops<32, 6> kLoops;
};
typedef VectorEngine<Isa> Engine;

} // namespace ntt30
} // namespace dz

#endif // DZ_POLY_NTT_AVX2_H
