// test_factor_stages.cpp: the stages of the univariate factorisation on their own
// (squarefree decomposition, distinct-degree classes, equal-degree splitting) against
// FLINT's complete factorisation grouped by multiplicity or by degree, and the baby-step
// giant-step range of the complete factorisation (degrees 100 to 1000) on products of many
// factors.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "factor/uni_support.h"

namespace {

using namespace unitest;

const std::vector<int64_t> kPrimes = {2, 3, 5, 7, 1000003, 2147483647LL, 4611686018427387847LL,
                                      9223372036854775783LL};

// A = lc * prod of random monic factors (degrees 1 .. maxdeg) with random multiplicities.
Poly product(dztest::Rng &g, int64_t p, int nf, int maxdeg, int maxe) {
    Poly A{1 + g.below(p - 1)};
    for (int k = 0; k < nf; k++) {
        Poly f = random_monic(g, 1 + (int)g.below(maxdeg), p);
        const int e = 1 + (int)g.below(maxe);
        for (int j = 0; j < e; j++) A = mul(A, f, p);
    }
    return A;
}

// Runs a routine with the F/D/E layout and unpacks its list.
template <class Fn> std::vector<Fac> run_list(int dA, Fn fn) {
    const int n = dA > 0 ? dA : 1;
    std::vector<int64_t> F(2 * (size_t)n, -3);
    std::vector<int> D((size_t)n, -3), E((size_t)n, -3);
    const int r = fn(F.data(), D.data(), E.data());
    EXPECT_GE(r, 0);
    return unpack(r > 0 ? r : 0, F.data(), D.data(), E.data());
}

#ifdef DZ_HAVE_FLINT
// FLINT's factors multiplied together by a key (multiplicity or degree), in increasing key.
std::vector<Fac> grouped(const std::vector<Fac> &L, bool by_degree, int64_t p) {
    std::map<int, Poly> g;
    for (const Fac &f : L) {
        const int key = by_degree ? (int)f.f.size() - 1 : f.e;
        Poly &a = g.emplace(key, Poly{1}).first->second;
        a = mul(a, f.f, p);
    }
    std::vector<Fac> out;
    for (auto &kv : g) out.push_back({kv.second, kv.first});
    return out;
}
#endif

TEST(UniParts, SquarefreeAgainstFlint) {
    dztest::Rng g(4);
    for (int64_t p : kPrimes)
        for (int round = 0; round < 8; round++) {
            Poly A = round < 2 ? g.poly(5 + round * 10, p) : product(g, p, 2 + round, 3, p < 8 ? 12 : 4);
            const int dA = degree(A);
            int64_t c = -1;
            std::vector<Fac> got = run_list(dA, [&](int64_t *F, int *D, int *E) {
                return polsqrfree64s(A.data(), dA, &c, F, D, E, p);
            });
            EXPECT_EQ(c, A[(size_t)dA]);
            for (size_t i = 1; i < got.size(); i++) EXPECT_LT(got[i - 1].e, got[i].e);
#ifdef DZ_HAVE_FLINT
            int64_t lc;
            std::vector<Fac> want = grouped(flint_factor(A, p, lc), false, p);
            EXPECT_TRUE(got == want) << "p=" << p << " round " << round;
#endif
        }
}

TEST(UniParts, SquarefreeEdgeCases) {
    int64_t c = -1, F[4];
    int D[2], E[2];
    const int64_t zero[1] = {0}, k3[1] = {3};
    EXPECT_EQ(polsqrfree64s(zero, 0, &c, F, D, E, 5), 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(polsqrfree64s(k3, 0, &c, F, D, E, 5), 0);
    EXPECT_EQ(c, 3);
    // x^2 over p = 2: one part x with multiplicity 2 (a p-th power)
    const int64_t x2[3] = {0, 0, 1};
    ASSERT_EQ(polsqrfree64s(x2, 2, &c, F, D, E, 2), 1);
    EXPECT_EQ(D[0], 1);
    EXPECT_EQ(E[0], 2);
    EXPECT_EQ(F[0], 0);
    EXPECT_EQ(F[1], 1);
}

TEST(UniParts, DistinctDegreeAgainstFlint) {
    dztest::Rng g(8);
    for (int64_t p : kPrimes)
        for (int round = 0; round < 6; round++) {
            // squarefree: random polynomials and products of distinct factors (FLINT finds out)
            Poly A = round < 3 ? g.poly(20 + 60 * round, p) : product(g, p, 4 * round, 5, 1);
            const int dA = degree(A);
#ifdef DZ_HAVE_FLINT
            int64_t lc;
            std::vector<Fac> fl = flint_factor(A, p, lc);
            bool squarefree = true;
            for (const Fac &f : fl) squarefree = squarefree && f.e == 1;
            if (!squarefree) continue;
            std::vector<Fac> got = run_list(dA, [&](int64_t *F, int *D, int *E) {
                return polddf64s(A.data(), dA, F, D, E, p);
            });
            EXPECT_TRUE(got == grouped(fl, true, p)) << "p=" << p << " deg " << dA;
#endif
        }
}

// Products of distinct irreducibles of one degree k, split by polsplitdeg64s: the factors,
// canonically sorted, whatever the seed.
TEST(UniParts, EqualDegreeSplitting) {
    dztest::Rng g(15);
    for (int64_t p : kPrimes)
        for (int k : {1, 2, 3, 7, 16, 21}) {
            // up to 5 distinct irreducibles (fewer exist for tiny p and k)
            std::vector<Poly> fs;
            const size_t want = k >= 16 ? 3 : 5;
            for (int draw = 0; draw < 400 && fs.size() < want; draw++) {
                Poly f = random_monic(g, k, p);
                if (polirreducible64s(f.data(), k, p) != 1) continue;
                if (std::find(fs.begin(), fs.end(), f) == fs.end()) fs.push_back(f);
            }
            ASSERT_FALSE(fs.empty());
            Poly A{1};
            for (const Poly &f : fs) A = mul(A, f, p);
            std::sort(fs.begin(), fs.end(), canonical_less);
            const int dA = degree(A);
            for (uint64_t seed : {1ULL, 99ULL}) {
                std::vector<int64_t> F((size_t)dA + fs.size(), -1);
                ASSERT_EQ(polsplitdeg64s(A.data(), dA, k, F.data(), seed, p), (int)fs.size());
                for (size_t i = 0; i < fs.size(); i++)
                    EXPECT_EQ(Poly(F.begin() + (long)(i * (k + 1)), F.begin() + (long)((i + 1) * (k + 1))), fs[i]);
            }
        }
}

// Several irreducible factors of one large degree inside a complete factorisation (the
// doubling chain of the splitting, and the giant steps for the class).
TEST(UniParts, EqualLargeDegrees) {
    dztest::Rng g(52);
    for (auto [p, k, count] : {std::tuple<int64_t, int, int>{3, 25, 3}, {1000003, 40, 2},
                               {9223372036854775783LL, 34, 3}}) {
        Poly A{2};
        for (int found = 0, draw = 0; found < count && draw < 2000; draw++) {
            Poly f = random_monic(g, k, p);
            if (polirreducible64s(f.data(), k, p) != 1) continue;
            A = mul(A, f, p);
            found++;
        }
        ASSERT_EQ(degree(A), k * count);
        Result R = ours(A, p);
        ASSERT_EQ(R.r, count) << "p=" << p << " k=" << k;
        EXPECT_EQ(expand(R, p), A);
#ifdef DZ_HAVE_FLINT
        int64_t lc;
        EXPECT_TRUE(R.L == flint_factor(A, p, lc)) << "p=" << p << " k=" << k;
#endif
    }
}

// Bad arguments and inputs that are no such product come back as -1 instead of a hang.
TEST(UniParts, EqualDegreeRejects) {
    int64_t F[16];
    const int64_t x2p1[3] = {1, 0, 1}; // irreducible modulo 7
    EXPECT_EQ(polsplitdeg64s(x2p1, 2, 0, F, 1, 7), -1);
    EXPECT_EQ(polsplitdeg64s(x2p1, 2, 3, F, 1, 7), -1);
    EXPECT_EQ(polsplitdeg64s(x2p1, 2, 1, F, 1, 7), -1); // degree 2, not two linear factors
    EXPECT_EQ(polsplitdeg64s(x2p1, 2, 2, F, 1, 7), 1);
    EXPECT_EQ(F[0], 1);
}

// The baby-step giant-step range: degrees 100 .. 1000, factors of many degrees (several in
// one interval, several of one degree) with repeats, and random polynomials.
TEST(UniParts, LargeDegreesAgainstFlint) {
    dztest::Rng g(23);
    struct Case {
        int64_t p;
        int nf, maxdeg, maxe;
    };
    const Case cases[] = {{2, 40, 12, 3},         {3, 30, 15, 3},   {5, 25, 20, 2},
                          {1000003, 60, 6, 2},    {2147483647LL, 12, 40, 1},
                          {4611686018427387847LL, 20, 12, 2}, {9223372036854775783LL, 8, 60, 1},
                          {4611686018427387847LL, 60, 20, 1}}; // degree ~600: Newton reduction
    for (const Case &c : cases) {
        Poly A = product(g, c.p, c.nf, c.maxdeg, c.maxe);
        Result R = ours(A, c.p);
        ASSERT_GT(R.r, 0);
        EXPECT_EQ(expand(R, c.p), A) << "p=" << c.p;
#ifdef DZ_HAVE_FLINT
        int64_t lc;
        EXPECT_TRUE(R.L == flint_factor(A, c.p, lc)) << "p=" << c.p << " deg " << degree(A);
#endif
    }
    for (auto [p, d] : {std::pair<int64_t, int>{1000003, 1000}, {2, 700}, {9223372036854775783LL, 400}}) {
        Poly A = g.poly(d, p);
        Result R = ours(A, p);
#ifdef DZ_HAVE_FLINT
        int64_t lc;
        EXPECT_TRUE(R.L == flint_factor(A, p, lc)) << "p=" << p << " deg " << d;
        if (d <= 400) {
            EXPECT_EQ(polirreducible64s(A.data(), d, p), flint_irreducible(A, p) ? 1 : 0);
        }
#endif
    }
}

// Irreducible polynomials of degree >= 100 (the giant-step route of the test): the largest
// factor of a random polynomial of degree 260, checked by FLINT's test too.
TEST(UniParts, LargeIrreducible) {
    dztest::Rng g(41);
    for (int64_t p : {3LL, 1000003LL, 9223372036854775783LL}) {
        Poly f;
        for (int round = 0; round < 20 && f.size() < 101; round++) {
            Result R = ours(g.poly(260, p), p);
            for (const Fac &x : R.L)
                if (x.f.size() > f.size()) f = x.f;
        }
        ASSERT_GE(f.size(), 101u);
        const int d = (int)f.size() - 1;
        EXPECT_EQ(polirreducible64s(f.data(), d, p), 1) << "p=" << p << " d=" << d;
#ifdef DZ_HAVE_FLINT
        EXPECT_TRUE(flint_irreducible(f, p));
#endif
        Poly B = mul(f, Poly{5, 1}, p);
        EXPECT_EQ(polirreducible64s(B.data(), d + 1, p), 0);
        Poly C = mul(f, f, p);
        EXPECT_EQ(polirreducible64s(C.data(), 2 * d, p), 0);
    }
}

} // namespace
