// test_conformance.cpp: the cubic lifting on hand-made factorisations whose factors are
// known word for word (contents in y, single-column factors, constant leading coefficients
// other than 1, dy = 0, odd dx), and the tree and growth routines on their own: leaf values
// at every point against a direct evaluation, coefficient extraction with growth inside
// getCoeff3, and the corner cases of extendSpace.
#include <gtest/gtest.h>

#include <vector>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic_support.h"
#include "dizida2.h"
#include "support/random.h"

using namespace cubictest;

namespace {

typedef std::vector<std::vector<int64_t>> Rows; // rows of one factor, dfx + 1 words each

int64_t reduce(int64_t v, int64_t p) {
    v %= p;
    return v < 0 ? v + p : v;
}

// The product of the factors, times mult, in the frame dx = n*dfx, dy = sum of their
// y-degrees.
std::vector<int64_t> product(const std::vector<Rows> &g, int dfx, int64_t mult, int64_t p, int &dx, int &dy) {
    const int n = (int)g.size();
    dx = n * dfx;
    dy = 0;
    for (const Rows &f : g) dy += (int)f.size() - 1;
    const int64_t row = dx + 1;
    std::vector<int64_t> A((size_t)(row * (dy + 1)), 0), next;
    A[0] = reduce(mult, p);
    int px = 0, py = 0;
    for (const Rows &f : g) {
        next.assign(A.size(), 0);
        for (int a = 0; a <= py; a++)
            for (int b = 0; b <= px; b++)
                for (size_t t = 0; t < f.size(); t++)
                    for (int i = 0; i <= dfx; i++) {
                        int64_t &o = next[(size_t)((a + (int)t) * row + b + i)];
                        o = addm(o, mulm(A[(size_t)(a * row + b)], reduce(f[t][(size_t)i], p), p), p);
                    }
        A.swap(next);
        px += dfx;
        py += (int)f.size() - 1;
    }
    return A;
}

// f(x, alpha), dfx + 1 words.
std::vector<int64_t> image(const Rows &f, int dfx, int64_t alpha, int64_t p) {
    std::vector<int64_t> F((size_t)(dfx + 1), 0);
    for (int i = 0; i <= dfx; i++) {
        int64_t v = 0;
        for (size_t t = f.size(); t-- > 0;) v = addm(mulm(v, alpha, p), reduce(f[t][(size_t)i], p), p);
        F[(size_t)i] = v;
    }
    return F;
}

} // namespace

