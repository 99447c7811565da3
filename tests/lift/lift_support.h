// lift_support.h: naive reference arithmetic for the lifting tests (products reduced per
// term, Taylor shifts one column at a time) and the exact workspace sizes of the routines.
#ifndef DZ_TESTS_LIFT_SUPPORT_H
#define DZ_TESTS_LIFT_SUPPORT_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dizida2.h"
#include "lift/itch.h"
#include "support/bivar.h"
#include "support/child.h"
#include "support/modarith.h"

namespace lifttest {

typedef std::vector<int64_t> Vec;
typedef unsigned __int128 u128;

using dztest::mulm;
using dztest::addm;
using dztest::subm;

// Product of two coefficient vectors (length la + lb - 1), every term reduced.
inline Vec mul(const Vec &a, const Vec &b, int64_t p) {
    if (a.empty() || b.empty()) return Vec();
    Vec c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) c[i + j] = addm(c[i + j], mulm(a[i], b[j], p), p);
    return c;
}

using dztest::Bivar;

inline Bivar bmul(const Bivar &a, const Bivar &b, int64_t p) {
    Bivar c(a.dx + b.dx, a.dy + b.dy);
    for (int j1 = 0; j1 <= a.dy; j1++)
        for (int i1 = 0; i1 <= a.dx; i1++) {
            int64_t u = a.at(i1, j1);
            if (u == 0) continue;
            for (int j2 = 0; j2 <= b.dy; j2++)
                for (int i2 = 0; i2 <= b.dx; i2++)
                    c.at(i1 + i2, j1 + j2) = addm(c.at(i1 + i2, j1 + j2), mulm(u, b.at(i2, j2), p), p);
        }
    return c;
}

// V(y) -> V(y + alpha) for one column (coefficients of y^j).
inline void taylor(Vec &v, int64_t alpha, int64_t p) {
    int d = (int)v.size() - 1;
    for (int m = d - 1; m >= 0; m--)
        for (int i = m; i < d; i++) v[i] = addm(v[i], mulm(alpha, v[i + 1], p), p);
}

// Rows in powers of (y - alpha) -> rows in powers of y (or back with -alpha), columnwise.
inline void shift_columns(int64_t *A, int dx, int dy, int64_t alpha, int64_t p) {
    for (int i = 0; i <= dx; i++) {
        Vec c((size_t)dy + 1);
        for (int j = 0; j <= dy; j++) c[j] = A[(size_t)j * (dx + 1) + i];
        taylor(c, alpha, p);
        for (int j = 0; j <= dy; j++) A[(size_t)j * (dx + 1) + i] = c[j];
    }
}

inline int64_t polyeval(const int64_t *a, int d, int64_t x, int64_t p) {
    int64_t r = 0;
    for (int i = d; i >= 0; i--) r = addm(mulm(r, x, p), a[i], p);
    return r;
}

// Exact workspace sizes: the library's own size functions.
inline int64_t ws_multieea(int n, int d) { return dz::multi_eea_itch(n, d); }
inline int64_t ws_gcdex(int n, int d) { return dz::gcdex_s_itch(n, d); }
inline int64_t ws_dionvar(int n, int d, int dE) { return dz::dionvar_itch(n, d, dE); }
inline int64_t q_words(int n, int d) { return dz::tail_products_words(n, d); }
inline int64_t ws_quartic(int n, int dfx, int dx, int dy) { return allocateSpaceQuartic(n, dx, dy, dfx); }

using dztest::capture_here;

} // namespace lifttest

#endif
