// test_kernels.cpp: the dot products behind the cubic lifting's interpolation and tree
// convolutions (the exact three-word form and its 52-bit multiply-add forms, forward and
// reversed), against a naive 128-bit sum reduced after every product, on random and on
// extreme words, across the run length of the vector form.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/dot.h"
#include "internal/shift_kernels.h"

namespace {

int64_t naive_dot(const std::vector<int64_t> &A, const std::vector<int64_t> &B, int d, int64_t p) {
    unsigned __int128 s = 0;
    for (int t = 0; t <= d; t++) s = (s + (unsigned __int128)A[(size_t)t] * (uint64_t)B[(size_t)t]) % (uint64_t)p;
    return (int64_t)s;
}

} // namespace

TEST(CubicKernels, DotProductsAgreeWithNaiveSums) {
    std::mt19937_64 g(2024);
    const int64_t primes[] = {
        3, 101, 2147483647LL, 4503599627370449LL /* < 2^52 */, 4611686018427387847LL, 9223372036854775783LL};
    const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 63, 200, 1023, 1024, 1025, 2049, 3000};
    for (int64_t p : primes) {
        const Reciprocal1 r = recip1(p);
        for (int len : lengths)
            for (int kind = 0; kind < 3; kind++) { // random, all p - 1, alternating p - 1 and random
                std::vector<int64_t> A((size_t)len), B((size_t)len);
                for (int t = 0; t < len; t++) {
                    const bool top = kind == 1 || (kind == 2 && t % 2 == 0);
                    A[(size_t)t] = top ? p - 1 : (int64_t)(g() % (uint64_t)p);
                    B[(size_t)t] = top ? p - 1 : (int64_t)(g() % (uint64_t)p);
                }
                const int d = len - 1;
                const int64_t want = naive_dot(A, B, d, p);
                EXPECT_EQ(dz::dot_carry(A.data(), B.data(), d, (uint64_t)p, r), want) << p << " " << len;
#ifdef DZ_DOT_IFMA
                if (dz::have_ifma()) {
                    const int64_t w = dz::dot52_weight((uint64_t)p, r);
                    EXPECT_EQ(dz::dot52(A.data(), B.data(), d, (uint64_t)p, r, w), want)
                        << p << " " << len << " kind " << kind;
                    // The reversed form reads B from its last word down.
                    std::vector<int64_t> R(B.rbegin(), B.rend());
                    EXPECT_EQ(dz::dot52_rev(A.data(), R.data() + d, d, (uint64_t)p, r, w), want)
                        << p << " " << len << " kind " << kind;
                }
#endif
            }
    }
}

// The pass of additions of the Taylor shift, on the widest lanes the processor has, gives
// the words of the portable loop: widths around the lane counts, rows at a larger stride,
// residues up to p - 1 (where a + b passes 2^63).
TEST(CubicKernels, ShiftPassSameAsPortable) {
    std::mt19937_64 g(77);
    const int64_t primes[] = {2, 7, 1000003, 4611686018427387847LL, 9223372036854775783LL};
    for (int64_t p : primes)
        for (int width : {1, 3, 4, 7, 8, 9, 16, 31, 32, 33})
            for (int dy : {0, 1, 2, 9, 40}) {
                const int64_t stride = width + (width % 3); // some rows with a gap after them
                std::vector<int64_t> A((size_t)(stride * (dy + 1)));
                for (size_t i = 0; i < A.size(); i++) A[i] = i % 5 == 0 ? p - 1 : (int64_t)(g() % (uint64_t)p);
                std::vector<int64_t> B = A;
                dz::shift_by_one_portable(A.data(), width, stride, dy, p);
                dz::shift_by_one_block(B.data(), width, stride, dy, p);
                EXPECT_EQ(A, B) << "p " << p << " width " << width << " dy " << dy;
            }
}