// Factors chosen so that the lifting must return them exactly: all but the last have no
// content in y, and the images are the factors at y = alpha. Lifted under the leading
// coefficient of A, the first factors carry contents that the finishing removes, and the
// last factor takes what is left of lc^(n-1).
TEST(CubicConformance, KnownFactorsComeBackWordForWord) {
    struct Case {
        const char *what;
        int dfx;
        int64_t mult; // A = mult * (product of the factors)
        std::vector<Rows> g;
    } cases[] = {
        // lc = 3(y + 1): factor 0 is lifted as (y + 1)(3x + 2), columns 2 + 2y and 3 + 3y.
        {"content y+1 over two columns", 1, 1, {{{2, 3}}, {{5, 1}, {5, 1}}}},
        // lc = 2(y + 1): factor 0 is lifted as 2(y + 1)x, a single column, its own content.
        {"single-column content", 1, 1, {{{0, 1}}, {{2, 2}, {2, 2}}}},
        {"single column with a constant", 1, 1, {{{0, 3}}, {{1, 5}, {2, 1}}}},
        // dy = 0, lc = 6: no lifting step, the images come back.
        {"dy = 0, constant lc 6", 1, 6, {{{3, 1}}, {{5, 1}}}},
        // lc = 7: the error is 7 * row k of A less the product's coefficient.
        {"constant lc 7", 1, 7, {{{1, 1}, {1, 0}}, {{2, 1}, {3, 0}}}},
        // n = 3, dx = 3 (odd: one point more), lc = (y + 2)(y + 3), dL = 4, dz = 6; two
        // contents divide R before it divides the last factor.
        {"three factors, lc of degree 2", 1, 1, {{{1, 2}, {0, 1}}, {{1, 3}, {0, 1}}, {{5, 1}}}},
        {"three factors, scaled A", 1, 100, {{{1, 2}, {0, 1}}, {{1, 3}, {0, 1}}, {{5, 1}}}},
        // x^2 + xy: the top row y*x has a power of x at which the image x^2 + alpha x is
        // zero for alpha = 0.
        {"top row at a zero of the image", 2, 1, {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 1}}}},
        // dfx = 2, lc = y^2 + 1 on the last factor only.
        {"lc on the last factor", 2, 5, {{{4, 1, 1}}, {{3, 0, 1}, {1, 2, 0}, {0, 0, 1}}}},
    };
    const int64_t primes[] = {101, 4611686018427387847LL};
    for (const Case &c : cases)
        for (int64_t p : primes)
            for (int64_t alpha : {(int64_t)0, (int64_t)3, p - 4}) {
                SCOPED_TRACE(testing::Message() << c.what << ", p " << p << ", alpha " << alpha);
                const int n = (int)c.g.size(), dfx = c.dfx;
                int dx, dy;
                const std::vector<int64_t> A = product(c.g, dfx, c.mult, p, dx, dy);
                const std::vector<int64_t> G = product(c.g, dfx, 1, p, dx, dy);
                std::vector<int64_t> F;
                for (const Rows &f : c.g) {
                    std::vector<int64_t> Fj = image(f, dfx, alpha, p);
                    F.insert(F.end(), Fj.begin(), Fj.end());
                }
                Lifted r = lift(A, dx, dy, F, n, dfx, (uint64_t)alpha, (uint64_t)p);
                check_lifted(r, G, dx, dy, F, n, dfx, (uint64_t)alpha, p);
                if (r.rc != 0) continue;
                const int64_t row = dx + 1, block = 2 * row * (dy + 1);
                for (int j = 0; j < n; j++) {
                    const Rows &f = c.g[(size_t)j];
                    EXPECT_EQ(r.dLy[(size_t)j], (int64_t)f.size() - 1) << "factor " << j;
                    for (int t = 0; t < 2 * (dy + 1); t++)
                        for (int i = 0; i <= dx; i++) {
                            const int64_t want =
                                (t < (int)f.size() && i <= dfx) ? reduce(f[(size_t)t][(size_t)i], p) : 0;
                            ASSERT_EQ(r.L[(size_t)(j * block + t * row + i)], want)
                                << "factor " << j << " row " << t << " x^" << i;
                        }
                    for (size_t t = 0; t < f.size(); t++) {
                        int64_t d = -1;
                        for (int i = 0; i <= dfx; i++)
                            if (reduce(f[t][(size_t)i], p) != 0) d = i;
                        EXPECT_EQ(r.dLx[(size_t)j * (dy + 1) + t], d) << "factor " << j << " row " << t;
                    }
                }
            }
}

// FastEval against a direct evaluation of every row at every point, for odd and even dx
// (odd dx: one point more than dx + 1), rows of odd and even degree, and p on both sides of
// 2^50. Leaves of factors whose degY is not k stay as they were at the points other than 0;
// a zero constant term leaves the leaf at x = 0 as it was.
TEST(CubicConformance, FastEvalAgreesWithDirectEvaluation) {
    dztest::Rng rng(41);
    for (int64_t p : {1000003LL, 1125899906842597LL, 4611686018427387847LL})
        for (int n : {2, 3, 5})
            for (int dfx : {1, 2, 3, 4}) {
                const int dx = n * dfx, dy = 3, k = 2;
                const int m = dx % 2 == 0 ? dx : dx + 1;
                const int ts = (int)dz::cubic_tree_size(n);
                const int64_t count = (int64_t)ts * (m + 1);
                const int dz = dy;
                std::vector<int64_t> area((size_t)dz::cubic_series_words(n, m, dz), 0);
                std::vector<int64_t> caps((size_t)count, 1), degs((size_t)count, 0);
                std::vector<int64_t *> nodes((size_t)count);
                for (int64_t i = 0; i < count; i++) nodes[(size_t)i] = area.data() + i;
                int64_t *cursor = area.data() + count;
                std::vector<int64_t> w((size_t)((m / 2 + 2) * (dfx + 1)), 0);
                for (int g = 1; g <= m / 2; g++) {
                    int64_t v = 1;
                    for (int i = 0; i <= dfx; i++) {
                        w[(size_t)((g - 1) * (dfx + 1) + i)] = v;
                        v = mulm(v, mulm(g, g, p), p);
                    }
                }
                const int64_t row = dx + 1, block = 2 * row * (dy + 1);
                std::vector<int64_t> L((size_t)(n * block), 0);
                std::vector<int> degRow((size_t)n), degY((size_t)n);
                for (int j = 0; j < n; j++) {
                    // Row k of degree d (0 .. dfx); the constant term zero for factor 1.
                    const int d = (int)rng.below(dfx + 1);
                    int64_t *rk = L.data() + j * block + k * row;
                    for (int i = 0; i < d; i++) rk[i] = rng.below(p);
                    rk[d] = 1 + rng.below(p - 1);
                    if (j == 1 && d > 0) rk[0] = 0;
                    degRow[(size_t)j] = d;
                    degY[(size_t)j] = j == 2 ? 1 : k; // factor 2 has no row k to evaluate
                }
                FastEval(nodes.data(), &cursor, caps.data(), degs.data(), L.data(), w.data(), k, n, ts, degRow.data(),
                         degY.data(), dfx, dx, dy, (uint64_t)p);
                for (int b = 0; b <= m; b++) {
                    const int64_t x = b == 0 ? 0 : (b % 2 ? (b + 1) / 2 : p - b / 2);
                    for (int j = 0; j < n; j++) {
                        const int64_t *rk = L.data() + j * block + k * row;
                        int64_t v = 0;
                        for (int i = degRow[(size_t)j]; i >= 0; i--) v = addm(mulm(v, x, p), rk[i], p);
                        const int64_t leaf = (int64_t)b * ts + j;
                        const bool evaluated = b == 0 ? rk[0] != 0 : degY[(size_t)j] == k;
                        SCOPED_TRACE(testing::Message() << "p " << p << " n " << n << " dfx " << dfx << " point "
                                                        << b << " factor " << j);
                        if (evaluated) {
                            EXPECT_EQ(degs[(size_t)leaf], k);
                            ASSERT_GT(caps[(size_t)leaf], k);
                            EXPECT_EQ(nodes[(size_t)leaf][k], v);
                        } else {
                            EXPECT_EQ(degs[(size_t)leaf], 0);
                            EXPECT_EQ(caps[(size_t)leaf], 1);
                        }
                    }
                }
                EXPECT_LE(cursor, area.data() + area.size());
            }
}

