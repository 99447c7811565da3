// test_lifting.cpp: the tool's calls into the library on problems that pass every check:
// products of random factors (which must lift and verify) and polynomials that agree with
// the images at y = alpha but have no such factorisation (which must fail or not verify,
// never crash). The sanitizer build runs this over all the arrays the tool passes.
#include <dizida2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifting.h"
#include "problem.h"
#include "support/random.h"

using namespace dzlift;

namespace {

Bivar random_bivar(dztest::Rng &rng, int dx, int dy, int64_t p) {
    Bivar b;
    b.dx = dx;
    b.dy = dy;
    b.c = rng.vec((dx + 1) * (dy + 1), p);
    return b;
}

// n random factors of degrees dfx, dfy with leading coefficient 1 (monic) or random in y.
std::vector<Bivar> random_factors(dztest::Rng &rng, int n, int dfx, int dfy, int64_t p, bool monic) {
    std::vector<Bivar> fs;
    for (int j = 0; j < n; ++j) {
        Bivar f = random_bivar(rng, dfx, dfy, p);
        if (monic) {
            for (int t = 0; t <= dfy; ++t) f.c[(size_t)t * (dfx + 1) + dfx] = 0;
            f.c[(size_t)dfx] = 1;
        }
        trim(f);
        fs.push_back(f);
    }
    return fs;
}

Problem problem_of(const std::vector<Bivar> &fs, int64_t alpha, int64_t p) {
    Problem pr;
    pr.p = p;
    pr.alpha = alpha;
    pr.A = fs[0];
    for (size_t j = 1; j < fs.size(); ++j) pr.A = bivar_mul(pr.A, fs[j], p);
    for (const Bivar &f : fs) pr.F.push_back(eval_y(f, alpha, p));
    return pr;
}

struct Tally {
    int checked = 0, lifted = 0, failed = 0;
};

// Runs every lifting that applies; returns whether each that ran verified.
void lift_all(const Problem &pr0, bool must_verify, Tally &t) {
    Problem pr = pr0;
    Plan pl = check_problem(pr);
    if (!pl.ok) return;
    ++t.checked;
    for (int a = 0; a < 2; ++a) {
        if (a == 0 ? !pl.quartic : !pl.cubic) continue;
        double secs = 0;
        LiftOutcome out = a == 0 ? lift_quartic(pr, pl, secs) : lift_cubic(pr, pl, secs);
        std::string v = out.ok ? verify_factors(pr, out.factors) : "failed: " + out.failure;
        if (must_verify) {
            EXPECT_EQ(v, "") << (a == 0 ? "quartic" : "cubic") << " p=" << pr.p << " alpha=" << pr.alpha
                             << " n=" << pl.n << " dfx=" << pl.dfx << " dy=" << pl.dy;
        }
        if (v.empty())
            ++t.lifted;
        else
            ++t.failed;
    }
}

} // namespace

TEST(Lifting, ProductsOfRandomFactorsLiftAndVerify) {
    dztest::Rng rng(11);
    const int64_t primes[] = {101, 1000003, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL};
    Tally t;
    for (int trial = 0; trial < 120; ++trial) {
        int64_t p = primes[trial % 5];
        int n = 2 + (int)rng.below(4), dfx = 1 + (int)rng.below(4), dfy = (int)rng.below(4);
        bool monic = rng.below(2) == 0;
        int64_t alpha = rng.below(3) == 0 ? 0 : rng.below(p);
        std::vector<Bivar> fs = random_factors(rng, n, dfx, dfy, p, monic);
        // Factors of different y-degrees, now and then.
        if (rng.below(3) == 0) {
            Bivar &f = fs[0];
            Bivar g;
            g.dx = f.dx;
            g.dy = 0;
            g.c.assign(f.c.begin(), f.c.begin() + (f.dx + 1));
            trim(g);
            if (!g.zero() && g.dx == dfx) f = g;
        }
        lift_all(problem_of(fs, alpha, p), true, t);
    }
    EXPECT_GT(t.checked, 80);
    EXPECT_EQ(t.failed, 0);
}

TEST(Lifting, ImagesWithoutAFactorisationNeverPassForFactors) {
    // A = prod F_j + (y - alpha)*R(x, y): the images fit A at y = alpha, but A is (almost
    // surely) not a product of factors with these images.
    dztest::Rng rng(12);
    const int64_t primes[] = {101, 65537, 4611686018427387847LL, 9223372036854775783LL};
    Tally t;
    for (int trial = 0; trial < 120; ++trial) {
        int64_t p = primes[trial % 4];
        int n = 2 + (int)rng.below(3), dfx = 1 + (int)rng.below(3), dy = 1 + (int)rng.below(4);
        int64_t alpha = rng.below(p);
        std::vector<Bivar> fs = random_factors(rng, n, dfx, 0, p, rng.below(2) == 0);
        Problem pr = problem_of(fs, alpha, p);
        const int dx = n * dfx;
        // R of x-degree dx - 1 (the leading coefficient stays constant) or dx (it moves).
        int rdx = rng.below(2) ? dx - 1 : dx;
        Bivar r = random_bivar(rng, rdx, dy - 1, p);
        Bivar lin;
        lin.dx = 0;
        lin.dy = 1;
        lin.c = {(p - alpha) % p, 1};
        Bivar e = bivar_mul(r, lin, p);
        Bivar a;
        a.dx = dx;
        a.dy = std::max(e.dy, 0);
        a.c.assign((size_t)(a.dx + 1) * (a.dy + 1), 0);
        for (int j = 0; j <= pr.A.dy; ++j)
            for (int i = 0; i <= pr.A.dx; ++i) a.c[(size_t)j * (dx + 1) + i] = pr.A.at(i, j);
        for (int j = 0; j <= e.dy && !e.zero(); ++j)
            for (int i = 0; i <= e.dx; ++i)
                a.c[(size_t)j * (dx + 1) + i] = addmod(a.c[(size_t)j * (dx + 1) + i], e.at(i, j), p);
        trim(a);
        pr.A = a;
        lift_all(pr, false, t);
    }
    EXPECT_GT(t.checked, 60);
    EXPECT_GT(t.failed, 60);
}

TEST(Lifting, GeneratedProblemsMatchTheirChecks) {
    // The generators' problems pass the checks and lift, for both generators.
    Tally t;
    for (int lc = 0; lc < 2; ++lc)
        for (uint64_t s = 1; s <= 6; ++s) {
            seed_generator(s);
            int64_t p = lc ? 1000003 : 4611686018427387847LL;
            int64_t alpha = random_alpha(p);
            Problem pr = generate_problem(2 + (int)(s % 3), 1 + (int)(s % 4), (int)(s % 3), alpha, p, lc == 1);
            lift_all(pr, true, t);
        }
    EXPECT_EQ(t.checked, 12);
    EXPECT_EQ(t.failed, 0);
}
