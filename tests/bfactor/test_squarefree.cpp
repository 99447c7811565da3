// test_squarefree.cpp: polfactorbivar64s against FLINT's nmod_mpoly_factor on products with
// factors of multiplicity 1 to 4, large enough for the gcd by evaluation and interpolation
// (its attempts at few points with monic and with scaled images, the derivative images, the
// division by the square of the gcd), with repeated factors monic in x or with a leading
// coefficient in y, at primes from 1009 to 2^63 - 25.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bfactor/bfactor_support.h"
#include "dizida2.h"

using bft::BP;

namespace {

struct Case {
    const char *name;
    int64_t p;
    int nf;         // number of distinct random factors
    int dmax;       // their degrees in x and y are at most dmax
    int emax;       // multiplicities up to emax
    bool lc_y;      // the repeated factors may have a leading coefficient in y
    int count;
};

class SquarefreeTable : public ::testing::TestWithParam<Case> {};

TEST_P(SquarefreeTable, AsFlint) {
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
        bool repeated = false;
        for (int k = 0; k < nf; k++) {
            int fx = 1 + (int)g.below(cs.dmax), fy = 1 + (int)g.below(cs.dmax);
            int e = 1 + (int)g.below(cs.emax);
            if (k == 0 && e == 1) e = 2; // at least one repeated factor
            BP f = bft::random_factor(g, fx, fy, (e == 1 || cs.lc_y) && g.below(2), false, p);
            for (int m = 0; m < e; m++) A = bft::mul(A, f, p);
            repeated = repeated || e > 1;
        }
        ASSERT_TRUE(repeated);
        std::string what = std::string(cs.name) + " #" + std::to_string(t);
        int dx = A.dx, dy = A.dy;
        std::vector<int64_t> F((size_t)(dx + 1) * (size_t)(dy + 1) + (size_t)(dx + dy));
        std::vector<int> DX((size_t)(dx + dy)), DY(DX.size()), E(DX.size());
        int64_t unit;
        int r = polfactorbivar64s(A.c.data(), dx, dy, &unit, F.data(), DX.data(), DY.data(), E.data(), 1, p);
        int64_t funit;
        std::vector<std::pair<BP, int>> ff;
        ASSERT_TRUE(bft::flint_factor_bivar(A, p, funit, ff)) << what;
        ASSERT_EQ(r, (int)ff.size()) << what;
        EXPECT_EQ(unit, funit) << what;
        size_t off = 0;
        for (int k = 0; k < r; k++) {
            BP h(DX[(size_t)k], DY[(size_t)k]);
            std::copy(F.begin() + (long)off, F.begin() + (long)(off + h.c.size()), h.c.begin());
            off += h.c.size();
            EXPECT_EQ(h, ff[(size_t)k].first) << what << " factor " << k;
            EXPECT_EQ(E[(size_t)k], ff[(size_t)k].second) << what << " factor " << k;
        }
        if (HasFailure()) return;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Products, SquarefreeTable,
    ::testing::Values(Case{"p1009", 1009, 3, 5, 3, true, 12}, Case{"p1000003_monic", 1000003, 3, 9, 3, false, 12},
                      Case{"p1000003_lcy", 1000003, 3, 9, 3, true, 12},
                      Case{"p1000003_high", 1000003, 2, 6, 4, true, 8},
                      Case{"p2_31", 2147483647LL, 3, 8, 3, true, 10},
                      Case{"p2_62", 4611686018427387847LL, 3, 8, 3, true, 10},
                      Case{"p2_63", 9223372036854775783LL, 3, 7, 2, false, 10}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace
