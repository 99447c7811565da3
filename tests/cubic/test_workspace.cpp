// test_workspace.cpp: the size of the cubic lifting's workspace, the carving of its regions
// and the bump growth of node series.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bivar/itch.h"
#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "dizida2.h"
#include "cubic/state.h"
#include "lift/kernels/shift.h"

TEST(CubicWorkspace, SizeFormula) {
    struct Case {
        int n;
        int64_t dx, dy, dfx, words;
    } cases[] = {{2, 4, 4, 2, 892}, {3, 6, 3, 2, 1702}, {4, 8, 5, 2, 3716},
                 {2, 2, 1, 1, 329}, {1, 0, 0, 0, 79},   {2, 5, 4, 2, 1009}};
    for (const Case &c : cases)
        EXPECT_EQ(allocateSpaceCubic(c.n, c.dx, c.dy, c.dfx), c.words) << c.n << " " << c.dx;
    for (const Case &c : cases) EXPECT_EQ(dz::cubic_itch(c.n, c.dx, c.dy, c.dfx), c.words) << c.n << " " << c.dx;
}

TEST(CubicWorkspace, TreeSizes) {
    const int64_t want[] = {1, 3, 6, 7, 11, 12, 14, 15, 20, 21};
    for (int n = 1; n <= 10; n++) EXPECT_EQ(dz::cubic_tree_size(n), want[n - 1]) << n;
}

TEST(CubicWorkspace, RegionStarts) {
    // n = 2, dx = dy = 4, dfx = 2, lc of degree 1: dz = 5.
    std::vector<int64_t> W((size_t)allocateSpaceCubic(2, 4, 4, 2));
    dz::CubicRegions R;
    dz::cubic_carve(R, W.data(), 2, 4, 4, 2, 5);
    int64_t *starts[] = {R.normF,  R.lcA,         R.lcShift,  R.lcPow,    R.lcPowShift,
                         R.cofactors, R.ck,       R.Q,        R.aShift,   R.U,
                         R.points, R.pointValues, R.lagTable, R.interp,   R.powers,
                         R.S,      R.capacities,  R.nodeDegs, R.seriesArea, R.scratch};
    const int64_t want[] = {0,  6,  11, 16,  21,  26,  36,  41,  44,  69,
                            75, 80, 85, 110, 115, 127, 132, 147, 162, 442};
    for (int i = 0; i < 20; i++) EXPECT_EQ(starts[i] - W.data(), want[i]) << "region " << i + 1;
    EXPECT_EQ(R.m, 4);
    EXPECT_EQ(R.treeSize, 3);
}

