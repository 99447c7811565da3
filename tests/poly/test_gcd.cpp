// test_gcd.cpp: the monic gcd, the extended gcd with every choice of cofactors, and the
// inverse modulo a polynomial, against plain Euclid and FLINT; the fatal stops.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/naive_poly.h"
#include "poly/itch.h"
#include "support/child.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using naive::Poly;

namespace {

// A pair with a common factor of degree g (g = 0: usually coprime).
struct Pair {
    Poly A, B;
};
// Multiplies two cofactors by a shared G, so the degrees come out as dA and dB. It needs g no
// larger than either degree. The true gcd can have a degree above g when X and Y happen to share a
// factor, which is why the tests compute the expected gcd instead of relying on g.
Pair make_pair(dztest::Rng &rng, int dA, int dB, int g, int64_t p, bool top) {
    Poly G = rng.poly(g, p), X = rng.poly(dA - g, p), Y = rng.poly(dB - g, p);
    if (top)
        for (auto &x : X) x = p - 1;
    return {naive::mul(G, X, p), naive::mul(G, Y, p)};
}

struct GcdCase {
    int dA, dB, g;
};
// The table covers constants, both orders of the degrees, equal degrees, and (6, 6, 6), where the
// cofactors are constants and the two inputs are multiples of each other.
const GcdCase kGcd[] = {{0, 0, 0},   {3, 0, 0},    {0, 4, 0},    {1, 1, 1},    {5, 4, 0},   {4, 5, 0},
                        {6, 6, 6},   {10, 10, 3},  {12, 3, 3},   {3, 12, 2},   {40, 39, 0}, {40, 39, 7},
                        {64, 64, 0}, {100, 71, 20}, {150, 149, 0}, {200, 260, 33}};

} // namespace

TEST(Gcd, MonicGcdMatchesEuclid) {
    dztest::Rng rng(21);
    for (int64_t p : dztest::test_primes())
        for (bool top : {false, true})
            for (const GcdCase &c : kGcd) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " g=" << c.g);
                Pair pr = make_pair(rng, c.dA, c.dB, c.g, p, top);
                Poly want = naive::gcd(pr.A, pr.B, p);
                // The gcd runs in place and destroys its inputs, so it works on copies. The result
                // is left in A even when A starts as the shorter one; it fits, since its degree
                // cannot exceed the smaller of the two.
                std::vector<int64_t> A(pr.A), B(pr.B);
                int d = polgcd64s(A.data(), B.data(), naive::deg(pr.A), naive::deg(pr.B), p);
                EXPECT_EQ(d, naive::deg(want));
                EXPECT_EQ(naive::take(A.data(), d), want);
            }
}

// Modulo 2 the only non-zero coefficient is 1, so every non-zero polynomial is already monic and
// filling with p - 1 would only mean all ones. Cofactors are checked through the identity S*A +
// T*B = G.
TEST(Gcd, ModuloTwo) {
    dztest::Rng rng(26);
    for (const GcdCase &c : kGcd) {
        SCOPED_TRACE(testing::Message() << "dA=" << c.dA << " dB=" << c.dB << " g=" << c.g);
        Pair pr = make_pair(rng, c.dA, c.dB, c.g, 2, false);
        const int dA = naive::deg(pr.A), dB = naive::deg(pr.B), m = (dA > dB ? dA : dB) + 1;
        Poly want = naive::gcd(pr.A, pr.B, 2);
        std::vector<int64_t> A(pr.A), B(pr.B);
        int d = polgcd64s(A.data(), B.data(), dA, dB, 2);
        EXPECT_EQ(naive::take(A.data(), d), want);
        // Fresh copies are needed because the plain gcd has just consumed A and B. The output
        // sizes follow the inputs crosswise: S gets dB + 1 entries and T gets dA + 1.
        std::vector<int64_t> A2(pr.A), B2(pr.B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1),
            W((size_t)dz::gcdext_itch(dA, dB, true, true));
        int dG, dS, dT;
        polgcdext64s(A2.data(), B2.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), 2);
        EXPECT_EQ(naive::take(G.data(), dG), want);
        Poly s = naive::take(S.data(), dS), t = naive::take(T.data(), dT);
        EXPECT_EQ(naive::add(naive::mul(s, pr.A, 2), naive::mul(t, pr.B, 2), 2), want);
    }
}

