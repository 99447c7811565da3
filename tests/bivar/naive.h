// naive.h: plain reference arithmetic for the bivariate tests: one reduction per product,
// no tricks, so that it can be trusted by reading it.
#ifndef DZ_TESTS_BIVAR_NAIVE_H
#define DZ_TESTS_BIVAR_NAIVE_H

#include <stdint.h>

#include <vector>

#include "support/bivar.h"
#include "support/modarith.h"
#include "support/random.h"

namespace naive {

typedef unsigned __int128 u128;

// The modular arithmetic of the references (support/modarith.h) under short names.
inline int64_t mul(int64_t a, int64_t b, int64_t p) { return dztest::mulm(a, b, p); }
inline int64_t add(int64_t a, int64_t b, int64_t p) { return dztest::addm(a, b, p); }
inline int64_t sub(int64_t a, int64_t b, int64_t p) { return dztest::subm(a, b, p); }

using dztest::Bivar;

inline Bivar random_bivar(dztest::Rng &rng, int dx, int dy, int64_t p) {
    Bivar b(dx, dy);
    for (auto &w : b.c) w = rng.residue(p);
    return b;
}

// The product with bounds (dCx, dCy) >= the sums of the bounds.
inline Bivar mul(const Bivar &A, const Bivar &B, int dCx, int dCy, int64_t p) {
    Bivar C(dCx, dCy);
    for (int ja = 0; ja <= A.dy; ja++)
        for (int ia = 0; ia <= A.dx; ia++)
            for (int jb = 0; jb <= B.dy; jb++)
                for (int ib = 0; ib <= B.dx; ib++)
                    C.at(ia + ib, ja + jb) = add(C.at(ia + ib, ja + jb), mul(A.at(ia, ja), B.at(ib, jb), p), p);
    return C;
}

// Horner evaluation of a univariate polynomial.
inline int64_t eval(const std::vector<int64_t> &f, int64_t x, int64_t p) {
    int64_t r = 0;
    for (size_t i = f.size(); i-- > 0;) r = add(mul(r, x, p), f[i], p);
    return r;
}

// The value of a bivariate polynomial at (x, y), rows multiplying (y - alpha)^j.
inline int64_t eval2(const int64_t *P, int dx, int dy, int64_t x, int64_t y, int64_t alpha, int64_t p) {
    int64_t t = sub(y, alpha, p), r = 0;
    for (int j = dy; j >= 0; j--) {
        std::vector<int64_t> row(P + (size_t)j * (dx + 1), P + (size_t)(j + 1) * (dx + 1));
        r = add(mul(r, t, p), eval(row, x, p), p);
    }
    return r;
}

} // namespace naive

#endif // DZ_TESTS_BIVAR_NAIVE_H
