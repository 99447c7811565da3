// test_lift_points.cpp: the lifting by evaluation at points (SeriesLift route 3) word for
// word against the chain one power of y at a time (route 1), with the vector kernels and with
// the portable ones, and against the defining identity B = lc_x(B) * F_0 ... F_{r-1} mod y^s:
// products of r random factors of unequal degrees in x (their images are the local factors,
// coprime or the case is skipped), leading coefficients in y, primes from just above deg_x B
// to 2^63 - 25, extensions to higher precisions one after another, and a switch from the
// chain to the points between two extensions (the points' state then starts from the chain's
// rows).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "bfactor/bfactor_support.h"
#include "bfactor/lift.h"
#include "dizida2.h"

using bft::BP;

namespace {

struct PCase {
    int64_t p;
    int r, maxdx, maxdy;
    bool lc_y;
    std::vector<int> precisions; // the extensions, in order
};

void PrintTo(const PCase &c, std::ostream *os) {
    *os << "p " << c.p << ", r " << c.r << ", maxdx " << c.maxdx << ", maxdy " << c.maxdy << (c.lc_y ? ", lc in y" : "");
}

// A random product of r factors of x-degrees in [1, maxdx], with its monic images at y = 0;
// false when lc_x(B)(0) = 0 or the images are not pairwise coprime (init says so).
bool make_case(dztest::Rng &g, const PCase &cs, dz::bf::BPoly &b, std::vector<dz::bf::Poly> &f) {
    const int64_t p = cs.p;
    BP A(0, 0);
    A.at(0, 0) = 1;
    f.clear();
    for (int k = 0; k < cs.r; k++) {
        BP a = bft::random_factor(g, 1 + (int)g.below(cs.maxdx), (int)g.below(cs.maxdy + 1), cs.lc_y && k % 2 == 0,
                                  false, p);
        int64_t l = a.at(a.dx, 0);
        if (l == 0) return false;
        int64_t li = bft::invm(l, p);
        dz::bf::Poly fi((size_t)a.dx + 1);
        for (int c = 0; c <= a.dx; c++) fi[(size_t)c] = bft::mulm(a.at(c, 0), li, p);
        f.push_back(fi);
        A = bft::mul(A, a, p);
    }
    b = dz::bf::BPoly(A.dx, A.dy);
    b.c = A.c;
    dz::bf::SeriesLift probe;
    return probe.init(b, f, p);
}

// lc_x(B) * prod F_i = B mod y^s, with the factors' rows from S.
void expect_identity(const dz::bf::BPoly &b, const dz::bf::SeriesLift &S, int s, int64_t p) {
    BP prod(0, s - 1);
    for (int j = 0; j <= b.dy && j < s; j++) prod.at(0, j) = b.at(b.dx, j);
    for (int i = 0; i < S.r; i++) {
        const int di = S.d[(size_t)i];
        BP Li(di, s - 1);
        for (int k = 0; k < s; k++)
            for (int c = 0; c <= di; c++) Li.at(c, k) = S.row(i, k)[c];
        BP c = bft::mul(prod, Li, p);
        BP t(b.dx, s - 1);
        for (int j = 0; j < s && j <= c.dy; j++)
            for (int a = 0; a <= c.dx && a <= b.dx; a++) t.at(a, j) = c.at(a, j);
        prod = t;
    }
    for (int j = 0; j < s; j++)
        for (int c = 0; c <= b.dx; c++) ASSERT_EQ(prod.at(c, j), j <= b.dy ? b.at(c, j) : 0) << "row " << j;
}

class LiftPoints : public ::testing::TestWithParam<PCase> {};

TEST_P(LiftPoints, EqualsTheChainWordForWord) {
    const PCase cs = GetParam();
    const int64_t p = cs.p;
    dztest::Rng g(4099 + (uint64_t)cs.r * 31 + (uint64_t)cs.maxdx * 7 + (uint64_t)cs.maxdy + (uint64_t)(p % 1000));
    int done = 0, identity = 0;
    for (int trial = 0; trial < 200 && done < 4; trial++) {
        dz::bf::BPoly b;
        std::vector<dz::bf::Poly> f;
        if (!make_case(g, cs, b, f)) continue;
        // chain: route 1 throughout; pts: route 3 throughout; late: the chain first, then the
        // points from the second extension on.
        // plain: the points with the portable loops in place of the vector ones.
        dz::bf::SeriesLift chain, pts, late, plain;
        chain.route = 1;
        pts.route = 3;
        late.route = 1;
        plain.route = 3;
        plain.plain_kernels = true;
        ASSERT_TRUE(plain.init(b, f, p));
        ASSERT_TRUE(chain.init(b, f, p));
        ASSERT_TRUE(pts.init(b, f, p));
        ASSERT_TRUE(late.init(b, f, p));
        for (size_t e = 0; e < cs.precisions.size(); e++) {
            const int s = cs.precisions[e];
            if (e == 1) late.route = 3;
            chain.extend(s);
            pts.extend(s);
            late.extend(s);
            plain.extend(s);
            if (s > 1) {
                ASSERT_EQ(pts.use_points, pts.points_available());
            }
            ASSERT_EQ(pts.sigma, s);
            for (int i = 0; i < (int)f.size(); i++)
                for (int k = 0; k < s; k++)
                    for (int c = 0; c <= chain.d[(size_t)i]; c++) {
                        ASSERT_EQ(chain.row(i, k)[c], pts.row(i, k)[c])
                            << "p " << p << " r " << f.size() << " factor " << i << " row " << k << " word " << c
                            << " at precision " << s;
                        ASSERT_EQ(chain.row(i, k)[c], late.row(i, k)[c])
                            << "switched: p " << p << " factor " << i << " row " << k << " word " << c;
                        ASSERT_EQ(chain.row(i, k)[c], plain.row(i, k)[c])
                            << "portable: p " << p << " factor " << i << " row " << k << " word " << c;
                    }
        }
        if (b.dx <= 40 && identity < 2) {
            expect_identity(b, pts, pts.sigma, p);
            identity++;
        }
        done++;
    }
    EXPECT_GE(done, 2);
}

// deg_x B is at most r * maxdx: the primes 31, 37, 41 and 53 lie just above it in their rows
// (and the points route is then taken); 7 and 11 lie at or below it in theirs (the chain is).
INSTANTIATE_TEST_SUITE_P(
    Table, LiftPoints,
    ::testing::Values(
        PCase{31, 5, 6, 3, false, {4, 9, 17}}, PCase{37, 6, 6, 4, true, {3, 12, 20}},
        PCase{41, 10, 4, 3, false, {6, 11, 30}}, PCase{53, 13, 4, 2, true, {9, 14}},
        PCase{7, 3, 3, 2, false, {3, 8}}, PCase{11, 4, 4, 3, true, {5, 9}},
        PCase{101, 2, 10, 6, true, {1, 2, 5, 15}}, PCase{101, 8, 6, 5, false, {7, 15, 31}},
        PCase{4093, 7, 8, 6, true, {10, 33}}, PCase{4099, 9, 7, 6, false, {12, 40}},
        PCase{1000003, 2, 30, 25, false, {20, 40, 70}}, PCase{1000003, 20, 3, 4, true, {10, 23}},
        PCase{1000003, 40, 2, 2, false, {4, 9}}, PCase{1000003, 6, 12, 10, true, {13, 40, 64}},
        PCase{2147483647LL, 3, 20, 12, true, {15, 31, 60}}, PCase{2147483647LL, 25, 3, 3, false, {8, 20}},
        PCase{4294967291LL, 5, 10, 8, true, {12, 30}}, PCase{4294967291LL, 30, 2, 3, false, {6, 14}},
        PCase{4611686018427387847LL, 4, 12, 10, true, {11, 25, 50}},
        PCase{4611686018427387847LL, 36, 2, 2, false, {5, 12}},
        PCase{9223372036854775783LL, 2, 25, 20, true, {21, 45}},
        PCase{9223372036854775783LL, 12, 5, 5, false, {8, 20, 33}}));

} // namespace