// shift_y against the definition: row k of A(x, y + alpha) is sum_j binom(j, k) alpha^(j-k)
// row j of A, formed with exact 128-bit products.
TEST(CubicKernels, ShiftMatchesBinomialSums) {
    std::mt19937_64 g(78);
    const int64_t primes[] = {101, 4611686018427387847LL, 9223372036854775783LL};
    for (int64_t p : primes)
        for (int dx : {0, 5, 31, 32, 40})
            for (int dy : {1, 3, 17}) {
                const int64_t row = dx + 1;
                std::vector<int64_t> A((size_t)(row * (dy + 1)));
                for (auto &w : A) w = (int64_t)(g() % (uint64_t)p);
                const int64_t alpha = 1 + (int64_t)(g() % (uint64_t)(p - 1));
                auto mul = [p](int64_t a, int64_t b) {
                    return (int64_t)((unsigned __int128)a * (uint64_t)b % (uint64_t)p);
                };
                // binom(j, k) alpha^(j - k) mod p, by Pascal's rule on the scaled terms.
                std::vector<std::vector<int64_t>> C((size_t)dy + 1, std::vector<int64_t>((size_t)dy + 1, 0));
                for (int j = 0; j <= dy; j++) {
                    C[(size_t)j][(size_t)j] = 1;
                    for (int k = 0; k < j; k++)
                        C[(size_t)j][(size_t)k] =
                            (int64_t)(((unsigned __int128)mul(C[(size_t)j - 1][(size_t)k], alpha) +
                                       (k >= 1 ? C[(size_t)j - 1][(size_t)k - 1] : 0)) %
                                      (uint64_t)p);
                }
                std::vector<int64_t> want(A.size(), 0);
                for (int k = 0; k <= dy; k++)
                    for (int j = k; j <= dy; j++)
                        for (int i = 0; i <= dx; i++) {
                            int64_t &w = want[(size_t)(k * row + i)];
                            w = (int64_t)(((unsigned __int128)w +
                                           mul(C[(size_t)j][(size_t)k], A[(size_t)(j * row + i)])) %
                                          (uint64_t)p);
                        }
                std::vector<int64_t> W((size_t)(32 * (dy + 1)));
                dz::cubic_shift_y(A.data(), dx, dy, alpha, W.data(), p);
                EXPECT_EQ(A, want) << "p " << p << " dx " << dx << " dy " << dy;
            }
}

// FastEval's even and odd parts at up to eight points at once (a lane each, the powers by
// columns at a stride) against naive sums, for rows of every parity and short and long rows.
TEST(CubicKernels, EvenOddLanesAgreeWithNaiveSums) {
#ifdef DZ_DOT_IFMA
    if (!dz::have_ifma()) GTEST_SKIP() << "no IFMA on this processor";
    std::mt19937_64 g(91);
    const int64_t primes[] = {5, 1000003, 4611686018427387847LL, 9223372036854775783LL};
    for (int64_t p : primes) {
        const Reciprocal1 pr = recip1(p);
        const int64_t w104 = dz::dot52_weight((uint64_t)p, pr);
        for (int d : {0, 1, 2, 7, 10, 25, 100, 2100})
            for (int lanes : {1, 3, 8}) {
                const int64_t stride = lanes + 5, pairs = d / 2 + 1;
                std::vector<int64_t> r((size_t)d + 1), W((size_t)(pairs * stride));
                for (auto &v : r) v = g() % 4 == 0 ? p - 1 : (int64_t)(g() % (uint64_t)p);
                for (auto &v : W) v = g() % 4 == 0 ? p - 1 : (int64_t)(g() % (uint64_t)p);
                int64_t E[8], O[8];
                dz::dot52_even_odd_lanes(r.data(), d, W.data(), stride, lanes, (uint64_t)p, pr, w104, E, O);
                for (int l = 0; l < lanes; l++) {
                    unsigned __int128 e = 0, o = 0;
                    for (int i = 0; 2 * i <= d; i++) {
                        const uint64_t w = (uint64_t)W[(size_t)(i * stride + l)];
                        e = (e + (unsigned __int128)(uint64_t)r[(size_t)(2 * i)] * w) % (uint64_t)p;
                        if (2 * i + 1 <= d)
                            o = (o + (unsigned __int128)(uint64_t)r[(size_t)(2 * i + 1)] * w) % (uint64_t)p;
                    }
                    EXPECT_EQ(E[l], (int64_t)e) << p << " d " << d << " lane " << l;
                    EXPECT_EQ(O[l], (int64_t)o) << p << " d " << d << " lane " << l;
                }
            }
    }
#else
    GTEST_SKIP() << "no IFMA kernels in this build";
#endif
}
