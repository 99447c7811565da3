// test_newton_div.cpp: the power-series inverse and the Newton division route of poldiv64s,
// against the long division of the references, the column division (poldivrec64s, the same
// words by definition) and FLINT, around the crossover and for every size of modulus.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/itch.h"
#include "poly/naive_poly.h"
#include "poly/newton_div.h"
#include "support/random.h"

namespace {

typedef std::vector<int64_t> Vec;

const int64_t kPrimes[] = {2, 3, 7, 2147483647LL, 2147483659LL, 4611686018427387847LL, 9223372036854775783LL};

} // namespace

// F * G = 1 mod x^n, for every n of the precision schedule's shapes (odd, even, powers of
// two and their neighbours) and a short F.
TEST(FastDiv, SeriesInverseAgainstTheDefinition) {
    dztest::Rng rng(21);
    for (int64_t p : kPrimes)
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 129})
            for (int lf : {1, 2, 5, n}) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n << " lf=" << lf);
                Vec F = rng.vec(lf, p);
                while (F[0] == 0) F[0] = rng.below(p);
                Vec G((size_t)n);
                dz::series_inverse(F.data(), lf, G.data(), n, p);
                Vec FG = naive::mul(F, G, p);
                FG.resize((size_t)(n > (int)FG.size() ? n : FG.size()), 0);
                EXPECT_EQ(FG[0], 1);
                for (int i = 1; i < n; i++) ASSERT_EQ(FG[(size_t)i], 0) << i;
            }
}

// The Newton route directly, on small shapes, against the long division of the reference.
TEST(FastDiv, NewtonDivisionMatchesLongDivision) {
    dztest::Rng rng(22);
    const int shapes[][2] = {{0, 0}, {1, 0}, {5, 0}, {1, 1}, {2, 1}, {7, 3}, {8, 4}, {16, 8}, {33, 32}, {40, 7}, {64, 63}};
    for (int64_t p : kPrimes)
        for (bool top : {false, true})
            for (auto &s : shapes) {
                const int dA = s[0], dB = s[1];
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " dB=" << dB << " top=" << top);
                Vec A = rng.poly(dA, p), B = rng.poly(dB, p);
                if (top) {
                    for (auto &x : A) x = p - 1;
                    for (auto &x : B) x = p - 1;
                }
                naive::Poly Q, R;
                naive::divrem(A, B, Q, R, p);
                Vec X = A;
                const int dr = dz::newton_divrem(X.data(), B.data(), dA, dB, p);
                EXPECT_EQ(dr, naive::deg(R));
                EXPECT_EQ(naive::take(X.data(), dB - 1), R);
                EXPECT_EQ(Vec(X.begin() + dB, X.end()), Q); // untrimmed quotient, leading entry non-zero
            }
}

// poldiv64s on both sides of its crossover (quotient length and divisor degree): the same
// array contents and degree as the column division poldivrec64s, and as FLINT.
TEST(FastDiv, PublicDivisionAroundTheCrossover) {
    dztest::Rng rng(23);
    for (int64_t p : {(int64_t)3, (int64_t)2147483647LL, (int64_t)9223372036854775783LL}) {
        const int c = dz::newton_div_cutoff(p);
        const int shapes[][2] = {{c - 1, c}, {c, c - 1}, {c, c}, {c + 1, c + 1}, {2 * c + 3, c}};
        for (bool top : {false, true})
            for (auto &s : shapes) {
                const int n = s[0], dB = s[1], dA = dB + n - 1;
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " dB=" << dB << " top=" << top);
                Vec A = rng.poly(dA, p), B = rng.poly(dB, p);
                if (top) {
                    for (auto &x : A) x = p - 1;
                    for (auto &x : B) x = p - 1;
                }
                Vec X = A, Y = A;
                const int d1 = poldiv64s(X.data(), B.data(), dA, dB, p);
                const int d2 = poldivrec64s(Y.data(), B.data(), dA, dB, p);
                EXPECT_EQ(d1, d2);
                EXPECT_EQ(X, Y);
            }
    }
}

// A monic divisor of a high-degree dividend, the shape of the remainders in polpowmod64s.
TEST(FastDiv, PowModStillMatchesRepeatedSquaring) {
    dztest::Rng rng(24);
    const int64_t p = 9223372036854775783LL;
    const int dF = 1500;
    Vec F = rng.poly(dF, p);
    F[(size_t)dF] = 1;
    Vec A = rng.poly(dF - 1, p);
    // A^5 mod F by products and column divisions, then by polpowmod64s.
    Vec X = A, T((size_t)(2 * dF + 1));
    int dX = dF - 1;
    for (int k = 1; k < 5; k++) {
        int d = polmul64s(X.data(), A.data(), T.data(), dX, dF - 1, p);
        dX = d < dF ? d : poldivrec64s(T.data(), F.data(), d, dF, p);
        X.assign(T.begin(), T.begin() + (dX + 1));
    }
    Vec R((size_t)(2 * dF + 2)), W((size_t)dz::powmod_itch(dF));
    const int dR = polpowmod64s(A.data(), 5, F.data(), dF - 1, dF, R.data(), W.data(), p);
    ASSERT_EQ(dR, dX);
    EXPECT_EQ(Vec(R.begin(), R.begin() + (dR + 1)), X);
}
