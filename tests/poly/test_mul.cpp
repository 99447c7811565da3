// test_mul.cpp: the product family (general, square, reciprocal, fused multiply-add,
// linear factors, dot product, linear kernels) against schoolbook references and FLINT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dizida2.h"
#include "internal/thresholds.h"
#include "poly/mul.h"
#include "poly/naive_poly.h"
#include "support/child.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using naive::Poly;

namespace {

namespace th = dz::thresholds;

// Coefficient patterns applied by make(). AllTop sets the coefficients to p - 1, the largest
// residue, so that sums of products grow as large as the modulus allows.
enum Fill { Uniform, AllTop, HighHalf };

// A polynomial of degree exactly d (empty for d < 0), in one of the fills.
Poly make(dztest::Rng &rng, int d, int64_t p, Fill f) {
    // A negative degree stands for the zero polynomial, held as an empty vector, so data() on the
    // result must not be read.
    if (d < 0) return Poly();
    Poly A = rng.poly(d, p);
    for (auto &x : A) {
        if (f == AllTop) x = p - 1;
        // Draws from [p/2, p): for p = 7 that is 3 plus 0 to 3, so 3 to 6. With p at least 2 the
        // value is never zero, so overwriting the leading coefficient keeps the degree at exactly
        // d.
        if (f == HighHalf) x = p / 2 + rng.below(p - p / 2);
    }
    return A;
}

// Degrees of the two factors, not lengths; -1 marks a zero factor.
struct DegPair {
    int dA, dB;
};
// Zero factors on either side, constants, balanced pairs and pairs where one factor is about twice
// as long as the other, such as {94, 47}.
const DegPair kPairs[] = {{-1, -1}, {-1, 3}, {4, -1}, {0, 0},   {0, 5},    {1, 1},    {2, 7},
                          {7, 2},   {15, 16}, {31, 30}, {40, 40}, {63, 64}, {100, 37}, {129, 200},
                          {260, 255}, {94, 47}, {100, 48}, {47, 47}, {340, 330}, {620, 305}};
const Fill kFills[] = {Uniform, AllTop, HighHalf};

// The result of one of the three product routines with C a fresh array of exactly
// dA + dB + 1 entries.
typedef int (*ProductFn)(const int64_t *, const int64_t *, int64_t *, int, int, int64_t);

} // namespace

// Each routine first writes to a separate array, which is checked against the schoolbook product.
// The degree d found there is then the expected return value of the two aliased calls.
TEST(Products, MatchSchoolbookForEveryModulusAndAliasing) {
    dztest::Rng rng(1);
    const ProductFn fns[] = {polmul64s, polmulrec64s};
    for (int64_t p : dztest::test_primes())
        for (Fill f : kFills)
            for (const DegPair &dp : kPairs) {
                Poly A = make(rng, dp.dA, p, f), B = make(rng, dp.dB, p, f);
                Poly want = naive::mul(A, B, p);
                // A product of degree dA + dB has one more entry than that: degrees 2 and 7 need
                // 10. With a zero factor one entry is still allocated, so that C[0] can be
                // inspected after the call.
                const size_t room = dp.dA >= 0 && dp.dB >= 0 ? (size_t)(dp.dA + dp.dB + 1) : 1;
                for (ProductFn fn : fns) {
                    SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dp.dA << " dB=" << dp.dB
                                                    << " fill=" << f << " rec=" << (fn == polmulrec64s));
                    // The filler 77 shows whether a call with a zero factor wrote anything, and it
                    // means that the other calls start from an output array that is not cleared.
                    std::vector<int64_t> C(room, 77);
                    int d = fn(A.data(), B.data(), C.data(), dp.dA, dp.dB, p);
                    EXPECT_EQ(d, naive::deg(want));
                    if (dp.dA < 0 || dp.dB < 0) {
                        EXPECT_EQ(C[0], 77); // untouched
                        continue;
                    }
                    EXPECT_EQ(naive::take(C.data(), d), want);
                    // C the same array as A, then as B.
                    std::vector<int64_t> X(room);
                    // The factor fills only the low dA + 1 entries of an array sized for the
                    // product; the rest starts at zero.
                    std::copy(A.begin(), A.end(), X.begin());
                    EXPECT_EQ(fn(X.data(), B.data(), X.data(), dp.dA, dp.dB, p), d);
                    EXPECT_EQ(naive::take(X.data(), d), want);
                    // X still holds the previous product, so it is cleared before B goes in;
                    // otherwise old coefficients would remain above B.
                    std::fill(X.begin(), X.end(), 0);
                    std::copy(B.begin(), B.end(), X.begin());
                    EXPECT_EQ(fn(A.data(), X.data(), X.data(), dp.dA, dp.dB, p), d);
                    EXPECT_EQ(naive::take(X.data(), d), want);
                }
            }
}

