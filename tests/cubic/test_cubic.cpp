// test_cubic.cpp: HenselLiftCubic on small worked problems, on generated problems of many
// shapes (monic, and with leading coefficients that depend on y), and on inputs that do
// not lift.
#include <gtest/gtest.h>

#include <vector>

#include "cubic_support.h"
#include "lift/itch.h"
#include "support/random.h"

using namespace cubictest;

namespace {

const int64_t P101 = 101;

// Words of row t of factor j in a lifting result.
std::vector<int64_t> row_of(const Lifted &r, int j, int t, int dx, int dy) {
    const int64_t row = dx + 1, block = 2 * row * (dy + 1);
    auto b = r.L.begin() + j * block + t * row;
    return std::vector<int64_t>(b, b + row);
}

void set_generator(uint64_t s) {
    seed = 2 * s + 1;
    mult = kTestGeneratorMult;
}

} // namespace

// (x + 1 + y)(x + 2 + 3y) mod 101, at alpha = 0 and at alpha = 5.
TEST(CubicLift, TwoLinearFactors) {
    const std::vector<int64_t> A = {2, 3, 1, 5, 4, 0, 3, 0, 0};
    struct Case {
        uint64_t alpha;
        std::vector<int64_t> F;
    } cases[] = {{0, {1, 1, 2, 1}}, {5, {6, 1, 17, 1}}};
    for (const Case &c : cases) {
        Lifted r = lift(A, 2, 2, c.F, 2, 1, c.alpha, P101);
        check_lifted(r, A, 2, 2, c.F, 2, 1, c.alpha, P101);
        EXPECT_EQ(row_of(r, 0, 0, 2, 2), (std::vector<int64_t>{1, 1, 0}));
        EXPECT_EQ(row_of(r, 0, 1, 2, 2), (std::vector<int64_t>{1, 0, 0}));
        EXPECT_EQ(row_of(r, 1, 0, 2, 2), (std::vector<int64_t>{2, 1, 0}));
        EXPECT_EQ(row_of(r, 1, 1, 2, 2), (std::vector<int64_t>{3, 0, 0}));
        EXPECT_EQ(r.dLy, (std::vector<int64_t>{1, 1}));
        EXPECT_EQ(r.dLx, (std::vector<int64_t>{1, 0, kUnset, 1, 0, kUnset}));
    }
}