// getCoeff3 over leaves that already hold their whole series: called for k = 0, 1, 2, ...
// it returns every coefficient of the product. The first call grows the inner nodes from
// the given position on (capacity 2^(log2N(need) + 1)), without moving the caller's
// cursor; a carry node takes its child's degree.
TEST(CubicConformance, GetCoeff3GrowsFromTheGivenPosition) {
    dztest::Rng rng(43);
    struct Case {
        std::vector<int> degs; // leaf degrees
    } cases[] = {{{2, 3}}, {{0, 4}}, {{1, 2, 3}}, {{3, 0, 2, 1, 2}}, {{1, 1, 1, 1, 1, 1, 1}}};
    for (int64_t p : {1000003LL, 4611686018427387847LL})
        for (const Case &c : cases) {
            const int n = (int)c.degs.size();
            const int ts = (int)dz::cubic_tree_size(n);
            int total = 0;
            for (int d : c.degs) total += d;
            std::vector<int64_t> area(4096, 0), caps((size_t)ts, 1), degs((size_t)ts, 0);
            std::vector<int64_t *> nodes((size_t)ts);
            for (int i = 0; i < ts; i++) nodes[(size_t)i] = area.data() + i;
            int64_t *cursor = area.data() + ts;
            // The leaves: whole random series, each in an array of its own.
            std::vector<int64_t> ref(1, 1);
            for (int j = 0; j < n; j++) {
                const int d = c.degs[(size_t)j];
                nodes[(size_t)j] = cursor;
                caps[(size_t)j] = d + 1;
                degs[(size_t)j] = d;
                std::vector<int64_t> s((size_t)(d + 1));
                for (int t = 0; t <= d; t++) cursor[t] = s[(size_t)t] = rng.below(p);
                cursor += d + 1;
                std::vector<int64_t> next(ref.size() + (size_t)d, 0);
                for (size_t a = 0; a < ref.size(); a++)
                    for (int t = 0; t <= d; t++) next[a + (size_t)t] = addm(next[a + (size_t)t], mulm(ref[a], s[(size_t)t], p), p);
                ref.swap(next);
            }
            SCOPED_TRACE(testing::Message() << "p " << p << " n " << n);
            int64_t *const given = cursor;
            for (int k = 0; k <= total + 2; k++) {
                const int64_t got = getCoeff3(nodes.data(), given, caps.data(), degs.data(), n, k, (uint64_t)p);
                EXPECT_EQ(got, k <= total ? ref[(size_t)k] : 0) << "k " << k;
            }
            // The inner nodes were carved from the given position on, in the order of the
            // tree, each with the capacity of the growth rule.
            int64_t *at = given;
            int b = 0;
            for (int cnt = n; cnt > 1; cnt = (int)ceil2(cnt)) {
                for (int l = 0; l < cnt / 2; l++) {
                    const int par = b + cnt + l;
                    const int64_t need = degs[(size_t)(b + 2 * l)] + degs[(size_t)(b + 2 * l + 1)];
                    EXPECT_EQ(degs[(size_t)par], need);
                    if (need >= 1) {
                        EXPECT_EQ(nodes[(size_t)par], at) << "node " << par;
                        EXPECT_EQ(caps[(size_t)par], (int64_t)1 << (log2N(need) + 1)) << "node " << par;
                        at += caps[(size_t)par];
                    }
                }
                if (cnt & 1) {
                    const int par = b + cnt + cnt / 2;
                    const int64_t d = degs[(size_t)(b + cnt - 1)];
                    EXPECT_EQ(degs[(size_t)par], d) << "carry node " << par;
                    if (d >= 1) {
                        EXPECT_EQ(nodes[(size_t)par], at) << "carry node " << par;
                        at += caps[(size_t)par];
                    }
                }
                b += cnt;
            }
        }
}

