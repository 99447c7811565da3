// factor.h: the stages of the bivariate factorisation, shared by its source files: the
// univariate factorisation of an image, the recombination of lifted local factors, and the
// squarefree split into pieces that each have a good evaluation point.
#ifndef DZ_BFACTOR_FACTOR_H
#define DZ_BFACTOR_FACTOR_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "bfactor/bpoly.h"

namespace dz {
namespace bf {

// The monic irreducible factors of a (nonzero) with their multiplicities; *lc receives the
// leading coefficient.
std::vector<std::pair<Poly, int>> factor_univariate(const Poly &a, uint64_t seed, int64_t p, int64_t *lc);

// The phases of one factorisation, in seconds, for the tool's report.
struct Phases {
    double squarefree = 0, univariate = 0, lifting = 0, recombination = 0;
    int local_factors = 0;     // the largest number of local factors of one piece
    int lifted_precision = 0;  // the largest precision lifted to
};

// Choices of the recombination, fixed by default; the tests force each one (the factors are
// the same whatever they are).
struct RecombineOptions {
    int route = 0;           // 0: by the number of local factors; 1: the linear algebra; 2: Zassenhaus
    int extra = 0;           // the precision lifted to first, above deg_y B + 1 (0: by the route)
    bool estimates = true;   // candidates first to the degrees their values at points show
    bool point_check = true; // the values at a random point before the exact product
};

// The irreducible factors of B, squarefree and primitive in x and y, with lc_x(B)(0) != 0
// and B(x, 0) squarefree of degree deg_x B, given the monic factors f of B(x, 0). The
// factors come back primitive, in no particular order and not normalised.
std::vector<BPoly> recombine(const BPoly &B, const std::vector<Poly> &f, int64_t p, Rand &rnd, Phases &ph,
                             const RecombineOptions &opt = RecombineOptions());

} // namespace bf
} // namespace dz

#endif // DZ_BFACTOR_FACTOR_H
