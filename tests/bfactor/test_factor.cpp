// test_factor.cpp: polfactorbivar64s against FLINT's nmod_mpoly_factor on tables of random
// products (unequal degrees, leading coefficients in x that depend on y, repeated factors,
// factors in one variable, zero constant terms, sparse factors, many local factors), every
// polynomial of small degrees modulo 2 and 3, the product identity, and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bfactor/bfactor_support.h"
#include "dizida2.h"

using bft::BP;

namespace {

struct Result {
    int status = 0;
    int64_t unit = 0;
    std::vector<std::pair<BP, int>> factors;
};

Result ours(const BP &A, int64_t p, uint64_t seed = 1) {
    Result r;
    int dx = A.dx, dy = A.dy;
    int nx = std::max(dx, 0), ny = std::max(dy, 0);
    std::vector<int64_t> F((size_t)(nx + 1) * (size_t)(ny + 1) + (size_t)(nx + ny) + 1, -1);
    std::vector<int> DX((size_t)(nx + ny) + 1), DY(DX.size()), E(DX.size());
    r.status = polfactorbivar64s(A.c.data(), dx, dy, &r.unit, F.data(), DX.data(), DY.data(), E.data(), seed, p);
    size_t off = 0;
    for (int k = 0; k < r.status; k++) {
        BP g(DX[(size_t)k], DY[(size_t)k]);
        std::copy(F.begin() + (long)off, F.begin() + (long)(off + g.c.size()), g.c.begin());
        off += g.c.size();
        r.factors.push_back({g, E[(size_t)k]});
    }
    return r;
}

// unit * prod G^e == A, every G normalised and in canonical order.
void expect_consistent(const BP &A, const Result &r, int64_t p) {
    BP prod(0, 0);
    prod.at(0, 0) = r.unit;
    for (size_t k = 0; k < r.factors.size(); k++) {
        const BP &g = r.factors[k].first;
        BP h = g;
        bft::normalise(h, p);
        ASSERT_EQ(h, g) << "factor " << k << " not normalised";
        if (k > 0) {
            ASSERT_TRUE(r.factors[k - 1].first < g) << "factors out of order";
        }
        for (int e = 0; e < r.factors[k].second; e++) prod = bft::mul(prod, g, p);
    }
    BP a = A;
    bft::trim(a);
    bft::trim(prod);
    ASSERT_EQ(prod, a) << "the product of the factors is not A";
}

#ifdef DZ_HAVE_FLINT
BP transpose(const BP &a) {
    BP t(a.dy, a.dx);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) t.at(j, i) = a.at(i, j);
    return t;
}

// Some residue alpha with lc_x(R)(alpha) != 0 and R(x, alpha) squarefree.
bool has_good_point(const BP &R, int64_t p) {
    for (int64_t al = 0; al < p; al++) {
        std::vector<int64_t> img((size_t)R.dx + 1, 0);
        for (int i = 0; i <= R.dx; i++)
            for (int j = R.dy; j >= 0; j--) img[(size_t)i] = bft::addm(bft::mulm(img[(size_t)i], al, p), R.at(i, j), p);
        if (img.back() == 0) continue;
        auto fac = bft::flint_factor_uni(img, p);
        bool sqf = true;
        for (auto &f : fac) sqf = sqf && f.second == 1;
        if (sqf) return true;
    }
    return false;
}

// A refusal is right when the product of the distinct factors in both variables has no good
// point in x nor in y (every squarefree part the routine can make divides that product).
void expect_right_refusal(const std::vector<std::pair<BP, int>> &ff, int64_t p, const std::string &what) {
    BP R(0, 0);
    R.at(0, 0) = 1;
    for (auto &f : ff)
        if (f.first.dx > 0 && f.first.dy > 0) R = bft::mul(R, f.first, p);
    EXPECT_FALSE(has_good_point(R, p)) << what << ": refused, but y has a good value";
    EXPECT_FALSE(has_good_point(transpose(R), p)) << what << ": refused, but x has a good value";
}