// Squares are checked three ways against one schoolbook result: into a separate array, in place,
// and through the general product with all three pointers equal.
TEST(Products, SquareEqualsProductAndMayBeInPlace) {
    dztest::Rng rng(2);
    const int degs[] = {-1, 0, 1, 2, 3, 4, 5, 16, 17, 40, 64, 95, 127, 300, 340};
    for (int64_t p : dztest::test_primes())
        for (Fill f : kFills)
            for (int dA : degs) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " fill=" << f);
                Poly A = make(rng, dA, p, f);
                Poly want = naive::mul(A, A, p);
                const size_t room = dA >= 0 ? (size_t)(2 * dA + 1) : 1;
                std::vector<int64_t> B(room, 77);
                int d = polsqr64s(A.data(), B.data(), dA, p);
                if (dA < 0) {
                    // For the zero polynomial the routine hands back the degree it was given and
                    // leaves the output alone, which the filler in B[0] confirms.
                    EXPECT_EQ(d, dA);
                    EXPECT_EQ(B[0], 77);
                    continue;
                }
                EXPECT_EQ(d, naive::deg(want));
                EXPECT_EQ(naive::take(B.data(), d), want);
                // In place, and as polmul64s(A, A, A).
                std::vector<int64_t> X(room);
                std::copy(A.begin(), A.end(), X.begin());
                EXPECT_EQ(polsqr64s(X.data(), X.data(), dA, p), d);
                EXPECT_EQ(naive::take(X.data(), d), want);
                // The in-place square overwrote A in X, so the input has to be restored before the
                // general product runs on the same array.
                std::fill(X.begin(), X.end(), 0);
                std::copy(A.begin(), A.end(), X.begin());
                EXPECT_EQ(polmul64s(X.data(), X.data(), X.data(), dA, dA, p), d);
                EXPECT_EQ(naive::take(X.data(), d), want);
            }
}

TEST(Products, ZeroModuloPTrimsAndConstants) {
    // Degree 0 times degree 0; a product that vanishes mod p trims to -1.
    int64_t A[1] = {2}, B[1] = {3}, C[1] = {0};
    // 2*3 = 6 is already below 7, so the constant is stored as it is and the degree stays 0.
    EXPECT_EQ(polmul64s(A, B, C, 0, 0, 7), 0);
    EXPECT_EQ(C[0], 6);
    // (x + 1)(x + 2) mod 3 = x^2 + 2 (the x term cancels); (x+1)*(2x+1) mod 2-like cancels.
    int64_t P[2] = {1, 1}, Q[2] = {2, 1}, R[3];
    EXPECT_EQ(polmul64s(P, Q, R, 1, 1, 3), 2);
    EXPECT_EQ(R[0], 2);
    // A zero inside the polynomial is stored like any other coefficient; only zeros at the top
    // lower the degree.
    EXPECT_EQ(R[1], 0);
    EXPECT_EQ(R[2], 1);
}

// A zero constant (degree 0, entry 0) is a product that vanishes: C[0] is written, -1.
TEST(Products, ZeroConstantFactor) {
    for (int64_t p : dztest::test_primes()) {
        SCOPED_TRACE(testing::Message() << "p=" << p);
        // Z is passed with degree 0 although its one entry is zero, so the routine has to find the
        // zero result from the value and not from the degree.
        int64_t Z[1] = {0}, B[1] = {p - 1}, C[1] = {5};
        EXPECT_EQ(polmul64s(Z, B, C, 0, 0, p), -1);
        EXPECT_EQ(C[0], 0);
        // C is set back to a non-zero value before the next call, so that the zero checked
        // afterwards must have been written by that call.
        C[0] = 5;
        EXPECT_EQ(polmulrec64s(B, Z, C, 0, 0, p), -1);
        EXPECT_EQ(C[0], 0);
        C[0] = 5;
        EXPECT_EQ(polsqr64s(Z, C, 0, p), -1);
        EXPECT_EQ(C[0], 0);
    }
}