// A = y x^2 + x at alpha = 3: lc = y, a step with no error but a leading coefficient to
// write, and a surplus y + 3 removed from the last factor.
TEST(CubicLift, LeadingCoefficientY) {
    const std::vector<int64_t> A = {0, 1, 0, 0, 0, 1};
    const std::vector<int64_t> F = {1, 3, 0, 1};
    Lifted r = lift(A, 2, 1, F, 2, 1, 3, P101);
    check_lifted(r, A, 2, 1, F, 2, 1, 3, P101);
    EXPECT_EQ(row_of(r, 0, 0, 2, 1), (std::vector<int64_t>{1, 0, 0}));
    EXPECT_EQ(row_of(r, 0, 1, 2, 1), (std::vector<int64_t>{0, 1, 0}));
    EXPECT_EQ(row_of(r, 1, 0, 2, 1), (std::vector<int64_t>{0, 1, 0}));
    EXPECT_EQ(r.dLy, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(r.dLx, (std::vector<int64_t>{0, 1, 1, kUnset}));
}

// f_0 = x + y at alpha = 0: the image x has a zero constant term, where the factor's top
// row lives; the scaling takes another power of x.
TEST(CubicLift, ImageZeroAtTopRowPower) {
    // (x + y)(x + 1) = x^2 + x + xy + y
    const std::vector<int64_t> A = {0, 1, 1, 1, 1, 0};
    for (int64_t c : {1, 7, 50}) {
        const std::vector<int64_t> F = {0, c, mulm(c, 1, P101), c}; // c*x and c*(x + 1)
        Lifted r = lift(A, 2, 1, F, 2, 1, 0, P101);
        std::vector<int64_t> Ac = A;
        for (auto &w : Ac) w = mulm(w, mulm(c, c, P101), P101);
        check_lifted(r, Ac, 2, 1, F, 2, 1, 0, P101);
    }
}

TEST(CubicLift, MessagesAndFailures) {
    // Fewer than two factors: nothing touched.
    for (int n : {0, 1}) {
        std::vector<int64_t> A = {1, 1}, F = {1, 1};
        Lifted r = lift(A, 1, 0, F, n, 1, 0, P101);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "This algorithm requires n >= 2");
        for (int64_t w : r.L) EXPECT_EQ(w, 0);
    }
    // A zero A (dy = -1) is the product of no factors: a failure before anything is read
    // or written, whatever the images.
    for (int dx : {0, 2, 4}) {
        std::vector<int64_t> A, F = {1, 1, 2, 1};
        std::vector<int64_t> dLx = {kUnset}, dLy = {kUnset, kUnset}, L = {kUnset};
        std::vector<int64_t> W((size_t)allocateSpaceCubic(2, dx, 0, 1));
        int rc = 0;
        std::string out = capture([&] {
            rc = HenselLiftCubic(A.data(), dx, -1, dLx.data(), dLy.data(), F.data(), 2, 1, L.data(), 0, W.data(), P101);
        });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(out, "Error: A is zero, there is nothing to lift\n");
        EXPECT_EQ(dLx[0], kUnset);
        EXPECT_EQ(dLy, (std::vector<int64_t>(2, kUnset)));
        EXPECT_EQ(L[0], kUnset);
    }
    // x^2 - y at alpha = 1 does not factor: the degrees overshoot dz = 1.
    {
        std::vector<int64_t> A = {0, 0, 1, 100, 0, 0}, F = {100, 1, 1, 1};
        Lifted r = lift(A, 2, 1, F, 2, 1, 1, P101);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "Error: sum of degrees not equal to 1\n");
        EXPECT_EQ(r.dLy, (std::vector<int64_t>(2, kUnset)));
        EXPECT_EQ(r.dLx, (std::vector<int64_t>(4, kUnset)));
    }
    // (x + 1 + y)(x + 2 + y) + 5y^2: both factors are complete after step 1 (the sum of
    // degrees is dz = 2), and step 2 still finds an error.
    {
        std::vector<int64_t> A = {2, 3, 1, 3, 2, 0, 6, 0, 0}, F = {1, 1, 2, 1};
        Lifted r = lift(A, 2, 2, F, 2, 1, 0, P101);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "Error: c_k != 0 when the sum of degrees is equal to dz\n\n");
        EXPECT_EQ(r.dLy, (std::vector<int64_t>(2, kUnset)));
        EXPECT_EQ(r.dLx, (std::vector<int64_t>(6, kUnset)));
    }
    // Images sharing a factor.
    {
        std::vector<int64_t> A = {1, 2, 1, 0, 0, 0}, F = {1, 1, 1, 1};
        Lifted r = lift(A, 2, 1, F, 2, 1, 0, P101);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "The input factors are not coprime");
        EXPECT_EQ(r.dLy, (std::vector<int64_t>(2, kUnset)));
    }
    // (x + 1)(x + 2) + y: complete after step 0, then an error at step 1.
    {
        std::vector<int64_t> A = {2, 3, 1, 1, 0, 0}, F = {1, 1, 2, 1};
        // A factor of x^2 + 3x + 2 + y exists in y only if the error is absorbed; the
        // images lift to x + 1 + u y, x + 2 + v y with u + v = 0, 2u + v = 1: u = 1, v = -1,
        // but then y^2 brings -y^2 and dz = 1 leaves the sum of degrees at 2.
        Lifted r = lift(A, 2, 1, F, 2, 1, 0, P101);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, "Error: sum of degrees not equal to 1\n");
    }
}

// dy = 0 with a constant leading coefficient: no step; the images come back.
TEST(CubicLift, NoLiftingStep) {
    const int64_t p = 1000003;
    std::vector<int64_t> F = {3, 1, 5, 1, 7, 1};
    std::vector<int64_t> A = {105, 71, 15, 1};
    Lifted r = lift(A, 3, 0, F, 3, 1, 12345, p);
    check_lifted(r, A, 3, 0, F, 3, 1, 12345, p);
}