TEST(CubicWorkspace, ExtendSpace) {
    std::vector<int64_t> area(64, -7);
    int64_t V[4] = {5, 6, 7, 0};
    int64_t *cursor = area.data();
    int64_t cap = 4;
    // Room enough: nothing moves.
    EXPECT_EQ(extendSpace(V, &cursor, &cap, 3, 2, 3), V);
    EXPECT_EQ(cursor, area.data());
    EXPECT_EQ(cap, 4);
    // A capacity equal to the need is not enough: the series moves to 2^lg words.
    int64_t *N = extendSpace(V, &cursor, &cap, 4, 2, 3);
    EXPECT_EQ(N, area.data());
    EXPECT_EQ(cap, 8);
    EXPECT_EQ(cursor, area.data() + 8);
    const int64_t want[8] = {5, 6, 7, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(N[i], want[i]) << i;
    EXPECT_EQ(area[8], -7);
    // lg = 0 gives one word; dV = -1 copies nothing.
    int64_t cap1 = 0;
    int64_t *M = extendSpace(V, &cursor, &cap1, 0, -1, 0);
    EXPECT_EQ(M, area.data() + 8);
    EXPECT_EQ(cap1, 1);
    EXPECT_EQ(M[0], 0);
    EXPECT_EQ(cursor, area.data() + 9);
    // Growth by the lifting's rule lg = log2N(need) + 1.
    const int64_t need_cap[][2] = {{1, 2}, {2, 4}, {3, 8}, {4, 8}, {5, 16}, {8, 16}};
    for (const auto &nc : need_cap) {
        int64_t c = 1;
        extendSpace(V, &cursor, &c, nc[0], 0, log2N(nc[0]) + 1);
        EXPECT_EQ(c, nc[1]) << nc[0];
    }
}

// What remains after the regions covers every routine that works in it, for any leading
// coefficient (dz from dy to n*dy), but the shift of lc^(n-1), which needs none (one column).
TEST(CubicWorkspace, ScratchCoversEveryNeed) {
    for (int n = 2; n <= 12; n++)
        for (int dfx = 1; dfx <= 40; dfx += 3)
            for (int dfy = 0; dfy <= 12; dfy += 3) {
                const int dx = n * dfx, dy = n * dfy;
                const int64_t total = allocateSpaceCubic(n, dx, dy, dfx);
                for (int dz : {dy, n * dy}) {
                    dz::CubicRegions R;
                    dz::cubic_carve(R, nullptr, n, dx, dy, dfx, dz);
                    const int64_t scratch = total - R.scratchOffset;
                    EXPECT_EQ(R.seriesWords, dz::cubic_series_words(n, R.m, dz));
                    EXPECT_GE(scratch, dz::cubic_scratch_itch(n, dx, dy, dfx))
                        << "n " << n << " dfx " << dfx << " dfy " << dfy << " dz " << dz;
                    // The finishing's content buffer runs from U up to scratch.
                    EXPECT_GE(R.scratchOffset - R.uOffset, 2LL * dy + 1);
                }
            }
}

// The lifting's shift of A (AVX2 additions where the processor has them) gives the words of
// shift_y, on narrow and on blocked arrays, for small and word-size primes.
TEST(CubicShift, SameWordsAsShiftY) {
    std::mt19937_64 g(99);
    const int64_t primes[] = {7, 1000003, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL};
    for (int64_t p : primes)
        for (int dx : {0, 3, 31, 32, 33, 64, 100})
            for (int dy : {0, 1, 5, 40}) {
                std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1)));
                for (auto &w : A) w = (int64_t)(g() % (uint64_t)p);
                const int64_t alpha = 1 + (int64_t)(g() % (uint64_t)(p - 1));
                std::vector<int64_t> B = A, W1((size_t)dz::shift_y_itch(dy)), W2 = W1;
                dz::shift_y(A.data(), dx, dy, alpha, W1.data(), p);
                dz::cubic_shift_y(B.data(), dx, dy, alpha, W2.data(), p);
                EXPECT_EQ(A, B) << "p " << p << " dx " << dx << " dy " << dy;
            }
}

// The lifting's interpolation by blocks of rows gives the words of LagInterpEval at the
// symmetric points, for every block split, small and word-size primes.
TEST(CubicInterp, RowsSameAsLagInterpEval) {
    std::mt19937_64 g(5);
    const int64_t primes[] = {101, 2147483647LL, 1125899906842597LL, 4611686018427387847LL, 9223372036854775783LL};
    for (int64_t p : primes)
        for (int m : {0, 2, 4, 10, 28, 30, 32, 40, 100, 2100}) { // rows of b + 1 = 15, 16, 17, 1051 terms
            if (p <= m || (m > 100 && p != 4611686018427387847LL)) continue;
            std::vector<int64_t> X((size_t)m + 1), T((size_t)((m + 1) * (m + 1))), V((size_t)m + 1);
            std::vector<int64_t> W((size_t)std::max(dz::interp_setup_itch(m), dz::interp_eval_itch(m))), want((size_t)m + 1), got((size_t)m + 1, -1);
            X[0] = 0;
            for (int i = 1; i <= m / 2; i++) X[(size_t)(2 * i - 1)] = i, X[(size_t)(2 * i)] = p - i;
            LagInterpSetup(T.data(), X.data(), m, W.data(), (uint64_t)p);
            for (auto &v : V) v = (int64_t)(g() % (uint64_t)p);
            int64_t counter = 0;
            LagInterpEval(T.data(), V.data(), want.data(), m, W.data(), (uint64_t)p, &counter);
            dz::CubicState S;
            S.m = m;
            S.p = (uint64_t)p;
            S.P = p;
            S.pinv = recip1(p);
            S.R.lagTable = T.data();
            const int b = m / 2;
            std::vector<int64_t> sums((size_t)b + 1), diffs((size_t)b + 1);
            sums[0] = diffs[0] = V[0];
            for (int i = 1; i <= b; i++) {
                sums[(size_t)i] = (int64_t)(((unsigned __int128)V[(size_t)(2 * i - 1)] + V[(size_t)(2 * i)]) % p);
                diffs[(size_t)i] = (int64_t)(((unsigned __int128)V[(size_t)(2 * i - 1)] + (p - V[(size_t)(2 * i)])) % p);
            }
            for (int step : {1, 7, m + 1})
                for (int lo = 0; lo <= m; lo += step)
                    dz::cubic_interp_rows(S, sums.data(), diffs.data(), got.data(), lo, std::min(m + 1, lo + step));
            EXPECT_EQ(got, want) << "p " << p << " m " << m;
        }
}