// Squares against products for every degree 0 .. 40 near 2^63, with the coefficients in
// [p/2, p) and all equal to p - 1.
TEST(Products, SquareOfLargeCoefficientsEveryDegree) {
    // With this p, (p - 1)^2 is just under 2^126. Four such products still fit in 128 unsigned
    // bits but five do not, so with AllTop the middle coefficient of a square already passes that
    // limit at degree 4 if it is summed without reduction.
    const int64_t p = 9223372036854775783LL;
    dztest::Rng rng(7);
    for (Fill f : {HighHalf, AllTop})
        for (int dA = 0; dA <= 40; dA++) {
            SCOPED_TRACE(testing::Message() << "dA=" << dA << " fill=" << f);
            Poly A = make(rng, dA, p, f);
            std::vector<int64_t> B((size_t)(2 * dA + 1)), C((size_t)(2 * dA + 1));
            int d1 = polsqr64s(A.data(), B.data(), dA, p);
            int d2 = polmul64s(A.data(), A.data(), C.data(), dA, dA, p);
            EXPECT_EQ(d1, d2);
            // Both arrays have exactly 2*dA + 1 entries, so this compares the full output of the
            // two routines, not just the part up to the returned degree.
            EXPECT_EQ(B, C);
            EXPECT_EQ(naive::take(B.data(), d1), naive::mul(A, A, p));
        }
}

// C the same array as both factors, for the two general products, on both sides of every
// crossover.
TEST(Products, InPlaceWithBothFactorsTheSameArray) {
    dztest::Rng rng(8);
    const ProductFn fns[] = {polmul64s, polmulrec64s};
    // The first two moduli lie just below and just above 2^31, the third just below 2^63.
    for (int64_t p : {(int64_t)2147483647LL, (int64_t)2147483659LL, (int64_t)9223372036854775783LL})
        for (int dA : {0, 3, 8, th::kKaraMulWide - 2, th::kKaraMulWide - 1, th::kKaraMulWide, th::kKaraSqrWide,
                       th::kKaraMulNarrow - 1, th::kKaraMulNarrow, th::kKaraMulNarrow + 33})
            for (ProductFn fn : fns) {
                // Degrees above 100 are run through polmul64s only.
                if (fn == polmulrec64s && dA > 100) continue;
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " rec=" << (fn == polmulrec64s));
                Poly A = make(rng, dA, p, Uniform);
                std::vector<int64_t> X((size_t)(2 * dA + 1));
                std::copy(A.begin(), A.end(), X.begin());
                // Both inputs and the output are X, so a coefficient written too early would
                // corrupt a factor that is still being read. The expected product is computed from
                // A, which the call does not touch.
                int d = fn(X.data(), X.data(), X.data(), dA, dA, p);
                Poly want = naive::mul(A, A, p);
                EXPECT_EQ(d, naive::deg(want));
                EXPECT_EQ(naive::take(X.data(), d), want);
            }
}

// The products with their Karatsuba crossover moved (as the sweep of the crossovers runs
// them), down to splits at two coefficients, against the schoolbook product: the same
// words for any crossover.
TEST(Products, AnyKaratsubaCrossoverGivesTheSameWords) {
    dztest::Rng rng(12);
    for (int64_t p : {(int64_t)997, (int64_t)2147483647LL, (int64_t)9223372036854775783LL})
        for (int cut : {2, 3, 5, 16, 61})
            for (int rep = 0; rep < 6; rep++) {
                // The first three repetitions use equal degrees, the last three draw both
                // independently from 0 to 149, so balanced and lopsided splits are both met.
                int dA = (int)rng.below(150), dB = rep < 3 ? dA : (int)rng.below(150);
                SCOPED_TRACE(testing::Message() << "p=" << p << " cut=" << cut << " dA=" << dA << " dB=" << dB);
                Poly A = make(rng, dA, p, rep == 2 ? AllTop : Uniform), B = make(rng, dB, p, Uniform);
                // C is used for A*B and then for A*A, so it is sized by the larger degree. With dA
                // = 100 and dB = 10 the product needs 111 entries but the square needs 201.
                std::vector<int64_t> C((size_t)(2 * std::max(dA, dB) + 1));
                Poly want = naive::mul(A, B, p);
                EXPECT_EQ(dz::mul_dense_at(A.data(), B.data(), C.data(), dA, dB, p, cut), naive::deg(want));
                EXPECT_EQ(naive::take(C.data(), naive::deg(want)), want);
                want = naive::mul(A, A, p);
                // C still holds the product of the call above, so the square must overwrite those
                // entries and not add to them.
                EXPECT_EQ(dz::sqr_dense_at(A.data(), C.data(), dA, p, cut), naive::deg(want));
                EXPECT_EQ(naive::take(C.data(), naive::deg(want)), want);
            }
}

