// The shared sums of products against plain 128-bit arithmetic with an explicit carry word,
// in the shapes the library's loops use them: fresh sums, products by small constants (whose
// high words the compiler knows), two interleaved sums merged at the end.
#include <gtest/gtest.h>

#include <vector>

#include "internal/accumulators.h"
#include "support/random.h"

namespace {

using u128 = unsigned __int128;

struct Ref {
    u128 s = 0;
    uint64_t t = 0;
    void add(int64_t a, int64_t b) {
        const u128 v = (u128)(uint64_t)a * (uint64_t)b;
        s += v;
        t += s < v;
    }
    void merge(const Ref &o) {
        s += o.s;
        t += o.t + (s < o.s);
    }
};

// One row of a matrix-vector reduction: W[t]*1, then pairs into two sums, then the merge.
template <class Acc>
__attribute__((noinline)) void rows(const int64_t *W, const int64_t *M, int n, int e, u128 *s, uint64_t *t) {
    for (int r = 0; r < n; r++) {
        const int64_t *col = M + (int64_t)r * (n - 1);
        Acc a0, a1;
        a0.add(W[r], 1);
        int i = 0;
        for (; i + 2 <= e + 1; i += 2) {
            a0.add(W[n + i], col[i]);
            a1.add(W[n + i + 1], col[i + 1]);
        }
        if (i <= e) a0.add(W[n + i], col[i]);
        a0.merge(a1);
        s[r] = a0.s;
        t[r] = a0.t;
    }
}

TEST(Accumulators, CarryAccAgainstPlainCarries) {
    dztest::Rng g(3);
    std::vector<int64_t> W(200), M(4000);
    u128 s1[64], s2[64];
    uint64_t t1[64], t2[64];
    for (int round = 0; round < 3000; round++) {
        const int n = 2 + (int)g.below(30), e = (int)g.below(n - 1);
        const int64_t top = round % 3 == 0 ? INT64_MAX : (int64_t)1 << 62;
        for (auto &x : W) x = g.below(top);
        for (auto &x : M) x = g.below(top);
        rows<dz::CarryAcc>(W.data(), M.data(), n, e, s1, t1);
        rows<Ref>(W.data(), M.data(), n, e, s2, t2);
        for (int r = 0; r < n; r++) {
            ASSERT_TRUE(s1[r] == s2[r]) << "round " << round << " row " << r;
            ASSERT_EQ(t1[r], t2[r]) << "round " << round << " row " << r;
        }
    }
}

TEST(Accumulators, CarryAccRunsAndConstants) {
    dztest::Rng g(5);
    for (int round = 0; round < 2000; round++) {
        dz::CarryAcc a;
        Ref b;
        const int n = 1 + (int)g.below(40);
        for (int i = 0; i < n; i++) {
            const int64_t x = g.below(INT64_MAX), y = i % 4 == 0 ? 1 : (i % 4 == 1 ? 2 : g.below(INT64_MAX));
            a.add(x, y);
            b.add(x, y);
        }
        ASSERT_TRUE(a.s == b.s) << round;
        ASSERT_EQ(a.t, b.t) << round;
    }
}

} // namespace
