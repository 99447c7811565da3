// test_trees.cpp: the point trees of the cubic lifting (leaf evaluation, coefficient
// extraction and the correction propagation) and the content of a lifted factor.
#include <gtest/gtest.h>

#include <vector>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic_support.h"
#include "dizida2.h"
#include "support/random.h"

using namespace cubictest;

namespace {

// Point trees over a series area of exactly the lifting's size for the given shape.
struct Trees {
    int n, dx, dy, m, ts;
    std::vector<int64_t> caps, degs, area;
    std::vector<int64_t *> nodes;
    int64_t *cursor;
    Trees(int n_, int dx_, int dy_, int dz) : n(n_), dx(dx_), dy(dy_) {
        m = dx % 2 == 0 ? dx : dx + 1;
        ts = (int)dz::cubic_tree_size(n);
        const int64_t count = (int64_t)ts * (m + 1);
        caps.assign((size_t)count, 1);
        degs.assign((size_t)count, 0);
        area.assign((size_t)dz::cubic_series_words(n, m, dz), 0);
        nodes.resize((size_t)count);
        for (int64_t i = 0; i < count; i++) nodes[(size_t)i] = area.data() + i;
        cursor = area.data() + count;
    }
};

std::vector<int64_t> powers_of_squares(int m, int dfx, int64_t p) {
    std::vector<int64_t> w((size_t)((m / 2 + 2) * (dfx + 1)), 0);
    for (int g = 1; g <= m / 2; g++) {
        int64_t g2 = mulm(g, g, p), v = 1;
        for (int i = 0; i <= dfx; i++) {
            w[(size_t)((g - 1) * (dfx + 1) + i)] = v;
            v = mulm(v, g2, p);
        }
    }
    return w;
}

int64_t eval_row(const int64_t *r, int d, int64_t x, int64_t p) {
    int64_t v = 0;
    for (int i = d; i >= 0; i--) v = addm(mulm(v, x, p), r[i], p);
    return v;
}

} // namespace

// Row 1 + 2x + 3x^2 + 4x^3 at x = 2 and x = -2, with p above and below 2^50.
TEST(CubicTrees, FastEvalEvenOddParts) {
    for (int64_t p : {4611686018427387847LL, 1125899906842597LL, 1000003LL}) {
        const int n = 2, dx = 6, dy = 1, dfx = 3;
        Trees T(n, dx, dy, 1);
        std::vector<int64_t> L((size_t)(2 * n * (dx + 1) * (dy + 1)), 0);
        const int64_t r[] = {1, 2, 3, 4};
        for (int i = 0; i < 4; i++) L[(size_t)(dx + 1 + i)] = r[i]; // factor 0, row 1
        std::vector<int64_t> w = powers_of_squares(T.m, dfx, p);
        const int degRow[] = {3, -1}, degY[] = {1, 0};
        FastEval(T.nodes.data(), &T.cursor, T.caps.data(), T.degs.data(), L.data(), w.data(), 1, n, T.ts, degRow,
                 degY, dfx, dx, dy, (uint64_t)p);
        // Point x = 2 is block 3, x = -2 block 4.
        EXPECT_EQ(T.nodes[(size_t)(3 * T.ts)][1], 49);
        EXPECT_EQ(T.nodes[(size_t)(4 * T.ts)][1], p - 23);
        EXPECT_EQ(T.degs[(size_t)(3 * T.ts)], 1);
        EXPECT_EQ(T.nodes[0][1], 1); // x = 0: the constant term
        EXPECT_EQ(T.degs[1], 0);     // factor 1 was not evaluated
        EXPECT_EQ(T.degs[(size_t)(3 * T.ts + 1)], 0);
    }
}