TEST(Gcd, SmallExamples) {
    const int64_t p = 7;
    // x^2 - 1 and x - 1 share x - 1, stored as 6, 1 modulo 7.
    int64_t A[3] = {p - 1, 0, 1}, B[2] = {p - 1, 1};
    EXPECT_EQ(polgcd64s(A, B, 2, 1, p), 1);
    EXPECT_EQ(A[0], p - 1);
    EXPECT_EQ(A[1], 1);
    int64_t C[3] = {1, 0, 1}, D[2] = {0, 1};
    EXPECT_EQ(polgcd64s(C, D, 2, 1, p), 0);
    EXPECT_EQ(C[0], 1);
    // With equal inputs the gcd is the input made monic. The leading 5 has inverse 3 modulo 7, so
    // 3, 2, 5 becomes 2, 6, 1.
    int64_t E[3] = {3, 2, 5}, F[3] = {3, 2, 5};
    EXPECT_EQ(polgcd64s(E, F, 2, 2, p), 2);
    EXPECT_EQ(naive::take(E, 2), naive::monic(Poly{3, 2, 5}, p));
}

TEST(Gcd, ExtendedGcdWithEveryChoiceOfCofactors) {
    dztest::Rng rng(22);
    for (int64_t p : dztest::test_primes())
        for (bool top : {false, true})
            for (const GcdCase &c : kGcd) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " g=" << c.g);
                Pair pr = make_pair(rng, c.dA, c.dB, c.g, p, top);
                const int dA = naive::deg(pr.A), dB = naive::deg(pr.B), m = (dA > dB ? dA : dB) + 1;
                Poly want = naive::gcd(pr.A, pr.B, p);
                Poly S_both, T_both;
                // Bit 0 of the mask asks for S and bit 1 for T. Mask 3 has to come first: it
                // stores S_both and T_both, against which the runs with a single cofactor are
                // compared.
                for (int mask : {3, 1, 2, 0}) {
                    SCOPED_TRACE(testing::Message() << "S=" << (mask & 1) << " T=" << (mask >> 1));
                    const bool wantS = mask & 1, wantT = mask & 2;
                    std::vector<int64_t> A(pr.A), B(pr.B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1);
                    std::vector<int64_t> W((size_t)dz::gcdext_itch(dA, dB, wantS, wantT));
                    // No degree can be -7, since the zero polynomial reports -1. A value still at
                    // -7 after the call therefore shows that the degree of an unrequested cofactor
                    // was not written.
                    int dG = -7, dS = -7, dT = -7;
                    // An unwanted cofactor is requested away with a null pointer, while its degree
                    // pointer is still passed. The workspace size may be zero for some choices,
                    // and then a null workspace is passed too.
                    polgcdext64s(A.data(), B.data(), dA, dB, G.data(), wantS ? S.data() : nullptr,
                                 wantT ? T.data() : nullptr, &dG, &dS, &dT, W.empty() ? nullptr : W.data(), p);
                    ASSERT_EQ(dG, naive::deg(want));
                    EXPECT_EQ(naive::take(G.data(), dG), want);
                    if (!wantS) {
                        EXPECT_EQ(dS, -7);
                    }
                    if (!wantT) {
                        EXPECT_EQ(dT, -7);
                    }
                    Poly s = wantS ? naive::take(S.data(), dS) : Poly(), t = wantT ? naive::take(T.data(), dT) : Poly();
                    if (wantS) {
                        EXPECT_EQ(naive::deg(s), dS);
                    }
                    if (wantT) {
                        EXPECT_EQ(naive::deg(t), dT);
                    }
                    if (mask == 3) {
                        // The identity is tested against the untouched originals in pr, because A
                        // and B have been overwritten.
                        EXPECT_EQ(naive::add(naive::mul(s, pr.A, p), naive::mul(t, pr.B, p), p), want);
                        S_both = s;
                        T_both = t;
                    }
                    if (mask == 1) {
                        EXPECT_EQ(s, S_both);
                        // T follows from S: (G - S*A) / B, exact.
                        Poly q, r;
                        naive::divrem(naive::sub(want, naive::mul(s, pr.A, p), p), pr.B, q, r, p);
                        EXPECT_TRUE(r.empty());
                    }
                    if (mask == 2) {
                        EXPECT_EQ(t, T_both);
                    }
                }
            }
}

