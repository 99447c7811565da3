// test_lift.cpp: dz_lift and dz_mul_bivar: liftings of generated problems (monic and with
// leading coefficients in y, both algorithms and the automatic choice) against the factors
// the generators hid, and the problems that must be refused with their code and no output;
// the automatic choice of the cubic lifting (the factors of the series road, silently), and
// the silencing of the core's messages that the layer sets.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "dizida2.h"
#include "internal/arith.h"
#include "internal/message.h"
#include "lift/itch.h"
#include "lift/problem_support.h"
#include "support/child.h"
#include "support/random.h"

namespace {

using dztest::addm;
using dztest::mulm;
using dztest::subm;
using lifttest::Bivar;

struct Problem {
    int n, dfx, dfy, dx, dy;
    int64_t alpha, p;
    std::vector<int64_t> A, F;
    std::vector<int> D;
    std::vector<Bivar> truth;
};

Problem make_problem(int n, int dfx, int dfy, bool monic, int64_t alpha, int64_t p, uint64_t s) {
    Problem P{n, dfx, dfy, n * dfx, n * dfy, alpha, p, {}, {}, {}, {}};
    P.A.assign((size_t)(P.dx + 1) * (P.dy + 1), 0);
    P.F.assign((size_t)n * (dfx + 1), 0);
    P.D.assign((size_t)n, dfx);
    const uint64_t m = dz::kGeneratorMult;
    seed = s;
    mult = m;
    if (monic) {
        createProblem(P.A.data(), P.F.data(), n, dfx, dfy, P.dx, P.dy, alpha, p);
    } else {
        const int64_t dx = P.dx;
        std::vector<int64_t> W((size_t)dz::problem2_itch(n, dfy, dx, P.dy));
        createProblem2(P.A.data(), P.F.data(), n, dfx, dfy, P.dx, P.dy, alpha, p, W.data());
    }
    P.truth = lifttest::redraw_factors(s, m, n, dfx, dfy, monic, p);
    return P;
}

// Whether block k of L (frame dx, dy) is c * f for some c != 0.
bool proportional(const int64_t *L, int dx, const Bivar &f, int64_t p) {
    int64_t c = 0, fc = 0;
    for (int j = 0; j <= f.dy && fc == 0; j++)
        for (int i = 0; i <= f.dx && fc == 0; i++)
            if (f.at(i, j) != 0) fc = f.at(i, j), c = mulm(L[(int64_t)j * (dx + 1) + i], modinv64s(fc, p), p);
    if (c == 0) return false;
    for (int j = 0; j <= f.dy; j++)
        for (int i = 0; i <= dx; i++) {
            const int64_t want = i <= f.dx ? mulm(c, f.at(i, j), p) : 0;
            if (L[(int64_t)j * (dx + 1) + i] != want) return false;
        }
    return true;
}

struct LiftCase {
    int n, dfx, dfy;
    bool monic;
    int64_t alpha, p;
    int algorithm;
};

const LiftCase lift_cases[] = {
    {2, 3, 2, true, 5, 1000003, DZ_LIFT_AUTO},
    {3, 4, 3, true, 0, 4611686018427387847LL, DZ_LIFT_QUARTIC},
    {3, 4, 3, true, 17, 4611686018427387847LL, DZ_LIFT_CUBIC},
    {4, 5, 5, true, 123456789, 9223372036854775783LL, DZ_LIFT_AUTO},
    {2, 2, 2, false, 3, 2147483647LL, DZ_LIFT_AUTO},
    {4, 4, 3, false, 99, 4611686018427387847LL, DZ_LIFT_CUBIC},
    {1, 5, 4, true, 7, 1000003, DZ_LIFT_AUTO},
    {1, 5, 4, false, 7, 1000003, DZ_LIFT_AUTO},
    {3, 3, 2, true, 2, 97, DZ_LIFT_QUARTIC},
};

TEST(SafeLift, GeneratedProblemsGiveTheHiddenFactors) {
    uint64_t s = 11;
    for (const LiftCase &c : lift_cases) {
        Problem P = make_problem(c.n, c.dfx, c.dfy, c.monic, c.alpha, c.p, s++);
        std::vector<int64_t> L((size_t)c.n * (P.dx + 1) * (P.dy + 1), -1);
        std::vector<int> Lx((size_t)c.n), Ly((size_t)c.n);
        dz_error e;
        ASSERT_EQ(dz_lift(P.A.data(), P.dx, P.dy, P.F.data(), P.D.data(), c.n, c.alpha, c.algorithm, L.data(),
                          (int64_t)L.size(), Lx.data(), Ly.data(), c.p, &e), DZ_OK)
            << e.message << " (case n=" << c.n << " p=" << c.p << ")";
        if (c.n == 1) {
            EXPECT_EQ(L, P.A);
            continue;
        }
        for (int k = 0; k < c.n; k++) {
            EXPECT_TRUE(proportional(L.data() + (int64_t)k * (P.dx + 1) * (P.dy + 1), P.dx, P.truth[(size_t)k], c.p))
                << "factor " << k << " of case n=" << c.n << " p=" << c.p;
            EXPECT_EQ(Lx[(size_t)k], c.dfx);
        }
    }
}

TEST(SafeLift, BivariateProductMatchesTheNaiveOne) {
    dztest::Rng g(3);
    for (int64_t p : dztest::test_primes())
        for (int t = 0; t < 6; t++) {
            Bivar a((int)g.below(12), (int)g.below(6)), b((int)g.below(12), (int)g.below(6));
            for (auto &w : a.c) w = g.below(p);
            for (auto &w : b.c) w = g.below(p);
            a.at(a.dx, a.dy) = b.at(b.dx, b.dy) = 1;
            Bivar c = lifttest::bmul(a, b, p);
            std::vector<int64_t> C(c.c.size());
            int cx = -9, cy = -9;
            dz_error e;
            ASSERT_EQ(dz_mul_bivar(a.c.data(), a.dx, a.dy, b.c.data(), b.dx, b.dy, C.data(), (int64_t)C.size(), &cx,
                                   &cy, p, &e), DZ_OK) << e.message;
            EXPECT_EQ(C, c.c) << "p=" << p;
            EXPECT_EQ(cx, c.dx);
            EXPECT_EQ(cy, c.dy);
        }
}

// A refused lifting: how the problem is spoilt, the code, a word of the message.
struct Refusal {
    const char *name;
    void (*spoil)(Problem &);
    int algorithm, code;
    const char *word;
};

const Refusal refusals[] = {
    {"images not fitting A(x, alpha)", [](Problem &P) {
         for (int i = 0; i <= P.dfx; i++) P.F[(size_t)(P.dfx + 1 + i)] = P.F[(size_t)i]; },
     DZ_LIFT_AUTO, DZ_EINVAL, "product"},
    {"not a factorisation", [](Problem &P) {
         // Adds c*(y - alpha) to the constant term: A(x, alpha) is unchanged.
         P.A[0] = subm(P.A[0], mulm(5, P.alpha, P.p), P.p);
         P.A[(size_t)P.dx + 1] = addm(P.A[(size_t)P.dx + 1], 5, P.p); }, DZ_LIFT_QUARTIC, DZ_ENOLIFT, "multiply"},
    {"degrees not adding up", [](Problem &P) { P.D[0]++; }, DZ_LIFT_AUTO, DZ_EINVAL, "add up"},
    {"lc vanishing at alpha", [](Problem &P) { P.alpha = P.p - 1; }, DZ_LIFT_AUTO, DZ_EINVAL, "alpha"},
    {"unknown algorithm", [](Problem &) {}, 9, DZ_EINVAL, "algorithm"},
    {"not a factorisation, series", [](Problem &P) {
         P.A[0] = subm(P.A[0], mulm(5, P.alpha, P.p), P.p);
         P.A[(size_t)P.dx + 1] = addm(P.A[(size_t)P.dx + 1], 5, P.p); }, DZ_LIFT_SERIES, DZ_ENOLIFT, "lift"},
    {"quartic with a lc in y", [](Problem &P) { P.A[(size_t)(P.dx + 1) + P.dx] = 1; }, DZ_LIFT_QUARTIC, DZ_EINVAL, ""},
};

TEST(SafeLift, RefusedProblemsGiveTheirCodeAndPrintNothing) {
    for (const Refusal &r : refusals) {
        Problem P = make_problem(3, 3, 2, true, 4, 1000003, 5);
        r.spoil(P);
        std::vector<int64_t> L((size_t)3 * (P.dx + 1) * (P.dy + 1));
        int Lx[3], Ly[3];
        dz_error e{};
        auto call = [&] {
            return dz_lift(P.A.data(), P.dx, P.dy, P.F.data(), P.D.data(), 3, P.alpha, r.algorithm, L.data(),
                           (int64_t)L.size(), Lx, Ly, P.p, &e);
        };
        EXPECT_EQ(call(), r.code) << r.name << ": " << e.message;
        EXPECT_NE(std::string(e.message).find(r.word), std::string::npos) << r.name << ": " << e.message;
        EXPECT_EQ(dztest::capture_stdout([&] { call(); }), "") << r.name;
    }
}

TEST(SafeLift, ImagesSharingAFactorAreNotCoprime) {
    // A = (x + y)^2 * (x + 2): images at alpha = 1 of (x + y), (x + y), (x + 2).
    const int64_t p = 101;
    // Rows y^0: 2x^2 + x^3, y^1: 4x + 2x^2, y^2: 2 + x.
    const int64_t B[] = {0, 0, 2, 1, 0, 4, 2, 0, 2, 1, 0, 0};
    const int64_t F[] = {1, 1, 1, 1, 2, 1};
    const int D[] = {1, 1, 1};
    int64_t L[36];
    int Lx[3], Ly[3];
    dz_error e;
    EXPECT_EQ(dz_lift(B, 3, 2, F, D, 3, 1, DZ_LIFT_AUTO, L, 36, Lx, Ly, p, &e), DZ_ENOTCOPRIME) << e.message;
    // (x + y)*(x^2 + 2y + 1): images x + 1 and x^2 + 3 at alpha = 1, of unequal degrees.
    const int64_t C[] = {0, 1, 0, 1, 1, 2, 1, 0, 2, 0, 0, 0};
    const int64_t G[] = {1, 1, 3, 0, 1};
    const int E[] = {1, 2};
    EXPECT_EQ(dz_lift(C, 3, 2, G, E, 2, 1, DZ_LIFT_QUARTIC, L, 36, Lx, Ly, p, &e), DZ_EINVAL) << e.message;
    ASSERT_EQ(dz_lift(C, 3, 2, G, E, 2, 1, DZ_LIFT_AUTO, L, 36, Lx, Ly, p, &e), DZ_OK) << e.message;
    const int64_t want[] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<int64_t>(L, L + 24), std::vector<int64_t>(want, want + 24));
}