// Random shapes around the Karatsuba crossovers and far from balance, C separate, C = A and
// C = B, all against the schoolbook product.
TEST(Products, RandomShapesAroundTheCrossovers) {
    dztest::Rng rng(9);
    for (int64_t p : {(int64_t)997, (int64_t)2147483647LL, (int64_t)2147483659LL, (int64_t)4611686018427387847LL})
        for (int rep = 0; rep < 10; rep++) {
            const bool narrow = dz::is_narrow(p);
            const int cut = narrow ? th::kKaraMulNarrow : th::kKaraMulWide;
            // The degrees start an eighth below the crossover, so both sides of it can be drawn.
            // If cut were 40, lo would be 35, dB would run from 35 to 94, and dA from 35 to 274
            // for a modulus that is not narrow.
            const int lo = cut - cut / 8;
            int dA = lo + (int)rng.below(narrow ? 3 * cut / 2 : 6 * cut), dB = lo + (int)rng.below(60);
            // dA has the wider range, so swapping on odd repetitions lets the longer factor come
            // second as well.
            if (rep & 1) std::swap(dA, dB);
            SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA << " dB=" << dB);
            Poly A = make(rng, dA, p, rep % 3 == 2 ? AllTop : Uniform), B = make(rng, dB, p, Uniform);
            Poly want = naive::mul(A, B, p);
            const size_t room = (size_t)(dA + dB + 1);
            std::vector<int64_t> C(room), X(room), Y(room);
            std::copy(A.begin(), A.end(), X.begin());
            std::copy(B.begin(), B.end(), Y.begin());
            int d = polmul64s(A.data(), B.data(), C.data(), dA, dB, p);
            EXPECT_EQ(d, naive::deg(want));
            EXPECT_EQ(naive::take(C.data(), d), want);
            EXPECT_EQ(polmul64s(X.data(), B.data(), X.data(), dA, dB, p), d);
            // The whole arrays are compared. Both leading coefficients are non-zero modulo a
            // prime, so the product fills all dA + dB + 1 entries and no leftover input can
            // remain.
            EXPECT_EQ(X, C);
            EXPECT_EQ(polmul64s(A.data(), Y.data(), Y.data(), dA, dB, p), d);
            EXPECT_EQ(Y, C);
        }
}

// polfma64s adds A*B to C in place. C0 keeps the value of C before the call, both to build the
// expected sum and to check entries that must not change.
TEST(Products, FusedMultiplyAdd) {
    dztest::Rng rng(3);
    struct Case {
        int dA, dB, dC;
    } cases[] = {{-1, 3, 4}, {3, -1, -1}, {3, 4, -1}, {3, 4, 2}, {3, 4, 7}, {3, 4, 12}, {0, 0, 0},
                 {30, 41, 71}, {64, 64, 100}, {120, 7, 50}};
    for (int64_t p : dztest::test_primes())
        for (Fill f : kFills)
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " dC=" << c.dC);
                Poly A = make(rng, c.dA, p, f), B = make(rng, c.dB, p, f), C0 = make(rng, c.dC, p, f);
                // The degree of A*B, or -1 when a factor is zero and there is nothing to add.
                int e = c.dA >= 0 && c.dB >= 0 ? c.dA + c.dB : -1;
                size_t room = (size_t)((e > c.dC ? e : c.dC) + 1);
                // With A*B and C both zero, as in {3, -1, -1}, the size above comes to 0; one
                // entry is allocated anyway.
                if (room == 0) room = 1;
                // Entries above dC hold 55, not zero. When the product reaches past dC, as with
                // {3, 4, 2}, the sum is right only if those entries are overwritten and not added
                // to.
                std::vector<int64_t> C(room, 55);
                std::copy(C0.begin(), C0.end(), C.begin());
                int d = polfma64s(A.data(), B.data(), C.data(), c.dA, c.dB, c.dC, p);
                if (e < 0) {
                    EXPECT_EQ(d, c.dC);
                    EXPECT_EQ(naive::take(C.data(), c.dC), C0);
                    continue;
                }
                Poly want = naive::add(C0, naive::mul(A, B, p), p);
                // The degree can fall when both parts end at the same power. For {0, 0, 0} with
                // AllTop, C = p - 1 and A*B = (p - 1)^2 = 1 modulo p, so the sum is zero and the
                // degree is -1.
                EXPECT_EQ(d, naive::deg(want));
                EXPECT_EQ(naive::take(C.data(), d), want);
                // Entries above dA + dB are left as they were.
                for (int k = e + 1; k <= c.dC; k++) EXPECT_EQ(C[(size_t)k], C0[(size_t)k]);
            }
}