TEST(Gcd, ExtendedGcdEdgeCases) {
    const int64_t p = 2147483647LL;
    // B a non-zero constant: G = 1, S = 0, T = 1/b.
    std::vector<int64_t> A = {1, 2, 3}, B = {5}, G(3), S(1), T(3), W((size_t)dz::gcdext_itch(2, 0, true, true));
    int dG, dS, dT;
    polgcdext64s(A.data(), B.data(), 2, 0, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), p);
    EXPECT_EQ(dG, 0);
    EXPECT_EQ(G[0], 1);
    EXPECT_EQ(dS, -1);
    EXPECT_EQ(dT, 0);
    // T has to be the inverse of the constant 5, which makes T*B equal to 1 without any help from
    // A.
    EXPECT_EQ(naive::mul(T[0], 5, p), 1);
    // Arguments in the other order exchange S and T.
    dztest::Rng rng(23);
    Poly X = rng.poly(7, p), Y = rng.poly(11, p);
    // S1 and T2 both belong to the input of degree 7 and have 12 entries, while T1 and S2 belong
    // to the one of degree 11 and have 8. Swapping the arguments swaps these sizes along with the
    // contents.
    std::vector<int64_t> A1(X), B1(Y), G1(12), S1(12), T1(8), W1((size_t)dz::gcdext_itch(7, 11, true, true));
    std::vector<int64_t> A2(Y), B2(X), G2(12), S2(8), T2(12), W2((size_t)dz::gcdext_itch(11, 7, true, true));
    int g1, s1, t1, g2, s2, t2;
    polgcdext64s(A1.data(), B1.data(), 7, 11, G1.data(), S1.data(), T1.data(), &g1, &s1, &t1, W1.data(), p);
    polgcdext64s(A2.data(), B2.data(), 11, 7, G2.data(), S2.data(), T2.data(), &g2, &s2, &t2, W2.data(), p);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(naive::take(G1.data(), g1), naive::take(G2.data(), g2));
    EXPECT_EQ(naive::take(S1.data(), s1), naive::take(T2.data(), t2));
    EXPECT_EQ(naive::take(T1.data(), t1), naive::take(S2.data(), s2));
}

