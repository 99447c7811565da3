// test_div.cpp: division in place (both versions, word for word) and the product
// modulo a polynomial, against long division and FLINT; the fatal stop on a zero divisor.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/itch.h"
#include "poly/naive_poly.h"
#include "support/child.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using naive::Poly;

namespace {

// Checks polynomial division and modular products over the integers modulo p by building operands
// of chosen degree, computing the answer independently, and comparing returned degrees as well as
// array contents. Coefficients are stored constant term first, and the zero polynomial is an empty
// vector of degree -1. Division overwrites its dividend, so the reference answer comes from a
// separate copy or is prepared before the call. Operands are random or filled with p - 1, the
// largest residue, and a requested leading 1 is written after that fill so it survives. Fatal
// stops run in a child process because they end the process with status 1.
Poly make(dztest::Rng &rng, int d, int64_t p, bool top, bool monic = false) {
    if (d < 0) return Poly();
    Poly A = rng.poly(d, p);
    if (top)
        for (auto &x : A) x = p - 1;
    if (monic) A[(size_t)d] = 1;
    return A;
}

struct DivCase {
    int dA, dB;
    bool monic;
};
const DivCase kDiv[] = {{-1, 0, false}, {3, 5, false}, {0, 0, false},  {5, 0, false},  {5, 0, true},
                        {4, 4, true},   {4, 4, false}, {9, 8, false},  {9, 8, true},   {20, 3, false},
                        {33, 32, true}, {64, 31, false}, {128, 64, false}, {300, 150, true}, {301, 299, false}};

} // namespace

TEST(Division, LayoutMatchesLongDivisionAndBothVersionsAgree) {
    dztest::Rng rng(11);
    for (int64_t p : dztest::test_primes())
        for (bool top : {false, true})
            for (const DivCase &c : kDiv) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB
                                                << " monic=" << c.monic << " top=" << top);
                Poly A = make(rng, c.dA, p, top), B = make(rng, c.dB, p, top, c.monic);
                std::vector<int64_t> X(A), Y(A);
                // An empty vector may hand out a null data pointer, so the zero dividend gets one
                // dummy entry, which both versions must leave equal.
                if (X.empty()) X.push_back(99), Y.push_back(99);
                // On return the low dB entries hold the remainder and the rest hold the quotient.
                // For dA = 20 and dB = 3 that is entries 0 to 2 and 3 to 20.
                int r = poldiv64s(X.data(), B.data(), c.dA, c.dB, p);
                int r2 = poldivrec64s(Y.data(), B.data(), c.dA, c.dB, p);
                EXPECT_EQ(r2, r);
                EXPECT_EQ(Y, X); // word for word
                if (c.dA < c.dB) {
                    EXPECT_EQ(r, c.dA);
                    EXPECT_EQ(naive::take(X.data(), c.dA), A); // untouched
                    continue;
                }
                Poly Q, R;
                naive::divrem(A, B, Q, R, p);
                EXPECT_EQ(r, naive::deg(R));
                EXPECT_EQ(naive::take(X.data(), r), R);
                // A remainder of degree below dB - 1 must be padded with explicit zeros up to the
                // quotient.
                for (int i = r + 1; i < c.dB; i++) EXPECT_EQ(X[(size_t)i], 0);
                EXPECT_EQ(Poly(X.begin() + c.dB, X.end()), Q); // the quotient is not trimmed
            }
}

TEST(Division, SmallExamples) {
    // Dividing x^2 + 1 by 2x modulo 7 uses 1/2 = 4: the quotient is 4x and the remainder 1, so A
    // becomes 1, 0, 4.
    int64_t A[3] = {1, 0, 1}, B[2] = {0, 2};
    EXPECT_EQ(poldiv64s(A, B, 2, 1, 7), 0);
    EXPECT_EQ(A[0], 1);
    EXPECT_EQ(A[1], 0);
    EXPECT_EQ(A[2], 4);
    const int64_t p = 9223372036854775783LL;
    // x^2 - 1 = (x - 1)(x + 1) leaves a zero remainder, reported as -1. This p is 25 below 2^63,
    // so the sum of two residues may not fit in int64_t.
    int64_t C[3] = {p - 1, 0, 1}, D[2] = {p - 1, 1};
    EXPECT_EQ(poldiv64s(C, D, 2, 1, p), -1);
    EXPECT_EQ(C[1], 1);
    EXPECT_EQ(C[2], 1);
}

TEST(Division, ZeroDivisorIsFatal) {
    for (auto fn : {poldiv64s, poldivrec64s}) {
        int64_t A[2] = {1, 1}, B[1] = {0};
        auto res = dztest::run_in_child([&] { fn(A, B, 1, -1, 7); });
        EXPECT_TRUE(res.exited);
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, "division by zero\n");
        // A zero dividend does not excuse a zero divisor.
        res = dztest::run_in_child([&] { fn(A, B, -1, -1, 7); });
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, "division by zero\n");
    }
    int64_t A[1] = {1}, M[1] = {0}, C[1];
    std::vector<int64_t> W((size_t)dz::mulmod_itch(0, 0));
    auto res = dztest::run_in_child([&] { mulmod64s(A, A, M, 0, 0, -1, W.data(), C, -1, 0, 7); });
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "division by zero\n");
}

