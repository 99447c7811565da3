// test_berlekamp.cpp: minimal polynomials of linearly recurrent sequences, and products of
// linear factors.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/itch.h"
#include "support/random.h"
#include "support/modarith.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

namespace {

using Poly = std::vector<int64_t>;

using dztest::mulm;
using dztest::addm;


// Runs BerlekampMassey64s with L and W of exactly the stated sizes (m from the terms left
// after dropping trailing zeros); L is pre-filled with a marker.
int bm(const Poly &a, int64_t p, Poly &L) {
    int N = (int)a.size();
    while (N > 0 && a[N - 1] == 0) N--;
    int m = N / 2;
    L.assign((size_t)m + 1, -7);
    Poly W((size_t)dz::berlekamp_itch(m));
    return BerlekampMassey64s(a.data(), (int)a.size(), L.data(), W.data(), p);
}

struct BmCase {
    const char *name;
    int64_t p;
    Poly a;
    int deg;
    Poly L; // expected L[0 .. deg] (empty when deg = -1)
};

Poly fib(int n, int64_t p) {
    Poly a = {0, 1};
    while ((int)a.size() < n) a.push_back(addm(a[a.size() - 1], a[a.size() - 2], p));
    return a;
}

Poly pow2(int n, int64_t p) {
    Poly a = {1};
    while ((int)a.size() < n) a.push_back(a.back() * 2 % p);
    return a;
}

TEST(BerlekampMassey, EdgeCases) {
    const int64_t q = 997;
    const BmCase cases[] = {
        {"fibonacci", q, fib(20, q), 2, {q - 1, q - 1, 1}},
        {"powers of two", q, pow2(15, q), 1, {q - 2, 1}},
        {"ones", q, Poly(9, 1), 1, {q - 1, 1}},
        {"trailing zeros dropped", q, {1, 2, 4, 0, 0}, 1, {q - 2, 1}},
        {"one term", q, {5}, -1, {}},
        {"all zero", q, Poly(8, 0), -1, {}},
        {"empty", q, {}, -1, {}},
        {"first m terms zero", q, {0, 0, 0, 1, 2, 3}, 0, {1}},
        {"first 2m terms zero", q, {0, 0, 3}, -1, {}},
    };
    for (const BmCase &c : cases) {
        SCOPED_TRACE(c.name);
        Poly L;
        int d = bm(c.a, c.p, L);
        ASSERT_EQ(d, c.deg);
        if (d < 0) {
            for (int64_t x : L) EXPECT_EQ(x, -7); // untouched
            continue;
        }
        EXPECT_EQ(Poly(L.begin(), L.begin() + d + 1), c.L);
    }
}

TEST(BerlekampMassey, NegativeLengthHasNoTerms) {
    // No terms at all: -1, and nothing around L and W is written (W in the middle of a
    // larger buffer, so that a write before it shows).
    const int64_t a[1] = {5};
    for (int N : {-1, -2, -3, -8}) {
        Poly buf(16, -7), L(1, -7);
        EXPECT_EQ(BerlekampMassey64s(a, N, L.data(), buf.data() + 8, 997), -1) << "N=" << N;
        EXPECT_EQ(buf, Poly(16, -7)) << "N=" << N;
        EXPECT_EQ(L, Poly(1, -7)) << "N=" << N;
    }
}

TEST(BerlekampMassey, RandomRecurrences) {
    dztest::Rng rng(4242);
    for (int64_t p : {997LL, 2147483647LL, 2147483659LL, 9223372036854775783LL}) {
        for (int d : {1, 2, 3, 5, 10, 31, 64, 100}) {
            // A random recurrence of order d with L[0] != 0, random initial terms; N = 2d
            // terms (the least that determines it) plus a few more.
            Poly c = rng.poly(d, p);
            c[d] = 1;
            if (c[0] == 0) c[0] = 1;
            int N = 2 * d + (int)rng.below(4);
            Poly a = rng.vec(N, p);
            a[0] = 1 + rng.below(p - 1);
            // Extend by the recurrence until the last term is non-zero (no trailing zeros).
            for (int i = d; i < (int)a.size() || a.back() == 0; i++) {
                if (i == (int)a.size()) a.push_back(0);
                int64_t s = 0;
                for (int j = 0; j < d; j++) s = addm(s, mulm(c[j], a[i - d + j], p), p);
                a[i] = (p - s) % p;
            }
            Poly L;
            int dl = bm(a, p, L);
            ASSERT_GE(dl, 0);
            ASSERT_LE(dl, d);
            EXPECT_EQ(L[dl], 1);
            // L regenerates every window of the first 2m terms (and the recurrence is the
            // one planted unless the sequence has a shorter one, which is rare for large p).
            int m = (int)a.size() / 2;
            for (int i = 0; i + dl < 2 * m; i++) {
                int64_t s = 0;
                for (int j = 0; j <= dl; j++) s = addm(s, mulm(L[j], a[i + j], p), p);
                ASSERT_EQ(s, 0) << "p=" << p << " d=" << d << " window " << i;
            }
            if (p > 1000000) {
                ASSERT_EQ(dl, d);
                EXPECT_EQ(Poly(L.begin(), L.begin() + d + 1), c);
            }
#ifdef DZ_HAVE_FLINT
            nmod_berlekamp_massey_t B;
            nmod_berlekamp_massey_init(B, (mp_limb_t)p);
            for (int i = 0; i < 2 * m; i++) nmod_berlekamp_massey_add_point(B, (mp_limb_t)a[i]);
            nmod_berlekamp_massey_reduce(B);
            const nmod_poly_struct *V = nmod_berlekamp_massey_V_poly(B);
            ASSERT_EQ(nmod_poly_degree(V), dl) << "p=" << p << " d=" << d;
            mp_limb_t inv = n_invmod(nmod_poly_get_coeff_ui(V, dl), (mp_limb_t)p);
            for (int j = 0; j <= dl; j++)
                EXPECT_EQ(L[j], (int64_t)n_mulmod2_preinv(nmod_poly_get_coeff_ui(V, j), inv, (mp_limb_t)p,
                                                          n_preinvert_limb((mp_limb_t)p)));
            nmod_berlekamp_massey_clear(B);
#endif
        }
    }
}

// ---- polLambda64s -------------------------------------------------------------------------

TEST(Lambda, EdgeCases) {
    const int64_t p = 101;
    Poly L(1, -1), W;
    polLambda64s(nullptr, 0, L.data(), W.data(), p);
    EXPECT_EQ(L, Poly({1}));
    Poly X = {1, 2, 3};
    L.assign(4, -1);
    W.assign((size_t)dz::lambda_itch(3), 0);
    polLambda64s(X.data(), 3, L.data(), W.data(), p);
    EXPECT_EQ(L, Poly({p - 6, 11, p - 6, 1}));
}

TEST(Lambda, AgainstPlainProduct) {
    dztest::Rng rng(77);
    for (int64_t p : {7LL, 2147483647LL, 2147483659LL, 9223372036854775783LL}) {
        std::vector<int> sizes;
        for (int n = 0; n <= 70; n += (n < 12 ? 1 : 9)) sizes.push_back(n);
        sizes.push_back(130); // tails long enough for the subquadratic product
        sizes.push_back(257);
        for (int n : sizes) {
            Poly X = rng.vec(n, p);
            if (n > 100) // many zero values: long runs of zero entries in the tails
                for (int i = 0; i < n; i++)
                    if (rng.below(2) == 0) X[i] = 0;
            // Plain product of the linear factors, one at a time.
            Poly want = {1};
            for (int i = 0; i < n; i++) {
                Poly nx(want.size() + 1, 0);
                int64_t r = (p - X[i]) % p;
                for (size_t j = 0; j < want.size(); j++) {
                    nx[j + 1] = addm(nx[j + 1], want[j], p);
                    nx[j] = addm(nx[j], mulm(r, want[j], p), p);
                }
                want = nx;
            }
            Poly L((size_t)n + 1, -1), W((size_t)dz::lambda_itch(n));
            polLambda64s(X.data(), n, L.data(), W.data(), p);
            EXPECT_EQ(L, want) << "p=" << p << " n=" << n;
        }
    }
}

} // namespace