TEST(Gcd, InverseModuloAPolynomial) {
    dztest::Rng rng(24);
    for (int64_t p : dztest::test_primes())
        for (int dM : {1, 2, 5, 17, 64, 130})
            for (int g : {0, 1, 3}) {
                // The inverse requires deg A < deg M, so the degree is drawn below dM. A planted
                // factor longer than A is impossible, hence the skip: for dM = 1 only g = 0
                // remains.
                int dA = (int)rng.below(dM);
                if (g > dA) continue;
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " dM=" << dM << " g=" << g);
                Pair pr = make_pair(rng, dA, dM, g, p, false);
                Poly want = naive::gcd(pr.A, pr.B, p);
                // Leading zero entries are trimmed off both inputs.
                std::vector<int64_t> A(pr.A), M(pr.B);
                A.push_back(0);
                M.push_back(0);
                M.push_back(0);
                // G, S and the workspace are sized for the degrees before padding, although the
                // call passes dA + 1 and dM + 2. Trimming must therefore happen before anything is
                // laid out in them. The copies Ac and Mc are there because this routine, unlike
                // the gcd ones, must leave its inputs alone.
                std::vector<int64_t> Ac(A), Mc(M), G((size_t)dM + 1), S((size_t)dM + 1), W((size_t)dz::modinv_itch(dA, dM));
                int r = polmodinv64s(A.data(), M.data(), dA + 1, dM + 2, G.data(), S.data(), W.data(), p);
                EXPECT_EQ(A, Ac); // inputs unchanged
                EXPECT_EQ(M, Mc);
                // The branch follows the computed gcd and not g, as random cofactors may share a
                // factor. The return value carries both outcomes: a negative value is minus the
                // degree of the gcd, which is then in G, and a value from 0 up is the degree of
                // the inverse in S. Zero is unambiguous, since a failing gcd has degree at least
                // 1.
                if (naive::deg(want) > 0) {
                    EXPECT_EQ(r, -naive::deg(want));
                    EXPECT_EQ(naive::take(G.data(), -r), want);
                    continue;
                }
                ASSERT_GE(r, 0);
                Poly s = naive::take(S.data(), r);
                EXPECT_EQ(naive::deg(s), r);
                EXPECT_LT(r, dM);
                EXPECT_EQ(naive::rem(naive::mul(s, pr.A, p), pr.B, p), Poly{1});
            }
    // 2 modulo x^2 + 1, and x + 1 modulo x^2 - 1.
    const int64_t p = 1125899906842597LL;
    int64_t A[1] = {2}, M[3] = {1, 0, 1}, G[3], S[3];
    std::vector<int64_t> W((size_t)dz::modinv_itch(0, 2));
    EXPECT_EQ(polmodinv64s(A, M, 0, 2, G, S, W.data(), p), 0);
    EXPECT_EQ(S[0], naive::inv(2, p));
    int64_t B[2] = {1, 1}, N[3] = {p - 1, 0, 1};
    std::vector<int64_t> W2((size_t)dz::modinv_itch(1, 2));
    EXPECT_EQ(polmodinv64s(B, N, 1, 2, G, S, W2.data(), p), -1);
    EXPECT_EQ(G[0], 1);
    EXPECT_EQ(G[1], 1);
}

