// Tests of the multi-factor tables (MultiEEA, generateGcdexS) and of the Diophantine
// solver (Dionvar): the worked examples, the edge cases, and random coprime factors whose
// solutions are multiplied back.
#include <gtest/gtest.h>

#include <algorithm>

#include "lift/lift_support.h"
#include "support/random.h"

using namespace lifttest;

namespace {

struct Tables {
    int n, d, dE;
    Vec Q, S;
    std::vector<int> dS;
    int eea;
};

Tables make_tables(const Vec &F, int n, int d, int dE, int64_t p) {
    Tables t{n, d, dE, Vec(q_words(n, d), 0), Vec((size_t)(n - 1 > 0 ? n - 1 : 0) * (dE + 1), 0), std::vector<int>(n, 0), 0};
    Vec W1(ws_multieea(n, d));
    t.eea = MultiEEA(F.data(), d, n, t.Q.data(), W1.data(), p);
    Vec W2(ws_gcdex(n, d));
    if (t.eea == 0) generateGcdexS(F.data(), n, d, t.Q.data(), dE, t.S.data(), t.dS.data(), W2.data(), p);
    return t;
}

TEST(MultiEEA, WorkedExample) {
    // p = 7, f_0 = x, f_1 = x + 1, f_2 = x + 2.
    Vec F = {0, 1, 1, 1, 2, 1};
    Tables t = make_tables(F, 3, 1, 1, 7);
    EXPECT_EQ(t.eea, 0);
    EXPECT_EQ(t.Q, (Vec{2, 3, 1, 2, 1}));
    EXPECT_EQ(t.dS, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(t.S[0], 4);
    EXPECT_EQ(t.S[2], 1);
}

TEST(MultiEEA, SingleFactorTouchesNothing) {
    Vec F = {3, 1};
    Vec Q = {55}, W(ws_multieea(1, 1)), S = {66, 66};
    std::vector<int> dS = {77};
    EXPECT_EQ(MultiEEA(F.data(), 1, 1, Q.data(), W.data(), 7), 0);
    EXPECT_EQ(Q, (Vec{55}));
    Vec W2(ws_gcdex(1, 1));
    generateGcdexS(F.data(), 1, 1, Q.data(), 1, S.data(), dS.data(), W2.data(), 7);
    EXPECT_EQ(S, (Vec{66, 66}));
    EXPECT_EQ(dS[0], 77);
}

TEST(MultiEEA, TwoFactors) {
    // Modulo 101: Q = f_1, S_0 = f_1^-1 mod f_0.
    const int64_t p = 101;
    Vec Fm = {1, 0, 1, 0, 3, 1}; // f_0 = x^2 + 1, f_1 = x^2 + 3x (coprime)
    Tables t = make_tables(Fm, 2, 2, 4, p);
    ASSERT_EQ(t.eea, 0);
    EXPECT_EQ(t.Q, (Vec{0, 3, 1}));
    // S_0 * f_1 = 1 mod f_0.
    Vec s(t.S.begin(), t.S.begin() + t.dS[0] + 1);
    Vec prod = mul(s, Vec{0, 3, 1}, p);
    // reduce mod x^2 + 1: x^2 = -1
    for (int k = (int)prod.size() - 1; k >= 2; k--) {
        prod[k - 2] = subm(prod[k - 2], prod[k], p);
        prod[k] = 0;
    }
    EXPECT_EQ(prod[0], 1);
    EXPECT_EQ(prod[1], 0);
}

TEST(MultiEEA, SharedFactorsReturnMinusOneWithQComplete) {
    const int64_t p = 7;
    // Two equal factors.
    Vec F = {1, 1, 1, 1};
    Vec Q(q_words(2, 1)), W(ws_multieea(2, 1));
    EXPECT_EQ(MultiEEA(F.data(), 1, 2, Q.data(), W.data(), p), -1);
    // f_0 = (x-1)(x-3), f_1 = (x-4)(x-5), f_2 = (x-1)(x-2): the first test fails.
    Vec f0 = mul({p - 1, 1}, {p - 3, 1}, p), f1 = mul({p - 4, 1}, {p - 5, 1}, p), f2 = mul({p - 1, 1}, {p - 2, 1}, p);
    Vec G;
    for (const Vec *f : {&f0, &f1, &f2}) G.insert(G.end(), f->begin(), f->end());
    Vec Q3(q_words(3, 2), -1), W3(ws_multieea(3, 2));
    EXPECT_EQ(MultiEEA(G.data(), 2, 3, Q3.data(), W3.data(), p), -1);
    Vec q1 = mul(f1, f2, p);
    Vec want(q1);
    want.insert(want.end(), f2.begin(), f2.end());
    EXPECT_EQ(Q3, want);
}

TEST(Dionvar, WorkedExample) {
    Vec F = {0, 1, 1, 1, 2, 1};
    Tables t = make_tables(F, 3, 1, 1, 7);
    Vec E = {1, 0}, U(3 * 2, 99), W(ws_dionvar(3, 1, 1));
    int64_t ops = 0;
    Dionvar(F.data(), 3, 1, E.data(), 1, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), 7, &ops);
    EXPECT_EQ(Vec(U.begin(), U.begin() + 3), (Vec{4, 6, 4}));
    EXPECT_EQ(ops, 4);
    // The counter accumulates over calls.
    Dionvar(F.data(), 3, 1, E.data(), 1, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), 7, &ops);
    EXPECT_EQ(ops, 8);
}

// Hand-worked solves with their counter totals: the division term is a signed product,
// negative when e*S_i falls two or more degrees below f_i (a zero e counts as degree 0).
TEST(Dionvar, HandWorkedSolvesAndCounter) {
    struct Row {
        const char *what;
        int n, d, dE;
        Vec F, E, U;
        int64_t ops;
    };
    const Row rows[] = {
        // f_0 = x^2, f_1 = x^2 + 1, S_0 = 1: t = 1 has degree 0, (0 - 2 + 1)*2 = -2.
        {"E = 1 over x^2, x^2 + 1", 2, 2, 2, {0, 0, 1, 1, 0, 1}, {1, 0, 0}, {1, 0, 6, 0, 0, 0}, 1 - 2},
        {"E = 0 over x^2, x^2 + 1", 2, 2, 2, {0, 0, 1, 1, 0, 1}, {0, 0, 0}, {0, 0, 0, 0, 0, 0}, 1 - 2},
        // The factors x, x + 1, x + 2: E = 0 ends in the first pass, E = Q_1 gives u_0 = 1.
        {"E = 0 over x, x + 1, x + 2", 3, 1, 1, {0, 1, 1, 1, 2, 1}, {0, 0}, {0, 0, 0, 0, 0, 0}, 1 + 0},
        {"E = Q_1 over x, x + 1, x + 2", 3, 1, 2, {0, 1, 1, 1, 2, 1}, {2, 3, 1}, {1, 0, 0, 0, 0, 0}, 3 + 2},
    };
    for (const Row &r : rows) {
        Tables t = make_tables(r.F, r.n, r.d, r.dE, 7);
        ASSERT_EQ(t.eea, 0) << r.what;
        Vec U((size_t)r.n * (r.d + 1), 9), W(ws_dionvar(r.n, r.d, r.dE));
        int64_t ops = 0;
        Dionvar(r.F.data(), r.n, r.d, r.E.data(), r.dE, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), 7,
                &ops);
        EXPECT_EQ(U, r.U) << r.what;
        EXPECT_EQ(ops, r.ops) << r.what;
    }
}

// One factor: u_0 = E, and the tables are not read at all.
TEST(Dionvar, SingleFactorReadsNoTables) {
    Vec F = {3, 0, 1}, E = {5, 6, 0}, U(3, 9), W(ws_dionvar(1, 2, 2));
    int64_t ops = 0;
    Dionvar(F.data(), 1, 2, E.data(), 2, nullptr, nullptr, nullptr, W.data(), U.data(), 7, &ops);
    EXPECT_EQ(U, (Vec{5, 6, 0}));
    EXPECT_EQ(ops, 0);
}

// Random coprime factors of degree d; returns F (n*(d+1) words).
Vec coprime_factors(dztest::Rng &rng, int n, int d, int64_t p) {
    for (;;) {
        Vec F;
        for (int i = 0; i < n; i++) {
            Vec f = rng.poly(d, p);
            F.insert(F.end(), f.begin(), f.end());
        }
        Vec Q(q_words(n, d)), W(ws_multieea(n, d));
        if (MultiEEA(F.data(), d, n, Q.data(), W.data(), p) == 0) return F;
    }
}

// sum_i u_i * prod_{j != i} f_j, n*d coefficients.
Vec combine(const Vec &F, const Vec &U, int n, int d, int64_t p) {
    Vec sum((size_t)n * d + 1, 0);
    for (int i = 0; i < n; i++) {
        Vec t(U.begin() + (size_t)i * d, U.begin() + (size_t)i * d + d);
        if (d == 0) t = Vec{0};
        for (int j = 0; j < n; j++)
            if (j != i) t = mul(t, Vec(F.begin() + (size_t)j * (d + 1), F.begin() + (size_t)(j + 1) * (d + 1)), p);
        for (size_t k = 0; k < t.size() && k < sum.size(); k++) sum[k] = addm(sum[k], t[k], p);
    }
    return sum;
}

