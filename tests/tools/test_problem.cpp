// test_problem.cpp: the checks that dizida-lift makes before calling a lifting, its
// independent verification of factors, and its small arithmetic (primality, gcd).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problem.h"
#include "reader.h"
#include "support/random.h"

using namespace dzlift;

namespace {

// Reads text with read_problem and copies the four fields check_problem works on; factors and
// source positions are dropped. EXPECT_TRUE is used because gtest's ASSERT macros need a function
// returning void, so after a failed read the caller goes on with whatever pt holds, the test
// already marked as failed.
Problem from_text(const std::string &text) {
    ProblemText pt;
    Diagnostic d;
    EXPECT_TRUE(read_problem(text, pt, d)) << text << ": " << d.message;
    Problem pr;
    pr.p = pt.p;
    pr.alpha = pt.alpha;
    pr.A = pt.A;
    pr.F = pt.F;
    return pr;
}

// The reader wants p, alpha, A and F in each text, so callers that need just the factors still
// write a filler such as A := 1; F := [x].
std::vector<Bivar> factors_of(const std::string &text) {
    ProblemText pt;
    Diagnostic d;
    EXPECT_TRUE(read_problem(text, pt, d)) << text << ": " << d.message;
    return pt.factors;
}

} // namespace

// Trial division settles each n below 5000; beyond that it would be too slow, so known primes and
// composites stand in for it. The largest composite in the list is 2^63 - 1, the greatest int64_t,
// which 2^3 - 1 = 7 divides because 3 divides 63.
TEST(Arithmetic, IsPrimeAgreesWithTrialDivision) {
    for (uint64_t n = 0; n < 5000; ++n) {
        bool want = n >= 2;
        // Having want in the condition stops the search at the first divisor; without it a later q
        // that does not divide n would set want back to true. For n = 0 and 1 want starts false
        // and the loop does not run.
        for (uint64_t q = 2; q * q <= n && want; ++q) want = n % q != 0;
        EXPECT_EQ(is_prime(n), want) << n;
    }
    for (int64_t p : dztest::test_primes()) EXPECT_TRUE(is_prime((uint64_t)p)) << p;
    // Carmichael numbers and strong pseudoprimes to several small bases.
    for (uint64_t c : {561ULL, 41041ULL, 3215031751ULL, 3825123056546413051ULL, 2152302898747ULL,
                       3474749660383ULL, 341550071728321ULL, 9223372036854775807ULL})
        EXPECT_FALSE(is_prime(c)) << c;
}

TEST(Arithmetic, GcdAndInverse) {
    const int64_t p = 101;
    // (x + 1)(x + 2) and (x + 1)(x + 5): gcd x + 1.
    Poly a = polymul({1, 1}, {2, 1}, p), b = polymul({1, 1}, {5, 1}, p);
    // Coefficients are listed from the constant up, so {2, 1} is x + 2. Here a - b = -3*x - 3, and
    // the result must come back monic, as x + 1.
    EXPECT_EQ(polygcd(a, b, p), (Poly{1, 1}));
    // The two differ by the constant 3, so they are coprime, and the gcd is scaled to exactly 1.
    EXPECT_EQ(polygcd({2, 1}, {5, 1}, p), (Poly{1}));
    // The gcd with the zero polynomial (an empty vector) is the other argument made monic: 2*x + 4
    // over 2 is x + 2.
    EXPECT_EQ(polygcd({}, {4, 2}, p), (Poly{2, 1}));
    dztest::Rng rng(3);
    for (int64_t q : dztest::test_primes())
        for (int t = 0; t < 50; ++t) {
            // Drawing from 1 to q - 1 leaves out 0, which has no inverse; for q = 2 the one value
            // left is 1.
            int64_t v = 1 + rng.below(q - 1);
            EXPECT_EQ(mulmod(v, invmod(v, q), q), 1) << q;
        }
}

TEST(Check, ValidProblemsAndTheLiftingsThatApply) {
    // (x + 1 + y)(x + 2 + 3y) at alpha = 0: constant lc, both liftings apply.
    Problem a = from_text("p := 101; alpha := 0; A := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2; F := [x + 1, x + 2];");
    // The plan's numbers can be read off A: n = 2 images of degree dfx = 1, degree 2 in x and in
    // y, and dlc = 0 because the coefficient of x^2 is the constant 1.
    Plan pa = check_problem(a);
    ASSERT_TRUE(pa.ok) << pa.error;
    EXPECT_EQ(pa.n, 2);
    EXPECT_EQ(pa.dfx, 1);
    EXPECT_EQ(pa.dx, 2);
    EXPECT_EQ(pa.dy, 2);
    EXPECT_EQ(pa.dlc, 0);
    EXPECT_TRUE(pa.quartic);
    EXPECT_TRUE(pa.cubic);

    // A = y*x^2 + x = (1 + x*y)*x at alpha = 3: lc = y depends on y.
    Problem b = from_text("p := 101; alpha := 3; A := x^2*y + x; F := [3*x + 1, x];");
    // At y = 3, A is 3*x^2 + x = (3*x + 1)*x, the product of the images, so the problem is valid.
    // The leading coefficient y rules out the quartic lifting alone, and quartic_why has to say
    // so.
    Plan pb = check_problem(b);
    ASSERT_TRUE(pb.ok) << pb.error;
    EXPECT_EQ(pb.dlc, 1);
    EXPECT_FALSE(pb.quartic);
    EXPECT_NE(pb.quartic_why.find("depends on y"), std::string::npos);
    EXPECT_TRUE(pb.cubic);

    // Three monic factors at alpha = 1.
    std::vector<Bivar> fs = factors_of("p := 101; alpha := 1; A := 1; F := [x];"
                                       "factors := [x + y, x + 2*y + 1, x - y + 3];");
    // The A and F in the text above are fillers for the reader. The real A is this product, so the
    // factors to be verified are right by construction.
    Bivar prod = bivar_mul(bivar_mul(fs[0], fs[1], 101), fs[2], 101);
    Problem d;
    d.p = 101;
    d.alpha = 1;
    d.A = prod;
    // Setting y = 1 gives x + 1, x + 3 and x + 2: equal degrees and pairwise coprime, as
    // check_problem demands.
    for (const Bivar &f : fs) d.F.push_back(eval_y(f, 1, 101));
    Plan pd = check_problem(d);
    ASSERT_TRUE(pd.ok) << pd.error;
    EXPECT_TRUE(pd.quartic);
    EXPECT_TRUE(pd.cubic);
    // An empty string means that the factors passed; a failure returns its reason.
    EXPECT_EQ(verify_factors(d, fs), "");

    // Liftings that would take minutes are refused, each with its reason: 100 factors of
    // degree 2 in x (the quartic lifting's work grows with n*dx*dy^2), and 40 whose leading
    // coefficients of degree 10 in y take the cubic lifting to degree 400 + 39*400 in y.
    {
        // Built directly in dense form: the coefficient of x^i*y^j is word j*(dx + 1) + i, so one
        // power of y takes 201 words.
        Problem q;
        q.p = 1000003;
        q.alpha = 0;
        q.A.dx = 200;
        q.A.dy = 1000;
        q.A.c.assign((size_t)201 * 1001, 0);
        q.A.c[(size_t)1000 * 201] = 1; // y^1000
        q.A.c[200] = 1;                // x^200
        q.F.assign(100, Poly());
        // Two of these images differ by a nonzero constant below p, hence they are pairwise
        // coprime.
        for (int j = 0; j < 100; ++j) q.F[(size_t)j] = {j + 1, 0, 1}; // x^2 + j + 1
        Poly prod{1};
        for (const Poly &f : q.F) prod = polymul(prod, f, q.p);
        // A(x, 0) has to equal the product of the images. The product is monic of degree 200, so
        // word 200 is already right, and y^1000 vanishes at alpha = 0.
        for (int i = 0; i < 200; ++i) q.A.c[(size_t)i] = prod[(size_t)i];
        // The problem itself is valid, so ok stays true; a lifting refused for its cost shows only
        // in its own flag and reason.
        Plan pq = check_problem(q);
        ASSERT_TRUE(pq.ok) << pq.error;
        EXPECT_FALSE(pq.quartic);
        EXPECT_NE(pq.quartic_why.find("the quartic lifting would take minutes"), std::string::npos) << pq.quartic_why;
        EXPECT_NE(pq.quartic_why.find("(about "), std::string::npos) << pq.quartic_why;
        EXPECT_NE(pq.quartic_why.find("--force runs it anyway"), std::string::npos) << pq.quartic_why;
        // --force waives limits on time, not those on memory.
        Plan forced = check_problem(q, true);
        ASSERT_TRUE(forced.ok) << forced.error;
        EXPECT_TRUE(forced.quartic) << forced.quartic_why;
        // Only the degrees in a copied plan are raised and plan_sizes is called on it directly, so
        // the memory limits are tested without building a polynomial of 20001*2001 words. With
        // force set, time cannot be the reason for refusal.
        Plan big = pq;
        big.dx = 20000;
        big.dy = 2000;
        plan_sizes(big, q.p, true);
        EXPECT_FALSE(big.quartic);
        EXPECT_NE(big.quartic_why.find("the quartic lifting's memory"), std::string::npos) << big.quartic_why;
        EXPECT_FALSE(big.cubic);
        EXPECT_NE(big.cubic_why.find("GiB, at most 2.0 GiB"), std::string::npos) << big.cubic_why;
    }
    {
        Problem q;
        q.p = 1000003;
        q.alpha = 0;
        q.A.dx = 80;
        q.A.dy = 400;
        q.A.c.assign((size_t)81 * 401, 0);
        // The last word of the array, the highest power of both variables. It makes the leading
        // coefficient y^400 + 1, hence dlc = 400.
        q.A.c[(size_t)400 * 81 + 80] = 1; // y^400*x^80
        // Without this term the leading coefficient would be y^400, which vanishes at alpha = 0,
        // and the problem would be rejected before any lifting is weighed.
        q.A.c[80] = 1;                    // x^80
        q.F.assign(40, Poly());
        for (int j = 0; j < 40; ++j) q.F[(size_t)j] = {j + 1, 0, 1};
        Poly prod{1};
        for (const Poly &f : q.F) prod = polymul(prod, f, q.p);
        for (int i = 0; i < 80; ++i) q.A.c[(size_t)i] = prod[(size_t)i];
        Plan pc = check_problem(q);
        ASSERT_TRUE(pc.ok) << pc.error;
        EXPECT_EQ(pc.dlc, 400);
        EXPECT_NE(pc.cubic_why.find("the cubic lifting would take minutes"), std::string::npos) << pc.cubic_why;
    }

    // p = 2 is too small for the interpolation of the cubic lifting at dx = 2 (points 0, 1,
    // -1), which it needs only when there is a step to make (dz > 0).
    Problem g = from_text("p := 2; alpha := 0; A := x^2 + x + y; F := [x, x + 1];");
    Plan pg = check_problem(g);
    ASSERT_TRUE(pg.ok) << pg.error;
    EXPECT_EQ(pg.dz, 1);
    EXPECT_FALSE(pg.cubic);
    EXPECT_NE(pg.cubic_why.find("p > 2"), std::string::npos);
    // The same images without the term y: dz falls to 0, there is nothing to lift, and p = 2 no
    // longer stands in the way of the cubic lifting.
    Problem g0 = from_text("p := 2; alpha := 0; A := x^2 + x; F := [x, x + 1];");
    Plan pg0 = check_problem(g0);
    ASSERT_TRUE(pg0.ok) << pg0.error;
    EXPECT_EQ(pg0.dz, 0);
    EXPECT_TRUE(pg0.cubic) << pg0.cubic_why;
}

