// test_checks.cpp: the checking steps of the cubic lifting in batches (src/cubic/checks.cpp)
// against the steps one at a time, word for word (return value, messages, L, dLx, dLy), on
// the table, on larger problems, and on problems whose error turns non-zero after the
// factors are complete, at the start, in the middle or at the end of a batch; single-
// threaded with several batch sizes and on teams of 2, 3 and 8. The multiply-add form of
// the columns' dot products against a naive sum, lane by lane.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cubic_support.h"
#include "internal/dot.h"
#include "lift_cases.h"

using namespace cubictest;
using namespace cubiccases;

namespace {

// The lifting with at most `columns` checks per batch (0: one step at a time, the former
// route), on one thread or on a team of exactly `threads`; the batches run into *batches.
LiftFn lifting(int columns, int threads, int64_t *batches = nullptr) {
    return [=](const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n, int dfx,
               int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
        dz::CubicStats st;
        st.checkColumns = columns;
        const int r = threads <= 1
                          ? dz::hensel_lift_cubic(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, &st)
                          : dz::hensel_lift_cubic_threads(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, threads,
                                                          false, &st);
        if (batches) *batches += st.checkBatches;
        return r;
    };
}

// A with 1 added to the coefficient of x^i y^t (i = dx changes lc: a y^t term more).
Problem perturbed(const Case &c, int t, int i) {
    Problem q = make(c);
    int64_t &w = q.A[(size_t)t * (q.dx + 1) + i];
    w = (w + 1) % q.p;
    return q;
}

struct Labelled {
    Problem q;
    std::string name;
};

// Problems that lift and problems that fail in the checks: perturbations of rows above the
// factors' y-degree (alpha 0 keeps them in their row; other alphas spread them below), and
// of the leading coefficient (more steps, non-zero lc_k late).
std::vector<Labelled> problems() {
    std::vector<Labelled> out;
    const Case bases[] = {{4, 5, 12, 4611686018427387847LL, 0, 0, 11},  {2, 3, 20, 1000003, 0, 0, 12},
                          {3, 4, 9, 31, 0, 0, 13},                      {2, 2, 15, 11, 0, 0, 14},
                          {4, 3, 7, 2147483647LL, 0, 1, 15},            {3, 2, 10, 1125899906842597LL, 0, 1, 16},
                          {4, 6, 10, 4611686018427387847LL, 98765, 0, 17}, {2, 5, 18, 1000003, 4321, 1, 18},
                          {8, 2, 4, 4611686018427387847LL, 0, 0, 19},   {5, 1, 6, 31, 7, 0, 20}};
    for (const Case &c : bases) {
        const std::string base = "n " + std::to_string(c.n) + " dfx " + std::to_string(c.dfx) + " dfy " +
                                 std::to_string(c.dfy) + " p " + std::to_string(c.p) + " alpha " +
                                 std::to_string(c.alpha) + " kind " + std::to_string(c.kind);
        out.push_back({make(c), base});
        const int dy = c.n * c.dfy, dx = c.n * c.dfx;
        // Rows just above the factors, in the middle of the checks, and the last row.
        for (int t : {c.dfy + 1, c.dfy + 2, c.dfy + 7, (c.dfy + dy) / 2, dy - 1, dy})
            if (t > c.dfy && t <= dy)
                for (int i : {0, dx / 2, dx - 1, dx})
                    out.push_back({perturbed(c, t, i), base + " row " + std::to_string(t) + " col " + std::to_string(i)});
    }
    return out;
}

TEST(CubicChecks, BatchesGiveTheWordsOfSingleSteps) {
    const std::vector<Labelled> ps = problems();
    int64_t batches = 0;
    int failed = 0;
    for (const Labelled &l : ps) {
        SCOPED_TRACE(l.name);
        int rc0 = 0;
        const uint64_t one = run_digest(l.q, lifting(0, 1), capture_fn, &rc0);
        failed += rc0 != 0;
        for (int columns : {2, 3, 5, 16, 64}) {
            SCOPED_TRACE(testing::Message() << "columns " << columns);
            int rc = 0;
            EXPECT_EQ(run_digest(l.q, lifting(columns, 1, &batches), capture_fn, &rc), one);
            EXPECT_EQ(rc, rc0);
        }
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads);
            int rc = 0;
            EXPECT_EQ(run_digest(l.q, lifting(-1, threads, &batches), capture_fn, &rc), one);
            EXPECT_EQ(rc, rc0);
        }
    }
    // Both kinds of outcome, and the batches did run.
    EXPECT_GT(failed, 20);
    EXPECT_LT(failed, (int)ps.size());
    EXPECT_GT(batches, 100);
}

