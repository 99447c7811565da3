// test_factor.cpp: dz_factor and dz_factor_bivar: the same words as the core
// factorisations, products that give the input back, and their refusals.
#include <gtest/gtest.h>

#include "dizida2.h"
#include "internal/arith.h"
#include "lift/problem_support.h"
#include "poly/naive_poly.h"
#include "support/random.h"

namespace {

using lifttest::Bivar;

TEST(SafeFactor, UnivariateGivesTheCoreWordsAndTheProduct) {
    dztest::Rng g(17);
    for (int64_t p : dztest::test_primes())
        for (int t = 0; t < 6; t++) {
            const int d = 1 + (int)g.below(18);
            naive::Poly A = g.vec(d + 1, p);
            // A nonzero top coefficient fixes the degree at exactly d; squaring A and adding a
            // linear factor below then gives degree 2d + 1, so d = 3 makes dA = 7.
            A[(size_t)d] = 1 + g.below(p - 1);
            A = naive::mul(A, naive::mul(A, naive::Poly{g.below(p), 1}, p), p); // repeated factors
            const int dA = naive::deg(A);
            // Each factor takes its degree plus one words, so the worst case is dA linear factors
            // of two words: dA = 7 needs 14 words and at most 7 entries in D and E.
            std::vector<int64_t> F((size_t)2 * dA), F2((size_t)2 * dA);
            std::vector<int> D((size_t)dA), E((size_t)dA), D2((size_t)dA), E2((size_t)dA);
            int64_t c = 0, c2 = 0;
            int r = -1;
            dz_error e;
            ASSERT_EQ(dz_factor(A.data(), dA, &c, F.data(), (int64_t)F.size(), D.data(), E.data(), dA, &r, 5, p, &e),
                      DZ_OK) << e.message;
            const int r2 = polfactor64s(A.data(), dA, &c2, F2.data(), D2.data(), E2.data(), 5, p);
            ASSERT_EQ(r, r2);
            EXPECT_EQ(c, c2);
            naive::Poly prod{c};
            // o is where factor i starts in the packed array; the step has to read D[i] before i
            // moves on.
            for (int i = 0, o = 0; i < r; o += D[(size_t)i] + 1, i++) {
                EXPECT_EQ(D[(size_t)i], D2[(size_t)i]);
                EXPECT_EQ(E[(size_t)i], E2[(size_t)i]);
                naive::Poly f(F.begin() + o, F.begin() + o + D[(size_t)i] + 1);
                EXPECT_EQ(f, naive::Poly(F2.begin() + o, F2.begin() + o + D[(size_t)i] + 1));
                for (int k = 0; k < E[(size_t)i]; k++) prod = naive::mul(prod, f, p);
            }
            EXPECT_EQ(prod, A);
        }
}

TEST(SafeFactor, BivariateFactorsMultiplyBackToA) {
    const int64_t ps[] = {1000003, 2147483647LL, 4611686018427387847LL};
    uint64_t s = 3;
    for (int64_t p : ps)
        for (int n = 1; n <= 3; n++) {
            const int dfx = 3, dfy = 2, dx = n * dfx, dy = n * dfy;
            std::vector<int64_t> A((size_t)(dx + 1) * (dy + 1)), Fim((size_t)n * (dfx + 1));
            // The generator's state is global, so seed and mult are set before each problem is
            // drawn.
            seed = s++;
            mult = dz::kGeneratorMult;
            createProblem(A.data(), Fim.data(), n, dfx, dfy, dx, dy, 7, p);
            // Splitting a block into two whose degrees add up to its own costs at most one more
            // word, and a nonconstant factor uses up at least one of the dx + dy degrees. One
            // spare word per possible factor is therefore enough: n = 1 gives 4*3 + 5 = 17.
            const int64_t nF = (int64_t)(dx + 1) * (dy + 1) + dx + dy;
            std::vector<int64_t> F((size_t)nF);
            std::vector<int> DX((size_t)(dx + dy)), DY((size_t)(dx + dy)), E((size_t)(dx + dy));
            int64_t unit = 0;
            int r = -1;
            dz_error e;
            ASSERT_EQ(dz_factor_bivar(A.data(), dx, dy, &unit, F.data(), nF, DX.data(), DY.data(), E.data(), dx + dy,
                                      &r, 1, p, &e), DZ_OK) << e.message;
            ASSERT_GE(r, 1);
            Bivar prod(0, 0);
            prod.at(0, 0) = unit;
            for (int k = 0, o = 0; k < r; k++) {
                Bivar f(DX[(size_t)k], DY[(size_t)k]);
                for (auto &w : f.c) w = F[(size_t)o++];
                for (int m = 0; m < E[(size_t)k]; m++) prod = lifttest::bmul(prod, f, p);
            }
            EXPECT_EQ(prod.c, A) << "p=" << p << " n=" << n;
        }
}

TEST(SafeFactor, RefusalsAndTrivialInputs) {
    const int64_t A[] = {1, 2, 1};
    int64_t c = -1, F[8];
    int D[4], E[4], r = -1;
    dz_error e;
    EXPECT_EQ(dz_factor(A, 2, &c, F, 8, D, E, 4, &r, 0, 91, &e), DZ_EINVAL);
    // A is (x + 1)^2, whose one distinct factor would fit in 2 words and one slot. The 3 words
    // here and the single slot in the next call are still refused, so room is judged by the degree
    // and not by the result.
    EXPECT_EQ(dz_factor(A, 2, &c, F, 3, D, E, 4, &r, 0, 7, &e), DZ_EINVAL);
    EXPECT_EQ(dz_factor(A, 2, &c, F, 8, D, E, 1, &r, 0, 7, &e), DZ_EINVAL);
    // A constant has no factors: zero capacities are accepted, r must be overwritten with 0, and
    // the constant itself comes back in c.
    EXPECT_EQ(dz_factor(A, 0, &c, F, 0, D, E, 0, &r, 0, 7, &e), DZ_OK);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 1);
    int64_t unit = -1;
    int DX[4], DY[4];
    const int64_t Z[] = {0, 0, 0, 0};
    // The declared degrees are 1 and 1 but every coefficient is zero; this succeeds with unit 0
    // and no factors.
    EXPECT_EQ(dz_factor_bivar(Z, 1, 1, &unit, F, 8, DX, DY, E, 4, &r, 0, 7, &e), DZ_OK);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(dz_factor_bivar(A, 2, 0, &unit, F, 2, DX, DY, E, 4, &r, 0, 7, &e), DZ_EINVAL);
}

} // namespace