// Each text is well formed for the reader; it is check_problem that must reject it. Where several
// things are wrong the expected message also fixes the order of the checks, so reordering them can
// break rows of this table.
TEST(Check, RejectedProblems) {
    struct Case {
        const char *text;
        const char *message;
    };
    // In the rows on coprimality the product of the images does equal A(x, 0), so nothing else is
    // wrong: (x^2 - 1)*(x^2 + 3*x + 2) = x^4 + 3*x^3 + x^2 - 3*x - 2, and both factors contain x +
    // 1, a gcd of degree 1.
    const Case cases[] = {
        {"p := 100; alpha := 0; A := x^2 + x; F := [x, x + 1];", "p = 100 is not a prime"},
        {"p := 101; alpha := 0; A := 0; F := [x];", "A is zero"},
        {"p := 101; alpha := 0; A := x^2 + x; F := [x, 0];", "image 2 is zero"},
        {"p := 101; alpha := 0; A := x^2 + x; F := [x^2 + x, 5];", "image 2 is a constant"},
        {"p := 101; alpha := 0; A := x^3 + x; F := [x, x^2 + 1];", "image 1 has degree 1, image 2 has degree 2"},
        {"p := 101; alpha := 0; A := x^3 + x; F := [x + 1, x];", "add up to 2, but A has degree 3 in x"},
        {"p := 101; alpha := 2; A := x^2*y - 2*x^2 + x + y; F := [x + 1, x];", "vanishes at y = alpha"},
        // Images that lost degree because lc(alpha) = 0 are rejected for that reason.
        {"p := 101; alpha := 2; A := x^2*y - 2*x^2 + 3*x + 1; F := [3*x + 1, 1];", "vanishes at y = alpha"},
        {"p := 101; alpha := 0; A := x^2 + 3*x + 1; F := [x + 1, x + 2];", "the product of the images is not A(x, alpha)"},
        {"p := 101; alpha := 0; A := x^2 + 2*x + 1 + y; F := [x + 1, x + 1];", "images 1 and 2 are not coprime"},
        {"p := 101; alpha := 0; A := x^4 + 3*x^3 + x^2 - 3*x - 2 + y; F := [x^2 - 1, x^2 + 3*x + 2];",
         "images 1 and 2 are not coprime (their gcd has degree 1)"},
        // The pair is named when only the first and the last share a factor.
        {"p := 101; alpha := 0; A := x^3 + 4*x^2 + 5*x + 2 + y; F := [x + 1, x + 2, x + 1];",
         "images 1 and 3 are not coprime"},
        // The product of the lifted factors would take too long, even by interpolation.
        {"p := 1000003; alpha := 0; A := x^3000*y^3000 + x^3000 + 1; F := [x^1500, x^1500 + 1];",
         "verifying the factors of A (degree 3000 in x and 3000 in y, 2 factors) would take too long (about "},
    };
    for (const Case &c : cases) {
        Problem pr = from_text(c.text);
        Plan pl = check_problem(pr);
        EXPECT_FALSE(pl.ok) << c.text;
        EXPECT_NE(pl.error.find(c.message), std::string::npos) << c.text << " -> " << pl.error;
    }
    // force waives the limit on time: the next check speaks.
    Problem big = from_text("p := 1000003; alpha := 0; A := x^3000*y^3000 + x^3000 + 1; F := [x^1500, x^1500 + 1];");
    // The images multiply to x^3000 + x^1500 while A(x, 0) is x^3000 + 1. Without force the time
    // limit is reported first and hides this.
    EXPECT_NE(check_problem(big, true).error.find("the product of the images is not A(x, alpha)"), std::string::npos);
    // Checked for problems made elsewhere too: alpha outside [0, p).
    Problem q = from_text("p := 101; alpha := 0; A := x^2 + x; F := [x, x + 1];");
    // Set after reading, because the reader itself refuses alpha = 101 for p = 101.
    q.alpha = 101;
    EXPECT_NE(check_problem(q).error.find("not a residue"), std::string::npos);
}

