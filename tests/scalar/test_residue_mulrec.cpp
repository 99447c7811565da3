// test_residue_mulrec.cpp: the reciprocal reduction (mulrec64, muladd64s, powmodP64s)
// against hardware division (mul64s, powmod64s) and against plain 128-bit arithmetic, over
// many random operands and moduli.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "support/modarith.h"
#include "support/random.h"

namespace {

typedef unsigned __int128 u128;

int64_t ref_mulmod(int64_t a, int64_t b, int64_t p) { return dztest::mulm(a, b, p); }

int64_t ref_powmod(int64_t a, int64_t n, int64_t p) {
    if (a < 0) a += p;
    int64_t r = 1 % p;
    for (int i = 63; i >= 0; --i) {
        r = ref_mulmod(r, r, p);
        if ((n >> i) & 1) r = ref_mulmod(r, a, p);
    }
    return r;
}

// Fixed moduli on both sides of every threshold, then random odd ones of every size.
std::vector<int64_t> moduli() {
    std::vector<int64_t> ms = {5,
                               997,
                               2147483647LL,        // 2^31 - 1
                               2147483629LL,        // just below 2^31
                               2147483659LL,        // just above 2^31
                               1125899906842597LL,  // near 2^50
                               1125899906842624LL + 1,
                               4611686018427387847LL,  // 2^62 - 57
                               9223372036854775783LL,  // 2^63 - 25
                               9223372036854775807LL}; // 2^63 - 1
    dztest::Rng rng(7);
    for (int bits = 2; bits <= 63; ++bits)
        for (int k = 0; k < 2; ++k) {
            int64_t m = (int64_t)((rng.u64() >> (64 - bits)) | 1);
            if (m < 3) m = 3;
            ms.push_back(m);
        }
    return ms;
}

TEST(MulRec, AgreesWithHardwareDivision) {
    dztest::Rng rng(11);
    for (int64_t p : moduli()) {
        const Reciprocal1 r = recip1(p);
        // The extremes first: p - 1 times p - 1 and the products with 0 and 1.
        const int64_t edge[] = {0, 1, p - 1, p / 2, p - 2 > 0 ? p - 2 : 0};
        for (int64_t a : edge)
            for (int64_t b : edge) {
                ASSERT_EQ(mulrec64(a, b, r), mul64s(a, b, p)) << p << " " << a << " " << b;
                ASSERT_EQ(mul64s(a, b, p), ref_mulmod(a, b, p));
            }
        for (int i = 0; i < 4000; ++i) {
            int64_t a = rng.residue(p), b = rng.residue(p), c = rng.residue(p);
            int64_t want = ref_mulmod(a, b, p);
            ASSERT_EQ(mul64s(a, b, p), want) << p;
            ASSERT_EQ(mulrec64(a, b, r), want) << p << " " << a << " " << b;
            int64_t s = (int64_t)(((u128)(uint64_t)want + (uint64_t)c) % (uint64_t)p);
            ASSERT_EQ(muladd64s(a, b, c, p, r), s) << p << " " << a << " " << b << " " << c;
        }
    }
}

TEST(MulRec, PowersAgreeWithHardwareDivision) {
    dztest::Rng rng(13);
    for (int64_t p : moduli()) {
        const Reciprocal1 r = recip1(p);
        for (int i = 0; i < 300; ++i) {
            // Bases in [-p, p); exponents of every size, small ones included.
            int64_t a = rng.residue(p) - (rng.u64() & 1 ? p : 0);
            int64_t n = (int64_t)(rng.u64() >> (1 + rng.u64() % 63));
            if (i < 8) n = i;
            int64_t want = n == 0 ? 1 : ref_powmod(a, n, p);
            ASSERT_EQ(powmod64s(a, n, p), want) << p << " " << a << " " << n;
            ASSERT_EQ(powmodP64s(a, n, p, r), want) << p << " " << a << " " << n;
        }
        // Fermat for the primes: (p - 1)^(p - 1) = 1 and a^(p - 1) = 1.
        ASSERT_EQ(powmodP64s(p - 1, p - 1, p, r), powmod64s(p - 1, p - 1, p));
    }
    for (int64_t p : dztest::test_primes())
        for (int i = 0; i < 50; ++i) {
            int64_t a = 1 + rng.below(p - 1);
            ASSERT_EQ(powmodP64s(a, p - 1, p, recip1(p)), 1) << p << " " << a;
        }
}

} // namespace
