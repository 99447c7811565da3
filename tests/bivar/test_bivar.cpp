// test_bivar.cpp: bivariate products of two and of n factors against a schoolbook product,
// row-wise sums, and the printer's exact output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bivar/itch.h"
#include "bivar/naive.h"
#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/n_poly.h>
#endif

using naive::Bivar;

namespace {

// The workspace that the products need: the library's size function.
size_t product_ws(int dCx, int dCy, int nimg) { return (size_t)dz::mul_bivar_itch(dCx, dCy, nimg); }

// Runs the product under test into an output of bounds (dCx, dCy) and expects a return of 0. At p
// = 1009 the fill value 12345 is not even a residue, so a skipped word cannot pass for a result;
// at the larger primes it could match only by chance.
Bivar mulbivar(const Bivar &A, const Bivar &B, int dCx, int dCy, int64_t p) {
    Bivar C(dCx, dCy);
    for (auto &w : C.c) w = 12345; // every word must be written
    std::vector<int64_t> W(product_ws(dCx, dCy, 2));
    EXPECT_EQ(polmulbivar64s(A.c.data(), B.c.data(), C.c.data(), A.dx, A.dy, B.dx, B.dy, dCx, dCy, p, W.data()), 0);
    return C;
}

// The same for n factors. ptr holds addresses into the vectors of F, which must therefore stay
// alive and unresized during the call. The const_cast is there because ptr stores non-const
// pointers, and the workspace is sized for F.size() images instead of two.
Bivar mulbivarN(const std::vector<Bivar> &F, int dCx, int dCy, int64_t p) {
    std::vector<int64_t *> ptr;
    std::vector<int> dFx, dFy;
    for (const auto &f : F) {
        ptr.push_back(const_cast<int64_t *>(f.c.data()));
        dFx.push_back(f.dx);
        dFy.push_back(f.dy);
    }
    Bivar C(dCx, dCy);
    for (auto &w : C.c) w = 12345;
    std::vector<int64_t> W(product_ws(dCx, dCy, (int)F.size()));
    EXPECT_EQ(polmulbivarN64s(ptr.data(), C.c.data(), dFx.data(), dFy.data(), dCx, dCy, (int)F.size(), p, W.data()),
              0);
    return C;
}

// (x - 1) * G: its image at the point 1 vanishes.
Bivar times_x_minus_1(const Bivar &G, int64_t p) {
    // p - 1 stands for -1, so each row of the product sums to 0 mod p at x = 1, whatever the row
    // of G was.
    Bivar lin(1, 0);
    lin.at(0, 0) = p - 1;
    lin.at(1, 0) = 1;
    return naive::mul(G, lin, G.dx + 1, G.dy, p);
}

// With slack, C has more columns or rows than the product can fill. For {4, 7, 1, 2, 0, 3} the
// bounds are dCx = 4 + 1 + 0 = 5 and dCy = 7 + 2 + 3 = 12, so rows 10 to 12 must come out as
// zeros.
struct Shape {
    int dAx, dAy, dBx, dBy, ex, ey; // ex, ey: slack of C over the sums of the bounds
};

const Shape kShapes[] = {
    {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 3, 0, 2, 0, 0}, {3, 1, 2, 4, 0, 0}, {3, 1, 2, 4, 1, 0},
    {4, 7, 1, 2, 0, 3}, {7, 2, 6, 1, 0, 0}, {5, 5, 5, 5, 1, 2}, {12, 3, 9, 8, 0, 0}, {2, 11, 3, 13, 0, 1},
    {20, 20, 17, 19, 1, 0},
};

TEST(PolMulBivar, MatchesSchoolbook) {
    dztest::Rng rng(21);
    // The two middle-sized primes are 2^50 - 27 and 2^50 + 55, one on each side of 2^50. The last
    // is 2^63 - 25, where the sum of two residues may no longer fit in int64_t.
    for (int64_t p : {1009LL, 2147483647LL, 1125899906842597LL, 1125899906842679LL, 9223372036854775783LL})
        for (const Shape &s : kShapes) {
            Bivar A = naive::random_bivar(rng, s.dAx, s.dAy, p), B = naive::random_bivar(rng, s.dBx, s.dBy, p);
            const int dCx = s.dAx + s.dBx + s.ex, dCy = s.dAy + s.dBy + s.ey;
            // Comparing the whole coefficient vectors also checks the slack words, which the
            // schoolbook product leaves at zero.
            EXPECT_EQ(mulbivar(A, B, dCx, dCy, p).c, naive::mul(A, B, dCx, dCy, p).c)
                << "p=" << p << " shape " << s.dAx << "," << s.dAy << "," << s.dBx << "," << s.dBy << " dCx=" << dCx;
        }
}

#ifdef DZ_HAVE_FLINT
// Random rectangular products against FLINT's dense bivariate product.
TEST(PolMulBivar, MatchesFlint) {
    dztest::Rng rng(77);
    for (int64_t p : {1125899906842597LL, 9223372036854775783LL})
        for (int t = 0; t < 12; t++) {
            const int dAx = (int)rng.below(15), dAy = (int)rng.below(15), dBx = (int)rng.below(15),
                      dBy = (int)rng.below(15);
            Bivar A = naive::random_bivar(rng, dAx, dAy, p), B = naive::random_bivar(rng, dBx, dBy, p);
            // Odd rounds add one slack column in x; the bound in y is exact throughout.
            const int dCx = dAx + dBx + (t & 1), dCy = dAy + dBy;
            Bivar C = mulbivar(A, B, dCx, dCy, p);
            nmod_t mod;
            nmod_init(&mod, (mp_limb_t)p);
            n_bpoly_t a, b, c;
            n_bpoly_init(a);
            n_bpoly_init(b);
            n_bpoly_init(c);
            // The outer index of n_bpoly is the power of y and the inner one the power of x, hence
            // (j, i) here against at(i, j).
            for (int j = 0; j <= dAy; j++)
                for (int i = 0; i <= dAx; i++) n_bpoly_set_coeff(a, j, i, (mp_limb_t)A.at(i, j));
            for (int j = 0; j <= dBy; j++)
                for (int i = 0; i <= dBx; i++) n_bpoly_set_coeff(b, j, i, (mp_limb_t)B.at(i, j));
            n_bpoly_mod_mul(c, a, b, mod);
            // n_bpoly_get_coeff gives 0 beyond the stored length, so the slack column of odd
            // rounds is compared with zero.
            for (int j = 0; j <= dCy; j++)
                for (int i = 0; i <= dCx; i++) ASSERT_EQ((mp_limb_t)C.at(i, j), n_bpoly_get_coeff(c, j, i));
            n_bpoly_clear(a);
            n_bpoly_clear(b);
            n_bpoly_clear(c);
        }
}
#endif

TEST(PolMulBivar, FactorVanishingAtAPoint) {
    dztest::Rng rng(5);
    const int64_t p = 9223372036854775783LL;
    // A has degree bound 3 or 4 in x after the multiplication by x - 1, so dCx takes the values 5,
    // 6, 6 and 7. Both operand orders are run, so the vanishing image comes once from each side.
    for (int dx : {2, 3}) {
        Bivar A = times_x_minus_1(naive::random_bivar(rng, dx, 3, p), p), B = naive::random_bivar(rng, 2, 2, p);
        for (int extra : {0, 1}) {
            const int dCx = A.dx + B.dx + extra, dCy = A.dy + B.dy;
            EXPECT_EQ(mulbivar(A, B, dCx, dCy, p).c, naive::mul(A, B, dCx, dCy, p).c);
            EXPECT_EQ(mulbivar(B, A, dCx, dCy, p).c, naive::mul(B, A, dCx, dCy, p).c);
        }
    }
    // A polynomial in y alone times one that is zero at x = 1 and x = -1.
    Bivar Y = naive::random_bivar(rng, 0, 4, p);
    Bivar Z(2, 1);
    Z.at(0, 0) = p - 1, Z.at(2, 0) = 1, Z.at(0, 1) = 1, Z.at(2, 1) = p - 1; // (x^2 - 1)(1 - y)
    EXPECT_EQ(mulbivar(Y, Z, 2, 5, p).c, naive::mul(Y, Z, 2, 5, p).c);
}

TEST(PolMulBivarN, MatchesChainedSchoolbook) {
    dztest::Rng rng(8);
    struct Case {
        // Each pair holds the degree bounds of one factor in x and in y.
        std::vector<std::pair<int, int>> bounds;
        int ex, ey;
    };
    const Case cases[] = {
        {{{3, 2}}, 0, 0},
        {{{3, 2}}, 2, 3}, // n = 1: the factor, padded with zeros
        {{{1, 1}, {2, 3}}, 0, 0},
        {{{2, 1}, {2, 3}}, 1, 0},
        {{{4, 0}, {0, 4}, {3, 3}}, 0, 2},
        {{{2, 2}, {3, 1}, {1, 4}, {2, 2}}, 1, 0},
        {{{6, 5}, {5, 6}, {7, 3}}, 0, 0},
    };
    for (int64_t p : {1009LL, 2147483647LL, 1125899906842679LL, 9223372036854775783LL})
        for (const Case &c : cases) {
            std::vector<Bivar> F;
            int sx = 0, sy = 0;
            for (auto b : c.bounds) {
                F.push_back(naive::random_bivar(rng, b.first, b.second, p));
                sx += b.first;
                sy += b.second;
            }
            const int dCx = sx + c.ex, dCy = sy + c.ey;
            Bivar prod = F[0];
            for (size_t f = 1; f < F.size(); f++)
                prod = naive::mul(prod, F[f], prod.dx + F[f].dx, prod.dy + F[f].dy, p);
            // Multiplying by the constant 1 only moves the coefficients into wider bounds. The
            // factor (3, 2) with slack (2, 3) goes from 4 * 3 = 12 words to 6 * 6 = 36, the rest
            // being zero.
            Bivar one(0, 0);
            one.at(0, 0) = 1;
            Bivar want = naive::mul(prod, one, dCx, dCy, p); // within the bounds of C
            EXPECT_EQ(mulbivarN(F, dCx, dCy, p).c, want.c) << "p=" << p << " n=" << F.size() << " dCx=" << dCx;
        }
}

TEST(PolMulBivarN, FactorVanishingAtAPoint) {
    dztest::Rng rng(13);
    const int64_t p = 2147483647LL;
    // The vanishing factor is the middle one and has bounds (2, 2) once multiplied by x - 1. The
    // bounds therefore add up to 2 + 2 + 2 = 6 in x and 2 + 2 + 1 = 5 in y.
    std::vector<Bivar> F = {naive::random_bivar(rng, 2, 2, p), times_x_minus_1(naive::random_bivar(rng, 1, 2, p), p),
                            naive::random_bivar(rng, 2, 1, p)};
    Bivar one(0, 0);
    one.at(0, 0) = 1;
    Bivar w = naive::mul(naive::mul(F[0], F[1], 4, 4, p), F[2], 6, 5, p);
    for (int extra : {0, 1}) EXPECT_EQ(mulbivarN(F, 6 + extra, 5, p).c, naive::mul(w, one, 6 + extra, 5, p).c);
}

TEST(PolAddBivar, RowsAndUntouchedWords) {
    const int64_t p = 7;
    // A: 2 columns, 3 rows; B: 3 columns, 1 row; C: 4 columns, 4 rows, pre-filled with 9.
    const std::vector<int64_t> A = {1, 2, 3, 4, 5, 6}, B = {6, 6, 6};
    std::vector<int64_t> C(16, 9);
    EXPECT_EQ(poladdbivar64s(A.data(), B.data(), C.data(), 1, 2, 2, 0, 3, 3, p), 0);
    // Row 0 is 1 + 6 = 0, 2 + 6 = 1 and B's lone 6 mod 7. Rows 1 and 2 are copied from A. The 9s
    // remain wherever neither operand has a word: nothing is padded with zeros, unlike in the
    // products.
    const std::vector<int64_t> want = {0, 1, 6, 9, 3, 4, 9, 9, 5, 6, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(C, want);
    // B with more rows than A: B's extra rows are copied.
    std::vector<int64_t> D(6, 9);
    const std::vector<int64_t> A1 = {1, 1}, B1 = {2, 2, 3, 3};
    poladdbivar64s(A1.data(), B1.data(), D.data(), 1, 0, 1, 1, 1, 1, p);
    // The call gives C two rows, so the third row of D lies outside it and keeps its 9s.
    EXPECT_EQ(D, std::vector<int64_t>({3, 3, 3, 3, 9, 9}));
}

TEST(PolPrintBivar, ExactOutput) {
    struct Case {
        std::vector<int64_t> A;
        int dx, dy;
        const char *xn, *yn, *want;
    };
    // Terms run from the highest power of y down, zero terms are left out, and the constant closes
    // the line even when it is 0. A bound of -1 gives "0;" and a newline whatever the coefficients
    // are, while -2 in x still prints the constant.
    const Case cases[] = {
        {{3, 0, 0, 2}, 1, 1, "x", "y", "2*x^1*y^1+3"},
        {{3, 0, 0, 2}, -1, 1, "x", "y", "0;\n"},
        {{3, 0, 0, 2}, 1, -1, "x", "y", "0;\n"},
        {{0, 0, 0, 0}, 1, 1, "x", "y", "0"},
        {{0, 0, 7, 0}, 1, 1, "x", "y", "7*x^0*y^1+0"},
        {{1, 5, 0, 0, 0, 4}, 2, 1, "u", "v", "4*u^2*v^1+5*u^1*v^0+1"},
        {{8}, 0, 0, "x", "y", "8"},
        {{8}, -2, 0, "x", "y", "8"},
    };
    for (const Case &c : cases) {
        std::string out = dztest::capture_stdout([&] { polprintbivar64s(c.A.data(), c.dx, c.dy, c.xn, c.yn); });
        EXPECT_EQ(out, c.want);
    }
}

} // namespace
