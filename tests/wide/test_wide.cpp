// test_wide.cpp: the 128- and 256-bit primitives, at their carry and borrow edges and
// against plain unsigned __int128 arithmetic and a 32-bit-digit schoolbook product.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dizida2.h"
#include "support/random.h"
#include "wide/wide_reference.h"

namespace {

// Runs the wide-integer routines on hand-picked operands and on random ones, and compares each
// result word by word with a value computed independently. Numbers are arrays of 64-bit words,
// lowest word first, and join turns two such words into a u128. Random operands come from word;
// expected values come from native u128 arithmetic at 128 bits, and from ref_mul and ref_add at
// 256 bits. Many routines update their first argument in place, so the tests reload it before a
// call unless they mean to chain results.
typedef unsigned __int128 u128;
typedef std::array<uint64_t, 4> W4;
const uint64_t M = ~(uint64_t)0;

u128 join(uint64_t lo, uint64_t hi) { return ((u128)hi << 64) | lo; }

// The 256-bit product of two 128-bit numbers given as two words each.
W4 ref_mul(const uint64_t *A, const uint64_t *B) { return widetest::ref_mul(join(A[0], A[1]), join(B[0], B[1])); }

// X + Y and X - Y mod 2^256 as two 128-bit halves.
W4 ref_add(const W4 &X, const W4 &Y, bool sub) {
    u128 lo_x = join(X[0], X[1]), hi_x = join(X[2], X[3]);
    u128 lo_y = join(Y[0], Y[1]), hi_y = join(Y[2], Y[3]);
    u128 lo, hi;
    if (!sub) {
        lo = lo_x + lo_y;
        // An unsigned sum that wrapped is smaller than either operand, so the comparison yields
        // the carry into the upper half: all ones plus 1 gives lo = 0 < lo_x, hence carry 1.
        hi = hi_x + hi_y + (lo < lo_x);
    } else {
        lo = lo_x - lo_y;
        // The borrow is read from the operands: the lower half wraps exactly when lo_x < lo_y.
        hi = hi_x - hi_y - (lo_x < lo_y);
    }
    return {(uint64_t)lo, (uint64_t)(lo >> 64), (uint64_t)hi, (uint64_t)(hi >> 64)};
}

// A random word with a bias toward 0, 1, 2^64 - 1 and short values.
uint64_t word(dztest::Rng &rng) {
    // Four of the eight outcomes are special, so about half the words are plain random ones.
    switch (rng.u64() % 8) {
    case 0: return 0;
    case 1: return M;
    case 2: return rng.u64() % 4;
    // The shift stays within 0 to 63, since shifting a 64-bit word by 64 is undefined.
    case 3: return rng.u64() >> (rng.u64() % 64);
    default: return rng.u64();
    }
}

TEST(Wide128, CarryAndBorrowEdges) {
    // Operands and result are low word first: {0, 1} - {1, 0} is 2^64 - 1, that is {M, 0}.
    struct Case {
        uint64_t x0, x1, y0, y1;
        bool sub;
        uint64_t r0, r1;
    } cases[] = {
        {M, 0, 1, 0, false, 0, 1},
        {M, M, 1, 0, false, 0, 0},
        {0, 1, 1, 0, true, M, 0},
        {0, 0, 1, 0, true, M, M},
        {5, 7, 5, 7, true, 0, 0},
    };
    for (const Case &c : cases) {
        uint64_t X[2] = {c.x0, c.x1};
        const uint64_t Y[2] = {c.y0, c.y1};
        if (c.sub)
            sub128(X, Y);
        else
            add128(X, Y);
        EXPECT_EQ(X[0], c.r0);
        EXPECT_EQ(X[1], c.r1);
    }
}

TEST(Wide128, AgreesWithInt128) {
    dztest::Rng rng(21);
    for (int i = 0; i < 20000; ++i) {
        uint64_t x0 = word(rng), x1 = word(rng), y0 = word(rng), y1 = word(rng);
        uint64_t a = word(rng), b = word(rng);
        u128 x = join(x0, x1), y = join(y0, y1), ab = (u128)a * b;
        uint64_t X[2], Y[2] = {y0, y1};
        X[0] = x0, X[1] = x1, add128(X, Y);
        ASSERT_EQ(join(X[0], X[1]), x + y);
        X[0] = x0, X[1] = x1, sub128(X, Y);
        ASSERT_EQ(join(X[0], X[1]), x - y);
        // X still holds the previous difference here, so a product that accumulated instead of
        // overwriting would fail.
        mul128(X, a, b);
        ASSERT_EQ(join(X[0], X[1]), ab);
        X[0] = x0, X[1] = x1, fma128(X, a, b);
        ASSERT_EQ(join(X[0], X[1]), x + ab);
        X[0] = x0, X[1] = x1, fms128(X, a, b);
        ASSERT_EQ(join(X[0], X[1]), x - ab);
        // div128 and mulmod64 within their bounds: X[1] < d, a*b < d*2^64.
        uint64_t d = word(rng);
        if (d == 0) d = 1;
        // Reducing the high word below d keeps the quotient within one word.
        X[0] = x0, X[1] = x1 % d;
        u128 n = join(X[0], X[1]);
        div128(X, d);
        ASSERT_EQ(X[0], (uint64_t)(n / d));
        ASSERT_EQ(X[1], (uint64_t)(n % d));
        uint64_t a_below = a % d;
        ASSERT_EQ(mulmod64(a_below, b, d), (uint64_t)((u128)a_below * b % d));
    }
}

TEST(Wide128, DivisionEdge) {
    uint64_t X[2] = {5, 1};
    div128(X, 2);
    // The dividend is 2^64 + 5, so halving gives 2^63 + 2 with remainder 1.
    EXPECT_EQ(X[0], ((uint64_t)1 << 63) + 2);
    EXPECT_EQ(X[1], 1u);
    EXPECT_EQ(mulmod64(M, M, M), 0u);
    EXPECT_EQ(mulmod64(M - 1, M - 1, M), 1u);
}

TEST(Wide256, ProductAndBorrowEdges) {
    const uint64_t A[2] = {M, M};
    uint64_t X[4];
    mul256(X, A, A);
    // (2^128 - 1)^2 = 2^256 - 2^129 + 1: the lower half is 1 and the upper half 2^128 - 2.
    EXPECT_EQ(W4({X[0], X[1], X[2], X[3]}), W4({1, 0, M - 1, M}));
    mul256i(X, M, M, M, M);
    EXPECT_EQ(W4({X[0], X[1], X[2], X[3]}), W4({1, 0, M - 1, M}));
    const uint64_t one[2] = {1, 0};
    uint64_t Z[4] = {0, 0, 0, 0};
    // 0 - 1*1 borrows through all four words; the fma256 below starts from that result and must
    // carry all the way back to zero.
    fms256(Z, one, one);
    EXPECT_EQ(W4({Z[0], Z[1], Z[2], Z[3]}), W4({M, M, M, M}));
    fma256(Z, one, one);
    EXPECT_EQ(W4({Z[0], Z[1], Z[2], Z[3]}), W4({0, 0, 0, 0}));
    uint64_t S[4] = {M, M, M, M};
    const uint64_t Y[4] = {1, 0, 0, 0};
    add256(S, Y);
    EXPECT_EQ(W4({S[0], S[1], S[2], S[3]}), W4({0, 0, 0, 0}));
    sub256(S, Y);
    EXPECT_EQ(W4({S[0], S[1], S[2], S[3]}), W4({M, M, M, M}));
}

TEST(Wide256, AgreesWithReference) {
    dztest::Rng rng(22);
    for (int i = 0; i < 20000; ++i) {
        W4 x, y;
        for (auto &w : x) w = word(rng);
        for (auto &w : y) w = word(rng);
        const uint64_t A[2] = {word(rng), word(rng)}, B[2] = {word(rng), word(rng)};
        const W4 ab = ref_mul(A, B);
        W4 X = x;
        add256(X.data(), y.data());
        ASSERT_EQ(X, ref_add(x, y, false));
        X = x;
        sub256(X.data(), y.data());
        ASSERT_EQ(X, ref_add(x, y, true));
        mul256(X.data(), A, B);
        ASSERT_EQ(X, ab);
        mul256i(X.data(), A[0], A[1], B[0], B[1]);
        ASSERT_EQ(X, ab);
        X = x;
        fma256(X.data(), A, B);
        ASSERT_EQ(X, ref_add(x, ab, false));
        X = x;
        fms256(X.data(), A, B);
        ASSERT_EQ(X, ref_add(x, ab, true));
    }
}

} // namespace
