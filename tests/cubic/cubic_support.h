// cubic_support.h: what the cubic lifting tests share: an exactly-sized call of
// HenselLiftCubic with its printed output, and the checks of a lifted factorisation
// (product against A, values at y = alpha against the images, recorded degrees).
#ifndef DZ_TESTS_CUBIC_SUPPORT_H
#define DZ_TESTS_CUBIC_SUPPORT_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "support/modarith.h"

namespace cubictest {

typedef unsigned __int128 u128;
using dztest::mulm;
using dztest::addm;

const int64_t kUnset = -77; // sentinel for output words that must not be written

// The multiplier these tests give the problem generator (mult): their own choice, not the
// library's kGeneratorMult (6364136223846793003), kept because the digests of the cubic
// lifting recorded in test_threads.cpp were taken on the problems it draws.
const uint64_t kTestGeneratorMult = 6364136223846793005ULL;

// Runs fn with standard output redirected to a temporary file; returns what it printed.
template <class Fn>
std::string capture(Fn fn) {
    fflush(stdout);
    FILE *tmp = tmpfile();
    int saved = dup(1);
    dup2(fileno(tmp), 1);
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    rewind(tmp);
    int c;
    while ((c = fgetc(tmp)) != EOF) out.push_back((char)c);
    fclose(tmp);
    return out;
}

struct Lifted {
    int rc = 0;
    std::string out;
    std::vector<int64_t> L, dLx, dLy;
    dz::CubicStats stats;
};

// One lifting with every array of exactly its stated size (W: allocateSpaceCubic words).
inline Lifted lift(const std::vector<int64_t> &A, int dx, int dy, const std::vector<int64_t> &F, int n, int dfx,
                   uint64_t alpha, uint64_t p) {
    Lifted r;
    const int64_t block = 2 * (int64_t)(dx + 1) * (dy + 1);
    r.L.assign((size_t)(n > 0 ? n * block : 0), 0);
    r.dLx.assign((size_t)(n > 0 ? n * (dy + 1) : 0), kUnset);
    r.dLy.assign((size_t)(n > 0 ? n : 0), kUnset);
    std::vector<int64_t> W((size_t)allocateSpaceCubic(n, dx, dy, dfx));
    r.out = capture([&] {
        r.rc = dz::hensel_lift_cubic(A.data(), dx, dy, r.dLx.data(), r.dLy.data(), F.data(), n, dfx, r.L.data(),
                                     alpha, W.data(), p, &r.stats);
    });
    return r;
}

// The checks of a successful lifting: degrees recorded as they are, every word outside a
// factor's rows 0..dLy zero, the product equal to A, every factor equal to its image at
// y = alpha, and the series area not overrun.
inline void check_lifted(const Lifted &r, const std::vector<int64_t> &A, int dx, int dy,
                         const std::vector<int64_t> &F, int n, int dfx, uint64_t alpha, int64_t p) {
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out, "");
    const int64_t row = dx + 1, block = 2 * row * (dy + 1);
    std::vector<int64_t> prod((size_t)(row * (dy + 1)), 0), next;
    prod[0] = 1;
    int px = 0, py = 0;
    for (int j = 0; j < n; j++) {
        const int64_t *Lj = r.L.data() + j * block;
        int64_t ly = r.dLy[(size_t)j];
        ASSERT_GE(ly, 0);
        ASSERT_LE(ly, dy);
        // Recorded degrees, and zeros elsewhere in the block.
        int fx = -1;
        for (int t = 0; t < 2 * (dy + 1); t++) {
            int d = -1;
            for (int i = 0; i <= dx; i++)
                if (Lj[t * row + i] != 0) d = i;
            if (t <= ly) {
                EXPECT_EQ(r.dLx[(size_t)(j * (dy + 1) + t)], d) << "factor " << j << " row " << t;
                if (d > fx) fx = d;
            } else {
                EXPECT_EQ(d, -1) << "factor " << j << " row " << t << " beyond dLy";
            }
        }
        for (int t = (int)ly + 1; t <= dy; t++) EXPECT_EQ(r.dLx[(size_t)(j * (dy + 1) + t)], kUnset);
        ASSERT_LE(fx, dfx);
        // Value at y = alpha.
        for (int i = 0; i <= dfx; i++) {
            int64_t v = 0, pw = 1;
            for (int t = 0; t <= ly; t++) {
                v = addm(v, mulm(Lj[t * row + i], pw, p), p);
                pw = mulm(pw, (int64_t)alpha, p);
            }
            EXPECT_EQ(v, F[(size_t)(j * (dfx + 1) + i)]) << "factor " << j << " at x^" << i;
        }
        // Product so far, in the frame of A.
        ASSERT_LE(px + fx, dx);
        ASSERT_LE(py + ly, dy);
        next.assign(prod.size(), 0);
        for (int a = 0; a <= py; a++)
            for (int b = 0; b <= px; b++) {
                int64_t c = prod[(size_t)(a * row + b)];
                if (c == 0) continue;
                for (int t = 0; t <= ly; t++)
                    for (int i = 0; i <= fx; i++) {
                        int64_t &o = next[(size_t)((a + t) * row + b + i)];
                        o = addm(o, mulm(c, Lj[t * row + i], p), p);
                    }
            }
        prod.swap(next);
        px += fx;
        py += (int)ly;
    }
    EXPECT_EQ(prod, A) << "the factors do not multiply to A";
    EXPECT_LE(r.stats.seriesUsed, r.stats.seriesWords);
}

} // namespace cubictest

#endif // DZ_TESTS_CUBIC_SUPPORT_H
