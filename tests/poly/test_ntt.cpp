// test_ntt.cpp: the transform products (dz::ntt_mul, dz::ntt_sqr) and the routes of
// polmul64s and polsqr64s that use them, against the column-by-column product and FLINT:
// transform lengths' edges, the wrapped-off top, long times short, every size of modulus,
// all-(p - 1) operands, and in-place results.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/mul.h"
#include "poly/naive_poly.h"
#include "poly/ntt.h"
#include "poly/ntt_avx2.h"
#include "poly/ntt_ifma.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

namespace {

typedef std::vector<int64_t> Vec;

// The moduli of the test: the library's threshold primes, with 2 and 2^63 - 59 added.
std::vector<int64_t> primes() {
    std::vector<int64_t> ps = {2};
    for (int64_t p : dztest::test_primes()) ps.push_back(p);
    ps.push_back(9223372036854775783LL - 34); // 2^63 - 59
    return ps;
}

// n entries: uniform residues, or all p - 1 (the largest column sums).
Vec operand(dztest::Rng &rng, int64_t n, int64_t p, bool top) {
    Vec v = rng.vec((int)n, p);
    if (top)
        for (auto &x : v) x = p - 1;
    return v;
}

// The column-by-column product, untrimmed (la + lb - 1 entries).
Vec reference(const Vec &A, const Vec &B, int64_t p) {
    Vec C(A.size() + B.size() - 1, 0);
    dz::mul_schoolbook(A.data(), (int)A.size() - 1, B.data(), (int)B.size() - 1, C.data(), p);
    return C;
}

// The same words from FLINT where it is found (fast enough for the large crossovers under
// the sanitizers), else the column product.
Vec reference_large(const Vec &A, const Vec &B, int64_t p) {
#ifdef DZ_HAVE_FLINT
    nmod_poly_t fa, fb, fc;
    nmod_poly_init(fa, (mp_limb_t)p);
    nmod_poly_init(fb, (mp_limb_t)p);
    nmod_poly_init(fc, (mp_limb_t)p);
    for (size_t i = 0; i < A.size(); i++) nmod_poly_set_coeff_ui(fa, (slong)i, (mp_limb_t)A[i]);
    for (size_t i = 0; i < B.size(); i++) nmod_poly_set_coeff_ui(fb, (slong)i, (mp_limb_t)B[i]);
    nmod_poly_mul(fc, fa, fb);
    Vec C(A.size() + B.size() - 1, 0);
    for (size_t i = 0; i < C.size(); i++) C[i] = (int64_t)nmod_poly_get_coeff_ui(fc, (slong)i);
    nmod_poly_clear(fa);
    nmod_poly_clear(fb);
    nmod_poly_clear(fc);
    return C;
#else
    return reference(A, B, p);
#endif
}

struct Lengths {
    int64_t la, lb;
};
// Product lengths la + lb - 1 at 2^k - 1, 2^k, 2^k + 1, at the edge of the wrapped-off top
// (3/4 of a power of two), and long-times-short shapes on both sides of la = 2*lb.
const Lengths kShapes[] = {{1, 1},     {1, 2},     {2, 2},     {3, 2},     {4, 1},     {5, 4},
                           {8, 8},     {9, 8},     {16, 17},   {32, 32},   {33, 32},   {64, 1},
                           {97, 96},   {100, 93},  {128, 129}, {256, 256}, {257, 256}, {1000, 24},
                           {300, 150}, {301, 150}, {700, 3},   {513, 7},   {385, 384}, {384, 384},
                           {1024, 1},  {1023, 2},  {500, 499}, {1030, 20}};

} // namespace

// Both engines: the scalar one always, the IFMA one where the processor has it.
std::vector<bool> engines() {
    std::vector<bool> e = {false};
    if (dz::ntt52::available()) e.push_back(true);
    return e;
}

