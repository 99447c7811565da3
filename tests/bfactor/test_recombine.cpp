// test_recombine.cpp: the recombination of lifted local factors with each of its choices
// forced (the logarithmic derivatives for any number of local factors, Zassenhaus subsets
// only, a first precision too low for the linear algebra, candidates at the full precision
// without the check at a random point), against the default route and FLINT's
// factorisation of the same polynomial, on random products at primes from 7 to 2^63 - 25;
// and the shift in y against its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bfactor/bfactor_support.h"
#include "bfactor/factor.h"
#include "dizida2.h"

using bft::BP;
using dz::bf::BPoly;

namespace {

BPoly to_b(const BP &a) {
    BPoly b(a.dx, a.dy);
    b.c = a.c;
    return b;
}

BP from_b(const BPoly &a) {
    BP b(a.dx, a.dy);
    b.c = a.c;
    return b;
}

// B shifted so that y = 0 is a good point (lc_x(B)(0) != 0, B(x, 0) squarefree of degree
// deg_x B), with the monic factors of B(x, 0); false when no shift among a few works.
bool prepare(const BP &A, int64_t p, dztest::Rng &g, BPoly &B, std::vector<dz::bf::Poly> &f) {
    BPoly a = to_b(A);
    if (dz::bf::bcontent_y(a, p).size() > 1 || dz::bf::bcontent_x(a, p).size() > 1) return false;
    for (int t = 0; t < 20; t++) {
        int64_t al = g.below(p);
        BPoly b = dz::bf::bshift_y(a, al, p);
        if (dz::bf::bcol(b, b.dx).empty() || dz::bf::bcol(b, b.dx)[0] == 0) continue;
        dz::bf::Poly img = dz::bf::brow(b, 0);
        if (dz::bf::deg(img) != b.dx) continue;
        int64_t lc;
        auto uf = dz::bf::factor_univariate(img, 1, p, &lc);
        bool sqf = true;
        for (auto &u : uf) sqf = sqf && u.second == 1;
        if (!sqf) continue;
        B = b;
        f.clear();
        for (auto &u : uf) f.push_back(u.first);
        return true;
    }
    return false;
}

// The factors normalised and sorted.
std::vector<BP> canonical(std::vector<BPoly> fs, int64_t p) {
    std::vector<BP> out;
    for (auto &h : fs) {
        dz::bf::btrim(h);
        dz::bf::bnormalise(h, p);
        out.push_back(from_b(h));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Mode {
    const char *name;
    dz::bf::RecombineOptions opt;
    int max_local; // the Zassenhaus-only mode is exponential in the local factors
};

dz::bf::RecombineOptions options(int route, int extra, bool estimates, bool point_check) {
    dz::bf::RecombineOptions o;
    o.route = route;
    o.extra = extra;
    o.estimates = estimates;
    o.point_check = point_check;
    return o;
}

const Mode kModes[] = {
    {"linear", options(1, 0, true, true), 1000},
    {"linear_low_precision", options(1, 1, true, true), 1000},
    {"linear_two_rows", options(1, 2, true, true), 1000},
    {"linear_full_candidates", options(1, 0, false, false), 1000},
    {"zassenhaus", options(2, 0, true, true), 10},
};

struct Case {
    const char *name;
    int64_t p;
    int nf, dxmax, dymax, count;
    bool lc_y;
};

class RecombineTable : public ::testing::TestWithParam<Case> {};

TEST_P(RecombineTable, ForcedRoutesAgree) {
    Case cs = GetParam();
    dztest::Rng g(std::hash<std::string>()(cs.name));
    int done = 0;
    for (int t = 0; t < 4 * cs.count && done < cs.count; t++) {
        int64_t p = cs.p;
        BP A(0, 0);
        A.at(0, 0) = 1;
        int nf = 2 + (int)g.below(cs.nf - 1);
        for (int k = 0; k < nf; k++) {
            int fx = 1 + (int)g.below(cs.dxmax), fy = 1 + (int)g.below(cs.dymax);
            A = bft::mul(A, bft::random_factor(g, fx, fy, cs.lc_y && g.below(2), false, p), p);
        }
        BPoly B;
        std::vector<dz::bf::Poly> f;
        if (!prepare(A, p, g, B, f)) continue;
        done++;
        std::string what = std::string(cs.name) + " #" + std::to_string(t);
        dz::bf::Phases ph;
        dz::bf::Rand rnd(7 + (uint64_t)t);
        std::vector<BP> want = canonical(dz::bf::recombine(B, f, p, rnd, ph), p);
        // The product of the factors is B up to a constant.
        BP prod(0, 0);
        prod.at(0, 0) = 1;
        for (auto &h : want) prod = bft::mul(prod, h, p);
        BP b = from_b(B);
        bft::normalise(b, p);
        bft::normalise(prod, p);
        ASSERT_EQ(prod, b) << what;
#ifdef DZ_HAVE_FLINT
        int64_t unit;
        std::vector<std::pair<BP, int>> ff;
        ASSERT_TRUE(bft::flint_factor_bivar(from_b(B), p, unit, ff)) << what;
        ASSERT_EQ(want.size(), ff.size()) << what;
        for (size_t k = 0; k < ff.size(); k++) EXPECT_EQ(want[k], ff[k].first) << what << " factor " << k;
#endif
        for (const Mode &m : kModes) {
            if ((int)f.size() > m.max_local) continue;
            dz::bf::Rand rm(11 + (uint64_t)t);
            std::vector<BP> got = canonical(dz::bf::recombine(B, f, p, rm, ph, m.opt), p);
            EXPECT_EQ(got, want) << what << " mode " << m.name << ", " << f.size() << " local factors";
        }
        if (HasFailure()) return;
    }
    EXPECT_GE(done, cs.count / 2) << cs.name << ": too few products with a good point";
}

INSTANTIATE_TEST_SUITE_P(
    Products, RecombineTable,
    ::testing::Values(Case{"p7", 7, 3, 3, 3, 20, true}, Case{"p101", 101, 4, 5, 4, 20, true},
                      Case{"p1000003", 1000003, 4, 6, 5, 20, false}, Case{"p1000003_lcy", 1000003, 4, 6, 5, 20, true},
                      Case{"p2_31", 2147483647LL, 4, 6, 4, 15, true}, Case{"p2_50", 1125899906842597LL, 4, 6, 4, 10, true},
                      Case{"p2_50_up", 1125899906842679LL, 4, 6, 4, 10, false},
                      Case{"p2_62", 4611686018427387847LL, 4, 6, 4, 15, false},
                      Case{"p2_63", 9223372036854775783LL, 4, 5, 4, 15, true},
                      Case{"many_local", 1000003, 6, 8, 3, 8, false}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The shift in y (Taylor's formula where p exceeds the degree in y, Horner's steps below)
// against the definition: b(x1, y1) = a(x1, y1 + alpha) at random points.
TEST(ShiftY, AsDefinition) {
    dztest::Rng g(99);
    struct S {
        int64_t p;
        int dx, dy;
    };
    const S shapes[] = {{2, 3, 5},        {3, 4, 3},        {5, 2, 9},          {7, 3, 6},
                        {7, 5, 5},        {101, 6, 40},     {1000003, 8, 60},   {2147483647LL, 5, 30},
                        {4611686018427387847LL, 6, 25},     {9223372036854775783LL, 4, 33}};
    for (const S &sh : shapes) {
        for (int t = 0; t < 4; t++) {
            BP a(sh.dx, sh.dy);
            for (auto &v : a.c) v = g.below(sh.p);
            int64_t al = g.below(sh.p);
            BPoly b = dz::bf::bshift_y(to_b(a), al, sh.p);
            for (int q = 0; q < 4; q++) {
                int64_t x1 = g.below(sh.p), y1 = g.below(sh.p), y2 = bft::addm(y1, al, sh.p);
                auto value = [&](const BP &u, int64_t y) {
                    int64_t v = 0;
                    for (int j = u.dy; j >= 0; j--) {
                        int64_t r = 0;
                        for (int i = u.dx; i >= 0; i--) r = bft::addm(bft::mulm(r, x1, sh.p), u.at(i, j), sh.p);
                        v = bft::addm(bft::mulm(v, y, sh.p), r, sh.p);
                    }
                    return v;
                };
                EXPECT_EQ(value(from_b(b), y1), value(a, y2))
                    << "p " << sh.p << " shape (" << sh.dx << ", " << sh.dy << ") alpha " << al;
            }
        }
    }
}

} // namespace