TEST(Products, LinearFactorsAndDotProduct) {
    dztest::Rng rng(4);
    for (int64_t p : dztest::test_primes()) {
        // The reciprocal depends only on p, so one value serves all the degrees and all the
        // linear-factor calls for this modulus.
        Reciprocal1 pinv = recip1(p);
        for (int dA : {0, 1, 2, 9, 50, 201}) {
            SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << dA);
            Poly A = make(rng, dA, p, Uniform);
            int64_t alpha = rng.residue(p);
            // (x + alpha)*A in exactly dA + 2 entries.
            std::vector<int64_t> X(A);
            // Multiplying by x + alpha raises the degree by one, and the routine works in place,
            // so the array needs one more entry than A has.
            X.resize((size_t)dA + 2);
            polmul164s(X.data(), dA, alpha, p, pinv);
            Poly lin = {alpha, 1};
            EXPECT_EQ(naive::take(X.data(), dA + 1), naive::mul(A, lin, p));
            // A / (x - alpha), Q separate and Q the same array as A.
            std::vector<int64_t> Q((size_t)dA + 1);
            int64_t r = poldiv164s(A.data(), dA, alpha, Q.data(), p, pinv);
            Poly qq, rr;
            // The reference takes its divisor as coefficients, constant first, so x - alpha is
            // given as {-alpha mod p, 1}: alpha = 3 with p = 7 gives {4, 1}.
            naive::divrem(A, {naive::sub(0, alpha, p), 1}, qq, rr, p);
            // The reference remainder is empty when the division is exact, while poldiv164s
            // returns the number 0.
            EXPECT_EQ(r, rr.empty() ? 0 : rr[0]);
            EXPECT_EQ(naive::take(Q.data(), dA - 1), qq);
            // The quotient has only dA coefficients, in entries 0 to dA - 1. The last entry of Q
            // receives the leading coefficient of A, so Q needs dA + 1 entries, and the in-place
            // result can be compared as a whole.
            EXPECT_EQ(Q[(size_t)dA], A[(size_t)dA]);
            std::vector<int64_t> Y(A);
            EXPECT_EQ(poldiv164s(Y.data(), dA, alpha, Y.data(), p, pinv), r);
            EXPECT_EQ(Y, Q);
            // Dot products of every length up to dA + 1.
            Poly B = make(rng, dA, p, dA % 2 ? AllTop : HighHalf);
            int64_t s = 0;
            for (int n = 0; n <= dA + 1; n++) {
                // s holds the sum of the first n products at this point, because the term for
                // index n is added after the check. Length 0 therefore expects 0.
                EXPECT_EQ(dotprod64s(A.data(), B.data(), n, p), s);
                // The last round, n = dA + 1, only checks the full length; adding a term there
                // would read past the end of A and B.
                if (n <= dA) s = naive::add(s, naive::mul(A[(size_t)n], B[(size_t)n], p), p);
            }
        }
        // A negative length is an empty sum, and the null pointers show that no entry is read.
        EXPECT_EQ(dotprod64s(nullptr, nullptr, -3, p), 0);
    }
    // (x + 3)*1 = x + 3; x^2 - 1 by (x - 1) and (x - 2).
    const int64_t p = 7;
    Reciprocal1 pinv = recip1(p);
    // The constant 1, with a second entry as room for the new leading coefficient.
    int64_t A[2] = {1, 0};
    polmul164s(A, 0, 3, p, pinv);
    EXPECT_EQ(A[0], 3);
    EXPECT_EQ(A[1], 1);
    // x^2 - 1, with -1 written as the residue p - 1. The remainder on division by x - alpha is the
    // value at alpha: 0 at 1, and 4 - 1 = 3 at 2.
    int64_t P[3] = {p - 1, 0, 1}, Q[3];
    EXPECT_EQ(poldiv164s(P, 2, 1, Q, p, pinv), 0);
    EXPECT_EQ(Q[0], 1);
    EXPECT_EQ(Q[1], 1);
    EXPECT_EQ(poldiv164s(P, 2, 2, Q, p, pinv), 3);
    EXPECT_EQ(Q[0], 2);
    EXPECT_EQ(Q[1], 1);
}