TEST(Check, ImagesGivenUpToAConstantAreRescaled) {
    // 2(x + 1)*(x + 2) = 2*A(x, 0): the first image becomes x + 1 again.
    Problem pr = from_text("p := 101; alpha := 0; A := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2; F := [2*x + 2, x + 2];");
    // check_problem changes pr.F in place, so what is lifted or verified later must use the same
    // pr. The change is reported in a note, not as an error.
    Plan pl = check_problem(pr);
    ASSERT_TRUE(pl.ok) << pl.error;
    // ASSERT, because the next line indexes notes[0].
    ASSERT_EQ(pl.notes.size(), 1u);
    EXPECT_NE(pl.notes[0].find("c = 2"), std::string::npos) << pl.notes[0];
    // 2*x + 2 divided by c = 2. The constant is taken out of the first image alone; the second
    // stays as given.
    EXPECT_EQ(pr.F[0], (Poly{1, 1}));
    EXPECT_EQ(pr.F[1], (Poly{2, 1}));
}

TEST(Verify, AcceptsTheFactorsAndNamesWhatFails) {
    // Ends after F, so that each call below can append its own factors statement.
    const std::string text = "p := 101; alpha := 0; A := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2; F := [x + 1, x + 2];";
    Problem pr = from_text(text);
    ASSERT_TRUE(check_problem(pr).ok);
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [x + 1 + y, x + 2 + 3*y];")), "");
    // The right factors in the wrong order: their product is still A, but at y = 0 the first one
    // is x + 2, not the image x + 1. Factor j has to belong to image j.
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [x + 2 + 3*y, x + 1 + y];")),
              "factor 1 at y = alpha is not image 1");
    // y^2 vanishes at y = 0, so the images agree; the degrees in y add up to 2 + 1 = 3 against 2
    // in A.
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [x + 1 + y^2, x + 2 + 3*y];")),
              "the degrees of the factors do not add up to those of A");
    // Images and degrees agree here, and only the full product tells: (1 + 3*y)*(2 + y) has 7*y
    // where A has 5*y.
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [x + 1 + 3*y, x + 2 + y];")),
              "the product of the factors is not A");
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [x + 1 + y];")), "there are 1 factors for 2 images");
    EXPECT_EQ(verify_factors(pr, factors_of(text + "factors := [0, x + 2];")), "factor 1 is zero");
}

