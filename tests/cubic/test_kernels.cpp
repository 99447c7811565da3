// test_kernels.cpp: the dot products behind the cubic lifting's interpolation and tree
// convolutions (the exact three-word form and its 52-bit multiply-add forms, forward and
// reversed), against a naive 128-bit sum reduced after every product, on random and on
// extreme words, across the run length of the vector form.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dizida2.h"
#include "internal/dot.h"

namespace {

int64_t naive_dot(const std::vector<int64_t> &A, const std::vector<int64_t> &B, int d, int64_t p) {
    unsigned __int128 s = 0;
    for (int t = 0; t <= d; t++) s = (s + (unsigned __int128)A[(size_t)t] * (uint64_t)B[(size_t)t]) % (uint64_t)p;
    return (int64_t)s;
}

} // namespace

TEST(CubicKernels, DotProductsAgreeWithNaiveSums) {
    std::mt19937_64 g(2024);
    const int64_t primes[] = {3, 101, 2147483647LL, 4503599627370449LL /* < 2^52 */, 4611686018427387847LL,
                              9223372036854775783LL};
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