void expect_as_flint(const BP &A, int64_t p, const std::string &what, uint64_t seed = 1) {
    Result r = ours(A, p, seed);
    int64_t unit;
    std::vector<std::pair<BP, int>> ff;
    ASSERT_TRUE(bft::flint_factor_bivar(A, p, unit, ff)) << what;
    if (r.status == -2 && p < 64) {
        expect_right_refusal(ff, p, what);
        return;
    }
    ASSERT_GE(r.status, 0) << what;
    expect_consistent(A, r, p);
    EXPECT_EQ(r.unit, unit) << what;
    ASSERT_EQ(r.factors.size(), ff.size()) << what;
    for (size_t k = 0; k < ff.size(); k++) {
        EXPECT_EQ(r.factors[k].first, ff[k].first) << what << " factor " << k;
        EXPECT_EQ(r.factors[k].second, ff[k].second) << what << " factor " << k;
    }
}
#endif

struct Case {
    const char *name;
    int64_t p;
    int nf;          // number of random bivariate factors
    int dxmax, dymax;
    int count;       // number of products
    bool lc_y, repeat, univariate, sparse;
};

class FactorTable : public ::testing::TestWithParam<Case> {};

TEST_P(FactorTable, AsFlint) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    Case cs = GetParam();
    dztest::Rng g(std::hash<std::string>()(cs.name));
    for (int t = 0; t < cs.count; t++) {
        int64_t p = cs.p;
        BP A(0, 0);
        A.at(0, 0) = 1 + g.below(p - 1);
        int nf = 1 + (int)g.below(cs.nf);
        for (int k = 0; k < nf; k++) {
            int fx = 1 + (int)g.below(cs.dxmax), fy = (int)g.below(cs.dymax + 1);
            BP f = bft::random_factor(g, fx, fy, cs.lc_y && g.below(2), cs.sparse && g.below(2), p);
            if (g.below(6) == 0) f.at(0, 0) = 0; // zero constant term
            bft::trim(f);
            A = bft::mul(A, f, p);
            if (cs.repeat && g.below(3) == 0) A = bft::mul(A, f, p);
        }
        if (cs.univariate) {
            BP u(0, 1 + (int)g.below(3)), v(1 + (int)g.below(3), 0);
            for (auto &c : u.c) c = g.below(p);
            for (auto &c : v.c) c = g.below(p);
            u.c.back() = 1;
            v.c.back() = 1;
            A = bft::mul(bft::mul(A, u, p), v, p);
            if (g.below(2)) A = bft::mul(A, u, p);
            BP xy(1, 1);
            xy.at(1, 1) = 1;
            if (g.below(3) == 0) A = bft::mul(A, xy, p);
        }
        expect_as_flint(A, p, std::string(cs.name) + " #" + std::to_string(t));
        if (HasFailure()) return;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Products, FactorTable,
    ::testing::Values(Case{"small_p101", 101, 3, 4, 3, 40, true, false, false, false},
                      Case{"p1000003", 1000003, 4, 6, 5, 40, true, false, false, false},
                      Case{"p2_31", 2147483647LL, 3, 6, 6, 30, true, true, false, false},
                      Case{"p2_62", 4611686018427387847LL, 3, 5, 5, 30, true, true, true, false},
                      Case{"p2_63", 9223372036854775783LL, 3, 5, 5, 30, true, false, true, true},
                      Case{"p7", 7, 3, 4, 3, 40, true, true, true, false},
                      Case{"p5_sparse", 5, 3, 3, 3, 40, true, true, false, true},
                      Case{"p3", 3, 3, 3, 3, 40, true, true, true, false},
                      Case{"p2", 2, 3, 3, 3, 40, true, true, true, true},
                      Case{"many_local", 1000003, 8, 8, 3, 12, false, false, false, false},
                      Case{"many_local_p7", 7, 6, 8, 2, 12, true, false, false, false}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The polynomials with degrees at most (2, 2) modulo 2 and 3: a refusal only where FLINT finds
// that no residue is a good point, the factorisation of FLINT everywhere else.
TEST(FactorExhaustive, AllSmallModTwoAndThree) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    int refused = 0;
    for (int64_t p : {2, 3}) {
        int words = 9, total = 1;
        for (int k = 0; k < words; k++) total *= (int)p;
        // All of them modulo 2, one in five modulo 3.
        for (int code = 1; code < total; code += p == 2 ? 1 : 5) {
            BP A(2, 2);
            int c = code;
            for (int k = 0; k < words; k++, c /= (int)p) A.c[(size_t)k] = c % p;
            bft::trim(A);
            if (ours(A, p).status == -2) refused++;
            expect_as_flint(A, p, "p=" + std::to_string(p) + " code " + std::to_string(code));
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(refused, 0);
#endif
}

// Products in characteristic p that a derivative in x alone does not split: factors in x^p
// (x^p - y), in y^p, p-th powers, and both kinds together, built from their factors.
TEST(FactorCharacteristic, InseparableAndPthPowers) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    struct Term {
        int i, j;
        int64_t c;
    };
    auto poly = [](std::vector<Term> t) {
        int dx = 0, dy = 0;
        for (auto &u : t) dx = std::max(dx, u.i), dy = std::max(dy, u.j);
        BP a(dx, dy);
        for (auto &u : t) a.at(u.i, u.j) = u.c;
        return a;
    };
    struct Case {
        int64_t p;
        std::vector<std::vector<Term>> factors; // multiplied together
    } cases[] = {
        {2, {{{2, 0, 1}, {0, 1, 1}}, {{0, 2, 1}, {1, 0, 1}}}},                 // (x^2 + y)(y^2 + x)
        {2, {{{2, 0, 1}, {0, 1, 1}}, {{2, 0, 1}, {0, 1, 1}}, {{1, 1, 1}, {0, 0, 1}}}}, // (x^2 + y)^2 (xy + 1)
        {3, {{{3, 0, 1}, {0, 1, 2}}, {{0, 3, 1}, {1, 0, 1}, {0, 0, 1}}}},      // (x^3 - y)(y^3 + x + 1)
        {3, {{{3, 0, 1}, {0, 1, 2}}, {{3, 0, 1}, {0, 1, 2}}, {{3, 0, 1}, {0, 1, 2}}}}, // (x^3 - y)^3
        {5, {{{5, 0, 1}, {0, 5, 1}, {0, 0, 3}}, {{1, 1, 1}, {0, 0, 2}}}},      // (x^5 + y^5 + 3)(xy + 2)
        {2, {{{4, 0, 1}, {0, 2, 1}, {0, 0, 1}}, {{1, 2, 1}, {0, 1, 1}, {1, 0, 1}}}}, // (x^4 + y^2 + 1)(xy^2 + y + x)
        {7, {{{7, 0, 1}, {0, 1, 1}}, {{0, 7, 1}, {1, 0, 3}}, {{1, 0, 1}, {0, 1, 1}}}},
        {3, {{{0, 3, 1}, {1, 0, 1}}, {{0, 3, 1}, {1, 0, 1}}, {{3, 3, 1}, {0, 0, 1}}}}, // (y^3 + x)^2 (x^3y^3 + 1)
    };
    int k = 0;
    for (const auto &c : cases) {
        BP A(0, 0);
        A.at(0, 0) = 1;
        for (const auto &f : c.factors) A = bft::mul(A, poly(f), c.p);
        EXPECT_GE(ours(A, c.p).status, 0) << "characteristic case " << k;
        expect_as_flint(A, c.p, "characteristic case " + std::to_string(k++));
        if (HasFailure()) return;
    }
#endif
}

// x^2 + x + 1 + (x^2 + x) y + (x^2 + x + 1) y^2 ... a squarefree polynomial mod 2 whose
// leading coefficients or discriminants vanish at both residues in both variables.
TEST(FactorRefusal, NoPointInZp) {
    // lc_x = y^2 + y vanishes on Z_2, lc_y = x^2 + x too: (x^2 + x) y^2 + (y^2 + y) x^2 + 1.
    BP A(2, 2);
    A.at(1, 2) = 1; // x y^2
    A.at(2, 2) = 0;
    A.at(2, 1) = 1; // x^2 y
    A.at(0, 0) = 1;
    A.at(2, 2) = 0;
    // x y^2 + x^2 y + 1: lc_x = y, lc_y = x vanish at 0; at 1: x + x^2 + 1 squarefree...
    Result r = ours(A, 2);
    if (r.status >= 0) expect_consistent(A, r, 2);
    // A polynomial whose leading coefficients in both variables vanish on all of Z_2.
    BP B(2, 2);
    B.at(2, 1) = 1; // x^2 y
    B.at(2, 2) = 1; // x^2 y^2
    B.at(1, 2) = 1; // x y^2
    B.at(0, 0) = 1; // 1
    // lc_x = y + y^2 (0 on Z_2); lc_y = x^2 + x (0 on Z_2).
    Result s = ours(B, 2);
    EXPECT_EQ(s.status, -2);
    // The same polynomial modulo a larger prime factors.
    Result t = ours(B, 101);
    ASSERT_GE(t.status, 0);
    expect_consistent(B, t, 101);
}

TEST(FactorEdges, ZeroConstantsAndArguments) {
    int64_t unit;
    int64_t F[8];
    int DX[4], DY[4], E[4];
    EXPECT_EQ(polfactorbivar64s(nullptr, -1, -1, &unit, F, DX, DY, E, 1, 101), -3);
    int64_t z = 0;
    EXPECT_EQ(polfactorbivar64s(&z, -1, -1, &unit, F, DX, DY, E, 1, 101), -1);
    int64_t five = 5;
    EXPECT_EQ(polfactorbivar64s(&five, 0, 0, &unit, F, DX, DY, E, 1, 101), 0);
    EXPECT_EQ(unit, 5);
    int64_t bad = 101;
    EXPECT_EQ(polfactorbivar64s(&bad, 0, 0, &unit, F, DX, DY, E, 1, 101), -3);
    // 3*x*y: unit 3, factors y and x (x first: DX 0 < 1).
    int64_t xy[4] = {0, 0, 0, 3};
    ASSERT_EQ(polfactorbivar64s(xy, 1, 1, &unit, F, DX, DY, E, 1, 101), 2);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(DX[0], 0);
    EXPECT_EQ(DY[0], 1);
    EXPECT_EQ(DX[1], 1);
    EXPECT_EQ(DY[1], 0);
}

// Products of 8 factors whose images split into many local factors go through the linear
// algebra (and agree with FLINT).
TEST(FactorLarge, ManyLocalFactors) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    dztest::Rng g(2024);
    int64_t p = 1000003;
    int most = 0;
    for (int t = 0; t < 4; t++) {
        BP A(0, 0);
        A.at(0, 0) = 1;
        for (int k = 0; k < 8; k++) A = bft::mul(A, bft::random_factor(g, 5 + (int)g.below(4), 2 + (int)g.below(2), k % 3 == 0, false, p), p);
        expect_as_flint(A, p, "eight factors");
        std::vector<int64_t> F((size_t)(A.dx + 1) * (size_t)(A.dy + 1) + (size_t)(A.dx + A.dy));
        std::vector<int> DX((size_t)(A.dx + A.dy)), DY(DX.size()), E(DX.size());
        int64_t unit;
        double T[6];
        ASSERT_EQ(polfactorbivar64s_phases(A.c.data(), A.dx, A.dy, &unit, F.data(), DX.data(), DY.data(), E.data(), T, 1, p), 8);
        most = std::max(most, (int)T[4]);
    }
    EXPECT_GE(most, 16);
#endif
}

// Large cases: a few products of dense factors of degree 10 to 12 with many local factors,
// and the results do not depend on the seed.
TEST(FactorLarge, DenseAndSeedIndependent) {
#ifndef DZ_HAVE_FLINT
    GTEST_SKIP() << "FLINT not found";
#else
    dztest::Rng g(99);
    for (int64_t p : {1000003LL, 4611686018427387847LL}) {
        BP A(0, 0);
        A.at(0, 0) = 1;
        for (int k = 0; k < 4; k++) A = bft::mul(A, bft::random_factor(g, 10 + (int)g.below(3), 10, k % 2, false, p), p);
        expect_as_flint(A, p, "large", 1);
        expect_as_flint(A, p, "large, other seed", 12345);
    }
#endif
}

} // namespace