namespace {

// The extended Euclid as written for the library: no initial swap (dA < dB makes the
// first division a no-op that exchanges the roles), s = (1, 0), t = (0, 1), every step
// s_new = s_prev - q*s_cur; the cofactors of the zero remainder are dropped and the last
// ones divided by the leading entry of the gcd.
struct Ext {
    Poly G, S, T;
};
// Keeps U = sp*A + tp*B and V = sc*A + tc*B for the original inputs A and B at every pass. For A =
// x^2 + 1 and B = x modulo 7, the first quotient is x and the remainder 1, giving cofactors 1 and
// -x; the next remainder is zero, so the result is G = 1, S = 1, T = 6x. V must be non-zero on
// entry, as it is the first divisor.
Ext plain_ext_euclid(Poly U, Poly V, int64_t p) {
    Poly sp{1}, sc, tp, tc{1};
    for (;;) {
        Poly q, r;
        naive::divrem(U, V, q, r, p);
        // Leaving before the update keeps the cofactors of V, the last non-zero remainder. When B
        // divides A this happens in the first pass, so S is zero and T is the inverse of B's
        // leading entry.
        if (r.empty()) break;
        Poly sn = naive::sub(sp, naive::mul(q, sc, p), p), tn = naive::sub(tp, naive::mul(q, tc, p), p);
        // The previous pair must take the current values before those are replaced; both new
        // cofactors were computed above from the old ones.
        sp = sc;
        sc = sn;
        tp = tc;
        tc = tn;
        U = V;
        V = r;
    }
    const int64_t li = naive::inv(V.back(), p);
    return {naive::scale(V, li, p), naive::scale(sc, li, p), naive::scale(tc, li, p)};
}

// The shapes other than Random steer the Euclidean steps: Planted stops at a gcd of degree 3 or
// more, and the last four end after one or two divisions with one cofactor zero.
enum Shape { Random, Planted, Equal, Scaled, ADividesB, BDividesA };
struct ExtCase {
    int dA, dB;
    Shape shape;
};
// Degrees of A and B (for the dividing shapes: of the divisor and of the other one).
const ExtCase kExt[] = {
    {0, 0, Random},     {0, 5, Random},     {5, 0, Random},     {1, 0, Random},    {0, 1, Random},
    {1, 1, Random},     {4, 4, Random},     {7, 6, Random},     {6, 7, Random},    {3, 9, Random},
    {9, 3, Random},     {30, 30, Random},   {41, 40, Random},   {40, 41, Random},  {12, 12, Planted},
    {15, 9, Planted},   {9, 15, Planted},   {0, 0, Equal},      {1, 1, Equal},     {6, 6, Equal},
    {5, 5, Scaled},     {0, 0, Scaled},     {3, 3, ADividesB},  {3, 4, ADividesB}, {1, 10, ADividesB},
    {0, 6, ADividesB},  {3, 3, BDividesA},  {4, 3, BDividesA},  {10, 1, BDividesA}, {6, 0, BDividesA},
};

// Builds the inputs so that dA and dB are the degrees of A and B in every shape. For the dividing
// shapes the multiple gets a random factor of the difference in degree, so 1 and 10 with ADividesB
// means a factor of degree 9; the divisor's degree must not be the larger one.
Pair make_shape(dztest::Rng &rng, const ExtCase &c, int64_t p) {
    switch (c.shape) {
    // Initialisers in braces are evaluated from left to right, so A is drawn before B and the
    // sequence of random numbers stays reproducible.
    case Random: return {rng.poly(c.dA, p), rng.poly(c.dB, p)};
    case Planted: return make_pair(rng, c.dA, c.dB, 3, p, false);
    case Equal: {
        Poly A = rng.poly(c.dA, p);
        return {A, A};
    }
    case Scaled: {
        Poly A = rng.poly(c.dA, p);
        // The factor lies in 1 to p - 1 and so never wipes out the polynomial. For p = 2 it can
        // only be 1, which makes this shape the same as Equal.
        int64_t k = 1 + rng.below(p - 1);
        return {A, naive::scale(A, k, p)};
    }
    case ADividesB: {
        Poly A = rng.poly(c.dA, p);
        return {A, naive::mul(A, rng.poly(c.dB - c.dA, p), p)};
    }
    case BDividesA: {
        Poly B = rng.poly(c.dB, p);
        return {naive::mul(B, rng.poly(c.dA - c.dB, p), p), B};
    }
    }
    return {};
}

} // namespace

