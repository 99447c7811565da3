// test_divide.cpp: division by invariant divisors. The reciprocal routines (recip2,
// rec128, rec256, mulrec128, mulrec128i) against the long division (div256, div256i,
// mulmod128, mulmod128i, _div42) and both against a bit-by-bit shift-and-subtract
// division written here, over many operands and divisors of every shape; and the fatal
// stops on divisors outside the routines' domains.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"
#include "wide/divide.h"
#include "wide/wide_reference.h"

namespace {

typedef unsigned __int128 u128;
typedef std::array<uint64_t, 4> W4;
const uint64_t M = ~(uint64_t)0;

u128 join(uint64_t lo, uint64_t hi) { return ((u128)hi << 64) | lo; }

// Shift-and-subtract division of a 256-bit N by a non-zero 128-bit D: the 256-bit quotient
// and the remainder.
void ref_div(const W4 &N, u128 D, W4 *Q, u128 *R) {
    W4 q = {0, 0, 0, 0};
    u128 r = 0;
    for (int i = 255; i >= 0; --i) {
        bool top = r >> 127;
        r = (r << 1) | ((N[(size_t)i / 64] >> (i % 64)) & 1);
        if (top || r >= D) {
            r -= D;
            q[(size_t)i / 64] |= (uint64_t)1 << (i % 64);
        }
    }
    *Q = q;
    *R = r;
}

using widetest::ref_mul;

u128 ref_mulmod(u128 a, u128 b, u128 d) {
    W4 q;
    u128 r;
    ref_div(ref_mul(a, b), d, &q, &r);
    return r;
}

// Divisors with these high words make the last correction of the reciprocal meet equal
// high words (p = d1) with t0 < d0; there the high words alone would give v one too small.
const uint64_t kEqualHighWords[][2] = {
    {0x9aa6c72e31a43f55ULL, 0x873661e6bf22f0b5ULL},
    {0xd5f6156f17fa9fbfULL, 0x916052b45cc21aa2ULL},
    {0xd51cb7894d7de1a3ULL, 0x852e7848757a1270ULL},
    {0xd9df72a052e67924ULL, 0x92dc60a86857f007ULL},
};

// Two-word divisors (d_hi != 0) of every shape: top bit set or not, d_hi small or near
// 2^31, 2^50 and 2^63, powers of two, all ones, and the reciprocal edge cases above.
std::vector<u128> two_word_divisors(dztest::Rng &rng) {
    std::vector<u128> ds;
    for (const auto &e : kEqualHighWords) ds.push_back(join(e[0], e[1]));
    const uint64_t his[] = {1, 2, 3, 5, (1ULL << 31) - 1, (1ULL << 31) + 11, (1ULL << 50) - 27,
                            (1ULL << 50) + 55, (1ULL << 63) - 25, 1ULL << 63, M};
    for (uint64_t h : his) {
        ds.push_back(join(0, h));
        ds.push_back(join(M, h));
        ds.push_back(join(rng.u64(), h));
        ds.push_back(join(rng.u64() >> 40, h));
    }
    for (int s = 0; s < 64; ++s) {
        ds.push_back(join(rng.u64(), (rng.u64() | (1ULL << 63)) >> s)); // s leading zeros
        ds.push_back(join(rng.u64(), rng.u64() >> s));
    }
    // Divisors near 2^192/q, whose reciprocal's remainder sits at its boundaries.
    for (int i = 0; i < 40; ++i) {
        u128 q = ((u128)1 << 64) + 1 + rng.u64();
        // floor((2^192 - 1)/q) from the reference division.
        W4 Q;
        u128 r;
        W4 top = {M, M, M, 0};
        ref_div(top, q, &Q, &r);
        u128 d = join(Q[0], Q[1]);
        ds.push_back(d);
        ds.push_back(d + 1);
    }
    for (auto &d : ds)
        if ((uint64_t)(d >> 64) == 0) d |= (u128)1 << 64;
    return ds;
}

// One-word divisors: small, near 2^31, 2^50 and 2^63, top bit set, random of every size.
std::vector<uint64_t> one_word_divisors(dztest::Rng &rng) {
    std::vector<uint64_t> ds = {1, 2, 3, 5, 997, 65535, 65536, 0xFFFFFFFFULL, 0x100000000ULL,
                                (1ULL << 31) - 1, (1ULL << 31) + 11, (1ULL << 50) - 27,
                                (1ULL << 50) + 55, (1ULL << 63) - 25, 1ULL << 63, M};
    for (int s = 0; s < 64; ++s) ds.push_back((rng.u64() | (1ULL << 63)) >> s);
    return ds;
}

// A random value below d, with a bias toward 0, 1 and d - 1.
u128 below(dztest::Rng &rng, u128 d) {
    switch (rng.u64() % 8) {
    case 0: return 0;
    case 1: return d > 1 ? 1 : 0;
    case 2: return d - 1;
    default: return join(rng.u64(), rng.u64()) % d;
    }
}

// ---- the reciprocal record ------------------------------------------------------------

TEST(Recip2, WorkedRecords) {
    const uint64_t d127[2] = {0, 1ULL << 63};
    Reciprocal2 r = recip2(d127);
    EXPECT_EQ(r.shift, 0u);
    EXPECT_EQ(r.v, M);
    EXPECT_EQ(r.d0, 0u);
    EXPECT_EQ(r.d1, 1ULL << 63);
    const uint64_t d64[2] = {0, 1};
    r = recip2(d64);
    EXPECT_EQ(r.shift, 63u);
    EXPECT_EQ(r.d1, 1ULL << 63);
    EXPECT_EQ(r.d0, 0u);
    EXPECT_EQ(r.v, M);
}

TEST(Recip2, ReciprocalIsFloorOf2To192ByD) {
    dztest::Rng rng(31);
    for (u128 d : two_word_divisors(rng)) {
        const uint64_t D[2] = {(uint64_t)d, (uint64_t)(d >> 64)};
        Reciprocal2 r = recip2(D);
        int s = __builtin_clzll(D[1]);
        u128 dn = d << s;
        ASSERT_EQ(r.shift, (uint64_t)s);
        ASSERT_EQ(join(r.d0, r.d1), dn);
        W4 Q;
        u128 rem;
        ref_div(W4{M, M, M, 0}, dn, &Q, &rem);
        ASSERT_EQ(Q[1], 1u); // the quotient lies in [2^64, 2^65)
        ASSERT_EQ(r.v, Q[0]) << std::hex << D[1] << " " << D[0];
    }
}

// ---- one-word divisors ----------------------------------------------------------------

// The record of a one-word d: recip1 for d < 2^63, made here for a d with its top bit set.
Reciprocal1 record1(uint64_t d) {
    if (d < (1ULL << 63)) return recip1((int64_t)d);
    Reciprocal1 r;
    r.shift = 0;
    r.v = (uint64_t)(join(M, ~d) / d);
    r.d0 = r.d1 = d;
    return r;
}

TEST(Rec128, AgreesWithHardwareDivision) {
    dztest::Rng rng(32);
    for (uint64_t d : one_word_divisors(rng)) {
        const Reciprocal1 r = record1(d);
        for (int i = 0; i < 400; ++i) {
            uint64_t x1 = (uint64_t)below(rng, d), x0 = rng.u64() % 4 == 0 ? M : rng.u64();
            u128 x = join(x0, x1);
            uint64_t A[2] = {x0, x1}, B[2] = {x0, x1};
            rec128(A, r);
            div128(B, d);
            ASSERT_EQ(A[0], (uint64_t)(x / d)) << d;
            ASSERT_EQ(A[1], (uint64_t)(x % d)) << d;
            ASSERT_EQ(A[0], B[0]);
            ASSERT_EQ(A[1], B[1]);
        }
    }
}

// ---- two-word divisors ----------------------------------------------------------------

TEST(Rec256, AgreesWithLongDivisionAndReference) {
    dztest::Rng rng(33);
    for (u128 d : two_word_divisors(rng)) {
        const uint64_t D[2] = {(uint64_t)d, (uint64_t)(d >> 64)};
        const Reciprocal2 r = recip2(D);
        for (int i = 0; i < 200; ++i) {
            u128 hi = below(rng, d);
            u128 lo = i == 0 ? ~(u128)0 : join(rng.u64(), rng.u64());
            const W4 x = {(uint64_t)lo, (uint64_t)(lo >> 64), (uint64_t)hi, (uint64_t)(hi >> 64)};
            W4 q;
            u128 rem;
            ref_div(x, d, &q, &rem);
            ASSERT_EQ(q[2] | q[3], 0u);
            const W4 want = {q[0], q[1], (uint64_t)rem, (uint64_t)(rem >> 64)};
            W4 a = x, b = x;
            rec256(a.data(), r);
            div256(b.data(), D);
            ASSERT_EQ(a, want) << std::hex << D[1] << " " << D[0];
            ASSERT_EQ(b, want) << std::hex << D[1] << " " << D[0];
            uint64_t Q[2], Rm[2];
            div256i(x.data(), D[0], D[1], Q, Rm);
            ASSERT_EQ(W4({Q[0], Q[1], Rm[0], Rm[1]}), want);
        }
    }
}

TEST(MulRec128, AgreesWithMulMod128AndReference) {
    dztest::Rng rng(34);
    for (u128 d : two_word_divisors(rng)) {
        const uint64_t D[2] = {(uint64_t)d, (uint64_t)(d >> 64)};
        const Reciprocal2 r = recip2(D);
        for (int i = 0; i < 150; ++i) {
            u128 a = below(rng, d), b = below(rng, d);
            if (i == 0) a = b = d - 1;
            const uint64_t A[2] = {(uint64_t)a, (uint64_t)(a >> 64)};
            const uint64_t B[2] = {(uint64_t)b, (uint64_t)(b >> 64)};
            const u128 want = i == 0 ? 1 : ref_mulmod(a, b, d);
            uint64_t Z[2], Y[2];
            mulrec128(Z, A, B, r);
            mulmod128(Y, A, B, D);
            ASSERT_EQ(join(Z[0], Z[1]), want) << std::hex << D[1] << " " << D[0];
            ASSERT_EQ(join(Y[0], Y[1]), want) << std::hex << D[1] << " " << D[0];
            ASSERT_EQ(mulrec128i(A[0], A[1], B[0], B[1], r), want);
            ASSERT_EQ(mulmod128i(A[0], A[1], B[0], B[1], D[0], D[1]), want);
        }
    }
}

TEST(MulMod128, OneWordDivisorsAndUnreducedOperands) {
    // The long division also takes d_hi = 0, and A >= D as long as A*B < D*2^128.
    dztest::Rng rng(35);
    for (uint64_t d : one_word_divisors(rng)) {
        for (int i = 0; i < 40; ++i) {
            u128 a = join(rng.u64(), rng.u64()), b = rng.u64() % d;
            const uint64_t A[2] = {(uint64_t)a, (uint64_t)(a >> 64)}, B[2] = {(uint64_t)b, 0};
            const uint64_t D[2] = {d, 0};
            uint64_t Z[2];
            mulmod128(Z, A, B, D);
            const u128 want = ref_mulmod(a, b, d);
            ASSERT_EQ(join(Z[0], Z[1]), want) << d;
            ASSERT_EQ(mulmod128i(A[0], A[1], B[0], B[1], d, 0), want);
        }
    }
    const uint64_t A[2] = {M, M}, D[2] = {M, M};
    EXPECT_EQ(mulmod128i(M - 1, M, M - 1, M, M, M), (u128)1); // (D - 1)^2 mod D
    uint64_t Z[2];
    mulmod128(Z, A, A, D);
    EXPECT_EQ(join(Z[0], Z[1]), (u128)0);
}

TEST(Div42, QuickExitShortAndLongDivision) {
    dztest::Rng rng(36);
    // N < D: the quotient is 0 and the remainder N.
    {
        const uint64_t N[4] = {7, 3, 0, 0}, D[2] = {8, 3};
        uint64_t Q[2] = {M, M}, Rm[2];
        _div42(N, D, Q, Rm);
        EXPECT_EQ(W4({Q[0], Q[1], Rm[0], Rm[1]}), W4({0, 0, 7, 3}));
        const uint64_t Z[4] = {0, 0, 0, 0};
        _div42(Z, D, Q, Rm);
        EXPECT_EQ(W4({Q[0], Q[1], Rm[0], Rm[1]}), W4({0, 0, 0, 0}));
    }
    // Divisors of one to four 32-bit digits, dividends of every length.
    const u128 ds[] = {1, 2, 3, 10, 0xFFFFFFFFu, 0x100000000ULL, 0x123456789ULL, M, join(0, 1),
                       join(M, 0xFFFFFFFFu), join(0, 0x100000000ULL), join(5, 1ULL << 63),
                       ~(u128)0};
    for (u128 d : ds)
        for (int i = 0; i < 200; ++i) {
            u128 hi = below(rng, d);
            u128 lo = join(rng.u64(), rng.u64());
            int cut = (int)(rng.u64() % 129);
            if (cut < 128) lo &= ((u128)1 << cut) - 1; // short dividends too
            if (rng.u64() % 3 == 0) hi = 0;
            const W4 x = {(uint64_t)lo, (uint64_t)(lo >> 64), (uint64_t)hi, (uint64_t)(hi >> 64)};
            const uint64_t D[2] = {(uint64_t)d, (uint64_t)(d >> 64)};
            W4 q;
            u128 rem;
            ref_div(x, d, &q, &rem);
            uint64_t Q[2], Rm[2];
            _div42(x.data(), D, Q, Rm);
            ASSERT_EQ(W4({Q[0], Q[1], Rm[0], Rm[1]}), W4({q[0], q[1], (uint64_t)rem, (uint64_t)(rem >> 64)}));
        }
}

TEST(Rec32, OneStepAgreesWithReference) {
    dztest::Rng rng(37);
    for (u128 d : two_word_divisors(rng)) {
        const uint64_t D[2] = {(uint64_t)d, (uint64_t)(d >> 64)};
        const Reciprocal2 r = recip2(D);
        for (int i = 0; i < 20; ++i) {
            // (u2, u1) < d, u0 any: the quotient fits in one word.
            u128 top = below(rng, d);
            uint64_t u0 = rng.u64();
            uint64_t Q, Rm[2];
            _rec32(u0, (uint64_t)top, (uint64_t)(top >> 64), r.shift, r.v, r.d0, r.d1, &Q, Rm);
            W4 q;
            u128 rem;
            ref_div(W4{u0, (uint64_t)top, (uint64_t)(top >> 64), 0}, d, &q, &rem);
            ASSERT_EQ(q[1] | q[2] | q[3], 0u);
            ASSERT_EQ(Q, q[0]);
            ASSERT_EQ(join(Rm[0], Rm[1]), rem);
        }
    }
}

// ---- divisors outside the domain stop the process -------------------------------------

TEST(WideFatal, DivisionByZeroStops) {
    const std::vector<std::function<void()>> stops = {
        [] { const uint64_t d[2] = {5, 0}; recip2(d); },
        [] { const uint64_t d[2] = {0, 0}; recip2(d); },
        // N[3] > D[1]
        [] { const uint64_t N[4] = {0, 0, 0, 2}, D[2] = {M, 1}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        // N[3] = D[1] = 0, N[2] > D[0]
        [] { const uint64_t N[4] = {0, 0, 8, 0}, D[2] = {7, 0}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        // D = 0
        [] { const uint64_t N[4] = {1, 0, 0, 0}, D[2] = {0, 0}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        [] { const uint64_t N[4] = {0, 0, 0, 0}, D[2] = {0, 0}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        // A quotient of exactly 2^128, or more, with equal top words.
        [] { const uint64_t N[4] = {0, 0, 7, 0}, D[2] = {7, 0}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        [] { const uint64_t N[4] = {0, 0, 9, 3}, D[2] = {8, 3}; uint64_t Q[2], R[2]; _div42(N, D, Q, R); },
        [] { uint64_t X[4] = {1, 2, 3, 4}; const uint64_t D[2] = {0, 0}; div256(X, D); },
        [] { const uint64_t X[4] = {1, 2, 3, 4}; uint64_t Q[2], R[2]; div256i(X, 3, 4, Q, R); },
        [] { const uint64_t A[2] = {1, 1}, D[2] = {0, 0}; uint64_t Z[2]; mulmod128(Z, A, A, D); },
        [] { mulmod128i(M, M, M, M, 1, 0); },
    };
    for (size_t i = 0; i < stops.size(); ++i) {
        dztest::ChildResult res = dztest::run_in_child(stops[i]);
        EXPECT_TRUE(res.exited) << "case " << i;
        EXPECT_EQ(res.status, 1) << "case " << i;
        EXPECT_EQ(res.out, "division by zero\n") << "case " << i;
    }
}

} // namespace
