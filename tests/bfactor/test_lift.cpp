// test_lift.cpp: HenselLiftSeries64s, the lifting of images of unequal degrees, against the
// defining identity A = lc_x(A) * L_0 ... L_{r-1} mod (y - alpha)^sigma (with the images
// given by FLINT's univariate factorisation), and its refusals.
#include <gtest/gtest.h>

#include <vector>

#include "bfactor/bfactor_support.h"
#include "bfactor/lift.h"
#include "dizida2.h"

using bft::BP;

namespace {

// A(x, y + alpha), naive Horner on whole columns.
BP shift(const BP &a, int64_t alpha, int64_t p) {
    BP b(a.dx, a.dy);
    for (int i = 0; i <= a.dx; i++)
        for (int j = a.dy; j >= 0; j--) {
            // b_i = b_i * (y + alpha) + a_ij
            for (int k = a.dy; k >= 1; k--) b.at(i, k) = bft::addm(b.at(i, k - 1), bft::mulm(b.at(i, k), alpha, p), p);
            b.at(i, 0) = bft::addm(bft::mulm(b.at(i, 0), alpha, p), a.at(i, j), p);
        }
    return b;
}

// Truncated product of series-coefficient polynomials: rows 0 .. s-1.
BP mul_trunc(const BP &a, const BP &b, int s, int64_t p) {
    BP c = bft::mul(a, b, p);
    BP t(c.dx < 0 ? 0 : c.dx, s - 1);
    for (int j = 0; j < s && j <= c.dy; j++)
        for (int i = 0; i <= c.dx; i++) t.at(i, j) = c.at(i, j);
    return t;
}

struct Case {
    int64_t p;
    int nf, maxdx, maxdy;
    bool lc_y;
};

class LiftSeries : public ::testing::TestWithParam<Case> {};

TEST_P(LiftSeries, MatchesTheProductToThePrecision) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    Case cs = GetParam();
    int64_t p = cs.p;
    dztest::Rng g(77 + (uint64_t)cs.nf * 13 + (uint64_t)cs.maxdx);
    int done = 0;
    for (int trial = 0; trial < 60 && done < 12; trial++) {
        BP A(0, 0);
        A.at(0, 0) = 1;
        for (int k = 0; k < cs.nf; k++)
            A = bft::mul(A, bft::random_factor(g, 1 + (int)g.below(cs.maxdx), (int)g.below(cs.maxdy + 1),
                                               cs.lc_y && k % 2 == 0, false, p), p);
        int64_t alpha = g.below(p);
        BP B = shift(A, alpha, p);
        std::vector<int64_t> img(B.c.begin(), B.c.begin() + B.dx + 1);
        if (img.back() == 0) continue;
        auto fac = bft::flint_factor_uni(img, p);
        bool sqf = true;
        for (auto &f : fac) sqf = sqf && f.second == 1;
        if (!sqf) continue;
        std::vector<int64_t> F;
        std::vector<int> D;
        for (auto &f : fac) {
            F.insert(F.end(), f.first.begin(), f.first.end());
            D.push_back((int)f.first.size() - 1);
        }
        int r = (int)D.size(), sigma = 1 + (int)g.below(2 * A.dy + 4);
        std::vector<int64_t> L((size_t)sigma * (size_t)(A.dx + r), -1);
        ASSERT_EQ(HenselLiftSeries64s(A.c.data(), A.dx, A.dy, F.data(), D.data(), r, sigma, alpha, L.data(), p), 0);
        // lc * prod L_i = B mod y^sigma; row 0 of each factor is its image.
        BP prod(0, sigma - 1);
        for (int j = 0; j <= B.dy && j < sigma; j++) prod.at(0, j) = B.at(B.dx, j);
        size_t off = 0, foff = 0;
        for (int i = 0; i < r; i++) {
            BP Li(D[(size_t)i], sigma - 1);
            std::copy(L.begin() + (long)off, L.begin() + (long)off + (long)Li.c.size(), Li.c.begin());
            for (int c = 0; c <= D[(size_t)i]; c++) ASSERT_EQ(Li.at(c, 0), F[foff + (size_t)c]);
            for (int k = 1; k < sigma; k++) ASSERT_EQ(Li.at(D[(size_t)i], k), 0);
            off += Li.c.size();
            foff += (size_t)D[(size_t)i] + 1;
            prod = mul_trunc(prod, Li, sigma, p);
        }
        for (int j = 0; j < sigma; j++)
            for (int c = 0; c <= A.dx; c++)
                ASSERT_EQ(prod.at(c, j), j <= B.dy ? B.at(c, j) : 0) << "row " << j << " column " << c;
        done++;
    }
    EXPECT_GT(done, 3);
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, LiftSeries,
                         ::testing::Values(Case{101, 2, 3, 2, false}, Case{101, 3, 4, 3, true},
                                           Case{1000003, 4, 5, 4, true}, Case{2147483647LL, 3, 6, 5, true},
                                           Case{4611686018427387847LL, 4, 5, 5, true},
                                           Case{9223372036854775783LL, 2, 8, 6, true},
                                           Case{1000003, 1, 6, 6, true},
                                           // Precisions and local factors large enough for the
                                           // blocks of steps whose old pairs come from one
                                           // transform product.
                                           Case{1000003, 2, 30, 25, false},
                                           Case{4611686018427387847LL, 2, 30, 25, true},
                                           Case{9223372036854775783LL, 2, 30, 25, true}));

// The doubling through the factor tree against the chain one power of y at a time: the monic
// factors mod y^sigma are unique, so the words must be the same, after one extension and
// after a second one from the first precision (as the recombination asks).
struct RouteCase {
    int64_t p;
    int nf, maxdx, maxdy;
    bool lc_y;
};

class LiftRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(LiftRoutes, TreeEqualsChain) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    RouteCase cs = GetParam();
    int64_t p = cs.p;
    dztest::Rng g(911 + (uint64_t)cs.nf * 7 + (uint64_t)cs.maxdx * 3 + (uint64_t)cs.maxdy);
    int done = 0;
    for (int trial = 0; trial < 400 && done < 6; trial++) {
        BP A(0, 0);
        A.at(0, 0) = 1;
        for (int k = 0; k < cs.nf; k++)
            A = bft::mul(A, bft::random_factor(g, 1 + (int)g.below(cs.maxdx), (int)g.below(cs.maxdy + 1),
                                               cs.lc_y && k % 2 == 0, false, p), p);
        if (A.dx < 2) continue;
        int64_t alpha = g.below(p);
        BP B = shift(A, alpha, p);
        std::vector<int64_t> img(B.c.begin(), B.c.begin() + B.dx + 1);
        if (img.back() == 0) continue;
        auto fac = bft::flint_factor_uni(img, p);
        bool sqf = fac.size() >= 2;
        for (auto &f : fac) sqf = sqf && f.second == 1;
        if (!sqf) continue;
        std::vector<dz::bf::Poly> f;
        for (auto &q : fac) f.push_back(q.first);
        dz::bf::BPoly b(B.dx, B.dy);
        b.c = B.c;
        int s1 = 1 + (int)g.below(2 * A.dy + 40), s2 = s1 + 1 + (int)g.below(3 * A.dy + 20);
        dz::bf::SeriesLift chain, tree;
        chain.route = 1;
        tree.route = 2;
        ASSERT_TRUE(chain.init(b, f, p));
        ASSERT_TRUE(tree.init(b, f, p));
        for (int s : {s1, s2}) {
            chain.extend(s);
            tree.extend(s);
            for (int i = 0; i < (int)f.size(); i++)
                for (int k = 0; k < s; k++)
                    for (int c = 0; c < (int)f[(size_t)i].size(); c++)
                        ASSERT_EQ(chain.row(i, k)[c], tree.row(i, k)[c])
                            << "p " << p << " factor " << i << " row " << k << " word " << c << " of " << s;
        }
        done++;
    }
    EXPECT_GT(done, 1);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Table, LiftRoutes,
    ::testing::Values(RouteCase{2, 4, 4, 3, false}, RouteCase{3, 4, 4, 3, true}, RouteCase{101, 2, 3, 2, false},
                      RouteCase{101, 6, 5, 4, true}, RouteCase{1000003, 4, 6, 5, true},
                      RouteCase{1000003, 8, 6, 6, false}, RouteCase{2147483647LL, 3, 8, 7, true},
                      RouteCase{4294967291LL, 4, 6, 6, true}, RouteCase{4611686018427387847LL, 4, 5, 5, true},
                      RouteCase{4611686018427387847LL, 8, 5, 5, false},
                      RouteCase{9223372036854775783LL, 2, 8, 6, true},
                      RouteCase{9223372036854775783LL, 6, 6, 6, false},
                      // Wide factors and high precisions (transform products inside).
                      RouteCase{1000003, 2, 30, 25, false}, RouteCase{4611686018427387847LL, 3, 20, 25, true},
                      RouteCase{9223372036854775783LL, 2, 25, 20, true}));

TEST(LiftSeries, Refusals) {
    int64_t p = 101;
    // A = (x + y)(x + 2y): images at alpha = 1: x + 1, x + 2.
    std::vector<int64_t> A = {0, 0, 0, 0, 3, 0, 2, 0, 0}; // rows y^0: 0; y^1: 3x; y^2: 2
    A = {0, 0, 1, 0, 3, 0, 2, 0, 0};
    std::vector<int64_t> F = {1, 1, 2, 1};
    std::vector<int> D = {1, 1};
    std::vector<int64_t> L(3 * 4);
    EXPECT_EQ(HenselLiftSeries64s(A.data(), 2, 2, F.data(), D.data(), 2, 3, 1, L.data(), p), 0);
    // A repeated image is not coprime.
    std::vector<int64_t> A2 = {1, 2, 1}; // (x + 1)^2
    std::vector<int64_t> F2 = {1, 1, 1, 1};
    EXPECT_EQ(HenselLiftSeries64s(A2.data(), 2, 0, F2.data(), D.data(), 2, 2, 0, L.data(), p), -1);
    // Wrong product, non-monic image, degrees that do not add up, lc zero at alpha.
    std::vector<int64_t> F3 = {1, 1, 3, 1};
    EXPECT_EQ(HenselLiftSeries64s(A.data(), 2, 2, F3.data(), D.data(), 2, 3, 1, L.data(), p), -2);
    std::vector<int64_t> F4 = {1, 2, 2, 1};
    EXPECT_EQ(HenselLiftSeries64s(A.data(), 2, 2, F4.data(), D.data(), 2, 3, 1, L.data(), p), -2);
    std::vector<int> D1 = {1};
    EXPECT_EQ(HenselLiftSeries64s(A.data(), 2, 2, F.data(), D1.data(), 1, 3, 1, L.data(), p), -2);
    std::vector<int64_t> A5 = {0, 0, 0, 0, 0, 1}; // x^2 * y
    std::vector<int64_t> F5 = {0, 1, 0, 1};
    EXPECT_EQ(HenselLiftSeries64s(A5.data(), 2, 1, F5.data(), D.data(), 2, 2, 0, L.data(), p), -2);
    EXPECT_EQ(HenselLiftSeries64s(A.data(), 2, 2, F.data(), D.data(), 2, 0, 1, L.data(), p), -2);
}

} // namespace