// The failure found by a batch is the one-step lifting's: the message of a non-zero error
// with the degrees at dz, whichever column of the batch the perturbed row falls in.
TEST(CubicChecks, ErrorInsideABatchFailsAsOneStep) {
    const Case c = {4, 3, 10, 4611686018427387847LL, 0, 0, 21};
    for (int t = c.dfy + 1; t <= c.n * c.dfy; t++) {
        SCOPED_TRACE(testing::Message() << "row " << t);
        const Problem q = perturbed(c, t, 1);
        int64_t batches = 0;
        std::string out;
        int rc = 0;
        std::vector<int64_t> L((size_t)(q.n * 2 * (q.dx + 1) * (q.dy + 1)), 0), dLx((size_t)(q.n * (q.dy + 1))),
            dLy((size_t)q.n), W((size_t)allocateSpaceCubic(q.n, q.dx, q.dy, q.dfx));
        out = capture([&] {
            rc = lifting(8, 1, &batches)(q.A.data(), q.dx, q.dy, dLx.data(), dLy.data(), q.F.data(), q.n, q.dfx,
                                         L.data(), (uint64_t)q.alpha, W.data(), (uint64_t)q.p);
        });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(out, "Error: c_k != 0 when the sum of degrees is equal to dz\n\n");
        // The checks before row t ran in batches of eight, then one batch found row t.
        EXPECT_EQ(batches, (t - c.dfy - 1) / 8 + 1);
    }
}

// The table of the digest and the larger problems, batched against single steps, on one
// thread and on a team.
TEST(CubicChecks, TableAndLargerProblems) {
    std::vector<Case> cases = table();
    const std::vector<Case> more = {{4, 10, 10, 4611686018427387847LL, 12345, 0, 1},
                                    {2, 30, 30, 1000003, 77, 0, 2},
                                    {3, 12, 12, 4611686018427387847LL, 999, 1, 3},
                                    {2, 40, 40, 4611686018427387847LL, 5, 1, 7},
                                    {4, 20, 20, 1125899906842597LL, 0, 0, 8}};
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " dfx " << c.dfx << " dfy " << c.dfy << " p " << c.p
                                        << " kind " << c.kind);
        const Problem q = make(c);
        int rc0 = 0, rc1 = 0, rc2 = 0;
        const uint64_t one = run_digest(q, lifting(0, 1), capture_fn, &rc0);
        EXPECT_EQ(run_digest(q, lifting(-1, 1), capture_fn, &rc1), one);
        EXPECT_EQ(run_digest(q, lifting(-1, 3), capture_fn, &rc2), one);
        EXPECT_EQ(rc1, rc0);
        EXPECT_EQ(rc2, rc0);
    }
}

