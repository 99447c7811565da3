// test_hgcd.cpp: the half-gcd routes of polgcd64s, polgcdext64s and polmodinv64s above
// their crossovers, against FLINT (whose gcd and cofactors are the same unique words), the
// plain Euclid of the references, and the Bezout identity with the degree bounds that make
// the cofactors unique: random pairs, pairs with a large common factor, long quotients,
// one operand dividing the other, swapped operands, null cofactors, small and word primes.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "poly/hgcd.h"
#include "poly/itch.h"
#include "poly/naive_poly.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using naive::Poly;

namespace {

const int64_t kPrimes[] = {2, 3, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL};

// The cases: (deg A, deg B, deg of a common factor, kind).
enum Kind { Random, Common, Divides, LongQuotient };
struct Case {
    int dA, dB, dC;
    Kind kind;
};

std::pair<Poly, Poly> make_pair(dztest::Rng &rng, const Case &c, int64_t p) {
    Poly C = c.dC > 0 ? rng.poly(c.dC, p) : Poly(1, 1);
    const int dc = naive::deg(C);
    switch (c.kind) {
    case Divides: { // B | A
        Poly B = rng.poly(c.dB, p);
        return {naive::mul(B, rng.poly(c.dA - c.dB, p), p), B};
    }
    case LongQuotient: { // A = q*B + r with a long quotient and a short remainder
        Poly B = rng.poly(c.dB, p);
        return {naive::add(naive::mul(B, rng.poly(c.dA - c.dB, p), p), rng.poly(c.dC, p), p), B};
    }
    default:
        return {naive::mul(C, rng.poly(c.dA - dc, p), p), naive::mul(C, rng.poly(c.dB - dc, p), p)};
    }
}

#ifdef DZ_HAVE_FLINT
struct Flint {
    nmod_poly_t a, b, g, s, t;
    explicit Flint(int64_t p) {
        nmod_poly_init(a, (mp_limb_t)p);
        nmod_poly_init(b, (mp_limb_t)p);
        nmod_poly_init(g, (mp_limb_t)p);
        nmod_poly_init(s, (mp_limb_t)p);
        nmod_poly_init(t, (mp_limb_t)p);
    }
    ~Flint() {
        nmod_poly_clear(a);
        nmod_poly_clear(b);
        nmod_poly_clear(g);
        nmod_poly_clear(s);
        nmod_poly_clear(t);
    }
    static void set(nmod_poly_t f, const Poly &A) {
        nmod_poly_zero(f);
        for (size_t i = 0; i < A.size(); i++) nmod_poly_set_coeff_ui(f, (slong)i, (mp_limb_t)A[i]);
    }
    static Poly get(const nmod_poly_t f) {
        Poly A((size_t)nmod_poly_length(f));
        for (size_t i = 0; i < A.size(); i++) A[i] = (int64_t)nmod_poly_get_coeff_ui(f, (slong)i);
        return A;
    }
};
#endif

// polgcdext64s with the documented room; both cofactors, or one of them.
void gcdext(const Poly &A, const Poly &B, int64_t p, bool wantS, bool wantT, Poly &g, Poly &s, Poly &t) {
    const int dA = naive::deg(A), dB = naive::deg(B), m = (dA > dB ? dA : dB) + 1;
    std::vector<int64_t> a(A), b(B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1), W((size_t)dz::gcdext_itch(dA, dB, true, true));
    int dG = -7, dS = -7, dT = -7;
    polgcdext64s(a.data(), b.data(), dA, dB, G.data(), wantS ? S.data() : nullptr, wantT ? T.data() : nullptr, &dG,
                 &dS, &dT, W.data(), p);
    g = naive::take(G.data(), dG);
    s = wantS ? naive::take(S.data(), dS) : Poly();
    t = wantT ? naive::take(T.data(), dT) : Poly();
    if (!wantS) {
        EXPECT_EQ(dS, -7);
    }
    if (!wantT) {
        EXPECT_EQ(dT, -7);
    }
}

const Case kCases[] = {{1100, 1050, 0, Random},    {1500, 1500, 0, Random},  {1300, 1200, 400, Common},
                       {1200, 1100, 1090, Common}, {3000, 1100, 0, Divides}, {2600, 1030, 20, LongQuotient},
                       {2100, 2050, 0, Random}};

} // namespace

