// test_modf.cpp: the arithmetic under the univariate factorisation, against plain
// references: products modulo f on both sides of the Newton crossover, powers of x, and
// Brent-Kung composition (including a table grown after it was built).
#include <gtest/gtest.h>

#include "factor/factor_internal.h"
#include "factor/uni_support.h"

namespace {

using namespace unitest;
using dz::factor::Buf;

// Plain remainder of a by the monic f (degree n), as n words.
Poly rem(Poly a, const Poly &f, int64_t p) {
    const int n = (int)f.size() - 1;
    for (int k = (int)a.size() - 1; k >= n; k--) {
        const int64_t q = a[(size_t)k];
        if (q == 0) continue;
        for (int j = 0; j <= n; j++)
            a[(size_t)(k - n + j)] = dztest::subm(a[(size_t)(k - n + j)], dztest::mulm(q, f[(size_t)j], p), p);
    }
    a.resize((size_t)n, 0);
    return a;
}

Poly mulmod(const Poly &a, const Poly &b, const Poly &f, int64_t p) { return rem(mul(a, b, p), f, p); }

struct Case {
    int64_t p;
    int n;
};

// Degrees around the crossovers (the table up to 32 above 2^31; Newton from 30 below 2^31,
// from 146 above, or 550 with the scalar engine; the cyclic transform products from 400 below
// 2^31 and from 146 above, but not just above a power of two) and the smallest ones.
const Case kCases[] = {{2, 1},    {3, 2},    {7, 5},     {1000003, 50},  {1000003, 109},
                       {2147483659LL, 2}, {2147483659LL, 32}, {9223372036854775783LL, 7},
                       {9223372036854775783LL, 33},
                       {1000003, 110}, {2147483647LL, 300}, {4611686018427387847LL, 60},
                       {9223372036854775783LL, 549}, {9223372036854775783LL, 550},
                       {9223372036854775783LL, 700},
                       {1000003, 29}, {1000003, 30}, {2147483647LL, 399}, {2147483647LL, 400},
                       {1000003, 700}, {9223372036854775783LL, 224}, {9223372036854775783LL, 225},
                       {4611686018427387847LL, 256}, {4611686018427387847LL, 260},
                       {9223372036854775783LL, 1030}, {9223372036854775783LL, 1100},
                       {9223372036854775783LL, 145}, {9223372036854775783LL, 146},
                       {4611686018427387847LL, 146}, {4611686018427387847LL, 200}};

TEST(UniKernels, ProductsModuloF) {
    dztest::Rng g(1);
    for (const Case &c : kCases) {
        Poly f = random_monic(g, c.n, c.p);
        dz::factor::ModF M;
        M.init(f.data(), c.n, c.p);
        for (int round = 0; round < 3; round++) {
            Poly a = g.vec(c.n, c.p), b = g.vec(c.n, c.p);
            if (round == 2) a = b; // the square route
            Poly r((size_t)c.n);
            M.mul(a.data(), b.data(), r.data());
            EXPECT_EQ(r, mulmod(a, b, f, c.p)) << "p=" << c.p << " n=" << c.n;
            M.sqr(a.data(), r.data());
            EXPECT_EQ(r, mulmod(a, a, f, c.p)) << "p=" << c.p << " n=" << c.n;
        }
        // zero operands, and residues of low degree (short quotients)
        Poly z((size_t)c.n, 0), a = g.vec(c.n, c.p), s((size_t)c.n, 0), r((size_t)c.n);
        s[0] = g.below(c.p);
        if (c.n > 1) s[(size_t)c.n / 2] = g.below(c.p);
        M.mul(z.data(), a.data(), r.data());
        EXPECT_EQ(r, z) << "p=" << c.p << " n=" << c.n;
        M.sqr(z.data(), r.data());
        EXPECT_EQ(r, z) << "p=" << c.p << " n=" << c.n;
        M.mul(s.data(), a.data(), r.data());
        EXPECT_EQ(r, mulmod(s, a, f, c.p)) << "p=" << c.p << " n=" << c.n;
        M.sqr(s.data(), r.data());
        EXPECT_EQ(r, mulmod(s, s, f, c.p)) << "p=" << c.p << " n=" << c.n;
    }
}

// One ModF initialised again with smaller and larger moduli (as the factorisation does when
// the work moves to a factor): no route of an earlier modulus stays behind.
TEST(UniKernels, ReinitialisedModulus) {
    dztest::Rng g(4);
    dz::factor::ModF M;
    const Case steps[] = {{9223372036854775783LL, 1100}, {9223372036854775783LL, 20},
                          {9223372036854775783LL, 300},  {9223372036854775783LL, 100},
                          {2147483647LL, 700},           {2147483647LL, 50},
                          {2147483647LL, 10},            {9223372036854775783LL, 260}};
    Poly f;
    for (const Case &c : steps) {
        f = random_monic(g, c.n, c.p);
        M.init(f.data(), c.n, c.p);
        Poly a = g.vec(c.n, c.p), b = g.vec(c.n, c.p), r((size_t)c.n);
        M.mul(a.data(), b.data(), r.data());
        EXPECT_EQ(r, mulmod(a, b, f, c.p)) << "p=" << c.p << " n=" << c.n;
        M.sqr(a.data(), r.data());
        EXPECT_EQ(r, mulmod(a, a, f, c.p)) << "p=" << c.p << " n=" << c.n;
    }
}

TEST(UniKernels, PowersOfX) {
    dztest::Rng g(2);
    for (const Case &c : kCases) {
        if (c.n > 300) continue;
        Poly f = random_monic(g, c.n, c.p);
        dz::factor::ModF M;
        M.init(f.data(), c.n, c.p);
        for (uint64_t e : {(uint64_t)0, (uint64_t)1, (uint64_t)2, (uint64_t)5, (uint64_t)77, (uint64_t)c.p}) {
            Poly r((size_t)c.n), want(1, 1);
            want = rem(want, f, c.p);
            Poly x = rem(Poly{0, 1}, f, c.p);
            for (uint64_t k = 0, bit = 1; bit <= e && k < 64; k++, bit <<= 1) {
                if (e & bit) want = mulmod(want, x, f, c.p);
                x = mulmod(x, x, f, c.p);
            }
            M.x_pow(e, r.data());
            EXPECT_EQ(r, want) << "p=" << c.p << " n=" << c.n << " e=" << e;
        }
    }
}

// Powers of a residue: the binary route for short exponents, the windows for long ones
// (among them the exponents (p - 1)/2 of the splitting, dense in set bits).
TEST(UniKernels, PowersOfResidues) {
    dztest::Rng g(5);
    for (const Case &c : kCases) {
        if (c.n > 110) continue;
        Poly f = random_monic(g, c.n, c.p);
        dz::factor::ModF M;
        M.init(f.data(), c.n, c.p);
        Poly a = g.vec(c.n, c.p);
        const uint64_t p = (uint64_t)c.p;
        for (uint64_t e : {(uint64_t)0, (uint64_t)1, (uint64_t)3, (uint64_t)255, (uint64_t)256, (uint64_t)0x1F3,
                           (uint64_t)0xFFFFFFFF, (uint64_t)0x80000001, (p - 1) / 2, p - 2, p,
                           UINT64_C(0x8000000000000000), ~UINT64_C(0)}) {
            Poly want(1, 1), x = a;
            want = rem(want, f, c.p);
            for (uint64_t k = 0; k < 64 && (e >> k) != 0; k++) {
                if ((e >> k) & 1) want = mulmod(want, x, f, c.p);
                x = mulmod(x, x, f, c.p);
            }
            Poly r((size_t)c.n);
            M.pow(a.data(), e, r.data());
            EXPECT_EQ(r, want) << "p=" << c.p << " n=" << c.n << " e=" << e;
        }
    }
}

// g(h) mod f by Horner's rule with plain products.
Poly compose_plain(const Poly &g, const Poly &h, const Poly &f, int64_t p) {
    Poly r((size_t)f.size() - 1, 0);
    for (size_t i = g.size(); i-- > 0;) {
        r = mulmod(r, h, f, p);
        r[0] = dztest::addm(r[0], g[i], p);
    }
    return r;
}

TEST(UniKernels, Composition) {
    dztest::Rng g(3);
    for (const Case &c : kCases) {
        if (c.n > 300) continue;
        Poly f = random_monic(g, c.n, c.p);
        dz::factor::ModF M;
        M.init(f.data(), c.n, c.p);
        Poly h = g.vec(c.n, c.p), a = g.vec(c.n, c.p);
        const Poly want = compose_plain(a, h, f, c.p);
        for (int m : {1, 3, c.n}) {
            dz::factor::Compose C;
            C.init(M, h.data(), m);
            Poly r((size_t)c.n);
            C.apply(a.data(), r.data());
            EXPECT_EQ(r, want) << "p=" << c.p << " n=" << c.n << " m=" << m;
            C.grow(2 * m + 1);
            C.apply(a.data(), r.data());
            EXPECT_EQ(r, want) << "grown, p=" << c.p << " n=" << c.n << " m=" << m;
        }
    }
}

} // namespace