// Larger problems (rows long enough for the multiply-add form where the processor has it)
// at batch sizes around its lane sets of eight and sixteen columns, on one thread and on
// teams, against single steps; alpha 0 keeps a perturbed row in its column of a batch.
TEST(CubicChecks, BatchSizesAroundTheLanes) {
    const std::vector<Case> cases = {{4, 10, 10, 4611686018427387847LL, 0, 0, 31},
                                     {2, 30, 30, 9223372036854775783LL, 0, 0, 32},
                                     {3, 10, 12, 1125899906842597LL, 12345, 0, 35},
                                     {3, 12, 12, 2147483647LL, 999, 1, 33},
                                     {2, 25, 40, 4503599627370449LL, 5, 1, 34}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " dfx " << c.dfx << " dfy " << c.dfy << " p " << c.p);
        std::vector<Labelled> ps = {{make(c), "plain"}};
        const int dy = c.n * c.dfy, dx = c.n * c.dfx;
        for (int t : {c.dfy + 9, c.dfy + 17, dy})
            if (t > c.dfy && t <= dy) ps.push_back({perturbed(c, t, dx / 3), "row " + std::to_string(t)});
        for (const Labelled &l : ps) {
            SCOPED_TRACE(l.name);
            int rc0 = 0;
            const uint64_t one = run_digest(l.q, lifting(0, 1), capture_fn, &rc0);
            int64_t batches = 0;
            for (int columns : {7, 8, 9, 15, 17, 24, 33}) {
                SCOPED_TRACE(testing::Message() << "columns " << columns);
                int rc = 0;
                EXPECT_EQ(run_digest(l.q, lifting(columns, 1, &batches), capture_fn, &rc), one);
                EXPECT_EQ(rc, rc0);
            }
            for (int threads : {2, 5}) {
                SCOPED_TRACE(testing::Message() << "threads " << threads);
                int rc = 0;
                EXPECT_EQ(run_digest(l.q, lifting(9, threads, &batches), capture_fn, &rc), one);
                EXPECT_EQ(rc, rc0);
            }
            EXPECT_GT(batches, 0);
        }
    }
}

#ifdef DZ_DOT_IFMA
// dot52_columns, up to sixteen interleaved columns against one table row, lane by lane
// against a naive sum reduced after every product: every lane count, lengths across the
// run of the multiply-adds, random and extreme words, columns at a larger stride whose
// words beyond the lanes are not read, and no word written beyond the lanes.
TEST(CubicChecks, ColumnDotProductsAgreeWithNaiveSums) {
    if (!dz::have_ifma()) GTEST_SKIP() << "no IFMA on this processor";
    std::mt19937_64 g(77);
    const int64_t primes[] = {3, 2147483647LL, 4503599627370449LL, 4611686018427387847LL, 9223372036854775783LL};
    const int lengths[] = {1, 8, 9, 201, 1024, 1025, 2100};
    for (int64_t p : primes) {
        const Reciprocal1 r = recip1(p);
        const int64_t w = dz::dot52_weight((uint64_t)p, r);
        for (int len : lengths)
            for (int kind = 0; kind < 3; kind++) // random, all p - 1, p - 1 in alternate rows
                for (int lanes = 1; lanes <= 16; lanes++) {
                    const int stride = lanes + (int)(g() % 5);
                    std::vector<int64_t> T((size_t)len), X((size_t)len * stride + 16, p - 1);
                    for (int i = 0; i < len; i++) {
                        const bool top = kind == 1 || (kind == 2 && i % 2 == 0);
                        T[(size_t)i] = top ? p - 1 : (int64_t)(g() % (uint64_t)p);
                        for (int l = 0; l < lanes; l++)
                            X[(size_t)i * stride + l] = top ? p - 1 : (int64_t)(g() % (uint64_t)p);
                    }
                    int64_t out[17];
                    for (int64_t &o : out) o = -7;
                    dz::dot52_columns(T.data(), len, X.data(), stride, lanes, (uint64_t)p, r, w, out);
                    for (int l = 0; l < lanes; l++) {
                        unsigned __int128 s = 0;
                        for (int i = 0; i < len; i++)
                            s = (s + (unsigned __int128)(uint64_t)T[(size_t)i] * (uint64_t)X[(size_t)i * stride + l]) %
                                (uint64_t)p;
                        EXPECT_EQ(out[l], (int64_t)s) << p << " len " << len << " kind " << kind << " lane " << l
                                                      << " of " << lanes;
                    }
                    for (int l = lanes; l < 17; l++) EXPECT_EQ(out[l], -7) << "lane " << l << " of " << lanes;
                }
    }
}
#endif

} // namespace