// Generated problems: every factor multiplied back gives A and agrees with its image.
TEST(CubicLift, GeneratedProblems) {
    struct Shape {
        int n, dfx, dfy;
    };
    const Shape monic[] = {{2, 1, 0}, {2, 1, 1}, {2, 3, 2}, {2, 20, 3},  {2, 2, 20}, {3, 1, 1},
                           {3, 4, 5}, {4, 2, 3}, {5, 3, 2}, {7, 2, 2},   {8, 1, 3},  {9, 2, 1},
                           {14, 1, 1}, {14, 2, 2}, {22, 1, 1}, {26, 1, 2}, {3, 10, 10}, {4, 6, 12}};
    const Shape general[] = {{2, 1, 0}, {2, 1, 1}, {2, 3, 2}, {2, 8, 5}, {2, 2, 12}, {3, 1, 1},
                             {3, 3, 3}, {4, 2, 2}, {5, 1, 2}, {6, 2, 1}, {14, 1, 1}, {22, 1, 1},
                             {26, 1, 1}, {3, 12, 2},
                             // lc^(n-1) of degree 32 or more: A times it by one transform
                             {4, 3, 12}, {3, 2, 20}, {2, 4, 40}};
    const int64_t primes[] = {1000003, 2147483647LL, 1125899906842597LL, 4611686018427387847LL};
    dztest::Rng rng(7);
    int count = 0;
    for (int gen = 0; gen < 2; gen++) {
        const Shape *shapes = gen == 0 ? monic : general;
        const int ns = gen == 0 ? (int)(sizeof monic / sizeof *monic) : (int)(sizeof general / sizeof *general);
        for (int s = 0; s < ns; s++)
            for (int pi = 0; pi < 4; pi++) {
                const Shape sh = shapes[s];
                const int64_t p = primes[(pi + s) % 4];
                const uint64_t alpha = (pi % 2 == 0) ? 0 : (uint64_t)rng.below(p);
                const int dx = sh.n * sh.dfx, dy = sh.n * sh.dfy;
                std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1))), F((size_t)(sh.n * (sh.dfx + 1)));
                set_generator((uint64_t)(1000 * gen + 10 * s + pi));
                if (gen == 0) {
                    createProblem(A.data(), F.data(), sh.n, sh.dfx, sh.dfy, dx, dy, (int64_t)alpha, p);
                } else {
                    std::vector<int64_t> W((size_t)dz::problem2_itch(sh.n, sh.dfy, dx, dy));
                    createProblem2(A.data(), F.data(), sh.n, sh.dfx, sh.dfy, dx, dy, (int64_t)alpha, p, W.data());
                }
                Lifted r = lift(A, dx, dy, F, sh.n, sh.dfx, alpha, (uint64_t)p);
                SCOPED_TRACE(testing::Message() << "gen " << gen << " n " << sh.n << " dfx " << sh.dfx << " dfy "
                                                << sh.dfy << " p " << p << " alpha " << alpha);
                check_lifted(r, A, dx, dy, F, sh.n, sh.dfx, alpha, p);
                count++;
            }
    }
    EXPECT_EQ(count, 4 * (18 + 17));
}

namespace {

// A problem from createProblem2, with its workspace of the generator's stated size.
void make_general(std::vector<int64_t> &A, std::vector<int64_t> &F, int n, int dfx, int dfy, int64_t alpha,
                  int64_t p) {
    const int dx = n * dfx, dy = n * dfy;
    A.assign((size_t)((dx + 1) * (dy + 1)), 0);
    F.assign((size_t)(n * (dfx + 1)), 0);
    std::vector<int64_t> W((size_t)dz::problem2_itch(n, dfy, dx, dy));
    createProblem2(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p, W.data());
}

} // namespace