TEST(Print, TheLibrarysSyntax) {
    EXPECT_EQ(format_poly({1, 0, 3}), "3*x^2+1");
    // The constant term is written even when it is 0, whereas other zero terms are skipped, as in
    // the line above.
    EXPECT_EQ(format_poly({0, 1}), "1*x^1+0");
    EXPECT_EQ(format_poly({5}), "5");
    EXPECT_EQ(format_poly({}), "0");
    Bivar b;
    b.dx = 1;
    b.dy = 1;
    // With dx = 1 the words stand for 1, x, y and x*y in that order.
    b.c = {3, 0, 0, 2};
    EXPECT_EQ(format_bivar(b), "2*x^1*y^1+3");
    b.c = {0, 0, 7, 0};
    EXPECT_EQ(format_bivar(b), "7*x^0*y^1+0");
    EXPECT_EQ(format_bivar(Bivar()), "0");
    // This syntax runs from the last word to the first, so 3*y comes before 2*x; the readable
    // syntax prints the same words with 2*x first. Each term with its '+' is 10 characters long,
    // so the limit of 10 puts each on its own line, broken after the sign.
    b.c = {1, 2, 3, 4};
    EXPECT_EQ(format_bivar(b, 10, "  "), "4*x^1*y^1+\n  3*x^0*y^1+\n  2*x^1*y^0+\n  1");
}