// The wide moduli, whose crossover these degrees pass (the narrow ones are far higher; the
// routes at small moduli are compared directly below).
TEST(Hgcd, GcdAndCofactorsMatchFlintAndBounds) {
    dztest::Rng rng(31);
    for (int64_t p : {(int64_t)4611686018427387847LL, (int64_t)9223372036854775783LL})
        for (const Case &c : kCases) {
            if (c.dA > 2000 && p != 9223372036854775783LL) continue; // keep the run short
            SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " dC=" << c.dC
                                            << " kind=" << c.kind);
            auto pr = make_pair(rng, c, p);
            const Poly &A = pr.first, &B = pr.second;
            Poly g, s, t;
            gcdext(A, B, p, true, true, g, s, t);
            ASSERT_FALSE(g.empty());
            EXPECT_EQ(g.back(), 1);
            EXPECT_EQ(naive::add(naive::mul(s, A, p), naive::mul(t, B, p), p), g);
            EXPECT_LT(naive::deg(s), std::max(naive::deg(B) - naive::deg(g), 0));
            EXPECT_LT(naive::deg(t), std::max(naive::deg(A) - naive::deg(g), 1));
            // polgcd64s, both orders
            std::vector<int64_t> a(A), b(B);
            int dg = polgcd64s(a.data(), b.data(), naive::deg(A), naive::deg(B), p);
            EXPECT_EQ(naive::take(a.data(), dg), g);
            a = A;
            b = B;
            dg = polgcd64s(b.data(), a.data(), naive::deg(B), naive::deg(A), p);
            EXPECT_EQ(naive::take(b.data(), dg), g);
            // swapped operands exchange the cofactors; one cofactor alone is the same
            Poly g2, s2, t2;
            gcdext(B, A, p, true, true, g2, s2, t2);
            EXPECT_EQ(g2, g);
            EXPECT_EQ(s2, t);
            EXPECT_EQ(t2, s);
            gcdext(A, B, p, true, false, g2, s2, t2);
            EXPECT_EQ(s2, s);
            gcdext(A, B, p, false, true, g2, s2, t2);
            EXPECT_EQ(t2, t);
#ifdef DZ_HAVE_FLINT
            Flint f(p);
            Flint::set(f.a, A);
            Flint::set(f.b, B);
            nmod_poly_xgcd(f.g, f.s, f.t, f.a, f.b);
            EXPECT_EQ(Flint::get(f.g), g);
            EXPECT_EQ(Flint::get(f.s), s);
            EXPECT_EQ(Flint::get(f.t), t);
#endif
        }
}

// The inverse modulo M through the half-gcd route, and the gcd reported when there is none.
TEST(Hgcd, ModularInverseAboveTheCrossover) {
    dztest::Rng rng(32);
    for (int64_t p : {(int64_t)4611686018427387847LL, (int64_t)9223372036854775783LL}) {
        SCOPED_TRACE(testing::Message() << "p=" << p);
        const int dM = dz::hgcd_cutoff(p, true) + 300;
        Poly M = rng.poly(dM, p), A = rng.poly(dM - 5, p);
        std::vector<int64_t> G((size_t)dM + 1), S((size_t)dM + 1), W((size_t)dz::modinv_itch(dM - 5, dM));
        const int r = polmodinv64s(A.data(), M.data(), dM - 5, dM, G.data(), S.data(), W.data(), p);
        const Poly g = naive::gcd(A, M, p);
        if (naive::deg(g) == 0) {
            ASSERT_GE(r, 0);
            EXPECT_EQ(naive::rem(naive::mul(naive::take(S.data(), r), A, p), M, p), Poly(1, 1));
        } else {
            EXPECT_EQ(r, -naive::deg(g));
        }
        // with a common factor of degree 7
        Poly C = rng.poly(7, p);
        Poly MC = naive::mul(M, C, p), AC = naive::mul(A, C, p);
        const int dMC = naive::deg(MC), dAC = naive::deg(AC);
        std::vector<int64_t> G2((size_t)dMC + 1), S2((size_t)dMC + 1), W2((size_t)dz::modinv_itch(dAC, dMC));
        const int r2 = polmodinv64s(AC.data(), MC.data(), dAC, dMC, G2.data(), S2.data(), W2.data(), p);
        const Poly g2 = naive::gcd(AC, MC, p);
        EXPECT_EQ(r2, -naive::deg(g2));
        EXPECT_EQ(naive::take(G2.data(), naive::deg(g2)), g2);
    }
}