// n = 3, dx = dy = 3, dfx = 1 and a leading coefficient of degree 3: lc^2 has degree 6, and
// its shift must fit in a workspace of exactly allocateSpaceCubic words.
TEST(CubicLift, HighDegreeLeadingCoefficientInExactWorkspace) {
    const int64_t p = 4611686018427387847LL;
    dztest::Rng rng(3);
    for (int i = 0; i < 4; i++) {
        set_generator(500 + (uint64_t)i);
        const int64_t alpha = 1 + rng.below(p - 1);
        std::vector<int64_t> A, F;
        make_general(A, F, 3, 1, 1, alpha, p);
        ASSERT_NE(A[3 * 4 + 3], 0); // lc of degree 3
        Lifted r = lift(A, 3, 3, F, 3, 1, (uint64_t)alpha, (uint64_t)p);
        EXPECT_EQ(r.stats.dz, 9);
        check_lifted(r, A, 3, 3, F, 3, 1, (uint64_t)alpha, p);
    }
}

// Images that do not belong to A, whose lc is of high degree in y: the lifting fails
// without writing outside the factor blocks (in most cases it would need rows beyond
// them), and leaves dLx and dLy unwritten.
TEST(CubicLift, ForeignImagesStayInsideTheBlocks) {
    dztest::Rng rng(11);
    for (int i = 0; i < 12; i++) {
        const int64_t p = i % 2 ? 1000003 : 4611686018427387847LL;
        const int n = 3 + i % 3, dfx = 1 + i % 2, dfy = 1;
        set_generator(900 + (uint64_t)i);
        const int64_t alpha = rng.below(p);
        std::vector<int64_t> A, F;
        make_general(A, F, n, dfx, dfy, alpha, p);
        for (auto &f : F) f = 1 + rng.below(p - 1);
        const int dx = n * dfx, dy = n * dfy;
        // lc of degree dy - 1: dz = n*dy - n + 1 is no multiple of n, so the sum of degrees
        // (n*k when every factor takes a row at every step) passes over it.
        if (i % 4 != 3) A[(size_t)(dy * (dx + 1) + dx)] = 0;
        Lifted r = lift(A, dx, dy, F, n, dfx, (uint64_t)alpha, (uint64_t)p);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.dLy, std::vector<int64_t>((size_t)n, kUnset));
        EXPECT_EQ(r.dLx, std::vector<int64_t>((size_t)(n * (dy + 1)), kUnset));
        // Rows above 2*dy of every factor stay zero.
        const int64_t row = dx + 1, block = 2 * row * (dy + 1);
        for (int j = 0; j < n; j++)
            for (int64_t w = (2 * dy + 1) * row; w < block; w++) EXPECT_EQ(r.L[(size_t)(j * block + w)], 0);
    }
}

// Images multiplied by constants: the same factors, each scaled to its own image.
TEST(CubicLift, ScaledImages) {
    dztest::Rng rng(5);
    for (int gen = 0; gen < 2; gen++)
        for (int n : {2, 3, 5}) {
            const int64_t p = gen ? 2147483647LL : 1125899906842597LL;
            const int dfx = 3, dfy = 2, dx = n * dfx, dy = n * dfy;
            const int64_t alpha = rng.below(p);
            std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1))), F((size_t)(n * (dfx + 1)));
            set_generator(77 + (uint64_t)n);
            if (gen == 0)
                createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p);
            else
                make_general(A, F, n, dfx, dfy, alpha, p);
            Lifted base = lift(A, dx, dy, F, n, dfx, (uint64_t)alpha, (uint64_t)p);
            ASSERT_EQ(base.rc, 0);
            std::vector<int64_t> G = F, Ac = A;
            std::vector<int64_t> c((size_t)n);
            int64_t all = 1;
            for (int j = 0; j < n; j++) {
                c[(size_t)j] = 1 + rng.below(p - 1);
                all = mulm(all, c[(size_t)j], p);
                for (int i = 0; i <= dfx; i++) G[(size_t)(j * (dfx + 1) + i)] = mulm(G[(size_t)(j * (dfx + 1) + i)], c[(size_t)j], p);
            }
            for (auto &w : Ac) w = mulm(w, all, p);
            // A itself unscaled: the images then multiply to a constant times A(x, alpha).
            Lifted r = lift(A, dx, dy, G, n, dfx, (uint64_t)alpha, (uint64_t)p);
            check_lifted(r, Ac, dx, dy, G, n, dfx, (uint64_t)alpha, p);
            const int64_t block = 2 * (int64_t)(dx + 1) * (dy + 1);
            for (int j = 0; j < n; j++)
                for (int64_t w = 0; w < block; w++)
                    ASSERT_EQ(r.L[(size_t)(j * block + w)], mulm(base.L[(size_t)(j * block + w)], c[(size_t)j], p));
            EXPECT_EQ(r.dLx, base.dLx);
            EXPECT_EQ(r.dLy, base.dLy);
        }
}

