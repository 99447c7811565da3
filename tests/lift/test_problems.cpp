// Tests of the problem generators: the hidden factors are redrawn in the test from the same
// generator state, multiplied naively and evaluated at alpha.
#include <gtest/gtest.h>

#include "internal/kernels.h"
#include "lift/problem_support.h"
#include "support/random.h"

using namespace lifttest;

namespace {

// Each test sets the global generator state (seed and mult), runs a generator, and checks the
// product A and the factor images F against values found independently. A holds (dx + 1)*(dy + 1)
// words, row k being the coefficients of y^k, and F holds n images of dfx + 1 words each. Since
// the generators advance seed, it has to be set again before each run, and its final value shows
// how many draws were made.
const uint64_t kMult = dz::kGeneratorMult;

struct Shape {
    int n, dfx, dfy;
    int64_t alpha, p;
};

// The rows cover a single factor (nothing to multiply), dfy = 0 (no y at all), alpha = 0 (the
// image is just row 0) and moduli up to 2^63 - 25.
const Shape kShapes[] = {
    {1, 3, 2, 5, 101},   {2, 2, 1, 7, 101},    {2, 1, 0, 3, 101},  {3, 1, 3, 0, 1000003},
    {3, 4, 4, 9, 9223372036854775783LL}, {4, 3, 1, 2, 4611686018427387847LL}, {5, 2, 2, 11, 2147483647LL},
};

TEST(CreateProblem, ProductOfTheHiddenMonicFactors) {
    for (const Shape &s : kShapes) {
        const int dx = s.n * s.dfx, dy = s.n * s.dfy;
        // Filling with 3 instead of 0 exposes a generator that skips words which should be zero.
        Vec A((size_t)(dx + 1) * (dy + 1), 3), F((size_t)s.n * (s.dfx + 1), 3);
        seed = 77;
        mult = kMult;
        createProblem(A.data(), F.data(), s.n, s.dfx, s.dfy, dx, dy, s.alpha, s.p);
        // Saved now because the redraw below restarts the same global generator from 77; equal end
        // states mean both consumed the same stream.
        const uint64_t after = seed;
        std::vector<Bivar> f = redraw_factors(77, kMult, s.n, s.dfx, s.dfy, true, s.p);
        EXPECT_EQ(seed, after) << "the number of draws";
        Bivar prod = product(f, s.p);
        EXPECT_EQ(A, prod.c) << "n=" << s.n;
        for (int i = 0; i < s.n; i++)
            EXPECT_EQ(Vec(F.begin() + i * (s.dfx + 1), F.begin() + (i + 1) * (s.dfx + 1)), image_at(f[i], s.alpha, s.p));
        // Monic in x: the coefficient of x^dx is 1 in row 0, 0 in the other rows.
        for (int j = 0; j <= dy; j++) EXPECT_EQ(A[(size_t)j * (dx + 1) + dx], j == 0 ? 1 : 0);
    }
}

TEST(CreateProblem, ReproducibleFromTheGeneratorState) {
    // The sizes follow from the shape: A has (6 + 1)*(6 + 1) = 49 words and F has 3*(2 + 1) = 9.
    const int n = 3, dfx = 2, dfy = 2, dx = 6, dy = 6;
    Vec A1(49), F1(9), A2(49), F2(9);
    seed = 5;
    mult = kMult;
    createProblem(A1.data(), F1.data(), n, dfx, dfy, dx, dy, 4, 101);
    seed = 5;
    mult = kMult;
    createProblem(A2.data(), F2.data(), n, dfx, dfy, dx, dy, 4, 101);
    EXPECT_EQ(A1, A2);
    EXPECT_EQ(F1, F2);
}

// The workspace length in words; dfy is the degree of one factor, while dx and dy are those of the
// whole product.
int64_t ws_problem2(int n, int dfy, int dx, int dy) { return dz::problem2_itch(n, dfy, dx, dy); }

// Every coefficient random: leading coefficients in x depend on y; odd and even dx.
TEST(CreateProblem2, ProductOfTheHiddenFactors) {
    const Shape shapes[] = {
        {1, 3, 2, 5, 101}, {2, 2, 1, 7, 101}, {2, 1, 0, 3, 101}, {3, 1, 3, 0, 1000003}, {2, 3, 3, 4, 101},
        {3, 4, 4, 9, 9223372036854775783LL}, {4, 3, 1, 2, 4611686018427387847LL}, {5, 2, 2, 11, 2147483647LL},
        {3, 7, 2, 1, 1125899906842597LL},
    };
    for (const Shape &s : shapes) {
        const int dx = s.n * s.dfx, dy = s.n * s.dfy;
        Vec A((size_t)(dx + 1) * (dy + 1), 3), F((size_t)s.n * (s.dfx + 1), 3);
        Vec W(ws_problem2(s.n, s.dfy, dx, dy));
        seed = 91;
        mult = kMult;
        createProblem2(A.data(), F.data(), s.n, s.dfx, s.dfy, dx, dy, s.alpha, s.p, W.data());
        const uint64_t after = seed;
        std::vector<Bivar> f = redraw_factors(91, kMult, s.n, s.dfx, s.dfy, false, s.p);
        EXPECT_EQ(seed, after) << "the number of draws";
        EXPECT_EQ(A, product(f, s.p).c) << "n=" << s.n << " dx=" << dx;
        for (int i = 0; i < s.n; i++)
            EXPECT_EQ(Vec(F.begin() + i * (s.dfx + 1), F.begin() + (i + 1) * (s.dfx + 1)), image_at(f[i], s.alpha, s.p));
    }
}

} // namespace

