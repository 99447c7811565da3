// test_interp.cpp: Lagrange tables (full and folded), their evaluation, and the two
// dot-product kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "bivar/itch.h"
#include "bivar/naive.h"
#include "dizida2.h"
#include "support/random.h"

namespace {

// The symmetric points of degree d: 0, 1, p-1, 2, p-2, ..., with the unpaired point
// (d+1)/2 last for odd d.
std::vector<int64_t> symmetric(int d, int64_t p) {
    std::vector<int64_t> X((size_t)d + 1);
    X[0] = 0;
    for (int i = 1; 2 * i <= d; i++) {
        X[2 * i - 1] = i;
        X[2 * i] = p - i;
    }
    if (d & 1) X[d] = (d + 1) / 2;
    return X;
}

size_t setup_ws(int d) { return (size_t)dz::interp_setup_itch(d); }

// Runs setup and evaluation with exactly sized arrays; returns the coefficients.
std::vector<int64_t> interpolate(const std::vector<int64_t> &X, const std::vector<int64_t> &V, int d, int64_t p,
                                 int64_t *counter, std::vector<int64_t> *table = nullptr) {
    std::vector<int64_t> L((size_t)(d + 1) * (d + 1)), W(setup_ws(d)), C((size_t)d + 1);
    LagInterpSetup(L.data(), X.data(), d, W.data(), (uint64_t)p);
    std::vector<int64_t> We((size_t)dz::interp_eval_itch(d));
    LagInterpEval(L.data(), V.data(), C.data(), d, We.data(), (uint64_t)p, counter);
    if (table) *table = L;
    return C;
}

const int64_t kPrimes[] = {997, 2147483647LL, 1125899906842597LL /* below 2^50 */,
                           1125899906842679LL /* above 2^50 */, 4611686018427387847LL, 9223372036854775783LL};

TEST(LagInterp, SmallTables) {
    int64_t cnt = 0;
    // d = 0: the table is the word 1 and the value is the coefficient.
    std::vector<int64_t> T;
    EXPECT_EQ(interpolate({0}, {5}, 0, 7, &cnt, &T), std::vector<int64_t>({5}));
    EXPECT_EQ(T[0], 1);
    // d = 1, points 0 and a: rows (1, 0) and (-1/a, 1/a).
    const int64_t p = 997, a = 10, ia = modinv64s(a, p);
    std::vector<int64_t> C = interpolate({0, a}, {7, 100}, 1, p, &cnt, &T);
    EXPECT_EQ(T, std::vector<int64_t>({1, 0, p - ia, ia}));
    EXPECT_EQ(C[0], 7);
    EXPECT_EQ(C[1], naive::mul(93, ia, p));
    // p = 7, d = 2, points 0, 1, 6: folded table 1, 6, 4, 0, 4; values of 3 + 2x + 5x^2.
    C = interpolate({0, 1, 6}, {3, 3, 6}, 2, 7, &cnt, &T);
    EXPECT_EQ(std::vector<int64_t>(T.begin(), T.begin() + 5), std::vector<int64_t>({1, 6, 4, 0, 4}));
    EXPECT_EQ(C, std::vector<int64_t>({3, 2, 5}));
}

// Random polynomials of degree <= d, evaluated at the points and interpolated back, for
// every d up to 61, on both sides of 2^50; odd d also with random distinct points.
TEST(LagInterp, RoundTrip) {
    dztest::Rng rng(4);
    for (int64_t p : kPrimes)
        for (int d = 0; d <= 61; d++) {
            std::vector<int64_t> f = rng.vec(d + 1, p);
            if (d % 5 == 0)
                for (auto &c : f) c = p - 1;
            std::vector<std::vector<int64_t>> pointsets = {symmetric(d, p)};
            if (d & 1) {
                std::set<int64_t> seen = {0};
                std::vector<int64_t> X = {0};
                while ((int)X.size() <= d) {
                    int64_t x = rng.below(p);
                    if (seen.insert(x).second) X.push_back(x);
                }
                pointsets.push_back(X);
            }
            for (const auto &X : pointsets) {
                std::vector<int64_t> V((size_t)d + 1);
                for (int k = 0; k <= d; k++) V[(size_t)k] = naive::eval(f, X[(size_t)k], p);
                int64_t cnt = 0;
                EXPECT_EQ(interpolate(X, V, d, p, &cnt), f) << "p=" << p << " d=" << d;
                EXPECT_EQ(cnt, (d & 1) ? 0 : 1);
            }
        }
}

// Small integer coefficients come back the same whichever kernel the modulus selects.
TEST(LagInterp, KernelChoiceInvisible) {
    const std::vector<int64_t> f = {3, 0, 1, 4, 1, 5, 9, 2, 6};
    for (int d : {8, 9}) {
        std::vector<int64_t> g = f;
        g.resize((size_t)d + 1, 0);
        for (int64_t p : {1125899906842597LL, 1125899906842679LL}) {
            std::vector<int64_t> X = symmetric(d, p), V((size_t)d + 1);
            for (int k = 0; k <= d; k++) V[(size_t)k] = naive::eval(g, X[(size_t)k], p);
            int64_t cnt = 0;
            EXPECT_EQ(interpolate(X, V, d, p, &cnt), g);
        }
    }
}

// The table built step by step as the routine was first written: P by products with the
// linear factors, each row a quotient of P scaled by the inverse of its product of
// differences, then the transposition or the folding. All (d+1)^2 words of L are compared,
// also for points that coincide modulo a small p (rows of zeros where the product of
// differences vanishes) and for even d with points that are not paired.
std::vector<int64_t> reference_table(const std::vector<int64_t> &X, int d, int64_t p) {
    const int n = d + 1;
    std::vector<int64_t> L((size_t)n * n), P((size_t)d + 2, 0), Q((size_t)n);
    P[1] = 1;
    for (int i = 1; i <= d; i++) { // P = P*(x - X[i]), P of degree i
        int64_t na = X[(size_t)i] == 0 ? 0 : p - X[(size_t)i];
        P[(size_t)i + 1] = P[(size_t)i];
        for (int k = i; k >= 1; k--) P[(size_t)k] = naive::add(P[(size_t)k - 1], naive::mul(na, P[(size_t)k], p), p);
        P[0] = naive::mul(na, P[0], p);
    }
    for (int j = 0; j <= d; j++) {
        int64_t q = P[(size_t)d + 1];
        Q[(size_t)d] = q;
        for (int k = d; k >= 1; k--) {
            q = naive::add(P[(size_t)k], naive::mul(X[(size_t)j], q, p), p);
            Q[(size_t)k - 1] = q;
        }
        int64_t h = 1;
        for (int k = 0; k <= d; k++)
            if (k != j) h = naive::mul(h, naive::sub(X[(size_t)j], X[(size_t)k], p), p);
        int64_t hinv = modinv64s(h, p);
        for (int k = 0; k <= d; k++) L[(size_t)j * n + k] = naive::mul(Q[(size_t)k], hinv, p);
    }
    if (d & 1) {
        for (int k = 0; k < n; k++)
            for (int l = 0; l < k; l++) std::swap(L[(size_t)l * n + k], L[(size_t)k * n + l]);
        return L;
    }
    const int b = d / 2;
    const size_t half = (size_t)b * (b + 1);
    std::vector<int64_t> T(2 * half + 1, 0);
    T[0] = L[0];
    for (int m = 0; m < b; m++) {
        T[1 + (size_t)m * (b + 1)] = L[(size_t)2 * m + 2];
        T[1 + half + (size_t)m * (b + 1)] = L[(size_t)2 * m + 1];
        for (int q = 0; q < b; q++) {
            T[1 + (size_t)m * (b + 1) + q + 1] = L[(size_t)(2 * q + 1) * n + 2 * m + 2];
            T[1 + half + (size_t)m * (b + 1) + q + 1] = L[(size_t)(2 * q + 1) * n + 2 * m + 1];
        }
    }
    std::copy(T.begin(), T.end(), L.begin());
    return L;
}

TEST(LagInterp, TableWordForWord) {
    dztest::Rng rng(17);
    std::vector<int64_t> primes = {2, 3, 5, 7, 11, 13, 997};
    primes.insert(primes.end(), std::begin(kPrimes), std::end(kPrimes));
    for (int64_t p : primes)
        for (int d = 0; d <= 41; d++) {
            std::vector<std::vector<int64_t>> pointsets;
            std::vector<int64_t> X = symmetric(d, p);
            for (auto &x : X) x = x % p < 0 ? x % p + p : x % p; // small p: the points coincide
            pointsets.push_back(X);
            std::vector<int64_t> Y((size_t)d + 1, 0); // random points after 0, distinct or not
            for (int k = 1; k <= d; k++) Y[(size_t)k] = rng.below(p);
            pointsets.push_back(Y);
            if (d % 2 == 0 && d >= 2) { // paired, but not the integers 1, 2, ...
                std::vector<int64_t> Z((size_t)d + 1, 0);
                for (int g = 1; 2 * g <= d; g++) {
                    Z[(size_t)2 * g - 1] = rng.below(p);
                    Z[(size_t)2 * g] = Z[(size_t)2 * g - 1] == 0 ? 0 : p - Z[(size_t)2 * g - 1];
                }
                pointsets.push_back(Z);
            }
            for (const auto &P : pointsets) {
                std::vector<int64_t> L((size_t)(d + 1) * (d + 1)), W(setup_ws(d));
                LagInterpSetup(L.data(), P.data(), d, W.data(), (uint64_t)p);
                ASSERT_EQ(L, reference_table(P, d, p)) << "p=" << p << " d=" << d;
            }
        }
}

int64_t naive_dot(const std::vector<int64_t> &A, const std::vector<int64_t> &B, int d, int64_t p) {
    int64_t s = 0;
    for (int i = 0; i <= d; i++) s = naive::add(s, naive::mul(A[(size_t)i], B[(size_t)i], p), p);
    return s;
}

TEST(DotProduct, BothKernelsAgreeWithReference) {
    dztest::Rng rng(9);
    for (int64_t p : kPrimes)
        for (int d = 0; d <= 40; d++) {
            std::vector<int64_t> A = rng.vec(d + 1, p), B = rng.vec(d + 1, p);
            if (d % 7 == 0) A.assign((size_t)d + 1, p - 1), B.assign((size_t)d + 1, p - 1);
            int64_t want = naive_dot(A, B, d, p);
            EXPECT_EQ(DotProductP(A.data(), B.data(), d, (uint64_t)p), want);
            if (p < (1LL << 50)) {
                EXPECT_EQ(DotProduct(A.data(), B.data(), d, (uint64_t)p), want);
            }
        }
}

// Thousands of products of p - 1 near 2^63: (p-1)^2 = 1 mod p, so the sum is the count.
TEST(DotProduct, LongSumsNearTwoToThe63) {
    dztest::Rng rng(2);
    for (int64_t p : {9223372036854775783LL, 4611686018427387847LL}) {
        for (int n : {1, 2, 3, 1000, 4999, 5000, 20001}) {
            std::vector<int64_t> A((size_t)n, p - 1);
            EXPECT_EQ(DotProductP(A.data(), A.data(), n - 1, (uint64_t)p), n);
        }
        std::vector<int64_t> A = rng.vec(7777, p), B = rng.vec(7777, p);
        EXPECT_EQ(DotProductP(A.data(), B.data(), 7776, (uint64_t)p), naive_dot(A, B, 7776, p));
    }
    // The exact kernel over 2^20 products of p - 1 just below 2^50.
    const int64_t p = 1125899906842597LL;
    std::vector<int64_t> A((size_t)1 << 20, p - 1);
    EXPECT_EQ(DotProduct(A.data(), A.data(), (1 << 20) - 1, (uint64_t)p), 1 << 20);
}

} // namespace
