// test_factor.cpp: the complete univariate factorisation and the irreducibility test,
// against FLINT (the factor lists equal with multiplicities and leading coefficient) on
// random polynomials, products of known factors with repeats and p-th powers, for small and
// large primes; the canonical order, the independence from the seed, the conventions for
// zero and constants.
#include <gtest/gtest.h>

#include <thread>

#include "factor/uni_support.h"

namespace {

using namespace unitest;

const std::vector<int64_t> kPrimes = {2, 3, 5, 7, 1000003, 2147483647LL, 4611686018427387847LL,
                                      9223372036854775783LL};

// Checks the result on A: sorted canonically, distinct factors, monic, and (when FLINT is
// there) equal to FLINT's list; without FLINT, the product is compared with A.
void check(const Poly &A, int64_t p, uint64_t seed = 1) {
    Result R = ours(A, p, seed);
    const int dA = degree(A);
    ASSERT_GE(R.r, 0);
    EXPECT_EQ(R.c, dA >= 0 ? A[(size_t)dA] : 0);
    for (size_t i = 0; i < R.L.size(); i++) {
        EXPECT_EQ(R.L[i].f.back(), 1);
        EXPECT_GE(R.L[i].e, 1);
        if (i > 0) {
            EXPECT_TRUE(canonical_less(R.L[i - 1].f, R.L[i].f)) << "order at " << i;
        }
    }
    if (dA >= 1) {
        Poly a(A.begin(), A.begin() + dA + 1);
        EXPECT_EQ(expand(R, p), a);
    }
#ifdef DZ_HAVE_FLINT
    if (dA >= 1) {
        int64_t c;
        std::vector<Fac> want = flint_factor(A, p, c);
        EXPECT_EQ(R.c, c);
        EXPECT_TRUE(R.L == want) << "p=" << p << " deg=" << dA;
    }
#endif
}

TEST(UniFactor, ZeroAndConstants) {
    int64_t F[2], c = 99;
    int D[1], E[1];
    const int64_t zero[3] = {0, 0, 0}, five[2] = {5, 0};
    EXPECT_EQ(polfactor64s(zero, -1, &c, F, D, E, 1, 7), 0);
    EXPECT_EQ(c, 0);
    c = 99;
    EXPECT_EQ(polfactor64s(zero, 2, &c, F, D, E, 1, 7), 0); // trimmed to zero
    EXPECT_EQ(c, 0);
    EXPECT_EQ(polfactor64s(five, 1, &c, F, D, E, 1, 7), 0); // trimmed to a constant
    EXPECT_EQ(c, 5);
    EXPECT_EQ(polirreducible64s(zero, 2, 7), 0);
    EXPECT_EQ(polirreducible64s(five, 1, 7), 0);
}

// A few small cases whose answer is known by hand (p = 7): 3x^2 + 3 = 3(x^2 + 1), x^2 + 1
// irreducible since -1 is not a square; x^3 - x = x(x - 1)(x + 1); (x - 1)^2 (x - 2).
TEST(UniFactor, HandCases) {
    Result R = ours({3, 0, 3}, 7);
    ASSERT_EQ(R.r, 1);
    EXPECT_EQ(R.c, 3);
    EXPECT_EQ(R.L[0].f, (Poly{1, 0, 1}));
    R = ours({0, 6, 0, 1}, 7);
    ASSERT_EQ(R.r, 3);
    EXPECT_EQ(R.L[0].f, (Poly{0, 1}));
    EXPECT_EQ(R.L[1].f, (Poly{1, 1})); // x + 1 before x + 6: 1 < 6
    EXPECT_EQ(R.L[2].f, (Poly{6, 1}));
    R = ours({5, 5, 3, 1}, 7); // (x^2 - 2x + 1)(x - 2) = x^3 - 4x^2 + 5x - 2
    ASSERT_EQ(R.r, 2);
    EXPECT_EQ(R.L[0].f, (Poly{5, 1}));
    EXPECT_EQ(R.L[0].e, 1);
    EXPECT_EQ(R.L[1].f, (Poly{6, 1}));
    EXPECT_EQ(R.L[1].e, 2);
}

TEST(UniFactor, RandomPolynomialsAgainstFlint) {
    dztest::Rng g(2024);
    for (int64_t p : kPrimes)
        for (int d = 0; d <= 40; d++) {
            check(g.poly(d, p), p);
            if (HasFatalFailure()) return;
        }
}

TEST(UniFactor, LargerDegrees) {
    dztest::Rng g(77);
    const std::pair<int64_t, int> cases[] = {{2, 300}, {3, 200}, {1000003, 150}, {4611686018427387847LL, 120},
                                             {9223372036854775783LL, 200}};
    for (auto [p, d] : cases) check(g.poly(d, p), p);
}

// Degrees where the products modulo f take the cyclic transforms and the giant steps start
// right after the first baby steps.
TEST(UniFactor, TransformDegrees) {
    dztest::Rng g(78);
    const std::pair<int64_t, int> cases[] = {{2147483647LL, 500}, {4611686018427387847LL, 400},
                                             {9223372036854775783LL, 600}};
    for (auto [p, d] : cases) check(g.poly(d, p), p);
}

// Products of random factors of small degrees with repeats, so that several factors share a
// degree (equal-degree splitting) and multiplicities reach and pass p.
TEST(UniFactor, ProductsWithRepeats) {
    dztest::Rng g(99);
    for (int64_t p : kPrimes)
        for (int round = 0; round < 6; round++) {
            Poly A{1 + g.below(p - 1)};
            const int nf = 2 + (int)g.below(6);
            for (int k = 0; k < nf; k++) {
                Poly f = random_monic(g, 1 + (int)g.below(4), p);
                const int e = 1 + (int)g.below(p < 8 ? 9 : 3);
                for (int j = 0; j < e; j++) A = mul(A, f, p);
            }
            check(A, p);
        }
}

// p-th powers and polynomials in x^p: the derivative vanishes on the whole or on parts.
TEST(UniFactor, PthPowers) {
    dztest::Rng g(5);
    for (int64_t p : {2, 3, 5, 7}) {
        for (int round = 0; round < 5; round++) {
            // f(x^p) for a random f, times a random cofactor for half of them
            Poly f = g.poly(1 + (int)g.below(6), p);
            Poly A((f.size() - 1) * (size_t)p + 1, 0);
            for (size_t i = 0; i < f.size(); i++) A[i * (size_t)p] = f[i];
            check(A, p);
            check(mul(A, g.poly(1 + (int)g.below(5), p), p), p);
            // x^p - a and x^(p^2) - a
            Poly B((size_t)p + 1, 0);
            B[0] = g.below(p);
            B[(size_t)p] = 1;
            check(B, p);
            Poly C((size_t)(p * p) + 1, 0);
            C[0] = g.below(p);
            C[(size_t)(p * p)] = 1;
            check(C, p);
        }
    }
}

// The result does not depend on the seed (only the path to it does).
TEST(UniFactor, SeedIndependence) {
    dztest::Rng g(11);
    for (int64_t p : {3LL, 1000003LL, 9223372036854775783LL}) {
        Poly A{1};
        for (int k = 0; k < 6; k++) A = mul(A, random_monic(g, 2, p), p);
        A = mul(A, g.poly(10, p), p);
        Result a = ours(A, p, 1), b = ours(A, p, 0xDEADBEEF);
        EXPECT_EQ(a.r, b.r);
        EXPECT_TRUE(a.L == b.L);
        check(A, p, 12345);
    }
}

// No shared state: four threads factoring at once get the results of a serial run.
TEST(UniFactor, ConcurrentCallsAgree) {
    const int64_t p = 2147483647LL;
    dztest::Rng g(3);
    std::vector<Poly> inputs;
    for (int k = 0; k < 8; k++) inputs.push_back(g.poly(60 + 10 * k, p));
    std::vector<Result> serial;
    for (const Poly &A : inputs) serial.push_back(ours(A, p, 7));
    std::vector<std::vector<Result>> par(4);
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; t++)
        ts.emplace_back([&, t] {
            for (const Poly &A : inputs) par[(size_t)t].push_back(ours(A, p, 100 + (uint64_t)t));
        });
    for (auto &th : ts) th.join();
    for (int t = 0; t < 4; t++)
        for (size_t i = 0; i < inputs.size(); i++) {
            EXPECT_EQ(par[(size_t)t][i].c, serial[i].c);
            EXPECT_TRUE(par[(size_t)t][i].L == serial[i].L) << "thread " << t << " input " << i;
        }
}

TEST(UniFactor, IrreducibleAgainstFlint) {
    dztest::Rng g(31);
    for (int64_t p : kPrimes)
        for (int d = 1; d <= 24; d++)
            for (int round = 0; round < 3; round++) {
                Poly A = g.poly(d, p);
                const int ours_irr = polirreducible64s(A.data(), d, p);
#ifdef DZ_HAVE_FLINT
                EXPECT_EQ(ours_irr, flint_irreducible(A, p) ? 1 : 0) << "p=" << p << " d=" << d;
#endif
                Result R = ours(A, p);
                EXPECT_EQ(ours_irr, R.r == 1 && R.L[0].e == 1 ? 1 : 0);
            }
}

} // namespace