// Many small shapes with exactly-sized workspaces: the series never outgrow their area.
TEST(CubicLift, SeriesAreaSweep) {
    dztest::Rng rng(21);
    int runs = 0;
    for (int n = 2; n <= 9; n++)
        for (int dfx = 1; dfx <= 4; dfx++)
            for (int dfy = 0; dfy <= 4; dfy++) {
                const int64_t p = (runs % 3 == 0) ? 1000003 : 4611686018427387847LL;
                const int dx = n * dfx, dy = n * dfy;
                const int64_t alpha = runs % 2 ? rng.below(p) : 0;
                std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1))), F((size_t)(n * (dfx + 1)));
                set_generator(3000 + (uint64_t)runs);
                if (runs % 2)
                    createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p);
                else
                    make_general(A, F, n, dfx, dfy, alpha, p);
                Lifted r = lift(A, dx, dy, F, n, dfx, (uint64_t)alpha, (uint64_t)p);
                SCOPED_TRACE(testing::Message() << "n " << n << " dfx " << dfx << " dfy " << dfy);
                ASSERT_EQ(r.rc, 0) << r.out;
                EXPECT_LE(r.stats.seriesUsed, r.stats.seriesWords);
                runs++;
            }
}

// Small primes and leading coefficients that depend on y: series whose degree jumps by
// several units at once. Each growth is checked against the end of the series area (the
// assertion of builds with assertions), and the area used stays within its size.
TEST(CubicLift, SmallPrimesStayInsideTheSeriesArea) {
    // The input found by fuzzing: p = 5, a leading coefficient of degree 9.
    {
        std::vector<int64_t> A = {2, 4, 0, 2, 2, 4, 2, 1, 3, 1, 4, 0, 4, 2, 4, 1, 2, 3,
                                  4, 2, 4, 4, 0, 2, 0, 2, 2, 2, 0, 3};
        std::vector<int64_t> F = {2, 2, 1, 3};
        Lifted r = lift(A, 2, 9, F, 2, 1, 4, 5);
        check_lifted(r, A, 2, 9, F, 2, 1, 4, 5);
    }
    const int64_t primes[] = {3, 5, 7, 11, 13, 17, 31, 101};
    dztest::Rng rng(19);
    int lifted = 0, runs = 0;
    for (int n = 2; n <= 5; n++)
        for (int dfx = 1; dfx <= 3; dfx++)
            for (int dfy = 0; dfy <= 6; dfy++)
                for (int64_t p : primes) {
                    const int dx = n * dfx, dy = n * dfy;
                    if (p <= dx + 1) continue; // the points need p > m
                    for (int rep = 0; rep < 3; rep++) {
                        const int64_t alpha = rng.below(p);
                        std::vector<int64_t> A, F;
                        set_generator(7000 + (uint64_t)runs);
                        if (rep == 2) {
                            A.assign((size_t)((dx + 1) * (dy + 1)), 0);
                            F.assign((size_t)(n * (dfx + 1)), 0);
                            createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p);
                        } else {
                            make_general(A, F, n, dfx, dfy, alpha, p);
                        }
                        runs++;
                        Lifted r = lift(A, dx, dy, F, n, dfx, (uint64_t)alpha, (uint64_t)p);
                        SCOPED_TRACE(testing::Message() << "n " << n << " dfx " << dfx << " dfy " << dfy << " p " << p
                                                        << " alpha " << alpha << " rep " << rep);
                        EXPECT_LE(r.stats.seriesUsed, r.stats.seriesWords);
                        // Small primes make images that are not coprime, or of a lower degree:
                        // those fail; the others must come back as the factors of A.
                        if (r.rc == 0) {
                            check_lifted(r, A, dx, dy, F, n, dfx, (uint64_t)alpha, p);
                            lifted++;
                        }
                    }
                }
    EXPECT_GT(lifted, runs / 3) << runs;
}