// The half-gcd routes called directly at small degrees (half-gcd steps down to degree
// `until`, the recursion's plain steps below its base), word for word against the
// Euclidean routines, which take these degrees themselves: every modulus, every kind of
// pair, null cofactors.
TEST(Hgcd, RoutesMatchTheEuclideanRouteWordForWord) {
    dztest::Rng rng(33);
    const Case cases[] = {{0, 0, 0, Random},      {1, 0, 0, Random},       {5, 3, 0, Random},
                          {300, 280, 0, Random},  {400, 400, 0, Random},   {350, 300, 100, Common},
                          {260, 259, 250, Common}, {600, 200, 0, Divides}, {500, 150, 10, LongQuotient},
                          {200, 450, 0, Random},  {700, 699, 0, Random}};
    for (int64_t p : kPrimes)
        for (const Case &c : cases)
            for (int until : {0, 50}) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " dC=" << c.dC
                                                << " kind=" << c.kind << " until=" << until);
                auto pr = make_pair(rng, c, p);
                const Poly &A = pr.first, &B = pr.second;
                const int dA = naive::deg(A), dB = naive::deg(B), m = (dA > dB ? dA : dB) + 1;
                Poly g, s, t;
                gcdext(A, B, p, true, true, g, s, t); // Euclidean at these degrees
                for (int mask = 0; mask < 4; mask++) {
                    std::vector<int64_t> a(A), b(B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1);
                    int dG = -7, dS = -7, dT = -7;
                    const bool ws = mask & 1, wt = mask & 2;
                    dz::hgcd_gcdext(a.data(), b.data(), dA, dB, G.data(), ws ? S.data() : nullptr, wt ? T.data() : nullptr,
                                    &dG, &dS, &dT, p, until);
                    EXPECT_EQ(naive::take(G.data(), dG), g);
                    if (ws) {
                        EXPECT_EQ(naive::take(S.data(), dS), s);
                    } else {
                        EXPECT_EQ(dS, -7);
                    }
                    if (wt) {
                        EXPECT_EQ(naive::take(T.data(), dT), t);
                    } else {
                        EXPECT_EQ(dT, -7);
                    }
                }
                std::vector<int64_t> a(A), b(B);
                const int dg = dz::hgcd_gcd(a.data(), b.data(), dA, dB, p, until);
                EXPECT_EQ(naive::take(a.data(), dg), g);
            }
}

#ifdef DZ_HAVE_FLINT
// A narrow modulus above its (higher) crossover of the extended gcd, against FLINT only.
TEST(Hgcd, NarrowExtendedGcdAboveTheCrossoverMatchesFlint) {
    dztest::Rng rng(34);
    const int64_t p = 2147483647LL;
    const int d = dz::hgcd_cutoff(p, true) + 100;
    Poly A = rng.poly(d + 7, p), B = rng.poly(d, p);
    Poly g, s, t;
    gcdext(A, B, p, true, true, g, s, t);
    Flint f(p);
    Flint::set(f.a, A);
    Flint::set(f.b, B);
    nmod_poly_xgcd(f.g, f.s, f.t, f.a, f.b);
    EXPECT_EQ(Flint::get(f.g), g);
    EXPECT_EQ(Flint::get(f.s), s);
    EXPECT_EQ(Flint::get(f.t), t);
}
#endif