TEST(Dionvar, SolutionsMultiplyBack) {
    dztest::Rng rng(21);
    for (int64_t p : std::vector<int64_t>{101, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL})
        for (int n : {1, 2, 3, 4, 7})
            for (int d : {1, 2, 5, 12}) {
                if (p == 101 && n * d > 40) continue;
                Vec F = coprime_factors(rng, n, d, p);
                for (int dE : {n * d - 1, n * d}) {
                    Tables t = make_tables(F, n, d, dE, p);
                    ASSERT_EQ(t.eea, 0);
                    Vec E = rng.vec(dE + 1, p);
                    if (dE == n * d) E[dE] = 0; // deg E < n*d
                    Vec U((size_t)n * (d + 1), 5), W(ws_dionvar(n, d, dE));
                    int64_t ops = 0;
                    Dionvar(F.data(), n, d, E.data(), dE, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), p, &ops);
                    Vec got = combine(F, U, n, d, p);
                    Vec want((size_t)n * d + 1, 0);
                    for (int k = 0; k <= dE && k < n * d; k++) want[k] = E[k];
                    ASSERT_EQ(got, want) << "p=" << p << " n=" << n << " d=" << d;
                    // Words past the solutions are zero.
                    for (size_t w = (size_t)n * d; w < U.size(); w++) EXPECT_EQ(U[w], 0);
                }
            }
}

// Factors whose actual degree is below the stride's d (zero top words). Tail products are
// formed here and the cofactors by generateGcdexS, which works at the actual degrees.
TEST(Dionvar, FactorsBelowTheirNominalDegree) {
    dztest::Rng rng(23);
    const int64_t p = 1000003;
    const int d = 5;
    struct Row {
        int n;
        std::vector<int> deg; // actual degrees of f_0 .. f_{n-1}
    };
    for (const Row &r : {Row{2, {2, 5}}, Row{3, {2, 3, 5}}, Row{3, {5, 1, 4}}}) {
        const int n = r.n;
        Vec F;
        int total = 0;
        for (int i = 0; i < n; i++) {
            Vec f = rng.poly(r.deg[i], p);
            f.resize(d + 1, 0);
            F.insert(F.end(), f.begin(), f.end());
            total += r.deg[i];
        }
        Vec Q;
        for (int i = 1; i < n; i++) {
            Vec q{1};
            for (int j = i; j < n; j++) q = mul(q, Vec(F.begin() + j * (d + 1), F.begin() + (j + 1) * (d + 1)), p);
            q.resize((size_t)(n - i) * d + 1);
            Q.insert(Q.end(), q.begin(), q.end());
        }
        ASSERT_EQ(Q.size(), (size_t)q_words(n, d));
        const int dE = n * d;
        Vec S((size_t)(n - 1) * (dE + 1)), W2(ws_gcdex(n, d)), W(ws_dionvar(n, d, dE));
        std::vector<int> dS(n);
        generateGcdexS(F.data(), n, d, Q.data(), dE, S.data(), dS.data(), W2.data(), p);
        // deg E below the sum of the actual degrees: solvable, deg u_i < deg f_i.
        Vec E = rng.vec(total, p);
        E.resize(dE + 1, 0);
        Vec U((size_t)n * (d + 1));
        int64_t ops = 0;
        Dionvar(F.data(), n, d, E.data(), dE, Q.data(), S.data(), dS.data(), W.data(), U.data(), p, &ops);
        Vec want(E.begin(), E.begin() + n * d + 1);
        EXPECT_EQ(combine(F, U, n, d, p), want) << "n=" << n;
        for (int i = 0; i < n; i++)
            for (int j = r.deg[i]; j < d; j++) EXPECT_EQ(U[(size_t)i * d + j], 0) << "u_" << i << " x^" << j;
        // deg E = n*d - 1, beyond what the factors can take: the last solution is longer than
        // its slot, and only what U holds is written (exactly n*(d + 1) words here).
        Vec E2 = rng.vec(n * d, p);
        E2.push_back(0);
        Vec U2((size_t)n * (d + 1));
        Dionvar(F.data(), n, d, E2.data(), dE, Q.data(), S.data(), dS.data(), W.data(), U2.data(), p, &ops);
        for (int i = 0; i + 1 < n; i++)
            for (int j = r.deg[i]; j < d; j++) EXPECT_EQ(U2[(size_t)i * d + j], 0) << "u_" << i << " x^" << j;
    }
}