TEST(CubicTrees, FastEvalZeroConstantAndSinglePoint) {
    const int64_t p = 1000003;
    // Row 1 of factor 0 is x: the leaf at x = 0 keeps degree 0, the others take row 1.
    {
        const int n = 2, dx = 2, dy = 1, dfx = 1;
        Trees T(n, dx, dy, 1);
        std::vector<int64_t> L((size_t)(2 * n * (dx + 1) * (dy + 1)), 0);
        L[(size_t)(dx + 2)] = 1;
        std::vector<int64_t> w = powers_of_squares(T.m, dfx, p);
        const int degRow[] = {1, -1}, degY[] = {1, 0};
        FastEval(T.nodes.data(), &T.cursor, T.caps.data(), T.degs.data(), L.data(), w.data(), 1, n, T.ts, degRow,
                 degY, dfx, dx, dy, (uint64_t)p);
        EXPECT_EQ(T.degs[0], 0);
        EXPECT_EQ(T.nodes[(size_t)T.ts][1], 1);
        EXPECT_EQ(T.nodes[(size_t)(2 * T.ts)][1], p - 1);
    }
    // dx = 0: only the point 0.
    {
        const int n = 2, dx = 0, dy = 2, dfx = 0;
        Trees T(n, dx, dy, 2);
        std::vector<int64_t> L((size_t)(2 * n * (dx + 1) * (dy + 1)), 0);
        L[2] = 9;
        const int degRow[] = {0, 0}, degY[] = {2, 2};
        int64_t *c0 = T.cursor;
        FastEval(T.nodes.data(), &T.cursor, T.caps.data(), T.degs.data(), L.data(), nullptr, 2, n, T.ts, degRow,
                 degY, dfx, dx, dy, (uint64_t)p);
        EXPECT_EQ(T.nodes[0][2], 9);
        EXPECT_EQ(T.caps[0], 4);
        EXPECT_EQ(T.cursor, c0 + 4);
        EXPECT_EQ(T.degs[1], 0);
    }
}

// Random factors revealed one power of y at a time: getCoeff3 at step k is coefficient k
// of the product of the factors truncated below y^k, at every point; the propagation keeps
// the trees consistent. 14, 22 and 26 leaves carry a node into a product.
TEST(CubicTrees, RevealedRowsMatchTruncatedProducts) {
    dztest::Rng rng(99);
    for (int n : {2, 3, 5, 7, 14, 22, 26}) {
        for (int64_t p : {1000003LL, 4611686018427387847LL}) {
            const int dfx = 2, dx = n * dfx, dyf = 3, dy = n * dyf; // every factor of y-degree dyf
            const int dz = dy;
            Trees T(n, dx, dy, dz);
            const int64_t row = dx + 1, block = 2 * row * (dy + 1);
            std::vector<int64_t> L((size_t)(n * block), 0);
            std::vector<int> degRow((size_t)n), degY((size_t)n, 0);
            for (int j = 0; j < n; j++)
                for (int t = 0; t <= dyf; t++)
                    for (int i = 0; i <= dfx; i++) L[(size_t)(j * block + t * row + i)] = rng.below(p);
            std::vector<int64_t> w = powers_of_squares(T.m, dfx, p);
            std::vector<int64_t> delta((size_t)n);
            const int64_t *end = T.area.data() + T.area.size();
            const Reciprocal1 pr = recip1(p);
            // The truncated series of every factor at every point, for the reference.
            auto value = [&](int j, int t, int64_t x) {
                return eval_row(L.data() + j * block + t * row, dfx, x, p);
            };
            auto point = [&](int b) -> int64_t { return b == 0 ? 0 : (b % 2 ? (b + 1) / 2 : p - b / 2); };
            for (int j = 0; j < n; j++) degRow[(size_t)j] = dfx;
            dz::fast_eval(T.nodes.data(), &T.cursor, T.caps.data(), T.degs.data(), L.data(), w.data(), 0, n, T.ts,
                          degRow.data(), degY.data(), dfx, dx, dy, (uint64_t)p, pr, end);
            for (int b = 0; b <= T.m; b++)
                dz::get_coeff3(T.nodes.data() + b * T.ts, T.cursor, T.caps.data() + b * T.ts,
                               T.degs.data() + b * T.ts, n, 0, (uint64_t)p, end);
            for (int k = 1; k <= dz; k++) {
                for (int b = 0; b <= T.m; b++) {
                    // Coefficient k of the product of the series truncated below y^k.
                    std::vector<int64_t> prod((size_t)(k + 1), 0), next;
                    prod[0] = 1;
                    for (int j = 0; j < n; j++) {
                        next.assign((size_t)(k + 1), 0);
                        for (int a = 0; a <= k; a++)
                            for (int t = 0; t < k && t <= dyf && a + t <= k; t++)
                                next[(size_t)(a + t)] =
                                    addm(next[(size_t)(a + t)], mulm(prod[(size_t)a], value(j, t, point(b)), p), p);
                        prod.swap(next);
                    }
                    int64_t got = dz::get_coeff3(T.nodes.data() + b * T.ts, T.cursor, T.caps.data() + b * T.ts,
                                                 T.degs.data() + b * T.ts, n, k, (uint64_t)p, end);
                    ASSERT_EQ(got, prod[(size_t)k]) << "n " << n << " k " << k << " point " << b;
                }
                if (k > dyf) continue;
                for (int j = 0; j < n; j++) degY[(size_t)j] = k;
                dz::fast_eval(T.nodes.data(), &T.cursor, T.caps.data(), T.degs.data(), L.data(), w.data(), k, n,
                              T.ts, degRow.data(), degY.data(), dfx, dx, dy, (uint64_t)p, pr, end);
                for (int b = 0; b <= T.m; b++)
                    dz::propagate(T.nodes.data() + b * T.ts, &T.cursor, T.caps.data() + b * T.ts,
                                  T.degs.data() + b * T.ts, n, k, (uint64_t)p, pr, delta.data(), end);
            }
            EXPECT_LE(T.cursor, end);
        }
    }
}