namespace {

// Runs fn with standard output sent to /dev/null (its lines are checked elsewhere).
void quietly(const std::function<void()> &fn) {
    // Text already buffered must leave before descriptor 1 is redirected, or it would end up in
    // /dev/null.
    fflush(stdout);
    // The duplicate keeps the real standard output open, so that descriptor 1 can be pointed back
    // to it after the call.
    int keep = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    fn();
    // The output of fn may still sit in the stdio buffer; without this flush it would appear on
    // the real standard output once that is restored.
    fflush(stdout);
    dup2(keep, 1);
    close(null);
    close(keep);
}

// A - (a*x + b)*B by the schoolbook references.
Poly submul_ref(const Poly &A, const Poly &B, int64_t a, int64_t b, int64_t p) {
    // Coefficients are stored constant first, so a*x + b is written {b, a}.
    return naive::sub(A, naive::mul(Poly{b, a}, B, p), p);
}

} // namespace

TEST(Products, LinearKernelsMatchReference) {
    dztest::Rng rng(5);
    struct Case {
        int dA, dB;
    } cases[] = {{3, -1}, {-1, 0}, {-1, 4}, {0, 0}, {2, 5}, {5, 5}, {6, 5}, {9, 3}, {100, 99}, {257, 256}};
    for (int64_t p : dztest::test_primes()) {
        Reciprocal1 pinv = recip1(p);
        for (Fill f : kFills)
            for (const Case &c : cases) {
                SCOPED_TRACE(testing::Message() << "p=" << p << " dA=" << c.dA << " dB=" << c.dB << " fill=" << f);
                Poly A = make(rng, c.dA, p, f), B = make(rng, c.dB, p, f);
                // With AllTop both multipliers are p - 1, that is -1; the other fills draw them at
                // random, and zero can come up.
                int64_t a = f == AllTop ? p - 1 : rng.residue(p), b = f == AllTop ? p - 1 : rng.residue(p);
                // The subtracted product can reach degree dB + 1, so the array covers the larger
                // of that and dA: degrees 2 and 5 need 7 entries.
                const size_t room = (size_t)((c.dA > c.dB + 1 ? c.dA : c.dB + 1) + 1);
                Poly want = c.dB < 0 ? A : submul_ref(A, B, a, b, p);
                // The entries above dA start at zero, so they are valid coefficients of A when B
                // reaches higher than A.
                std::vector<int64_t> X(room, 0), Y(room, 0);
                std::copy(A.begin(), A.end(), X.begin());
                std::copy(A.begin(), A.end(), Y.begin());
                int d1 = polsubmul(X.data(), B.data(), a, b, c.dA, c.dB, p);
                // -2 is not a degree any of these calls should return, so it would show up if the
                // assignment below did not take place.
                int d2 = -2;
                // The captured text holds the diagnostic, if there is one, followed by the
                // returned degree in brackets, so a single string comparison later checks both the
                // message and its place before the return.
                std::string out = dztest::capture_stdout([&] {
                    int d = polsubmulP(Y.data(), B.data(), a, b, c.dA, c.dB, p, pinv);
                    printf("[%d]", d);
                });
                EXPECT_EQ(d1, c.dB < 0 ? c.dA : naive::deg(want));
                EXPECT_EQ(naive::take(X.data(), d1), want);
                // The reciprocal version, run in a child: same words; its line only when the
                // degree did not drop.
                std::vector<int64_t> Z(room, 0);
                std::copy(A.begin(), A.end(), Z.begin());
                quietly([&] { d2 = polsubmulP(Z.data(), B.data(), a, b, c.dA, c.dB, p, pinv); });
                EXPECT_EQ(d2, d1);
                EXPECT_EQ(naive::take(Z.data(), d2), want);
                std::string line;
                // The line is expected only when the degree equals dA exactly. A result that rises
                // above dA, as {2, 5} can by reaching degree 6, prints nothing, and neither does a
                // zero B, although its degree is unchanged.
                if (c.dB >= 0 && d2 == c.dA)
                    line = "polsubmul failure: dAin=" + std::to_string(d2) + " dAout=" + std::to_string(d2) + "\n";
                EXPECT_EQ(out, line + "[" + std::to_string(d2) + "]");
            }
    }
    // x + 1 - (x + 1)*1 = 0.
    int64_t A[2] = {1, 1}, B[1] = {1};
    EXPECT_EQ(polsubmul(A, B, 1, 1, 1, 0, 7), -1);
}

