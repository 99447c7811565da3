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
#include "poly/ntt_engine.h"

namespace dz {
namespace ntt52 {

// True when the processor runs AVX-512F and AVX-512 IFMA instructions.
bool available();

// The number of 50-bit primes (at most 4) whose product exceeds every coefficient of a
// product of `terms` products of residues below p; 0 when four are not enough.
int primes_needed(int64_t p, int64_t terms);

// The engine: VectorEngine (ntt_engine.h) over these primes and the loops of ntt_ifma.cpp.
struct Isa {
    // q = 1 mod 2^32 below 2^50, roots of order 2^32; R = 2^52.
    static constexpr VectorPrimes<4> kSet{52, 8, 32,
        {1125844072267777ULL, 1125818302464001ULL, 1125809712529409ULL, 1125629323902977ULL},
        {786008014450235ULL, 147641925747491ULL, 981578757977294ULL, 471535527357524ULL}};
    static const VectorLoops<52, 4> kLoops;
};
typedef VectorEngine<Isa> Engine;

} // namespace ntt52
} // namespace dz

#endif // DZ_POLY_NTT_IFMA_H
