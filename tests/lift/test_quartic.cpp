// Tests of the quartic Hensel lifting: generated problems are lifted back to their hidden
// factors (redrawn in the test), hand-made problems with factors of different y-degrees,
// the one- and two-factor cases, and images that share a factor.
#include <gtest/gtest.h>

#include <memory>

#include "internal/kernels.h"
#include "lift/problem_support.h"
#include "support/random.h"

using namespace lifttest;

namespace {

const uint64_t kMult = dz::kGeneratorMult;
const int64_t kP63 = 9223372036854775783LL;
const int64_t kP62 = 4611686018427387847LL;

struct Problem {
    int n, dfx, dx, dy;
    int64_t alpha, p;
    Vec A, F;
    std::vector<Bivar> hidden; // in powers of y
};

// Images pairwise coprime?
bool coprime(const Problem &q) {
    Vec Q(q_words(q.n, q.dfx)), W(ws_multieea(q.n, q.dfx));
    return MultiEEA(q.F.data(), q.dfx, q.n, Q.data(), W.data(), q.p) == 0;
}

// A createProblem problem whose images are coprime (the generator state is advanced until
// they are).
Problem generated(int n, int dfx, int dfy, int64_t alpha, int64_t p, uint64_t s0) {
    for (uint64_t s = s0;; s += 2) {
        Problem q{n, dfx, n * dfx, n * dfy, alpha, p, Vec(), Vec(), {}};
        q.A.assign((size_t)(q.dx + 1) * (q.dy + 1), 0);
        q.F.assign((size_t)n * (dfx + 1), 0);
        seed = s;
        mult = kMult;
        createProblem(q.A.data(), q.F.data(), n, dfx, dfy, q.dx, q.dy, alpha, p);
        q.hidden = redraw_factors(s, kMult, n, dfx, dfy, true, p);
        if (coprime(q)) return q;
    }
}

// A problem made from the given factors (same x-degree dfx, any y-degrees up to dfy).
Problem from_factors(const std::vector<Bivar> &f, int64_t alpha, int64_t p) {
    Problem q;
    q.n = (int)f.size();
    q.dfx = f[0].dx;
    q.dx = q.n * q.dfx;
    q.dy = 0;
    for (const Bivar &b : f) q.dy += b.dy;
    q.alpha = alpha;
    q.p = p;
    q.hidden = f;
    Bivar prod = product(f, p);
    q.A = prod.c;
    for (const Bivar &b : f) {
        Vec g = image_at(b, alpha, p);
        q.F.insert(q.F.end(), g.begin(), g.end());
    }
    return q;
}

// Lifts q; checks the result against the hidden factors, the images and the product.
void lift_and_check(const Problem &q) {
    const int64_t fr = (int64_t)(q.dx + 1) * (q.dy + 1);
    Vec L((size_t)q.n * fr, 0), W(ws_quartic(q.n, q.dfx, q.dx, q.dy));
    ASSERT_EQ(HenselLiftQuartic(q.A.data(), q.dx, q.dy, q.F.data(), q.n, q.dfx, L.data(), q.alpha, W.data(), q.p), 0);
    // The factor blocks of the comparison routine are twice as long.
    Vec blocks((size_t)q.n * 2 * fr, 0);
    for (int i = 0; i < q.n; i++) std::copy(L.begin() + i * fr, L.begin() + (i + 1) * fr, blocks.begin() + 2 * i * fr);
    EXPECT_EQ(ComparePolyFactorsBivar(q.A.data(), blocks.data(), q.dx, q.dy, q.n, q.alpha, q.p), 0);
    for (int i = 0; i < q.n; i++) {
        Vec f(L.begin() + i * fr, L.begin() + (i + 1) * fr);
        // Row 0 is the image; rows k >= 1 have x-degree below dfx.
        for (int j = 0; j <= q.dx; j++) ASSERT_EQ(f[j], j <= q.dfx ? q.F[(size_t)i * (q.dfx + 1) + j] : 0);
        for (int k = 1; k <= q.dy; k++)
            for (int j = q.dfx; j <= q.dx; j++) ASSERT_EQ(f[(size_t)k * (q.dx + 1) + j], 0);
        // Back to powers of y: the hidden factor.
        shift_columns(f.data(), q.dx, q.dy, q.p - q.alpha == q.p ? 0 : q.p - q.alpha, q.p);
        Bivar got(q.dx, q.dy);
        got.c = f;
        const Bivar &h = q.hidden[i];
        for (int k = 0; k <= q.dy; k++)
            for (int j = 0; j <= q.dx; j++)
                ASSERT_EQ(got.at(j, k), (j <= h.dx && k <= h.dy) ? h.at(j, k) : 0)
                    << "factor " << i << " x^" << j << " y^" << k << " n=" << q.n << " p=" << q.p;
    }
}

struct Case {
    int n, dfx, dfy;
    bool random_alpha;
    int64_t p;
};

TEST(HenselLiftQuartic, GeneratedProblemsLiftToTheirFactors) {
    const Case cases[] = {
        {2, 1, 1, false, 101},   {2, 3, 5, true, 101},    {2, 12, 4, true, kP63},  {2, 20, 20, true, kP62},
        {3, 1, 1, true, 101},    {3, 4, 2, false, 101},   {3, 7, 7, true, kP63},   {3, 16, 3, true, kP63},
        {4, 1, 3, true, 101},    {4, 5, 5, true, 101},    {4, 10, 10, false, kP62}, {4, 17, 6, true, kP63},
        {7, 1, 2, true, 101},    {7, 2, 1, false, 101},   {7, 3, 3, true, kP63},   {7, 6, 2, true, 1000003},
        {3, 20, 1, true, 2147483647LL}, {2, 1, 20, true, kP63}, {4, 2, 8, false, 65537},
    };
    dztest::Rng rng(99);
    uint64_t s = 1001;
    for (const Case &c : cases) {
        const int64_t alpha = c.random_alpha ? 1 + rng.below(c.p - 1) : 0;
        Problem q = generated(c.n, c.dfx, c.dfy, alpha, c.p, s);
        s += 100;
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " dfx=" << c.dfx << " dfy=" << c.dfy << " p=" << c.p);
        lift_and_check(q);
    }
}

