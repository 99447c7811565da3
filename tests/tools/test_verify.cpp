// test_verify.cpp: the tool's fast verification: its products along both routes against the
// schoolbook product, its verdicts against the schoolbook verify_factors on lifted factors
// and on factors with one coefficient changed, and the route taken at each size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifting.h"
#include "problem.h"
#include "support/random.h"
#include "verify.h"

using namespace dzlift;

namespace {

Bivar random_bivar(dztest::Rng &rng, int dx, int dy, int64_t p) {
    Bivar b;
    b.dx = dx;
    b.dy = dy;
    b.c = rng.vec((dx + 1) * (dy + 1), p);
    b.c.back() = 1 + rng.below(p - 1);
    trim(b);
    return b;
}

// A random problem of the library's generator, lifted by the cubic lifting.
struct Lifted {
    Problem pr;
    Plan pl;
    std::vector<Bivar> factors;
};

Lifted lifted(int n, int dfx, int dfy, int64_t p, uint64_t seed) {
    Lifted l;
    seed_generator(seed);
    l.pr = generate_problem(n, dfx, dfy, random_alpha(p), p, false);
    l.pl = check_problem(l.pr);
    EXPECT_TRUE(l.pl.ok) << l.pl.error;
    double secs = 0;
    LiftOutcome out = lift_cubic(l.pr, l.pl, secs);
    EXPECT_TRUE(out.ok) << out.failure;
    l.factors = out.factors;
    return l;
}

} // namespace

TEST(Verify, ProductsAlongBothRoutesAreTheSchoolbookProduct) {
    dztest::Rng rng(5);
    const int64_t primes[] = {2, 3, 101, 1000003, 4611686018427387847LL, 9223372036854775783LL};
    for (int trial = 0; trial < 60; ++trial) {
        const int64_t p = primes[trial % 6];
        const int n = 1 + (int)rng.below(4);
        std::vector<Bivar> fs;
        for (int j = 0; j < n; ++j) fs.push_back(random_bivar(rng, (int)rng.below(6), (int)rng.below(5), p));
        Bivar ref = fs[0];
        for (int j = 1; j < n; ++j) ref = bivar_mul(ref, fs[(size_t)j], p);
        EXPECT_TRUE(same(product_of(fs, p, ProductRoute::Kronecker), ref)) << "p=" << p << " n=" << n;
        // The interpolation route falls back on Kronecker substitution when p is too small.
        EXPECT_TRUE(same(product_of(fs, p, ProductRoute::Interpolation), ref)) << "p=" << p << " n=" << n;
    }
}

TEST(Verify, RouteBySize) {
    // Since the univariate products take transforms, Kronecker substitution is the faster
    // route from a few thousand coefficients of the product on (8 x 50 x 50: 14 ms against 48).
    EXPECT_EQ(product_route(4611686018427387847LL, 400, 400, 8), ProductRoute::Kronecker);
    EXPECT_EQ(product_route(101, 100, 100, 2), ProductRoute::Kronecker);
    // Below that (4 x 25 x 25 included: the tool's one verification pays for the first
    // transforms of the process), the interpolation route stays a little ahead.
    EXPECT_EQ(product_route(4611686018427387847LL, 48, 40, 4), ProductRoute::Interpolation);
    EXPECT_EQ(product_route(4611686018427387847LL, 20, 20, 2), ProductRoute::Interpolation);
    EXPECT_EQ(product_route(101, 20, 20, 2), ProductRoute::Interpolation);
    EXPECT_EQ(product_route(4611686018427387847LL, 100, 100, 4), ProductRoute::Interpolation);
    EXPECT_EQ(product_route(4611686018427387847LL, 160, 160, 4), ProductRoute::Kronecker);
    EXPECT_EQ(product_route(4611686018427387847LL, 200, 200, 50), ProductRoute::Kronecker);
    EXPECT_EQ(product_route(101, 101, 100, 2), ProductRoute::Kronecker); // d = 102 >= p
    EXPECT_EQ(product_route(4611686018427387847LL, 20000, 0, 1000), ProductRoute::Kronecker); // table too large
    EXPECT_EQ(product_route(4611686018427387847LL, 4000, 2, 2), ProductRoute::Kronecker); // few powers of y
}