// A and its degrees made the product of the true factors.
void set_product(Problem &P, int64_t p) {
    Bivar a = lifttest::product(P.truth, p);
    P.A = a.c;
    P.dx = a.dx;
    P.dy = a.dy;
}

// Random factors of the given x-degrees and y-degree dfy (leading coefficients in x that
// depend on y unless monic), their product and images at alpha.
Problem unequal_problem(const std::vector<int> &dxs, int dfy, bool monic, int64_t alpha, int64_t p, uint64_t s) {
    dztest::Rng g(s);
    Problem P{(int)dxs.size(), 0, dfy, 0, 0, alpha, p, {}, {}, dxs, {}};
    for (int d : dxs) {
        Bivar f(d, dfy);
        for (auto &w : f.c) w = g.below(p);
        if (monic)
            for (int j = 0; j <= dfy; j++) f.at(d, j) = j == 0 ? 1 : 0;
        f.at(d, 0) = 1 + g.below(p - 1);
        f.at(0, dfy) = 1 + g.below(p - 1);
        P.truth.push_back(f);
        for (int64_t v : lifttest::image_at(f, alpha, p)) P.F.push_back(v);
    }
    set_product(P, p);
    return P;
}

struct SeriesCase {
    std::vector<int> dxs;
    int dfy;
    bool monic;
    int64_t alpha, p;
    int algorithm;
};