// Row sums of 51 exact products of words near 2^63 exceed 2^128.
TEST(HenselLiftQuartic, LargeXDegreeWithPrimeNear2To63) {
    Problem q = generated(2, 50, 2, 123456789, kP63, 7);
    lift_and_check(q);
    Problem r = generated(3, 40, 1, 0, kP63, 9);
    lift_and_check(r);
}

TEST(HenselLiftQuartic, FactorsOfDifferentYDegrees) {
    dztest::Rng rng(5);
    for (int64_t p : std::vector<int64_t>{1000003, kP63})
        for (int64_t alpha : std::vector<int64_t>{0, 17}) {
            // y-degrees 3, 1, 1, 3; x-degree 3; monic in x.
            std::vector<Bivar> f;
            for (int dy : {3, 1, 1, 3}) {
                Bivar b(3, dy);
                for (int j = 0; j <= dy; j++)
                    for (int i = 0; i < 3; i++) b.at(i, j) = rng.below(p);
                b.at(3, 0) = 1;
                f.push_back(b);
            }
            lift_and_check(from_factors(f, alpha, p));
            // Zero rows in the middle: x + y^2 and x + 1 at alpha = 0 give a zero error at k = 1.
            Bivar g(1, 2), h(1, 0);
            g.at(1, 0) = 1;
            g.at(0, 2) = 1;
            h.at(1, 0) = 1;
            h.at(0, 0) = 1;
            lift_and_check(from_factors({g, h}, alpha, p));
            Bivar k(1, 0);
            k.at(1, 0) = 1;
            k.at(0, 0) = 2;
            lift_and_check(from_factors({h, g, k}, alpha, p));
        }
}

TEST(HenselLiftQuartic, NoLiftingStepWhenDyIsZero) {
    Problem q = generated(3, 4, 0, 5, 101, 3);
    ASSERT_EQ(q.dy, 0);
    lift_and_check(q);
}

TEST(HenselLiftQuartic, SingleFactorIsAInPowersOfYMinusAlpha) {
    for (int64_t alpha : std::vector<int64_t>{0, 6}) {
        Problem q = generated(1, 4, 3, alpha, 101, 11);
        lift_and_check(q);
    }
}