TEST(Ntt, ProductsMatchColumnsAtEveryShapeAndModulus) {
    dztest::Rng rng(11);
    for (bool vec : engines())
    for (int64_t p : primes())
        for (bool top : {false, true})
            for (const Lengths &s : kShapes) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << s.la << " lb=" << s.lb << " top=" << top
                                                << " vec=" << vec);
                Vec A = operand(rng, s.la, p, top), B = operand(rng, s.lb, p, top);
                Vec want = reference(A, B, p);
                Vec C(want.size(), -1);
                dz::ntt_mul_engine(A.data(), s.la, B.data(), s.lb, C.data(), p, vec);
                EXPECT_EQ(C, want);
                // In place: the result over A, then over B.
                Vec X = A;
                X.resize(want.size());
                dz::ntt_mul_engine(X.data(), s.la, B.data(), s.lb, X.data(), p, vec);
                EXPECT_EQ(X, want);
                X = B;
                X.resize(want.size());
                dz::ntt_mul_engine(A.data(), s.la, X.data(), s.lb, X.data(), p, vec);
                EXPECT_EQ(X, want);
            }
}

TEST(Ntt, SquaresMatchColumnsAndMayBeInPlace) {
    dztest::Rng rng(12);
    const int64_t lens[] = {1, 2, 3, 4, 5, 8, 9, 16, 17, 33, 48, 49, 64, 65, 96, 97, 255, 256, 257, 385};
    for (bool vec : engines())
    for (int64_t p : primes())
        for (bool top : {false, true})
            for (int64_t la : lens) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << la << " top=" << top << " vec=" << vec);
                Vec A = operand(rng, la, p, top);
                Vec want = reference(A, A, p);
                Vec X = A;
                X.resize(want.size());
                dz::ntt_sqr_engine(X.data(), la, X.data(), p, vec);
                EXPECT_EQ(X, want);
            }
}

// polmul64s and polsqr64s on both sides of their transform crossovers: the same words and
// degree as the column product, in place too.
TEST(Ntt, PublicProductsAroundTheCrossovers) {
    dztest::Rng rng(13);
    for (int64_t p : {(int64_t)2147483647LL, (int64_t)9223372036854775783LL, (int64_t)3}) {
        const int cm = dz::ntt_mul_cutoff(p), cs = dz::ntt_sqr_cutoff(p);
        for (int d : {-1, 0, 1}) {
            // balanced, and long times short (blocks of the long factor)
            for (int64_t extra : {(int64_t)40, (int64_t)2 * cm + 7}) {
                const int64_t lb = cm + d;
                SCOPED_TRACE(testing::Message() << "p=" << p << " lb=" << lb << " la=" << lb + extra);
                Vec A = rng.poly((int)(lb + extra - 1), p), B = rng.poly((int)lb - 1, p);
                Vec want = reference_large(A, B, p);
                Vec X = A;
                X.resize(want.size());
                int dc = polmul64s(X.data(), B.data(), X.data(), (int)A.size() - 1, (int)lb - 1, p);
                EXPECT_EQ(dc, naive::deg(naive::trim(want)));
                EXPECT_EQ(X, want);
            }
            const int64_t la = cs + d;
            SCOPED_TRACE(testing::Message() << "p=" << p << " square la=" << la);
            Vec A = rng.poly((int)la - 1, p);
            Vec want = reference_large(A, A, p);
            Vec X = A;
            X.resize(want.size());
            EXPECT_EQ(polsqr64s(X.data(), X.data(), (int)la - 1, p), (int)want.size() - 1);
            EXPECT_EQ(X, want);
        }
    }
}