TEST(SafeLift, ImagesOfAnyDegreesAndLeadingCoefficients) {
    const SeriesCase cases[] = {
        {{1, 2}, 1, true, 3, 1000003, DZ_LIFT_AUTO},
        {{3, 1, 2}, 2, false, 7, 1000003, DZ_LIFT_AUTO},
        {{2, 5, 1, 3}, 3, false, 123, 4611686018427387847LL, DZ_LIFT_AUTO},
        {{4, 4, 4}, 3, false, 9, 2147483647LL, DZ_LIFT_SERIES},
        {{2, 3}, 4, true, 11, 9223372036854775783LL, DZ_LIFT_SERIES},
        {{1, 1, 2}, 1, false, 2, 101, DZ_LIFT_AUTO},
    };
    uint64_t s = 40;
    for (const SeriesCase &c : cases) {
        Problem P = unequal_problem(c.dxs, c.dfy, c.monic, c.alpha, c.p, s++);
        std::vector<int64_t> L((size_t)P.n * (P.dx + 1) * (P.dy + 1));
        std::vector<int> Lx((size_t)P.n), Ly((size_t)P.n);
        dz_error e;
        ASSERT_EQ(dz_lift(P.A.data(), P.dx, P.dy, P.F.data(), P.D.data(), P.n, c.alpha, c.algorithm, L.data(),
                          (int64_t)L.size(), Lx.data(), Ly.data(), c.p, &e), DZ_OK)
            << e.message << " (case " << s << ")";
        for (int k = 0; k < P.n; k++)
            EXPECT_TRUE(proportional(L.data() + (int64_t)k * (P.dx + 1) * (P.dy + 1), P.dx, P.truth[(size_t)k], c.p))
                << "factor " << k << " of case " << s;
    }
}