// G, S and T word for word and degree for degree as the plain Euclid gives them, for every
// choice of cofactors, with workspaces and outputs of exactly the stated sizes.
TEST(Gcd, ExtendedGcdCofactorsAreThoseOfPlainEuclid) {
    dztest::Rng rng(27);
    std::vector<int64_t> primes = dztest::test_primes();
    primes.push_back(2);
    for (int64_t p : primes)
        for (const ExtCase &c : kExt) {
            Pair pr = make_shape(rng, c, p);
            const int dA = naive::deg(pr.A), dB = naive::deg(pr.B), m = (dA > dB ? dA : dB) + 1;
            SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " dB=" << dB << " shape=" << c.shape);
            // The reference depends only on the inputs, so it is computed once and serves all four
            // choices of cofactors, which can then run in any order.
            Ext want = plain_ext_euclid(pr.A, pr.B, p);
            for (int mask = 0; mask < 4; mask++) {
                SCOPED_TRACE(testing::Message() << "S=" << (mask & 1) << " T=" << (mask >> 1));
                const bool wS = mask & 1, wT = mask & 2;
                std::vector<int64_t> A(pr.A), B(pr.B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1);
                std::vector<int64_t> W((size_t)dz::gcdext_itch(dA, dB, wS, wT));
                // The marker -9 differs from -1, which is a legitimate answer here: a zero
                // cofactor is expected in the dividing shapes.
                int dG = -9, dS = -9, dT = -9;
                polgcdext64s(A.data(), B.data(), dA, dB, G.data(), wS ? S.data() : nullptr, wT ? T.data() : nullptr,
                             &dG, &dS, &dT, W.empty() ? nullptr : W.data(), p);
                EXPECT_EQ(dG, naive::deg(want.G));
                EXPECT_EQ(Poly(G.begin(), G.begin() + (dG + 1)), want.G);
                if (wS) {
                    EXPECT_EQ(dS, naive::deg(want.S));
                    // The range is built straight from the raw entries up to the reported degree.
                    // A degree of -1 gives an empty range, which equals the zero polynomial.
                    EXPECT_EQ(Poly(S.begin(), S.begin() + (dS + 1)), want.S);
                } else {
                    EXPECT_EQ(dS, -9);
                }
                if (wT) {
                    EXPECT_EQ(dT, naive::deg(want.T));
                    EXPECT_EQ(Poly(T.begin(), T.begin() + (dT + 1)), want.T);
                } else {
                    EXPECT_EQ(dT, -9);
                }
            }
            // The monic gcd alone, on the same shapes.
            std::vector<int64_t> A(pr.A), B(pr.B);
            int d = polgcd64s(A.data(), B.data(), dA, dB, p);
            EXPECT_EQ(d, naive::deg(want.G));
            EXPECT_EQ(Poly(A.begin(), A.begin() + (d + 1)), want.G);
        }
}

// Trimming decides both the stop and the sizes: leading zeros may hide a degree below
// that of M, or make M's degree too small.
TEST(Gcd, InverseAfterTrimming) {
    const int64_t p = 2147483659LL;
    // the workspaces are those of the trimmed degrees
    int64_t A[4] = {2, 0, 0, 0}, M[3] = {1, 0, 1}, G[3], S[3];
    std::vector<int64_t> W((size_t)dz::modinv_itch(0, 2));
    // A is passed with degree 3 against 2 for M, which would be refused as it stands. Only after
    // trimming A to the constant 2 does the degree condition hold, so the check has to follow the
    // trimming.
    EXPECT_EQ(polmodinv64s(A, M, 3, 2, G, S, W.data(), p), 0);
    EXPECT_EQ(S[0], naive::inv(2, p));
    // No inverse modulo x^3 - x: x (with a zero entry above it) gives gcd x, x^2 - 1 gives
    // itself; the gcd is left in G.
    int64_t B[3] = {0, 1, 0}, N[4] = {0, p - 1, 0, 1}, G2[4], S2[4];
    std::vector<int64_t> W2((size_t)dz::modinv_itch(1, 3));
    EXPECT_EQ(polmodinv64s(B, N, 2, 3, G2, S2, W2.data(), p), -1);
    EXPECT_EQ(G2[0], 0);
    EXPECT_EQ(G2[1], 1);
    int64_t C[3] = {p - 1, 0, 1}, G3[4], S3[4];
    std::vector<int64_t> W3((size_t)dz::modinv_itch(2, 3));
    // x^3 - x is x times x^2 - 1, so the gcd is the whole of C, of degree 2, and the result is -2.
    EXPECT_EQ(polmodinv64s(C, N, 2, 3, G3, S3, W3.data(), p), -2);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(Poly(G3, G3 + 3), (Poly{p - 1, 0, 1}));
}