// extendSpace: a capacity of 1 for every lg <= 0; with dV = -1 the whole new array is zero;
// a series whose degree reaches past the new capacity is copied only as far as it goes.
TEST(CubicConformance, ExtendSpaceCorners) {
    struct Case {
        int64_t cap, need, dV;
        int lg;
        int64_t newCap; // 0: no move
        int copied;
    } cases[] = {
        {1, 0, 0, 5, 0, 0},   // capacity above the need: no move
        {0, 0, 0, -3, 1, 1},  // lg < 0
        {1, 1, 0, 0, 1, 1},   // lg = 0
        {2, 5, -1, 3, 8, 0},  // nothing to copy: eight zeros
        {4, 6, 7, 2, 4, 4},   // degree 7 into capacity 4: four words copied, nothing beyond
        {4, 4, 3, 3, 8, 4},
    };
    for (const Case &c : cases) {
        std::vector<int64_t> area(32, -7);
        int64_t V[8] = {11, 12, 13, 14, 15, 16, 17, 18};
        int64_t *cursor = area.data() + 4;
        int64_t cap = c.cap;
        int64_t *N = extendSpace(V, &cursor, &cap, c.need, c.dV, c.lg);
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " need " << c.need << " dV " << c.dV << " lg " << c.lg);
        if (c.newCap == 0) {
            EXPECT_EQ(N, V);
            EXPECT_EQ(cap, c.cap);
            EXPECT_EQ(cursor, area.data() + 4);
            continue;
        }
        EXPECT_EQ(N, area.data() + 4);
        EXPECT_EQ(cap, c.newCap);
        EXPECT_EQ(cursor, area.data() + 4 + c.newCap);
        for (int i = 0; i < 32; i++) {
            const int64_t want = (i < 4 || i >= 4 + c.newCap) ? -7 : (i - 4 < c.copied ? V[i - 4] : 0);
            EXPECT_EQ(area[(size_t)i], want) << "word " << i;
        }
    }
}

// The m + 1 interpolation points are distinct only for p > m. Below that the lifting
// refuses as soon as it knows that a step is to come (dz >= 1), L untouched and dLx, dLy
// unwritten; p = m + 1 lifts, and so does a problem without a step (dz = 0).
TEST(CubicConformance, PrimeAboveTheInterpolationDegree) {
    struct Case {
        int64_t p;
        int n, dfx, dfy;
        uint64_t gen; // generator seed 2*gen + 1
        int64_t alpha;
        const char *out; // null: the lifting succeeds
    } cases[] = {
        // Without the check this one came back as a success with factors whose product is
        // not A.
        {2, 2, 2, 2, 1425, 1, "Error: the lifting needs p > 4 to interpolate at 5 distinct points\n"},
        {5, 5, 1, 1, 28, 3, "Error: the lifting needs p > 6 to interpolate at 7 distinct points\n"},
        {5, 2, 2, 1, 1, 1, nullptr},
        {7, 3, 2, 1, 0, 0, nullptr},
        {7, 2, 3, 2, 0, 0, nullptr},
        {3, 2, 2, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << " n " << c.n << " dfx " << c.dfx << " dfy " << c.dfy);
        const int dx = c.n * c.dfx, dy = c.n * c.dfy;
        std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1))), F((size_t)(c.n * (c.dfx + 1)));
        seed = 2 * c.gen + 1;
        mult = kTestGeneratorMult;
        createProblem(A.data(), F.data(), c.n, c.dfx, c.dfy, dx, dy, c.alpha, c.p);
        Lifted r = lift(A, dx, dy, F, c.n, c.dfx, (uint64_t)c.alpha, (uint64_t)c.p);
        if (c.out == nullptr) {
            check_lifted(r, A, dx, dy, F, c.n, c.dfx, (uint64_t)c.alpha, c.p);
            continue;
        }
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(r.out, c.out);
        for (int64_t w : r.L) ASSERT_EQ(w, 0);
        EXPECT_EQ(r.dLx, std::vector<int64_t>(r.dLx.size(), kUnset));
        EXPECT_EQ(r.dLy, std::vector<int64_t>(r.dLy.size(), kUnset));
    }
}