#ifdef DZ_HAVE_FLINT
// Large products against FLINT: lengths at 2^14 - 1, 2^14, 2^14 + 1 and a long factor
// times a short one, for a narrow and two wide moduli, uniform and all-(p - 1) entries.
TEST(Ntt, LargeProductsMatchFlint) {
    dztest::Rng rng(14);
    const Lengths shapes[] = {{8192, 8192}, {8193, 8192}, {8192, 8191}, {12289, 4096}, {40000, 300}, {9000, 4500}};
    for (int64_t p : {(int64_t)2147483647LL, (int64_t)4611686018427387847LL, (int64_t)9223372036854775783LL})
        for (bool top : {false, true})
            for (const Lengths &s : shapes) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << s.la << " lb=" << s.lb << " top=" << top);
                Vec A = operand(rng, s.la, p, top), B = operand(rng, s.lb, p, top);
                A.back() = B.back() = 1;
                nmod_poly_t fa, fb, fc;
                nmod_poly_init(fa, (mp_limb_t)p);
                nmod_poly_init(fb, (mp_limb_t)p);
                nmod_poly_init(fc, (mp_limb_t)p);
                for (int64_t i = 0; i < s.la; i++) nmod_poly_set_coeff_ui(fa, i, (mp_limb_t)A[i]);
                for (int64_t i = 0; i < s.lb; i++) nmod_poly_set_coeff_ui(fb, i, (mp_limb_t)B[i]);
                nmod_poly_mul(fc, fa, fb);
                for (bool vec : engines()) {
                    Vec D(s.la + s.lb - 1);
                    dz::ntt_mul_engine(A.data(), s.la, B.data(), s.lb, D.data(), p, vec);
                    for (int64_t i = 0; i < s.la + s.lb - 1; i++)
                        ASSERT_EQ((mp_limb_t)D[i], nmod_poly_get_coeff_ui(fc, i)) << i << " vec=" << vec;
                }
                Vec C(s.la + s.lb - 1);
                int dc = polmul64s(A.data(), B.data(), C.data(), (int)s.la - 1, (int)s.lb - 1, p);
                ASSERT_EQ(dc, (int)nmod_poly_degree(fc));
                for (int i = 0; i <= dc; i++) ASSERT_EQ((mp_limb_t)C[i], nmod_poly_get_coeff_ui(fc, i)) << i;
                if (s.la == s.lb) {
                    nmod_poly_mul(fc, fa, fa);
                    Vec S(2 * s.la - 1);
                    int ds = polsqr64s(A.data(), S.data(), (int)s.la - 1, p);
                    ASSERT_EQ(ds, (int)nmod_poly_degree(fc));
                    for (int i = 0; i <= ds; i++) ASSERT_EQ((mp_limb_t)S[i], nmod_poly_get_coeff_ui(fc, i)) << i;
                }
                nmod_poly_clear(fa);
                nmod_poly_clear(fb);
                nmod_poly_clear(fc);
            }
}
#endif

// The IFMA engine with every count of primes it supports (products needing four occur only
// from a million coefficients on, so the engine is driven directly here).
TEST(Ntt, VectorEngineWithEachCountOfPrimes) {
    if (!dz::ntt52::available()) GTEST_SKIP() << "no AVX-512 IFMA on this processor";
    dztest::Rng rng(15);
    for (int64_t p : {(int64_t)3, (int64_t)2147483647LL, (int64_t)9223372036854775783LL})
        for (int k = 1; k <= 4; k++) {
            if (k < dz::ntt52::primes_needed(p, 2 * 300)) continue; // too few for these sums
            SCOPED_TRACE(testing::Message() << "p=" << p << " k=" << k);
            Vec A = operand(rng, 300, p, k == 4), B = operand(rng, 213, p, k == 4);
            Vec want = reference(A, B, p);
            dz::ntt52::Engine E(p, k, 512);
            E.load_forward(E.X, A.data(), 300);
            E.load_forward(E.Y, B.data(), 213);
            E.multiply_inverse(E.Y);
            Vec C(want.size());
            E.residues((int64_t)C.size(), C.data());
            EXPECT_EQ(C, want);
        }
}