// Each case runs in its own child process, since the expected stop ends the process. Both the exit
// status and the complete message are compared, so a stop for a different reason does not pass.
TEST(Gcd, FatalStops) {
    struct Case {
        const char *what;
        std::function<void()> fn;
        const char *out;
    };
    // A const integer with a constant initialiser can be read by the lambdas below without being
    // captured.
    const int64_t p = 997;
    // The gcd routines take the stated degrees at face value: a zero leading entry in B leaves the
    // degree of A at 3 after a step, which is the reported failure. The modular inverse trims
    // first and then tests A for zero before comparing degrees. Hence zero A with zero M reports
    // A, while zero M alone, now of degree -1, reports the degree condition, as does M = 1, 1, 0,
    // 0, which drops from degree 3 to 1.
    std::vector<Case> cases = {
        {"gcd, zero B", [] { int64_t A[2] = {1, 1}, B[1] = {0}; polgcd64s(A, B, 1, -1, p); }, "division by zero\n"},
        {"gcd, zero A", [] { int64_t A[1] = {0}, B[2] = {1, 1}; polgcd64s(A, B, -1, 1, p); }, "division by zero\n"},
        {"gcd, zero leading entry",
         [] { int64_t A[4] = {1, 2, 3, 4}, B[3] = {1, 1, 0}; polgcd64s(A, B, 3, 2, p); },
         "polsubmul failure: dAin=3 dAout=3\nfailure\n"},
        {"gcdext, zero A",
         [] { int64_t A[1] = {0}, B[2] = {1, 1}, G[2]; int dG; polgcdext64s(A, B, -1, 1, G, nullptr, nullptr, &dG, nullptr, nullptr, nullptr, p); },
         "inputs must be non-zero\n"},
        {"gcdext, zero B",
         [] { int64_t A[2] = {1, 1}, B[1] = {0}, G[2]; int dG; polgcdext64s(A, B, 1, -1, G, nullptr, nullptr, &dG, nullptr, nullptr, nullptr, p); },
         "inputs must be non-zero\n"},
        {"gcdext, zero leading entry",
         [] { int64_t A[4] = {1, 2, 3, 4}, B[3] = {1, 1, 0}, G[4]; int dG; polgcdext64s(A, B, 3, 2, G, nullptr, nullptr, &dG, nullptr, nullptr, nullptr, p); },
         "polsubmul failure: dAin=3 dAout=3\nfailure\n"},
        {"modinv, zero A",
         [] { int64_t A[2] = {0, 0}, M[3] = {1, 0, 1}, G[3], S[3]; std::vector<int64_t> W((size_t)dz::modinv_itch(1, 2)); polmodinv64s(A, M, 1, 2, G, S, W.data(), p); },
         "A is zero\n"},
        {"modinv, deg A >= deg M",
         [] { int64_t A[3] = {1, 0, 1}, M[3] = {1, 0, 1}, G[3], S[3]; std::vector<int64_t> W((size_t)dz::modinv_itch(2, 2)); polmodinv64s(A, M, 2, 2, G, S, W.data(), p); },
         "deg(A) < deg(M) error\n"},
        {"modinv, zero A and zero M",
         [] { int64_t A[3] = {0, 0, 0}, M[2] = {0, 0}, G[3], S[3]; std::vector<int64_t> W((size_t)dz::modinv_itch(2, 1)); polmodinv64s(A, M, 2, 1, G, S, W.data(), p); },
         "A is zero\n"},
        {"modinv, deg M drops to deg A after trimming",
         [] { int64_t A[2] = {1, 1}, M[4] = {1, 1, 0, 0}, G[4], S[4]; std::vector<int64_t> W((size_t)dz::modinv_itch(1, 3)); polmodinv64s(A, M, 1, 3, G, S, W.data(), p); },
         "deg(A) < deg(M) error\n"},
        {"modinv, zero M",
         [] { int64_t A[1] = {3}, M[2] = {0, 0}, G[3], S[3]; std::vector<int64_t> W((size_t)dz::modinv_itch(0, 1)); polmodinv64s(A, M, 0, 1, G, S, W.data(), p); },
         "deg(A) < deg(M) error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto res = dztest::run_in_child(c.fn);
        EXPECT_TRUE(res.exited);
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, c.out);
    }
}