TEST(CubicTrees, GetCoeffBelowDegreesIsZero) {
    Trees T(3, 2, 2, 2);
    T.nodes[0][0] = 5;
    EXPECT_EQ(getCoeff3(T.nodes.data(), T.cursor, T.caps.data(), T.degs.data(), 3, 1, 101), 0);
    EXPECT_EQ(getCoeff3(T.nodes.data(), T.cursor, T.caps.data(), T.degs.data(), 3, 0, 101), 0);
    T.nodes[1][0] = 2;
    T.nodes[2][0] = 3;
    EXPECT_EQ(getCoeff3(T.nodes.data(), T.cursor, T.caps.data(), T.degs.data(), 3, 0, 101), 30);
}

TEST(CubicContent, Cases) {
    const int64_t p = 101;
    struct Case {
        std::vector<int64_t> P; // rows of 2 words (dx = 1), columns x^0 and x^1, 3 rows
        std::vector<int64_t> content;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0}, {1}},        // 1 + y and 1
        {{2, 3, 2, 3, 0, 0}, {1, 1}},     // 2 + 2y and 3 + 3y: monic y + 1
        {{2, 0, 2, 0, 0, 0}, {2, 2}},     // single column 2 + 2y, unchanged
        {{0, 3, 0, 6, 0, 3}, {3, 6, 3}},  // single column x^1
        {{1, 0, 2, 1, 1, 1}, {1, 1}},     // (1 + y)^2 and y(1 + y): y + 1
    };
    for (const Case &c : cases) {
        std::vector<int64_t> C(3, -1), W((size_t)dz::content_itch(2), -1);
        int g = Content(c.P.data(), C.data(), 1, 1, 2, p, W.data());
        ASSERT_EQ(g, (int)c.content.size() - 1);
        for (int t = 0; t <= g; t++) EXPECT_EQ(C[(size_t)t], c.content[(size_t)t]) << t;
    }
}