// The AVX2 engine, forced, at every shape and modulus of the scalar tests, in place too.
TEST(Ntt, Avx2EngineProductsMatchColumns) {
    if (!dz::ntt30::available()) GTEST_SKIP() << "no AVX2 on this processor";
    dztest::Rng rng(16);
    for (int64_t p : primes())
        for (bool top : {false, true})
            for (const Lengths &s : kShapes) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << s.la << " lb=" << s.lb << " top=" << top);
                Vec A = operand(rng, s.la, p, top), B = operand(rng, s.lb, p, top);
                Vec want = reference(A, B, p);
                Vec C(want.size(), -1);
                dz::ntt_mul_engine(A.data(), s.la, B.data(), s.lb, C.data(), p, 2);
                EXPECT_EQ(C, want);
                Vec X = A;
                X.resize(want.size());
                dz::ntt_mul_engine(X.data(), s.la, B.data(), s.lb, X.data(), p, 2);
                EXPECT_EQ(X, want);
                X = B;
                X.resize(want.size());
                dz::ntt_mul_engine(A.data(), s.la, X.data(), s.lb, X.data(), p, 2);
                EXPECT_EQ(X, want);
            }
}

TEST(Ntt, Avx2EngineSquaresMatchColumns) {
    if (!dz::ntt30::available()) GTEST_SKIP() << "no AVX2 on this processor";
    dztest::Rng rng(17);
    const int64_t lens[] = {1, 2, 3, 4, 5, 8, 9, 16, 17, 33, 48, 49, 64, 65, 96, 97, 255, 256, 257, 385};
    for (int64_t p : primes())
        for (bool top : {false, true})
            for (int64_t la : lens) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << la << " top=" << top);
                Vec A = operand(rng, la, p, top);
                Vec want = reference(A, A, p);
                Vec X = A;
                X.resize(want.size());
                dz::ntt_sqr_engine(X.data(), la, X.data(), p, 2);
                EXPECT_EQ(X, want);
            }
}

// The AVX2 engine with every count of primes it supports and every transform length from
// 8 to 1024, driven directly (the vector and permuted stages pair up differently with each).
TEST(Ntt, Avx2EngineWithEachCountOfPrimesAndLength) {
    if (!dz::ntt30::available()) GTEST_SKIP() << "no AVX2 on this processor";
    dztest::Rng rng(18);
    for (int64_t p : {(int64_t)3, (int64_t)65537, (int64_t)2147483647LL, (int64_t)9223372036854775783LL})
        for (int64_t n = 8; n <= 1024; n *= 2)
            for (int k = 1; k <= 6; k++) {
                const int64_t la = n / 2 + 1 - (n == 8), lb = n - la + 1;
                if (k < dz::ntt30::primes_needed(p, 2 * lb)) continue; // too few for these sums
                SCOPED_TRACE(testing::Message() << "p=" << p << " n=" << n << " k=" << k);
                Vec A = operand(rng, la, p, true), B = operand(rng, lb, p, true);
                Vec want = reference(A, B, p);
                dz::ntt30::Engine E(p, k, n);
                E.load_forward(E.X, A.data(), la);
                E.load_forward(E.Y, B.data(), lb);
                E.multiply_inverse(E.Y);
                Vec C(want.size());
                E.residues((int64_t)C.size(), C.data());
                EXPECT_EQ(C, want);
                for (int64_t i = 0; i < (int64_t)C.size(); i++) ASSERT_EQ(E.residue(i), want[(size_t)i]) << i;
            }
}

// Products needing five primes at lengths of the hundreds of thousands against the scalar
// engine (too long for the column reference).
TEST(Ntt, Avx2EngineAgreesWithScalarOnLongProducts) {
    if (!dz::ntt30::available()) GTEST_SKIP() << "no AVX2 on this processor";
    dztest::Rng rng(19);
    const Lengths shapes[] = {{70000, 65537}, {200000, 3000}, {131072, 131072}};
    for (int64_t p : {(int64_t)2147483647LL, (int64_t)9223372036854775783LL})
        for (const Lengths &s : shapes) {
            SCOPED_TRACE(testing::Message() << "p=" << p << " la=" << s.la << " lb=" << s.lb);
            Vec A = operand(rng, s.la, p, true), B = operand(rng, s.lb, p, true);
            Vec C(s.la + s.lb - 1), D(s.la + s.lb - 1);
            dz::ntt_mul_engine(A.data(), s.la, B.data(), s.lb, C.data(), p, 0);
            dz::ntt_mul_engine(A.data(), s.la, B.data(), s.lb, D.data(), p, 2);
            ASSERT_EQ(C, D);
        }
}