TEST(Division, ProductModuloInEveryMode) {
    dztest::Rng rng(12);
    struct Case {
        int dA, dB, dM, dC;
        int lead0; // leading zero entries appended to A and B (they are trimmed)
    } cases[] = {{-1, 3, 4, 2, 0}, {2, 1, 5, 4, 0}, {2, 1, 5, 7, 0}, {7, 9, 5, -1, 1},
                 {20, 20, 11, 10, 2}, {40, 2, 1, 0, 0}, {3, 3, 0, 0, 0}, {64, 63, 64, 30, 0}};
    for (int64_t p : dztest::test_primes())
        for (const Case &c : cases)
            for (int mode : {0, 1, 2, -1}) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " dM=" << c.dM
                                                << " mode=" << mode);
                Poly A = make(rng, c.dA, p, false), B = make(rng, c.dB, p, false), M = make(rng, c.dM, p, false);
                Poly C0 = make(rng, c.dC, p, false);
                int dA = c.dA, dB = c.dB;
                std::vector<int64_t> Ax(A), Bx(B);
                if (dA >= 0)
                    for (int i = 0; i < c.lead0; i++) Ax.push_back(0), dA++;
                if (dB >= 0)
                    for (int i = 0; i < c.lead0; i++) Bx.push_back(0), dB++;
                Poly prod = naive::mul(A, B, p);
                // The workspace is sized for the degrees without the appended zeros, so the
                // routine has to trim before using it. In the (20, 20) case it is told 22 and 22
                // but gets room for 20 and 20.
                std::vector<int64_t> W(prod.empty() ? 1 : (size_t)dz::mulmod_itch(naive::deg(A), naive::deg(B)));
                Poly r = naive::rem(prod, M, p);
                // Mode 0 writes dM entries; the other modes need room for the longer of C and the
                // remainder. With dM = 5 and dC = 7 that is 5 against 8.
                size_t room = mode == 0 ? (size_t)c.dM : (size_t)((c.dC > c.dM - 1 ? c.dC : c.dM - 1) + 1);
                // The filler 33 exposes stale entries: mode 0 must overwrite it, and the other
                // modes must not take entries above dC as part of C.
                std::vector<int64_t> C(room ? room : 1, 33);
                if (mode != 0) std::copy(C0.begin(), C0.end(), C.begin());
                int d = mulmod64s(Ax.data(), Bx.data(), M.data(), dA, dB, c.dM, W.data(), C.data(), c.dC, mode, p);
                // Mode 1 adds the remainder to C, modes 2 and -1 subtract it. C itself is not
                // reduced modulo M, so with dC = 7 and dM = 5 its high terms stay.
                Poly want = mode == 0 ? r : mode == 1 ? naive::add(C0, r, p) : naive::sub(C0, r, p);
                EXPECT_EQ(d, naive::deg(want));
                EXPECT_EQ(naive::take(C.data(), d), want);
                if (mode == 0) {
                    for (int i = d + 1; i < c.dM; i++) EXPECT_EQ(C[(size_t)i], 0);
                }
            }
}

#ifdef DZ_HAVE_FLINT
TEST(Division, AgreesWithFlint) {
    dztest::Rng rng(13);
    for (int64_t p : dztest::test_primes()) {
        nmod_poly_t a, b, q, r;
        nmod_poly_init(a, (mp_limb_t)p);
        nmod_poly_init(b, (mp_limb_t)p);
        nmod_poly_init(q, (mp_limb_t)p);
        nmod_poly_init(r, (mp_limb_t)p);
        for (int rep = 0; rep < 10; rep++) {
            int dB = (int)rng.below(300), dA = dB + (int)rng.below(300);
            Poly A = make(rng, dA, p, rep == 3), B = make(rng, dB, p, rep == 4);
            // The FLINT polynomials are reused, and a shorter input would otherwise keep the high
            // coefficients of the previous round.
            nmod_poly_zero(a);
            nmod_poly_zero(b);
            for (int i = 0; i <= dA; i++) nmod_poly_set_coeff_ui(a, i, (mp_limb_t)A[(size_t)i]);
            for (int i = 0; i <= dB; i++) nmod_poly_set_coeff_ui(b, i, (mp_limb_t)B[(size_t)i]);
            nmod_poly_divrem(q, r, a, b);
            // A is overwritten here, so it had to be copied into a beforehand.
            int d = poldiv64s(A.data(), B.data(), dA, dB, p);
            ASSERT_EQ(d, (int)nmod_poly_degree(r));
            for (int i = 0; i <= d; i++) ASSERT_EQ((mp_limb_t)A[(size_t)i], nmod_poly_get_coeff_ui(r, i));
            ASSERT_EQ(dA - dB, (int)nmod_poly_degree(q));
            for (int i = 0; i <= dA - dB; i++)
                ASSERT_EQ((mp_limb_t)A[(size_t)(dB + i)], nmod_poly_get_coeff_ui(q, i));
        }
        nmod_poly_clear(a);
        nmod_poly_clear(b);
        nmod_poly_clear(q);
        nmod_poly_clear(r);
    }
}
#endif