// complete_products against schoolbook products on trees whose leaves have unequal degrees, as
// when the leading coefficient in x depends on y and the factors' series are long. Every internal
// node holds its product's coefficients up to k and rubbish above; the cases force each route of
// the completion: whole products (children of degree 128 or more with most of the product above
// k: one cyclic product on the vector engine, else Karatsuba's from 512 with the 52-bit
// multiply-adds and from 128 without them), convolutions on the multiply-adds or one
// coefficient at a time (little above k, or children below kCubicProductIfmaTerms terms).
TEST(CubicTrees, CompleteProductsMatchSchoolbook) {
    struct Case {
        std::vector<int> degs;
        int k;
    };
    const std::vector<Case> cases = {
        {{600, 700}, 0},                       // whole at the root
        {{600, 700}, 40},                      // whole: most of the product is above k
        {{600, 700}, 1150},                    // convolutions: little above k
        {{520, 640, 530}, 7},                  // whole, then the odd leaf carried up
        {{130, 170, 150, 260, 140}, 3},        // whole without the multiply-adds, else convolutions
        {{130, 170, 150, 260, 140}, 300},      // convolutions at the lower level, whole above
        {{3, 5, 2, 6, 1, 4, 0}, 2},            // short children: one coefficient at a time
        {{6, 90, 7, 300, 2, 1000, 9, 12}, 5},  // mixed: short against long children
        {{700, 5}, 1},                         // one short child under a long one
    };
    dztest::Rng rng(7);
    for (int64_t p : {4611686018427387847LL, 1125899906842597LL, 1000003LL}) {
        for (const Case &cs : cases) {
            const int n = (int)cs.degs.size(), k = cs.k;
            const int ts = (int)dz::cubic_tree_size(n);
            std::vector<std::vector<int64_t>> ref((size_t)ts), buf((size_t)ts);
            std::vector<int64_t> degs((size_t)ts, 0);
            std::vector<int64_t *> nodes((size_t)ts, nullptr);
            for (int j = 0; j < n; j++) {
                degs[(size_t)j] = cs.degs[(size_t)j];
                for (int t = 0; t <= cs.degs[(size_t)j]; t++) ref[(size_t)j].push_back(rng.below(p));
            }
            // The reference tree in the layout of the lifting: pairs, the odd node carried up.
            int b = 0;
            for (int c = n; c > 1; c = (c + 1) / 2) {
                const int top = b + c;
                for (int l = 0; l < c / 2; l++) {
                    const int left = b + 2 * l, right = left + 1, par = top + l;
                    const int64_t dl = degs[(size_t)left], dr = degs[(size_t)right];
                    degs[(size_t)par] = dl + dr;
                    ref[(size_t)par].assign((size_t)(dl + dr + 1), 0);
                    for (int64_t i = 0; i <= dl; i++)
                        for (int64_t j = 0; j <= dr; j++)
                            ref[(size_t)par][(size_t)(i + j)] =
                                addm(ref[(size_t)par][(size_t)(i + j)],
                                     mulm(ref[(size_t)left][(size_t)i], ref[(size_t)right][(size_t)j], p), p);
                }
                if (c & 1) {
                    degs[(size_t)(top + c / 2)] = degs[(size_t)(top - 1)];
                    ref[(size_t)(top + c / 2)] = ref[(size_t)(top - 1)];
                }
                b = top;
            }
            const int root = b;
            for (int i = 0; i <= root; i++) {
                buf[(size_t)i] = ref[(size_t)i];
                if (i >= n)
                    for (size_t t = (size_t)k + 1; t < buf[(size_t)i].size(); t++) buf[(size_t)i][t] = rng.below(p);
                nodes[(size_t)i] = buf[(size_t)i].data();
            }
            dz::complete_products(nodes.data(), degs.data(), n, k, (uint64_t)p, recip1(p), nullptr);
            for (int i = n; i <= root; i++)
                for (size_t t = 0; t < ref[(size_t)i].size(); t++)
                    ASSERT_EQ(buf[(size_t)i][t], ref[(size_t)i][t])
                        << "p " << p << " n " << n << " k " << k << " node " << i << " coefficient " << t;
        }
    }
}