TEST(Dionvar, ZeroRightHandSideAndTailProduct) {
    dztest::Rng rng(22);
    const int64_t p = 1000003;
    const int n = 4, d = 3, dE = n * d;
    Vec F = coprime_factors(rng, n, d, p);
    Tables t = make_tables(F, n, d, dE, p);
    Vec W(ws_dionvar(n, d, dE)), U((size_t)n * (d + 1), 9);
    int64_t ops = 0;
    Vec E(dE + 1, 0);
    Dionvar(F.data(), n, d, E.data(), dE, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), p, &ops);
    EXPECT_EQ(U, Vec(U.size(), 0));
    // E = Q_1 = f_1*...*f_{n-1}: u_0 = 1, the others zero.
    Vec Eq(t.Q.begin(), t.Q.begin() + (n - 1) * d + 1);
    Eq.resize(dE + 1, 0);
    Dionvar(F.data(), n, d, Eq.data(), dE, t.Q.data(), t.S.data(), t.dS.data(), W.data(), U.data(), p, &ops);
    Vec want(U.size(), 0);
    want[0] = 1;
    EXPECT_EQ(U, want);
}

// The solver step by step as first written (every division by poldiv64s, the quotient moved
// down), for tables that are not inverses (random cofactors), where no division is exact:
// the words and the counter must be the same.
void reference_dionvar(const Vec &F, int n, int d, const Vec &E, int dE, const Vec &Q, const Vec &S,
                       const std::vector<int> &dS, Vec &U, int64_t p, int64_t *ops) {
    std::fill(U.begin(), U.end(), 0);
    const size_t room = (size_t)std::max(n * d + d + 1, dE + 1);
    Vec e(room, 0), t(room, 0), q(room, 0);
    std::copy(E.begin(), E.begin() + dE + 1, e.begin());
    auto deg0 = [](const Vec &A, int dd) { int r = poldeg64s(A.data(), dd); return r < 0 ? 0 : r; };
    int de = deg0(e, dE);
    for (int i = 0; i <= n - 2; i++) {
        const int64_t *fi = F.data() + (size_t)i * (d + 1);
        const int di = poldeg64s(fi, d);
        int dt = polmul64s(e.data(), S.data() + (size_t)i * (dE + 1), t.data(), de, dS[i], p);
        *ops += (int64_t)(dS[i] + 1) * (de + 1);
        if (dt < 0) t[0] = 0, dt = 0;
        *ops += (int64_t)(dt - di + 1) * di;
        int du = poldiv64s(t.data(), fi, dt, di, p);
        if (du >= 0) {
            std::copy(t.begin(), t.begin() + du + 1, U.begin() + (size_t)i * d);
            int64_t o = 0;
            for (int k = 1; k < i + 1; k++) o += (int64_t)(n - k) * d + 1;
            const int dQ = poldeg64s(Q.data() + o, (n - 1 - i) * d);
            const int dq = polmul64s(Q.data() + o, t.data(), q.data(), dQ, du, p);
            polsub64s(e.data(), q.data(), e.data(), de, dq, p);
            de = std::max(de, dq);
        }
        const int dr = poldeg64s(e.data(), de);
        if (dr < 0) return;
        poldiv64s(e.data(), fi, dr, di, p);
        if (dr >= di) {
            std::copy(e.begin() + di, e.begin() + dr + 1, e.begin());
            de = deg0(e, dr - di);
        } else {
            e[0] = 0, de = 0;
        }
    }
    int64_t dl = poldeg64s(e.data(), de);
    const int64_t last = (int64_t)n * (d + 1) - (int64_t)(n - 1) * d - 1;
    if (dl > last) dl = last;
    if (dl >= 0) std::copy(e.begin(), e.begin() + dl + 1, U.begin() + (size_t)(n - 1) * d);
}

TEST(Dionvar, SameWordsAsFirstWrittenOnInexactDivisions) {
    dztest::Rng rng(24);
    for (int64_t p : std::vector<int64_t>{101, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL})
        for (int n : {2, 3, 5})
            for (int d : {1, 4, 11, 20}) {
                Vec F = coprime_factors(rng, n, d, p);
                const int dE = n * d;
                Tables t = make_tables(F, n, d, dE, p);
                std::vector<int> dS(n, d - 1);
                Vec S((size_t)(n - 1) * (dE + 1), 0);
                for (int i = 0; i + 1 < n; i++) {
                    Vec si = rng.poly(d - 1, p);
                    std::copy(si.begin(), si.end(), S.begin() + (size_t)i * (dE + 1));
                }
                for (int rep = 0; rep < 3; rep++) {
                    Vec E = rng.vec(dE + 1, p);
                    E[dE] = 0;
                    Vec U((size_t)n * (d + 1)), U2(U.size()), W(ws_dionvar(n, d, dE));
                    int64_t ops = 0, ops2 = 0;
                    Dionvar(F.data(), n, d, E.data(), dE, t.Q.data(), S.data(), dS.data(), W.data(), U.data(), p, &ops);
                    reference_dionvar(F, n, d, E, dE, t.Q, S, dS, U2, p, &ops2);
                    ASSERT_EQ(U, U2) << "p=" << p << " n=" << n << " d=" << d;
                    ASSERT_EQ(ops, ops2);
                }
            }
}

} // namespace