namespace {

// Calls of rand64s between the states s and after (the generator advances two steps per call).
int64_t draws_between(uint64_t s, uint64_t m, uint64_t after, int64_t limit) {
    // This overwrites the global state, so a caller must set seed and mult again before its next
    // generator run.
    seed = s;
    mult = m;
    int64_t k = 0;
    // If the states never meet, the loop stops with k = limit + 1, so a caller passing the
    // expected count as limit sees a mismatch instead of an endless loop.
    while (seed != after && k <= limit) {
        rand64s(2);
        k++;
    }
    return k;
}

// Without redrawing the factors: prod_i F_i equals a(x, alpha) = sum_k alpha^k row_k(A), and
// the generators make one draw per random coefficient, n*(dfy+1)*dfx and n*(dfy+1)*(dfx+1).
TEST(Generators, ImagesMultiplyToAAtAlphaWithOneDrawPerCoefficient) {
    const Shape shapes[] = {
        {1, 3, 2, 5, 101}, {2, 2, 1, 7, 101}, {2, 1, 0, 3, 101}, {3, 1, 3, 0, 1000003},
        {3, 4, 4, 9, 9223372036854775783LL}, {4, 3, 1, 2, 4611686018427387847LL},
    };
    for (const Shape &s : shapes)
        for (int gen = 1; gen <= 2; gen++) {
            const int dx = s.n * s.dfx, dy = s.n * s.dfy;
            Vec A((size_t)(dx + 1) * (dy + 1), 3), F((size_t)s.n * (s.dfx + 1), 3);
            seed = 4321;
            mult = kMult;
            if (gen == 1) {
                createProblem(A.data(), F.data(), s.n, s.dfx, s.dfy, dx, dy, s.alpha, s.p);
            } else {
                Vec W(ws_problem2(s.n, s.dfy, dx, dy));
                createProblem2(A.data(), F.data(), s.n, s.dfx, s.dfy, dx, dy, s.alpha, s.p, W.data());
            }
            // Generator 1 fixes the leading coefficient in x, so it draws dfx values per row
            // instead of dfx + 1: for n = 3, dfx = dfy = 4 that is 3*5*4 = 60 draws against 75.
            const int64_t want = (int64_t)s.n * (s.dfy + 1) * (gen == 1 ? s.dfx : s.dfx + 1);
            // The current seed is passed by value, so the helper can reset the global without
            // losing the end state.
            EXPECT_EQ(draws_between(4321, kMult, seed, want), want) << "generator " << gen << " n=" << s.n;
            // Starting from the first image lets n = 1 pass through without a multiplication.
            Vec prod(F.begin(), F.begin() + s.dfx + 1);
            for (int i = 1; i < s.n; i++)
                prod = mul(prod, Vec(F.begin() + i * (s.dfx + 1), F.begin() + (i + 1) * (s.dfx + 1)), s.p);
            Vec at((size_t)dx + 1);
            for (int j = 0; j <= dx; j++) {
                Vec c((size_t)dy + 1);
                // Column j, read with stride dx + 1, is the coefficient of x^j as a polynomial in
                // y, which is then evaluated at alpha.
                for (int k = 0; k <= dy; k++) c[k] = A[(size_t)k * (dx + 1) + j];
                at[j] = polyeval(c.data(), dy, s.alpha, s.p);
            }
            EXPECT_EQ(prod, at) << "generator " << gen << " n=" << s.n << " dfx=" << s.dfx << " dfy=" << s.dfy;
        }
}

} // namespace