TEST(Verify, CatchesOneChangedCoefficientOnTheFastRoute) {
    const int64_t primes[] = {4611686018427387847LL, 1000003};
    for (int64_t p : primes) {
        Lifted l = lifted(4, 12, 10, p, 3);
        ASSERT_EQ(l.factors.size(), 4u);
        ProductRoute route = ProductRoute::Kronecker;
        EXPECT_EQ(verify_factors_fast(l.pr, l.factors, &route), "");
        EXPECT_EQ(route, ProductRoute::Interpolation);
        dztest::Rng rng(7);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<Bivar> bad = l.factors;
            Bivar &f = bad[(size_t)rng.below(4)];
            const int i = (int)rng.below(f.dx + 1), j = 1 + (int)rng.below(f.dy);
            // c(i, j) += d and c(i, 0) -= d*alpha^j: the values at y = alpha stay the images,
            // so that only the product can tell.
            const int64_t d = 1 + rng.below(p - 1);
            int64_t &cij = f.c[(size_t)j * (size_t)(f.dx + 1) + (size_t)i];
            int64_t &ci0 = f.c[(size_t)i];
            cij = addmod(cij, d, p);
            ci0 = submod(ci0, mulmod(d, powmod(l.pr.alpha, (uint64_t)j, p), p), p);
            trim(f);
            const std::string slow = verify_factors(l.pr, bad);
            EXPECT_EQ(slow, "the product of the factors is not A");
            EXPECT_EQ(verify_factors_fast(l.pr, bad, &route), slow);
        }
        // A changed value at y = alpha is named as such.
        std::vector<Bivar> moved = l.factors;
        moved[2].c[0] = addmod(moved[2].c[0], 1, p);
        EXPECT_EQ(verify_factors_fast(l.pr, moved), "factor 3 at y = alpha is not image 3");
    }
}

TEST(Verify, KroneckerRouteOnASmallPrime) {
    // p = 7 < dx: the interpolation points are not distinct, the other route is taken.
    Problem pr;
    pr.p = 7;
    pr.alpha = 0;
    dztest::Rng rng(9);
    std::vector<Bivar> fs;
    for (int j = 0; j < 4; ++j) {
        Bivar f = random_bivar(rng, 3, 2, 7);
        while (f.dx != 3) f = random_bivar(rng, 3, 2, 7);
        fs.push_back(f);
    }
    pr.A = fs[0];
    for (int j = 1; j < 4; ++j) pr.A = bivar_mul(pr.A, fs[(size_t)j], 7);
    for (const Bivar &f : fs) pr.F.push_back(eval_y(f, 0, 7));
    ProductRoute route = ProductRoute::Interpolation;
    EXPECT_EQ(verify_factors_fast(pr, fs, &route), verify_factors(pr, fs));
    EXPECT_EQ(route, ProductRoute::Kronecker);
    fs[1].c.back() = addmod(fs[1].c.back(), 1, 7);
    trim(fs[1]);
    EXPECT_EQ(verify_factors_fast(pr, fs), verify_factors(pr, fs));
    EXPECT_NE(verify_factors_fast(pr, fs), "");
}

TEST(Verify, KroneckerTreeWithRepeatedFactorsAndTransformProducts) {
    // Factors large enough for the transform products, an odd count, and equal factors (the
    // tree squares those): the product is the schoolbook product.
    dztest::Rng rng(11);
    const int64_t primes[] = {4611686018427387847LL, 1000003, 9223372036854775783LL};
    for (int64_t p : primes) {
        const Bivar f = random_bivar(rng, 20, 18, p), g = random_bivar(rng, 15, 22, p);
        const std::vector<std::vector<Bivar>> cases = {{f, f}, {f, f, f, f}, {f, g, f, f, g}, {g, f, g}};
        for (const std::vector<Bivar> &fs : cases) {
            Bivar ref = fs[0];
            for (size_t j = 1; j < fs.size(); ++j) ref = bivar_mul(ref, fs[j], p);
            EXPECT_TRUE(same(product_of(fs, p, ProductRoute::Kronecker), ref)) << "p=" << p << " n=" << fs.size();
        }
    }
}

TEST(Verify, CatchesOneChangedCoefficientOnTheKroneckerRoute) {
    Lifted l = lifted(4, 40, 40, 4611686018427387847LL, 5);
    ASSERT_EQ(l.factors.size(), 4u);
    const int64_t p = l.pr.p;
    ProductRoute route = ProductRoute::Interpolation;
    EXPECT_EQ(verify_factors_fast(l.pr, l.factors, &route), "");
    EXPECT_EQ(route, ProductRoute::Kronecker);
    dztest::Rng rng(13);
    for (int trial = 0; trial < 10; ++trial) {
        std::vector<Bivar> bad = l.factors;
        Bivar &f = bad[(size_t)rng.below(4)];
        const int i = (int)rng.below(f.dx + 1), j = 1 + (int)rng.below(f.dy);
        // As above: the values at y = alpha stay the images.
        const int64_t d = 1 + rng.below(p - 1);
        int64_t &cij = f.c[(size_t)j * (size_t)(f.dx + 1) + (size_t)i];
        int64_t &ci0 = f.c[(size_t)i];
        cij = addmod(cij, d, p);
        ci0 = submod(ci0, mulmod(d, powmod(l.pr.alpha, (uint64_t)j, p), p), p);
        trim(f);
        EXPECT_EQ(verify_factors_fast(l.pr, bad), "the product of the factors is not A");
    }
}
