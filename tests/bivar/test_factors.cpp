// test_factors.cpp: Taylor shifts in one variable, the bivariate basis changes in y, the
// rescaling of factors and the factorisation check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bivar/naive.h"
#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"

using naive::Bivar;

namespace {

const int64_t kPrimes[] = {7, 1009, 2147483647LL, 1125899906842679LL, 9223372036854775783LL};

// V(y + alpha) at random points equals V at the shifted points.
void expect_shift_of(const std::vector<int64_t> &before, const std::vector<int64_t> &after, int64_t alpha,
                     int64_t p, dztest::Rng &rng) {
    for (int t = 0; t < 4; t++) {
        int64_t y = rng.below(p);
        EXPECT_EQ(naive::eval(after, y, p), naive::eval(before, naive::add(y, alpha, p), p));
    }
}

TEST(TaylorShift, Examples) {
    std::vector<int64_t> V = {3, 2, 1};
    EXPECT_EQ(TaylorShift2(V.data(), 2, 1, 1009), 2);
    EXPECT_EQ(V, std::vector<int64_t>({6, 4, 1}));
    V = {3, 2, 1};
    addPol(V.data(), 2, 1009);
    EXPECT_EQ(V, std::vector<int64_t>({6, 4, 1}));
    // Degrees -1 and 0 change nothing.
    V = {5, 9};
    EXPECT_EQ(TaylorShift2(V.data(), 0, 3, 1009), 0);
    EXPECT_EQ(TaylorShift2(V.data(), -1, 3, 1009), -1);
    addPol(V.data(), 0, 1009);
    addPol(V.data(), -1, 1009);
    EXPECT_EQ(V, std::vector<int64_t>({5, 9}));
}

// Random shifts, addPol against the shift by 1, and changebase3 with the factorial tables
// against TaylorShift2, for every degree up to 40.
TEST(TaylorShift, RandomAndChangeBase) {
    dztest::Rng rng(3);
    for (int64_t p : kPrimes)
        for (int d = 0; d <= 40; d++) {
            if (p <= d) continue; // the factorial tables need d < p
            std::vector<int64_t> V = rng.vec(d + 1, p), W = V, U = V, Z = V;
            const int64_t alpha = rng.below(p);
            TaylorShift2(W.data(), d, alpha, p);
            expect_shift_of(V, W, alpha, p, rng);
            std::vector<int64_t> one = V;
            TaylorShift2(one.data(), d, 1, p);
            addPol(U.data(), d, p);
            EXPECT_EQ(U, one);

            std::vector<int64_t> S((size_t)d + 1), T((size_t)d + 1), B((size_t)d + 1);
            int64_t f = 1, ap = 1;
            for (int i = 0; i <= d; i++) {
                if (i > 0) f = naive::mul(f, i, p);
                S[(size_t)i] = f;
                T[(size_t)i] = modinv64s(f, p);
                B[(size_t)i] = naive::mul(ap, T[(size_t)i], p);
                ap = naive::mul(ap, alpha, p);
            }
            S[0] = T[0] = 777; // index 0 is not read
            Reciprocal1 r = recip1(p);
            ModulusRecord pm = {(uint64_t)p, r.shift, r.v, r.d0};
            changebase3(Z.data(), B.data(), S.data(), T.data(), d, pm);
            EXPECT_EQ(Z, W) << "p=" << p << " d=" << d;
        }
    // d = 0: A[0]*B[0].
    std::vector<int64_t> A = {5}, B = {4}, S = {0}, T = {0};
    Reciprocal1 r = recip1(7);
    changebase3(A.data(), B.data(), S.data(), T.data(), 0, ModulusRecord{7, r.shift, r.v, r.d0});
    EXPECT_EQ(A[0], 6);
}

// n factor blocks with sentinels in the second half of each block.
std::vector<int64_t> random_blocks(dztest::Rng &rng, int n, int dx, int dy, int64_t p) {
    const size_t words = (size_t)(dx + 1) * (dy + 1);
    std::vector<int64_t> F(2 * words * (size_t)n, -7);
    for (int k = 0; k < n; k++)
        for (size_t i = 0; i < words; i++) F[2 * words * (size_t)k + i] = rng.residue(p);
    return F;
}

TEST(ExpandBivar, RoundTripsAndValues) {
    dztest::Rng rng(17);
    for (int64_t p : kPrimes)
        for (auto dims : {std::pair<int, int>{0, 0}, {3, 0}, {0, 4}, {2, 1}, {4, 6}, {9, 13}}) {
            const int dx = dims.first, dy = dims.second, n = 3;
            const size_t words = (size_t)(dx + 1) * (dy + 1);
            const int64_t alpha = rng.below(p);
            std::vector<int64_t> F = random_blocks(rng, n, dx, dy, p), G = F;
            // Powers of y -> powers of (y - alpha): the values are those of the same polynomial.
            ExpandF2(G.data(), n, dx, dy, alpha, p);
            for (int k = 0; k < n; k++)
                for (int t = 0; t < 3; t++) {
                    int64_t x = rng.below(p), y = rng.below(p);
                    EXPECT_EQ(naive::eval2(G.data() + 2 * words * k, dx, dy, x, y, alpha, p),
                              naive::eval2(F.data() + 2 * words * k, dx, dy, x, y, 0, p));
                }
            // And back, block by block; the second halves were never touched.
            for (int k = 0; k < n; k++) ExpandOutBivar(G.data() + 2 * words * k, dx, dy, alpha, p);
            EXPECT_EQ(G, F);
            // The reverse order restores as well.
            for (int k = 0; k < n; k++) ExpandOutBivar(G.data() + 2 * words * k, dx, dy, alpha, p);
            ExpandF2(G.data(), n, dx, dy, alpha, p);
            EXPECT_EQ(G, F);
            // alpha = 0 changes nothing.
            ExpandF2(G.data(), n, dx, dy, 0, p);
            ExpandOutBivar(G.data(), dx, dy, 0, p);
            EXPECT_EQ(G, F);
        }
    // dy = 1: (r0, r1) -> (r0 - alpha*r1, r1).
    std::vector<int64_t> P = {1, 2, 3, 4};
    ExpandOutBivar(P.data(), 1, 1, 2, 7);
    EXPECT_EQ(P, std::vector<int64_t>({2, 1, 3, 4}));
    // n <= 0 or dx < 0: nothing.
    std::vector<int64_t> Q = {1, 2, 3, 4};
    ExpandF2(Q.data(), 0, 1, 1, 2, 7);
    ExpandF2(Q.data(), 1, -1, 1, 2, 7);
    EXPECT_EQ(Q, std::vector<int64_t>({1, 2, 3, 4}));
}

TEST(ScaleFactors, LinesAndScaling) {
    // p = 7: row 0 is 5x^2 + 1, the target's x^2 coefficient is 3: c = 3/5 = 2.
    const int dfx = 2, dfy = 1;
    std::vector<int64_t> F = {1, 0, 5, 3, 4, 6, 9, 9, 9, 9, 9, 9};
    const std::vector<int64_t> R = {0, 0, 3};
    std::string out = dztest::capture_stdout([&] {
        scalefactors(F.data(), R.data(), 1, 2, dfx, dfy, 7);
        fflush(stdout);
        for (int64_t w : F) printf("%lld ", (long long)w);
    });
    EXPECT_EQ(out, "dfx = 2, LCF = 5\nLCF0 = 3\nc=2\n2 0 3 6 1 5 9 9 9 9 9 9 ");

    // Two factors with a large prime: each leading coefficient ends up equal to its target.
    const int64_t p = 9223372036854775783LL;
    dztest::Rng rng(1);
    std::vector<int64_t> G = random_blocks(rng, 2, 3, 2, p);
    G[3] = 0; // row 0 of factor 0 has x-degree 2
    G[2] = 11;
    G[24 + 3] = 5;
    const std::vector<int64_t> R2 = {1, 2, 3, 4, 5, 6, p - 2, 8, 9, 10};
    out = dztest::capture_stdout([&] {
        std::vector<int64_t> H = G;
        scalefactors(H.data(), R2.data(), 2, 4, 3, 2, p);
        fflush(stdout);
        for (int64_t w : H) printf("%lld ", (long long)w);
    });
    const int64_t c0 = naive::mul(3, modinv64s(11, p), p), c1 = naive::mul(9, modinv64s(5, p), p);
    std::string want = "dfx = 2, LCF = 11\nLCF0 = 3\nc=" + std::to_string(c0) + "\ndfx = 3, LCF = 5\nLCF0 = 9\nc=" +
                       std::to_string(c1) + "\n";
    for (size_t i = 0; i < G.size(); i++) {
        int64_t w = G[i];
        if (i < 12) w = naive::mul(w, c0, p);
        if (i >= 24 && i < 36) w = naive::mul(w, c1, p);
        want += std::to_string(w) + " ";
    }
    EXPECT_EQ(out, want);
    // A factor whose row 0 is zero has nothing to match and is left as it is.
    std::vector<int64_t> Z = {0, 0, 4, 4, 9, 9, 9, 9};
    out = dztest::capture_stdout([&] {
        scalefactors(Z.data(), R.data(), 1, 2, 1, 1, 7);
        fflush(stdout);
        for (int64_t w : Z) printf("%lld ", (long long)w);
    });
    EXPECT_EQ(out, "dfx = -1, LCF = 0\nLCF0 = 0\nc=1\n0 0 4 4 9 9 9 9 ");
}

// Factors f_k in powers of y, A their product in the frame, F the factor blocks in powers
// of (y - alpha).
struct Problem {
    int dx, dy, n;
    int64_t alpha;
    std::vector<int64_t> A, F;
};

Problem make_problem(dztest::Rng &rng, const std::vector<std::pair<int, int>> &deg, int64_t p, int slack) {
    Problem pr;
    pr.n = (int)deg.size();
    Bivar prod(0, 0);
    prod.at(0, 0) = 1;
    std::vector<Bivar> f;
    for (auto d : deg) {
        Bivar g = naive::random_bivar(rng, d.first, d.second, p);
        while (g.at(d.first, d.second) == 0) g.at(d.first, d.second) = rng.below(p);
        f.push_back(g);
        prod = naive::mul(prod, g, prod.dx + g.dx, prod.dy + g.dy, p);
    }
    pr.dx = prod.dx + slack;
    pr.dy = prod.dy + slack;
    pr.alpha = rng.below(p);
    Bivar one(0, 0);
    one.at(0, 0) = 1;
    pr.A = naive::mul(prod, one, pr.dx, pr.dy, p).c;
    const size_t words = (size_t)(pr.dx + 1) * (pr.dy + 1);
    pr.F.assign(2 * words * (size_t)pr.n, 0);
    for (int k = 0; k < pr.n; k++) {
        Bivar e = naive::mul(f[(size_t)k], one, pr.dx, pr.dy, p);
        std::copy(e.c.begin(), e.c.end(), pr.F.begin() + (long)(2 * words * (size_t)k));
    }
    ExpandF2(pr.F.data(), pr.n, pr.dx, pr.dy, pr.alpha, p);
    return pr;
}

TEST(ComparePolyFactors, ZeroOnFactorsMinusOneOtherwise) {
    dztest::Rng rng(23);
    const std::vector<std::vector<std::pair<int, int>>> shapes = {
        {{2, 1}}, {{1, 1}, {2, 3}}, {{3, 2}, {1, 0}, {2, 2}}, {{2, 2}, {2, 2}, {1, 3}, {3, 1}}};
    for (int64_t p : {1009LL, 2147483647LL, 9223372036854775783LL})
        for (const auto &sh : shapes)
            for (int slack : {0, 1}) {
                Problem pr = make_problem(rng, sh, p, slack);
                const std::vector<int64_t> A0 = pr.A, F0 = pr.F;
                EXPECT_EQ(ComparePolyFactorsBivar(pr.A.data(), pr.F.data(), pr.dx, pr.dy, pr.n, pr.alpha, p), 0);
                EXPECT_EQ(pr.A, A0);
                EXPECT_EQ(pr.F, F0);
                // One word of one factor changed.
                const size_t words = (size_t)(pr.dx + 1) * (pr.dy + 1);
                size_t at = 2 * words * (size_t)rng.below(pr.n) + (size_t)rng.below((int64_t)words);
                pr.F[at] = naive::add(pr.F[at], 1 + rng.below(p - 1), p);
                EXPECT_EQ(ComparePolyFactorsBivar(pr.A.data(), pr.F.data(), pr.dx, pr.dy, pr.n, pr.alpha, p), -1);
                pr.F = F0;
                // One word of A changed.
                pr.A[words - 1] = naive::add(pr.A[words - 1], 1, p);
                EXPECT_EQ(ComparePolyFactorsBivar(pr.A.data(), pr.F.data(), pr.dx, pr.dy, pr.n, pr.alpha, p), -1);
            }
}

TEST(ComparePolyFactors, ProductOutsideTheFrame) {
    // Factors whose degrees add up beyond the frame: the product cannot be A, whatever
    // wrapped words would say. (x + 1)*(x + 1) in a frame of x-degree 1 against A = 2x + 1.
    const int64_t p = 1009;
    const std::vector<int64_t> A = {1, 2};
    const std::vector<int64_t> F = {1, 1, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(ComparePolyFactorsBivar(A.data(), F.data(), 1, 0, 2, 0, p), -1);
    // A zero factor: the product is zero, equal to A only when A is zero.
    const std::vector<int64_t> Z = {0, 0, 0, 0, 1, 1, 0, 0}, A0 = {0, 0};
    EXPECT_EQ(ComparePolyFactorsBivar(A0.data(), Z.data(), 1, 0, 2, 0, p), 0);
    EXPECT_EQ(ComparePolyFactorsBivar(A.data(), Z.data(), 1, 0, 2, 0, p), -1);
}

// No factors: the product is 1, compared within the frame. An empty frame holds the zero
// polynomial, which the empty product is not (and its 1 must not be written past the
// scratch arrays), while a factor given in an empty frame is zero, as is A.
TEST(ComparePolyFactors, NoFactorsAndEmptyFrames) {
    const int64_t p = 1009;
    struct Case {
        std::vector<int64_t> A;
        int dx, dy, n, want;
    } cases[] = {
        {{1}, 0, 0, 0, 0},
        {{2}, 0, 0, 0, -1},
        {{1, 0, 0, 0}, 1, 1, 0, 0},
        {{1, 0, 5, 0}, 1, 1, 0, -1},
        {{}, -1, 0, 0, -1},
        {{}, 0, -1, 0, -1},
        {{}, -1, 2, 1, 0},
    };
    for (const Case &c : cases) {
        const std::vector<int64_t> F((size_t)(2 * (c.dx + 1) * (c.dy + 1) * (c.n > 0 ? c.n : 0)), 0);
        EXPECT_EQ(ComparePolyFactorsBivar(c.A.data(), F.data(), c.dx, c.dy, c.n, 3, p), c.want)
            << "dx=" << c.dx << " dy=" << c.dy << " n=" << c.n;
    }
}

} // namespace