TEST(Products, LinearKernelDiagnosticWhenDegreeStays) {
    const int64_t p = 2147483659LL;
    Reciprocal1 pinv = recip1(p);
    int64_t A[4] = {1, 2, 3, 4}, B[3] = {5, 6, 7};
    // With both multipliers zero nothing is subtracted, so A keeps degree 3 and the diagnostic
    // must appear, followed by the returned degree.
    std::string out = dztest::capture_stdout([&] { printf("[%d]", polsubmulP(A, B, 0, 0, 3, 2, p, pinv)); });
    EXPECT_EQ(out, "polsubmul failure: dAin=3 dAout=3\n[3]");
    // A Euclidean step that cancels both top entries prints nothing.
    int64_t U[3] = {3, 5, 1}, V[2] = {1, 1}; // x^2 + 5x + 3 - (x + 4)(x + 1) = -1
    out = dztest::capture_stdout([&] { printf("[%d]", polsubmulP(U, V, 1, 4, 2, 1, p, pinv)); });
    // The remaining -1 is a non-zero constant, so the degree goes from 2 to 0 and only the
    // bracketed number is printed.
    EXPECT_EQ(out, "[0]");
}

#ifdef DZ_HAVE_FLINT
TEST(Products, AgreeWithFlint) {
    dztest::Rng rng(6);
    for (int64_t p : dztest::test_primes()) {
        nmod_poly_t a, b, c;
        nmod_poly_init(a, (mp_limb_t)p);
        nmod_poly_init(b, (mp_limb_t)p);
        nmod_poly_init(c, (mp_limb_t)p);
        for (int rep = 0; rep < 12; rep++) {
            int dA = (int)rng.below(400), dB = (int)rng.below(400);
            Poly A = make(rng, dA, p, rep % 3 == 1 ? AllTop : Uniform), B = make(rng, dB, p, Uniform);
            // The FLINT polynomials are reused between repetitions, and only coefficients up to
            // the new degree are set below. Without clearing, a shorter polynomial would keep the
            // high terms of a longer one before it.
            nmod_poly_zero(a);
            nmod_poly_zero(b);
            for (int i = 0; i <= dA; i++) nmod_poly_set_coeff_ui(a, i, (mp_limb_t)A[(size_t)i]);
            for (int i = 0; i <= dB; i++) nmod_poly_set_coeff_ui(b, i, (mp_limb_t)B[(size_t)i]);
            nmod_poly_mul(c, a, b);
            std::vector<int64_t> C((size_t)(dA + dB + 1));
            int d = polmul64s(A.data(), B.data(), C.data(), dA, dB, p);
            // A wrong degree ends the test here, before the loop below uses d to index C.
            ASSERT_EQ(d, (int)nmod_poly_degree(c));
            for (int i = 0; i <= d; i++) ASSERT_EQ((mp_limb_t)C[(size_t)i], nmod_poly_get_coeff_ui(c, i));
            // c is reused for the square, which is possible because the comparison with the
            // product is finished.
            nmod_poly_mul(c, a, a);
            std::vector<int64_t> S((size_t)(2 * dA + 1));
            d = polsqr64s(A.data(), S.data(), dA, p);
            ASSERT_EQ(d, (int)nmod_poly_degree(c));
            for (int i = 0; i <= d; i++) ASSERT_EQ((mp_limb_t)S[(size_t)i], nmod_poly_get_coeff_ui(c, i));
        }
        nmod_poly_clear(a);
        nmod_poly_clear(b);
        nmod_poly_clear(c);
    }
}
#endif