TEST(SafeLift, TheContentOfAGoesIntoTheFirstFactor) {
    const int64_t p = 1000003;
    for (int alg : {DZ_LIFT_AUTO, DZ_LIFT_SERIES}) {
        Problem P = unequal_problem({2, 3}, 2, false, 5, p, 77);
        Bivar content(0, 1); // y + 3
        content.at(0, 0) = 3;
        content.at(0, 1) = 1;
        P.truth[0] = lifttest::bmul(P.truth[0], content, p);
        // The images stay those of f_0 and f_1: A(x, alpha) = 8*f_0(x, alpha)*f_1(x, alpha).
        set_product(P, p);
        std::vector<int64_t> L((size_t)2 * (P.dx + 1) * (P.dy + 1));
        int Lx[2], Ly[2];
        dz_error e;
        ASSERT_EQ(dz_lift(P.A.data(), P.dx, P.dy, P.F.data(), P.D.data(), 2, 5, alg, L.data(), (int64_t)L.size(), Lx,
                          Ly, p, &e), DZ_OK) << e.message;
        EXPECT_TRUE(proportional(L.data(), P.dx, P.truth[0], p));
        EXPECT_TRUE(proportional(L.data() + (P.dx + 1) * (P.dy + 1), P.dx, P.truth[1], p));
        EXPECT_EQ(Ly[0], 3);
    }
}

// dz_lift with `algorithm`, quietly: the code, the factors and their degrees.
struct LiftResult {
    int rc = -1;
    std::vector<int64_t> L;
    std::vector<int> Lx, Ly;
};

LiftResult run_lift(const Problem &P, int algorithm) {
    LiftResult r;
    r.L.assign((size_t)P.n * (P.dx + 1) * (P.dy + 1), -1);
    r.Lx.assign((size_t)P.n, -2);
    r.Ly.assign((size_t)P.n, -2);
    dz_error e;
    r.rc = dz_lift(P.A.data(), P.dx, P.dy, P.F.data(), P.D.data(), P.n, P.alpha, algorithm, r.L.data(),
                   (int64_t)r.L.size(), r.Lx.data(), r.Ly.data(), P.p, &e);
    return r;
}

// Leading coefficients in y, images of equal degrees and p > m: the automatic choice runs
// the cubic lifting where it is expected to be faster (the large cases), the series road
// otherwise; either way the factors are those of the series road, word for word, and
// nothing is printed.
TEST(SafeLift, AutomaticCubicGivesTheFactorsOfTheSeriesRoad) {
    const LiftCase cases[] = {
        {2, 4, 32, false, 5, 1000003, DZ_LIFT_AUTO},
        {2, 32, 32, false, 0, 4611686018427387847LL, DZ_LIFT_AUTO},
        {3, 8, 32, false, 77, 9223372036854775783LL, DZ_LIFT_AUTO},
        {4, 16, 16, false, 3, 2147483647LL, DZ_LIFT_AUTO},
        {2, 3, 2, false, 5, 1000003, DZ_LIFT_AUTO},
        {3, 4, 3, false, 0, 4611686018427387847LL, DZ_LIFT_AUTO},
        {4, 5, 5, false, 123456789, 9223372036854775783LL, DZ_LIFT_AUTO},
        {5, 2, 4, false, 17, 2147483647LL, DZ_LIFT_AUTO},
        {2, 1, 6, false, 3, 101, DZ_LIFT_AUTO},
        {3, 6, 1, false, 9, 1000003, DZ_LIFT_AUTO},
        {6, 3, 2, false, 1, 4611686018427387847LL, DZ_LIFT_AUTO},
    };
    uint64_t s = 91;
    for (const LiftCase &c : cases) {
        Problem P = make_problem(c.n, c.dfx, c.dfy, c.monic, c.alpha, c.p, s++);
        const LiftResult series = run_lift(P, DZ_LIFT_SERIES);
        LiftResult aut;
        EXPECT_EQ(dztest::capture_here([&] { aut = run_lift(P, DZ_LIFT_AUTO); }), "");
        ASSERT_EQ(series.rc, DZ_OK) << "case " << s;
        ASSERT_EQ(aut.rc, DZ_OK) << "case " << s;
        EXPECT_EQ(aut.L, series.L) << "case " << s;
        EXPECT_EQ(aut.Lx, series.Lx) << "case " << s;
        EXPECT_EQ(aut.Ly, series.Ly) << "case " << s;
        for (int k = 0; k < c.n; k++)
            EXPECT_TRUE(proportional(aut.L.data() + (int64_t)k * (P.dx + 1) * (P.dy + 1), P.dx, P.truth[(size_t)k], c.p))
                << "factor " << k << " of case " << s;
    }
}