TEST(HenselLiftQuartic, SharedFactorPrintsTheMessageAndReturnsMinusOne) {
    const int64_t p = 101;
    Problem q = generated(3, 3, 2, 4, p, 13);
    // Make image 2 equal to image 0.
    for (int j = 0; j <= q.dfx; j++) q.F[(size_t)2 * (q.dfx + 1) + j] = q.F[j];
    const int64_t fr = (int64_t)(q.dx + 1) * (q.dy + 1);
    Vec L((size_t)q.n * fr, 0), W(ws_quartic(q.n, q.dfx, q.dx, q.dy));
    int ret = 0;
    std::string out = capture_here([&] {
        ret = HenselLiftQuartic(q.A.data(), q.dx, q.dy, q.F.data(), q.n, q.dfx, L.data(), q.alpha, W.data(), p);
    });
    EXPECT_EQ(ret, -1);
    EXPECT_EQ(out, "The input factors are not coprime");
    // Rows 0 hold the images, nothing else was written.
    for (int i = 0; i < q.n; i++)
        for (int64_t w = 0; w < fr; w++) {
            int64_t want = w <= q.dfx ? q.F[(size_t)i * (q.dfx + 1) + w] : 0;
            ASSERT_EQ(L[i * fr + w], want);
        }
}

// A zero A (dy = -1) has no factors to lift: -1 at once, nothing printed, nothing written
// (L and W are exactly as long as their size formulas say: no words for L).
TEST(HenselLiftQuartic, ZeroAReturnsMinusOneAndWritesNothing) {
    const int64_t p = 101;
    for (int n : {1, 2, 3}) {
        const int dfx = 2, dx = n * dfx, dy = -1;
        Vec F;
        for (int i = 0; i < n; i++) F.insert(F.end(), {(int64_t)i + 1, 1, 1});
        std::vector<int64_t> W((size_t)allocateSpaceQuartic(n, dx, dy, dfx), 5);
        const std::vector<int64_t> W0(W);
        std::unique_ptr<int64_t[]> A(new int64_t[1]), L(new int64_t[1]);
        L[0] = 77;
        int ret = 0;
        std::string out = capture_here([&] {
            ret = HenselLiftQuartic(A.get(), dx, dy, F.data(), n, dfx, L.get(), 3, W.data(), p);
        });
        EXPECT_EQ(ret, -1) << "n=" << n;
        EXPECT_EQ(out, "");
        EXPECT_EQ(L[0], 77);
        EXPECT_EQ(W, W0);
    }
}

// The workspace size function is the largest of the four routines' workspaces.
TEST(HenselLiftQuartic, WorkspaceSizeIsTheLargestOfItsParts) {
    struct Case { int n, dfx, dy; };
    for (Case c : {Case{1, 1, 0}, Case{2, 3, 100}, Case{4, 25, 100}, Case{8, 10, 2}, Case{3, 60, 5}}) {
        const int dx = c.n * c.dfx;
        int64_t want = 4LL * c.n * c.dfx + c.dfx + 5;
        want = std::max<int64_t>(want, 4LL * c.n * (c.dfx + 1));
        want = std::max<int64_t>(want, 32LL * (c.dy + 1));
        want = std::max<int64_t>(want, 2LL * (c.dfx + 1) + 4LL * ((int64_t)c.n * c.dfx + 1) + 4LL * (dx + 1));
        EXPECT_EQ(allocateSpaceQuartic(c.n, dx, c.dy, c.dfx), want) << "n=" << c.n << " dfx=" << c.dfx;
    }
}

} // namespace

namespace {

// An image of degree below dfx (outside what the lifting is made for) is not detected: the
// routine returns 0 and writes nothing outside its own arrays (exact sizes here).
TEST(HenselLiftQuartic, ImageBelowItsDegreeReturnsWithoutOverrun) {
    const int64_t p = 101;
    const int n = 2, dfx = 5, dx = 10, dy = 1;
    Vec F = {1, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 1}; // x^2 + 1 in a slot of degree 5, x^5 + 3
    Vec A((size_t)(dx + 1) * (dy + 1));
    for (int j = 0; j <= dx; j++) {
        A[j] = (7 * j + 1) % p;
        A[(size_t)dx + 1 + j] = (13 * j + 5) % p;
    }
    Vec L((size_t)n * (dx + 1) * (dy + 1), 0), W(ws_quartic(n, dfx, dx, dy));
    EXPECT_EQ(HenselLiftQuartic(A.data(), dx, dy, F.data(), n, dfx, L.data(), 0, W.data(), p), 0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= dx; j++) EXPECT_EQ(L[(size_t)i * (dx + 1) * (dy + 1) + j], j <= dfx ? F[(size_t)i * (dfx + 1) + j] : 0);
}

} // namespace
