// Coefficient-wise polynomial operations: degree, evaluation, copy, reversal, printing, sums,
// scalar multiples, monic form, derivative; checked on worked cases and against plain
// per-coefficient references.
#include <gtest/gtest.h>

#include <vector>

#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"

namespace {

using V = std::vector<int64_t>;

// Steps d down past zero entries and gives -1 when none is left. The d >= 0 test has to come
// first, since it stops the read of a[-1] for an all-zero or empty vector.
int ref_trim(const V &a, int d) {
    while (d >= 0 && a[(size_t)d] == 0) --d;
    return d;
}

TEST(PolyBasic, DegreeAndEvaluation) {
    V z(5, 0);
    EXPECT_EQ(poldeg64s(z.data(), 4), -1);
    EXPECT_EQ(poldeg64s(nullptr, -1), -1);
    V a = {1, 0, 3, 0};
    // Entry 3 is zero, so the degree is 2 although the scan starts at 3. At x = 2 the value is 1 +
    // 3*4 = 13, which is 6 mod 7.
    EXPECT_EQ(poldeg64s(a.data(), 3), 2);
    EXPECT_EQ(poleval64s(a.data(), 2, 2, 7), 6);
    EXPECT_EQ(poleval64s(nullptr, -1, 3, 7), 0);
    // Horner against a direct sum of powers.
    dztest::Rng rng(3);
    for (int64_t p : dztest::test_primes())
        for (int d : {0, 1, 7, 40}) {
            V f = rng.poly(d, p);
            int64_t x = rng.below(p), want = 0;
            for (int i = 0; i <= d; i++) want = add64s(want, mul64s(f[(size_t)i], powmod64s(x, i, p), p), p);
            EXPECT_EQ(poleval64s(f.data(), d, x, p), want);
        }
}

TEST(PolyBasic, PrintExactLines) {
    // Terms run from the highest power down. Zero coefficients are skipped except the constant
    // term, which is printed even when it is 0, and a coefficient of 1 is written out. The zero
    // polynomial prints as a lone 0.
    struct { V a; int d; const char *want; } cases[] = {
        {{1, 0, 3}, 2, "3*x^2+1;\n"},
        {{0, 1}, 1, "1*x^1+0;\n"},
        {{5}, 0, "5;\n"},
        {{}, -1, "0;\n"},
        {{4, 2, 0, 9}, 3, "9*x^3+2*x^1+4;\n"},
    };
    for (auto &c : cases)
        EXPECT_EQ(dztest::capture_stdout([&] { polprint64s(c.a.data(), c.d); }), c.want);
}

TEST(PolyBasic, CopyAndReverse) {
    // The 9s in b are markers: a copy of degree -1 must leave all four, and a copy of degree 2
    // must write three entries and leave the last.
    V a = {1, 2, 3, 4}, b(4, 9);
    polcopy64s(a.data(), -1, b.data());
    EXPECT_EQ(b, V(4, 9));
    polcopy64s(a.data(), 2, b.data());
    EXPECT_EQ(b, (V{1, 2, 3, 9}));
    polrev64s(a.data(), 3);
    EXPECT_EQ(a, (V{4, 3, 2, 1}));
    polrev64s(a.data(), 0);
    polrev64s(a.data(), -1);
    EXPECT_EQ(a, (V{4, 3, 2, 1}));
    // Degree 2 reverses the first three entries only, so the final 1 stays in place.
    polrev64s(a.data(), 2);
    EXPECT_EQ(a, (V{2, 3, 4, 1}));
}

TEST(PolyBasic, WorkedSums) {
    const int64_t p = 101;
    // Both entries add up to 1 + 100 = 101, which is 0 mod p, so the sum is the zero polynomial
    // and its degree is -1.
    V a = {1, 1}, b = {p - 1, p - 1}, c(2);
    EXPECT_EQ(poladd64s(a.data(), b.data(), c.data(), 1, 1, p), -1);
    V a2 = {1, 2, 3}, b0 = {4}, c3(3);
    EXPECT_EQ(poladd64s(a2.data(), b0.data(), c3.data(), 2, 0, p), 2);
    EXPECT_EQ(c3, (V{5, 2, 3}));
    V one = {1}, x2 = {0, 0, 1};
    // The shorter operand counts as zero above its degree, so 1 - x^2 gets the top entry 0 - 1 = p
    // - 1.
    EXPECT_EQ(polsub64s(one.data(), x2.data(), c3.data(), 0, 2, p), 2);
    EXPECT_EQ(c3, (V{1, 0, p - 1}));
    // alpha = 0 with dB > dA keeps dB even though the top entry is zero.
    V c4(3);
    EXPECT_EQ(poladdsca64s(one.data(), x2.data(), c4.data(), 0, 2, 0, p, recip1(p)), 2);
    EXPECT_EQ(c4[2], 0);
}

// Sums, differences and scalar multiples against per-coefficient references, with the
// output separate and aliased to the first operand.
TEST(PolyBasic, RandomSumsAgainstReference) {
    dztest::Rng rng(5);
    for (int64_t p : dztest::test_primes()) {
        Reciprocal1 r = recip1(p);
        for (int it = 0; it < 40; it++) {
            // Degrees run from -1 to 10, so zero polynomials take part as either operand.
            int dA = (int)rng.below(12) - 1, dB = (int)rng.below(12) - 1;
            if (it % 5 == 0) dB = dA;
            V A = rng.poly(dA, p), B = rng.poly(dB, p);
            // The top two entries of B become the negatives of those of A, so the sum drops at
            // least two degrees. With dB = 0 the single entry cancels and the sum is zero.
            if (it % 10 == 0 && dA == dB && dA >= 0) // force cancellation at the top
                for (int i = 0; i <= dB; i++) B[(size_t)i] = (i >= dB - 1) ? neg64s(A[(size_t)i], p) : B[(size_t)i];
            int64_t alpha = rng.below(p);
            int m = std::max(dA, dB) + 1;
            V sum((size_t)m), dif((size_t)m), sca((size_t)m);
            for (int i = 0; i < m; i++) {
                int64_t x = i <= dA ? A[(size_t)i] : 0, y = i <= dB ? B[(size_t)i] : 0;
                sum[(size_t)i] = add64s(x, y, p);
                dif[(size_t)i] = sub64s(x, y, p);
                sca[(size_t)i] = add64s(x, mul64s(alpha, y, p), p);
            }
            // Trimming is expected only for equal degrees. Otherwise the result is the larger
            // degree as it stands, even where alpha = 0 has made the top entry of sca zero.
            int ds = dA == dB ? ref_trim(sum, m - 1) : m - 1;
            int dd = dA == dB ? ref_trim(dif, m - 1) : m - 1;
            int dc = dA == dB ? ref_trim(sca, m - 1) : m - 1;
            V C((size_t)std::max(m, 1));
            ASSERT_EQ(poladd64s(A.data(), B.data(), C.data(), dA, dB, p), ds);
            // Entries above the returned degree are not compared, so this test sets no rule for
            // what they hold after cancellation.
            for (int i = 0; i <= ds; i++) ASSERT_EQ(C[(size_t)i], sum[(size_t)i]);
            ASSERT_EQ(polsub64s(A.data(), B.data(), C.data(), dA, dB, p), dd);
            for (int i = 0; i <= dd; i++) ASSERT_EQ(C[(size_t)i], dif[(size_t)i]);
            ASSERT_EQ(poladdsca64s(A.data(), B.data(), C.data(), dA, dB, alpha, p, r), dc);
            for (int i = 0; i <= dc; i++) ASSERT_EQ(C[(size_t)i], sca[(size_t)i]);
            // In place: A has room for max(dA, dB) + 1 entries.
            V A1 = A, A2 = A;
            // When dB > dA the in-place result is longer than A, and without the resize it would
            // be written past the end of the vector.
            A1.resize((size_t)std::max(m, 1));
            A2.resize((size_t)std::max(m, 1));
            ASSERT_EQ(poladdto64s(A1.data(), B.data(), dA, dB, p), ds);
            for (int i = 0; i <= ds; i++) ASSERT_EQ(A1[(size_t)i], sum[(size_t)i]);
            ASSERT_EQ(polsubfrom64s(A2.data(), B.data(), dA, dB, p), dd);
            for (int i = 0; i <= dd; i++) ASSERT_EQ(A2[(size_t)i], dif[(size_t)i]);
        }
    }
}

TEST(PolyBasic, ScaleMonicDerivative) {
    const int64_t p = 7;
    V a = {0, 3, 6};
    polscamul64s(1, a.data(), 2, p);
    EXPECT_EQ(a, (V{0, 3, 6}));
    // Multiplying by -1 mod 7 turns 3 into 4 and 6 into 1. The factor 3 below then gives 12 = 5
    // and 3.
    polscamul64s(-1, a.data(), 2, p);
    EXPECT_EQ(a, (V{0, 4, 1}));
    polscamul64s(3, a.data(), 2, p);
    EXPECT_EQ(a, (V{0, 5, 3}));
    V m = {4, 2};
    // The inverse of the leading 2 mod 7 is 4, so the constant term becomes 4*4 = 16 = 2 and the
    // top becomes 1.
    monic64s(m.data(), 1, p);
    EXPECT_EQ(m, (V{2, 1}));
    V m1 = {5, 1};
    monic64s(m1.data(), 1, p);
    EXPECT_EQ(m1, (V{5, 1}));
    V f = {0, 1, 0, 1}, g(3, 9);
    // x + x^3 has the derivative 1 + 3x^2. The output needs one entry fewer than the input, here
    // three.
    EXPECT_EQ(poldiff64s(f.data(), 3, g.data(), 5), 2);
    EXPECT_EQ(g, (V{1, 0, 3}));
    V k = {4}, h(1, 9);
    // A constant and the zero polynomial both give -1, and the marker in h shows that neither call
    // writes to the output.
    EXPECT_EQ(poldiff64s(k.data(), 0, h.data(), 5), -1);
    EXPECT_EQ(poldiff64s(nullptr, -1, h.data(), 5), -1);
    EXPECT_EQ(h[0], 9);
    // x^5 mod 5 has derivative zero: trimmed to -1.
    V x5 = {0, 0, 0, 0, 0, 1}, d5(5);
    EXPECT_EQ(poldiff64s(x5.data(), 5, d5.data(), 5), -1);
    // Random derivatives against i*a_i, for large p.
    dztest::Rng rng(9);
    const int64_t P = 9223372036854775783LL;
    V r = rng.poly(30, P), dr(30);
    // Every index up to 30 is below P, so no factor i vanishes and the degree drops by exactly
    // one.
    ASSERT_EQ(poldiff64s(r.data(), 30, dr.data(), P), 29);
    for (int i = 1; i <= 30; i++) EXPECT_EQ(dr[(size_t)i - 1], mul64s(r[(size_t)i], i, P));
}

// Degrees at and above p: the index is reduced mod p, so the derivative is (i mod p)*a_i
// (for p = 3, 1 + x + ... + x^7 has derivative 1 + 2x + x^3 + 2x^4 + x^6).
TEST(PolyBasic, DerivativeOfDegreeAboveP) {
    V ones(8, 1), d3(7, -1);
    ASSERT_EQ(poldiff64s(ones.data(), 7, d3.data(), 3), 6);
    EXPECT_EQ(d3, (V{1, 2, 0, 1, 2, 0, 1}));
    dztest::Rng rng(11);
    for (int64_t p : {2, 3, 5, 7, 13, 101}) {
        V a = rng.poly(300, p), d(300, -1);
        // The expected degree is found from the products themselves. For p = 2, 3 and 5 the index
        // 300 is 0 mod p, so the top term vanishes and the search moves down to 298 or lower.
        int want = 299;
        while (want >= 0 && mul64s(a[(size_t)want + 1], (want + 1) % p, p) == 0) --want;
        ASSERT_EQ(poldiff64s(a.data(), 300, d.data(), p), want) << "p=" << p;
        for (int i = 1; i <= want + 1; i++)
            EXPECT_EQ(d[(size_t)i - 1], mul64s(a[(size_t)i], i % p, p)) << "p=" << p << " i=" << i;
    }
}

} // namespace