// A content of A in x (a polynomial in y) with images of equal degrees: the automatic
// choice puts it into factor 0, as the series road does.
TEST(SafeLift, AutomaticCubicPutsTheContentIntoTheFirstFactor) {
    const int64_t p = 1000003;
    for (uint64_t seed : {78u, 79u}) {
        Problem P = unequal_problem({8, 8}, 16, false, 5, p, seed);
        Bivar content(0, 2); // y^2 + 7y + 3
        content.at(0, 0) = 3;
        content.at(0, 1) = 7;
        content.at(0, 2) = 1;
        P.truth[0] = lifttest::bmul(P.truth[0], content, p);
        set_product(P, p);
        const LiftResult series = run_lift(P, DZ_LIFT_SERIES);
        LiftResult aut;
        EXPECT_EQ(dztest::capture_here([&] { aut = run_lift(P, DZ_LIFT_AUTO); }), "");
        ASSERT_EQ(series.rc, DZ_OK);
        ASSERT_EQ(aut.rc, DZ_OK);
        EXPECT_EQ(aut.L, series.L);
        EXPECT_EQ(aut.Ly, series.Ly);
        EXPECT_TRUE(proportional(aut.L.data(), P.dx, P.truth[0], p));
        EXPECT_EQ(aut.Ly[0], 18);
    }
}

// Where the cubic lifting does not apply (p <= m) or finds nothing, the automatic choice
// gives the series road's code and factors, and prints nothing; so does DZ_LIFT_CUBIC.
TEST(SafeLift, AutomaticCubicFailuresGiveTheSeriesRoadsCode) {
    // Three images of degree 3 modulo 7: dx = 9, m = dx + 1 = 10 >= p.
    for (uint64_t seed = 300; seed < 340; seed++) {
        Problem P = unequal_problem({3, 3, 3}, 1, false, 2, 7, seed);
        const LiftResult series = run_lift(P, DZ_LIFT_SERIES);
        LiftResult aut;
        EXPECT_EQ(dztest::capture_here([&] { aut = run_lift(P, DZ_LIFT_AUTO); }), "");
        EXPECT_EQ(aut.rc, series.rc) << seed;
        EXPECT_EQ(aut.L, series.L) << seed;
    }
    // Not a factorisation: A spoiled by a term, with a leading coefficient in y (the last
    // case large enough for the cubic lifting).
    uint64_t s = 500;
    std::vector<LiftCase> spoiled(std::begin(lift_cases), std::end(lift_cases));
    spoiled.push_back({2, 4, 32, false, 5, 1000003, DZ_LIFT_AUTO});
    for (const LiftCase &c : spoiled) {
        if (c.monic || c.n < 2) continue;
        Problem P = make_problem(c.n, c.dfx, c.dfy, false, c.alpha, c.p, s++);
        P.A[0] = subm(P.A[0], mulm(5, P.alpha, P.p), P.p);
        P.A[(size_t)P.dx + 1] = addm(P.A[(size_t)P.dx + 1], 5, P.p);
        for (int alg : {DZ_LIFT_AUTO, DZ_LIFT_SERIES, DZ_LIFT_CUBIC}) {
            LiftResult r;
            EXPECT_EQ(dztest::capture_here([&] { r = run_lift(P, alg); }), "") << alg;
            EXPECT_EQ(r.rc, DZ_ENOLIFT) << "algorithm " << alg << " case " << s;
        }
    }
}

// The silencing scope: only the thread that sets it stops printing, scopes nest, and the
// words are the same once it ends.
TEST(SafeLift, MessagesAreSilencedOnTheThreadThatAsks) {
    EXPECT_FALSE(dz::messages_silenced());
    const std::string out = dztest::capture_here([] {
        dz::message("one %d\n", 1);
        {
            dz::MessageSilence quiet;
            dz::message("hidden\n");
            {
                dz::MessageSilence again;
                dz::message("hidden\n");
            }
            EXPECT_TRUE(dz::messages_silenced());
            dz::message("hidden\n");
            std::thread other([] {
                EXPECT_FALSE(dz::messages_silenced());
                dz::message("other\n");
            });
            other.join();
        }
        dz::message("two\n");
    });
    EXPECT_EQ(out, "one 1\nother\ntwo\n");
    EXPECT_FALSE(dz::messages_silenced());
}

} // namespace
