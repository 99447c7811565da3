// test_threads.cpp: the words of the cubic lifting against a digest of the lifting as it
// stood before its phases were split, and the threaded lifting against the single-threaded
// one, word for word, messages and return values included, for teams of 1, 2, 3 and 8.
#include <gtest/gtest.h>

#include "cubic_support.h"
#include "lift_cases.h"

using namespace cubictest;
using namespace cubiccases;

namespace {

// Exactly `threads` threads, whatever the size of the problem.
LiftFn team_of(int threads) {
    return [threads](const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n, int dfx,
                     int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
        return dz::hensel_lift_cubic_threads(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, threads, false, nullptr);
    };
}

// Larger problems than the table's, where every phase has many items for every team.
std::vector<Case> larger() {
    return {{4, 10, 10, 4611686018427387847LL, 12345, 0, 1},   {2, 30, 30, 1000003, 77, 0, 2},
            {3, 12, 12, 4611686018427387847LL, 999, 1, 3},     {5, 6, 8, 2147483647LL, 0, 1, 4},
            {4, 8, 6, 1125899906842597LL, 31337, 2, 5},        {8, 5, 5, 4611686018427387847LL, 4242, 0, 6}};
}

} // namespace

// The digest of every result of the table, taken from the lifting before the split into
// phases (and before any later change of speed): the words must not move.
TEST(CubicWords, TableDigestUnchanged) {
    uint64_t all = 0xcbf29ce484222325ULL;
    int lifted = 0;
    const std::vector<Case> cases = table();
    for (const Case &c : cases) {
        int rc = 0;
        mix(all, run_digest(make(c), HenselLiftCubic, capture_fn, &rc));
        lifted += rc == 0;
    }
    EXPECT_EQ(cases.size(), 426u);
    EXPECT_EQ(lifted, 258);
    EXPECT_EQ(all, 0xe2efaf39098152f0ULL);
}

TEST(CubicThreads, SameWordsForEveryTeam) {
    std::vector<Case> cases = table();
    for (const Case &c : larger()) cases.push_back(c);
    for (int threads : {1, 2, 3, 8}) {
        const LiftFn fn = team_of(threads);
        for (const Case &c : cases) {
            const Problem q = make(c);
            SCOPED_TRACE(testing::Message() << "threads " << threads << " n " << c.n << " dfx " << c.dfx << " dfy "
                                            << c.dfy << " p " << c.p << " kind " << c.kind);
            expect_same_words(q, fn);
        }
    }
}

// The failures before any work, through the exported routine: the same messages.
TEST(CubicThreads, EarlyFailuresAndExportedChoice) {
    for (const Case &c : larger()) {
        const Problem q = make(c);
        for (int threads : {0, 1, 4, 64}) {
            const LiftFn fn = [threads](const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                                        int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
                return HenselLiftCubicThreads(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, threads);
            };
            EXPECT_EQ(run_digest(q, fn, capture_fn), run_digest(q, HenselLiftCubic, capture_fn)) << threads;
        }
    }
    // n < 2, a zero A, p <= m, images not coprime.
    std::vector<int64_t> A = {2, 3, 1, 1, 0, 0}, F = {1, 1, 1, 1}, L(24, 0), dLx(4, kUnset), dLy(2, kUnset);
    std::vector<int64_t> W((size_t)allocateSpaceCubic(2, 2, 1, 1));
    struct Bad {
        int n, dy;
        uint64_t p;
        const char *out;
    } bad[] = {{1, 1, 101, "This algorithm requires n >= 2"},
               {2, -1, 101, "Error: A is zero, there is nothing to lift\n"},
               {2, 1, 2, "Error: the lifting needs p > 2 to interpolate at 3 distinct points\n"},
               {2, 1, 101, "The input factors are not coprime"}};
    for (const Bad &b : bad)
        for (int threads : {2, 8}) {
            int rc = 0;
            std::string out = capture([&] {
                rc = dz::hensel_lift_cubic_threads(A.data(), 2, b.dy, dLx.data(), dLy.data(), F.data(), b.n, 1,
                                                   L.data(), 0, W.data(), b.p, threads, false, nullptr);
            });
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(out, b.out);
        }
}
