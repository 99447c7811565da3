// Residue arithmetic, the one-word reciprocal, powers, inverses, the generator and the
// small integer helpers.
#include <gtest/gtest.h>

#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"

namespace {

// So close to INT64_MAX that the sum of two residues no longer fits a signed word, and INT64_MAX
// itself reduces to just 24.
const int64_t P63 = 9223372036854775783LL; // 2^63 - 25

// Each operation is tried where it must wrap: p - 1 plus p - 1 gives 2p - 2, hence p - 2, and for
// the primes near 2^63 that sum overflows int64_t unless the routine avoids forming it as a signed
// word.
TEST(Residue, AddSubNegAtTheEdges) {
    for (int64_t p : dztest::test_primes()) {
        EXPECT_EQ(add64s(p - 1, 1, p), 0);
        EXPECT_EQ(add64s(p - 1, p - 1, p), p - 2);
        EXPECT_EQ(sub64s(0, 1, p), p - 1);
        EXPECT_EQ(sub64s(p - 1, p - 1, p), 0);
        EXPECT_EQ(neg64s(0, p), 0);
        EXPECT_EQ(neg64s(1, p), p - 1);
    }
}

TEST(Residue, Mod) {
    // Results must lie in [0, p) even for a negative dividend: -15 = -3*7 + 6 gives 6, where the
    // C++ operator % would give -1.
    struct { int64_t a, p, want; } cases[] = {
        {-1, 7, 6}, {-7, 7, 0}, {7, 7, 0}, {15, 7, 1}, {-15, 7, 6}, {3, 7, 3},
        {INT64_MIN, P63, (int64_t)(((__int128)INT64_MIN % P63 + P63) % P63)},
        {INT64_MAX, P63, INT64_MAX - P63},
    };
    for (auto &c : cases) EXPECT_EQ(mod64s(c.a, c.p), c.want) << c.a << " mod " << c.p;
}

TEST(Residue, ModInv) {
    // The argument need not be reduced: 7 is 2 modulo 5 and 2*3 = 6 = 1, so the answer is 3. A
    // result of 0 means there is no inverse, as for 3 modulo 6. Modulus 0 is accepted, with 1 as
    // its own inverse.
    struct { int64_t a, m, want; } cases[] = {
        {7, 5, 3}, {3, 6, 0}, {0, 5, 0}, {0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {1, 7, 1},
    };
    for (auto &c : cases) EXPECT_EQ(modinv64s(c.a, c.m), c.want) << c.a << " mod " << c.m;
    dztest::Rng rng(7);
    for (int64_t p : dztest::test_primes())
        for (int it = 0; it < 200; it++) {
            // Draws from [1, p - 1], because 0 has no inverse and would break the product check.
            int64_t a = 1 + rng.below(p - 1);
            EXPECT_EQ(mul64s(a, modinv64s(a, p), p), 1);
        }
}

TEST(Residue, Powers) {
    for (int64_t p : dztest::test_primes()) {
        // n = 0 is tested first: 1 for every base, 0 and the negative ones included.
        for (int64_t a : {-p, (int64_t)-1, (int64_t)0, (int64_t)1, p - 1}) {
            EXPECT_EQ(powmod64s(a, 0, p), 1) << a;
            EXPECT_EQ(powmodP64s(a, 0, p, recip1(p)), 1) << a;
        }
        EXPECT_EQ(powmod64s(-1, 1, p), p - 1);
        // A negative exponent counts as exponent 0 and gives 1; it does not ask for an inverse.
        EXPECT_EQ(powmod64s(2, -3, p), 1);
        Reciprocal1 r = recip1(p);
        EXPECT_EQ(powmodP64s(-1, 1, p, r), p - 1);
        EXPECT_EQ(powmodP64s(5 % p, 0, p, r), 1);
        EXPECT_EQ(powmodP64s(2 % p, -3, p, r), 1);
    }
    // 2^10 = 1024 = 997 + 27.
    EXPECT_EQ(powmod64s(2, 10, 997), 27);
    EXPECT_EQ(powmodP64s(2, 10, 997, recip1(997)), 27);
    // Fermat for a base in [-p, 0) as well as in [0, p).
    dztest::Rng rng(11);
    for (int64_t p : dztest::test_primes())
        for (int it = 0; it < 50; it++) {
            int64_t a = 1 + rng.below(p - 1);
            EXPECT_EQ(powmod64s(a, p - 1, p), 1);
            EXPECT_EQ(powmodP64s(a - p, p - 1, p, recip1(p)), 1);
        }
}

TEST(Reciprocal, WorkedRecords) {
    // 5 has 61 leading zero bits in a 64-bit word, so the divisor is shifted left by 61 to set its
    // top bit. The expected v is floor((2^128 - 1) / d) - 2^64 for that shifted d.
    Reciprocal1 r = recip1(5);
    EXPECT_EQ(r.shift, 61u);
    EXPECT_EQ(r.v, 3 * (UINT64_MAX / 5));
    EXPECT_EQ(r.d0, 5ULL << 61);
    EXPECT_EQ(r.d1, 5ULL << 61);
    // Here one bit of shift is enough: 2*(2^63 - 25) = 2^64 - 50, which as an unsigned word is 0 -
    // 50.
    r = recip1(P63);
    EXPECT_EQ(r.shift, 1u);
    EXPECT_EQ(r.v, 50u);
    EXPECT_EQ(r.d0, (uint64_t)0 - 50);
    EXPECT_EQ(r.d1, (uint64_t)0 - 50);
}

TEST(Reciprocal, ExhaustiveSmallModuli) {
    // The moduli are small enough to try all pairs, and a*b stays below 997^2, so the plain 64-bit
    // product is an exact reference.
    for (int64_t p : {2, 3, 5, 997}) {
        Reciprocal1 r = recip1(p);
        for (int64_t a = 0; a < p; a++)
            for (int64_t b = 0; b < p; b++) ASSERT_EQ(mulrec64(a, b, r), (a * b) % p);
    }
}

TEST(Reciprocal, ZeroModulusStops) {
    // The routine ends the process, so it has to run in a child, or the whole test program would
    // stop with it.
    auto res = dztest::run_in_child([] { recip1(0); });
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "division by zero\n");
}

TEST(Random, WorkedSequence) {
    seed = 1;
    // Modulo 2^64 the powers of this multiplier are (2^32 + 1)^m = m*2^32 + 1, so the states can
    // be written down by hand. The expected seed after call k has m = 2k, two steps per call.
    mult = (1ULL << 32) + 1;
    for (int64_t k = 1; k <= 5; k++) {
        int64_t n = 1000003;
        // The two high halves, 2k - 1 and 2k, are joined with a shift of 31. For k = 1 the word is
        // 2^31 + 2 = 2147483650, which is 477209 modulo 1000003.
        int64_t w = (2 * k - 1) * (1LL << 31) + 2 * k;
        EXPECT_EQ(rand64s(n), w % n);
        EXPECT_EQ(seed, (uint64_t)(2 * k) * (1ULL << 32) + 1);
    }
    // Zero is a fixed point of a multiplicative generator: the state stays 0 and so does the
    // output.
    seed = 0;
    mult = 6364136223846793003ULL;
    EXPECT_EQ(rand64s(17), 0);
    EXPECT_EQ(seed, 0u);
}

TEST(Random, RangeAndMixing) {
    // The generator's state is global, and a state of 0 left behind by another test would yield
    // nothing but zeros.
    seed = 1;
    mult = 6364136223846793003ULL;
    int64_t seen[7] = {0};
    for (int i = 0; i < 7000; i++) {
        int64_t v = rand64s(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen[v]++;
    }
    // An even spread would put 1000 of the 7000 draws on each value; 700 leaves room for chance.
    for (int64_t c : seen) EXPECT_GT(c, 700);
}

TEST(Helpers, MinMaxLog2Ceil2) {
    EXPECT_EQ(min32s(-3, 2), -3);
    EXPECT_EQ(max32s(-3, 2), 2);
    // Rounded up: 2^40 gives 40 and 2^40 + 1 gives 41. Everything up to 1, negatives included,
    // gives 0.
    struct { int64_t n; int want; } logs[] = {
        {INT64_MIN, 0}, {-5, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3},
        {1LL << 40, 40}, {(1LL << 40) + 1, 41}, {1LL << 62, 62}, {(1LL << 62) + 1, 63}, {INT64_MAX, 63},
    };
    for (auto &c : logs) EXPECT_EQ(log2N(c.n), c.want) << c.n;
    // Half of n rounded up, except that 1 gives 0 and not 1.
    struct { int64_t n, want; } halves[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}, {8, 4}};
    for (auto &c : halves) EXPECT_EQ(ceil2(c.n), c.want) << c.n;
}

// The values are read at run time, so this also needs that no test run earlier in the same process
// has written to them.
TEST(Globals, ExportedDataStartAtZero) {
    EXPECT_EQ(CNTR, 0);
    EXPECT_EQ(__int128zero, 0);
    EXPECT_EQ(__int128junk, 0);
    EXPECT_EQ(assert_UINT64_size, 0);
}

} // namespace