#ifdef DZ_HAVE_FLINT
namespace {
// Clears f first because the same FLINT object is refilled in every round. An nmod_poly_t is an
// array type, so the parameter refers to the caller's object.
void to_flint(nmod_poly_t f, const Poly &A) {
    nmod_poly_zero(f);
    for (size_t i = 0; i < A.size(); i++) nmod_poly_set_coeff_ui(f, (slong)i, (mp_limb_t)A[i]);
}
Poly from_flint(const nmod_poly_t f) {
    // FLINT gives the zero polynomial degree -1, which yields an empty vector here, matching the
    // convention of Poly.
    Poly A((size_t)(nmod_poly_degree(f) + 1));
    for (size_t i = 0; i < A.size(); i++) A[i] = (int64_t)nmod_poly_get_coeff_ui(f, (slong)i);
    return A;
}
} // namespace

TEST(Gcd, AgreesWithFlint) {
    dztest::Rng rng(25);
    for (int64_t p : dztest::test_primes()) {
        nmod_poly_t a, b, g, s, t;
        // Each name decays to a pointer to its own polynomial, so the loop initialises the
        // originals and not copies.
        for (auto *f : {a, b, g, s, t}) nmod_poly_init(f, (mp_limb_t)p);
        for (int rep = 0; rep < 8; rep++) {
            int dA = 1 + (int)rng.below(250), dB = 1 + (int)rng.below(250);
            int gd = (int)rng.below(1 + (dA < dB ? dA : dB));
            // Even rounds drop the planted factor, which makes coprime inputs likely and lets the
            // inverse check below run; odd rounds keep a gcd of any degree up to the smaller
            // input.
            if (rep % 2 == 0) gd = 0;
            Pair pr = make_pair(rng, dA, dB, gd, p, false);
            dA = naive::deg(pr.A);
            dB = naive::deg(pr.B);
            to_flint(a, pr.A);
            to_flint(b, pr.B);
            nmod_poly_gcd(g, a, b);
            std::vector<int64_t> A(pr.A), B(pr.B);
            int d = polgcd64s(A.data(), B.data(), dA, dB, p);
            ASSERT_EQ(naive::take(A.data(), d), from_flint(g));
            nmod_poly_xgcd(g, s, t, a, b);
            const int m = (dA > dB ? dA : dB) + 1;
            std::vector<int64_t> A2(pr.A), B2(pr.B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1),
                W((size_t)dz::gcdext_itch(dA, dB, true, true));
            int dG, dS, dT;
            polgcdext64s(A2.data(), B2.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), p);
            ASSERT_EQ(naive::take(G.data(), dG), from_flint(g));
            ASSERT_EQ(naive::take(S.data(), dS), from_flint(s));
            ASSERT_EQ(naive::take(T.data(), dT), from_flint(t));
            // Equal degrees are left out because the inverse needs its argument to be strictly
            // shorter than the modulus.
            if (gd == 0 && dA != dB) {
                // Inverse of the lower-degree one modulo the other.
                const Poly &lo = dA < dB ? pr.A : pr.B, &hi = dA < dB ? pr.B : pr.A;
                int dl = naive::deg(lo), dh = naive::deg(hi);
                // Overwriting a and b is harmless at this point: the gcd comparisons are done and
                // the next round refills both.
                to_flint(a, lo);
                to_flint(b, hi);
                // Even without a planted factor the two may share one by chance. FLINT then
                // returns 0 and the round ends without a comparison.
                if (!nmod_poly_invmod(s, a, b)) continue;
                // The workspace is spelled out as dl + 2*dh + 3 entries, for example 53 for
                // degrees 10 and 20.
                std::vector<int64_t> Gi((size_t)dh + 1), Si((size_t)dh + 1), Wi((size_t)(dl + 2 * dh + 3));
                int r = polmodinv64s(lo.data(), hi.data(), dl, dh, Gi.data(), Si.data(), Wi.data(), p);
                ASSERT_EQ(naive::take(Si.data(), r), from_flint(s));
            }
        }
        for (auto *f : {a, b, g, s, t}) nmod_poly_clear(f);
    }
}
#endif