TEST(Print, TheReadableSyntax) {
    const int64_t p = 101;
    auto bv = [](int dx, int dy, std::vector<int64_t> c) {
        Bivar b;
        b.dx = dx;
        b.dy = dy;
        b.c = std::move(c);
        return b;
    };
    // plain prints coefficients as residues from 0 to p - 1; symmetric prints the upper half as
    // negative numbers.
    struct Case {
        Bivar b;
        const char *plain, *symmetric;
    };
    // For p = 101 the sign changes between 50 and 51: 50 stays, 51 becomes 51 - 101 = -50. A
    // coefficient of 1 or -1 is left out before a variable but kept as a constant term.
    const Case cases[] = {
        {bv(1, 1, {1, 0, 0, 1}), "x*y + 1", "x*y + 1"},
        {bv(2, 1, {5, 0, 3, 4, 0, 0}), "3*x^2 + 4*y + 5", "3*x^2 + 4*y + 5"},
        {bv(2, 1, {5, 0, 3, 100, 0, 0}), "3*x^2 + 100*y + 5", "3*x^2 - y + 5"},
        {bv(1, 0, {1, 100}), "100*x + 1", "-x + 1"},
        {bv(1, 0, {100, 1}), "x + 100", "x - 1"},
        {bv(1, 1, {0, 0, 0, 51}), "51*x*y", "-50*x*y"},
        {bv(1, 1, {0, 0, 0, 50}), "50*x*y", "50*x*y"},
        {bv(0, 2, {0, 0, 7}), "7*y^2", "7*y^2"},
        {Bivar(), "0", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(format_readable(c.b, p, false), c.plain);
        EXPECT_EQ(format_readable(c.b, p, true), c.symmetric);
    }
    EXPECT_EQ(format_readable_poly({1, 0, 3}, p, false), "3*x^2 + 1");
    EXPECT_EQ(format_readable_poly({100, 1}, p, true), "x - 1");
    EXPECT_EQ(format_readable_poly({}, p, true), "0");
    // p = 2: 1 is its own symmetric residue.
    EXPECT_EQ(format_readable_poly({1, 1}, 2, true), "x + 1");
    // Lines are broken before a sign, the continuation indented.
    EXPECT_EQ(format_readable(bv(1, 1, {1, 2, 3, 4}), p, true, 12, "  "), "4*x*y + 2*x\n  + 3*y + 1");
}

// Random polynomials in either readable syntax, with or without line breaks, read back.
TEST(Print, ReadableSyntaxReadsBack) {
    dztest::Rng rng(21);
    // From the smallest prime to 2^62 - 57 and 2^63 - 25, whose residues come close to the top of
    // int64_t.
    for (int64_t p : {2LL, 3LL, 101LL, 4611686018427387847LL, 9223372036854775783LL}) {
        for (int trial = 0; trial < 30; ++trial) {
            Bivar a;
            a.dx = (int)rng.below(6);
            a.dy = (int)rng.below(6);
            a.c.resize((size_t)(a.dx + 1) * (a.dy + 1));
            // About a third of the words are zero, so that terms are missing inside the polynomial
            // as well as at its ends.
            for (auto &w : a.c) w = rng.below(3) ? rng.residue(p) : 0;
            // Zeros may have landed in the leading row or column; trim lowers the degrees to the
            // true ones, which are what the reader finds from the text.
            trim(a);
            // In the symmetric form the text holds negative coefficients, which the reader must
            // reduce back to the same residues.
            const bool sym = rng.below(2) == 0;
            const size_t wrap = rng.below(2) ? 0 : 16;
            std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := " +
                               format_readable(a, p, sym, wrap, "    ") + "; F := [x];";
            ProblemText pt;
            Diagnostic d;
            ASSERT_TRUE(read_problem(text, pt, d)) << text << "\n" << d.message;
            EXPECT_TRUE(same(pt.A, a)) << text;
        }
    }
}
