// lift.h: the lifting of a coprime monic factorisation of B(x, 0) to power series in y
// (B(x, y) = lc_x(B)(y) * F_0 ... F_{r-1} mod y^sigma), kept as a state that can be raised
// to a higher precision later (the recombination asks for more when it needs it).
#ifndef DZ_BFACTOR_LIFT_H
#define DZ_BFACTOR_LIFT_H

#include <stdint.h>

#include <vector>

#include "bfactor/bpoly.h"

namespace dz {
namespace bf {

// a * b mod y^s (schoolbook on rows, one reduction per word).
BPoly bmul_trunc(const BPoly &a, const BPoly &b, int s, int64_t p);

// The factors are lifted as a chain of two-factor liftings, G_j = F_j * G_{j+1} with
// G_0 = B / lc_x(B) and G_{r-1} = F_{r-1}, one power of y at a time.
struct SeriesLift {
    int64_t p = 0;
    int r = 0, n = 0, sigma = 0;
    BPoly B;                            // the polynomial, shifted so that the point is y = 0
    std::vector<int> d;                 // the degrees of the factors
    std::vector<std::vector<int64_t>> F; // factor j: rows of d[j] + 1 words (j < r - 1)
    std::vector<std::vector<int64_t>> G; // tail product j: rows of n_j + 1 words
    std::vector<int> nj;                 // degrees of the tail products
    std::vector<Poly> inv;               // (f_{j+1} ... f_{r-1})^-1 mod f_j
    std::vector<int64_t> monicB;         // rows of B / lc_x(B) mod y^sigma

    // Sets up from B (lc_x(B)(0) != 0) and its r monic images; false when they are not
    // pairwise coprime. Precision 1.
    bool init(const BPoly &B, const std::vector<Poly> &f, int64_t p);
    // Raises the precision to s (> sigma).
    void extend(int s);
    // Row k (coefficient of y^k) of factor j, d[j] + 1 words.
    const int64_t *row(int j, int k) const;
};

} // namespace bf
} // namespace dz

#endif // DZ_BFACTOR_LIFT_H
