// problem_support.h: the hidden factors of a generated problem, redrawn in the test from
// the same generator state in the generators' order (factor, row, x-index ascending).
#ifndef DZ_TESTS_LIFT_PROBLEM_SUPPORT_H
#define DZ_TESTS_LIFT_PROBLEM_SUPPORT_H

#include "lift/lift_support.h"

namespace lifttest {

// monic: x^0 .. x^(dfx-1) drawn, x^dfx = 1 in row 0 (createProblem); else every word.
inline std::vector<Bivar> redraw_factors(uint64_t s, uint64_t m, int n, int dfx, int dfy, bool monic, int64_t p) {
    seed = s;
    mult = m;
    std::vector<Bivar> f;
    for (int i = 0; i < n; i++) {
        Bivar b(dfx, dfy);
        for (int j = 0; j <= dfy; j++) {
            for (int x = 0; x <= (monic ? dfx - 1 : dfx); x++) b.at(x, j) = rand64s(p);
            if (monic) b.at(dfx, j) = j == 0 ? 1 : 0;
        }
        f.push_back(b);
    }
    return f;
}

// f(x, alpha) as a polynomial in x.
inline Vec image_at(const Bivar &f, int64_t alpha, int64_t p) {
    Vec g((size_t)f.dx + 1, 0);
    for (int i = 0; i <= f.dx; i++) {
        Vec c((size_t)f.dy + 1);
        for (int j = 0; j <= f.dy; j++) c[j] = f.at(i, j);
        g[i] = polyeval(c.data(), f.dy, alpha, p);
    }
    return g;
}

inline Bivar product(const std::vector<Bivar> &f, int64_t p) {
    Bivar r = f[0];
    for (size_t i = 1; i < f.size(); i++) r = bmul(r, f[i], p);
    return r;
}

} // namespace lifttest

#endif
