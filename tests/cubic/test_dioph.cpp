// test_dioph.cpp: the per-factor Diophantine solve of the cubic lifting (threaded, and
// single-threaded on small matrices). The solve
// itself against Dionvar (and against the equation) on random coprime factors, with serial
// and team runners; the liftings that take it against HenselLiftCubic, word for word,
// with the path taken read from the lifting's counts; and the inputs where it must step
// aside for Dionvar (p not prime, an image of low degree, lc(y) problems, failing inputs).
#include <gtest/gtest.h>

#include <random>

#include "cubic/state.h"
#include "cubic/team.h"
#include "cubic_support.h"
#include "lift_cases.h"

using namespace cubictest;
using namespace cubiccases;

namespace {

// A team of exactly `threads` threads, reporting the lifting's counts into *stats.
LiftFn team_with_stats(int threads, dz::CubicStats *stats) {
    return [threads, stats](const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                            int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
        *stats = dz::CubicStats();
        return dz::hensel_lift_cubic_threads(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, threads, false, stats);
    };
}

// The single-threaded lifting with the limit of its matrices set (below 0: its own; 0: every
// step by Dionvar), reporting the counts into *stats.
LiftFn serial_with_limit(double words, dz::CubicStats *stats) {
    return [words, stats](const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                          int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
        *stats = dz::CubicStats();
        dz::CubicState S;
        dz::cubic_bind(S, A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p);
        S.solveMatrixWords = words;
        dz::PhaseRunner serial;
        return dz::cubic_lift(S, serial, stats);
    };
}

// One solve problem: n random coprime factors of degree d modulo p and what the lifting's
// state needs around them (the images, the cofactors, Dionvar's tables).
struct SolveSetup {
    int n, d, dx;
    int64_t p;
    std::vector<int64_t> F, cof, Q, S, scratch, ck, U;
    std::vector<int> degLead, dS;
    dz::CubicState st;

    SolveSetup(int n_, int d_, int64_t p_, std::mt19937_64 &rng) : n(n_), d(d_), dx(n_ * d_), p(p_) {
        const int64_t row = dx + 1;
        F.assign((size_t)n * (d + 1), 0);
        Q.assign((size_t)d * n * (n - 1) / 2 + n, 0);
        S.assign((size_t)n * row, 0);
        dS.assign((size_t)n, 0);
        scratch.assign((size_t)(8 * n * (d + 1) + 8 * row + 64), 0);
        for (;;) {
            for (int j = 0; j < n; j++) {
                for (int i = 0; i <= d; i++) F[(size_t)j * (d + 1) + i] = (int64_t)(rng() % (uint64_t)p);
                if (F[(size_t)j * (d + 1) + d] == 0) F[(size_t)j * (d + 1) + d] = 1;
            }
            if (MultiEEA(F.data(), d, n, Q.data(), scratch.data(), p) == 0) break;
        }
        generateGcdexS(F.data(), n, d, Q.data(), dx, S.data(), dS.data(), scratch.data(), p);
        cof.assign((size_t)n * row, 0);
        for (int i = 0; i < n; i++) {
            std::vector<int64_t> c(1, 1), t((size_t)row, 0);
            for (int j = 0; j < n; j++) {
                if (j == i) continue;
                int dc = polmul64s(c.data(), F.data() + (size_t)j * (d + 1), t.data(), (int)c.size() - 1, d, p);
                c.assign(t.begin(), t.begin() + dc + 1);
            }
            std::copy(c.begin(), c.end(), cof.begin() + (size_t)i * row);
        }
        degLead.assign((size_t)n, d);
        ck.assign((size_t)row, 0);
        U.assign((size_t)n * (d + 1), 0);
        st.n = n, st.dfx = d, st.dx = dx, st.D = n * d, st.row = row;
        st.p = (uint64_t)p, st.P = p, st.pinv = recip1(p);
        st.degLead = degLead.data();
        st.dS = dS.data();
        st.R.normF = F.data(), st.R.cofactors = cof.data(), st.R.Q = Q.data(), st.R.S = S.data();
        st.R.scratch = scratch.data(), st.R.ck = ck.data(), st.R.U = U.data();
        st.solveMatrixWords = 1e12; // any size, on one thread too
    }

    // Dionvar's words for ck.
    std::vector<int64_t> dionvar() {
        std::vector<int64_t> V((size_t)n * (d + 1), 0), W(scratch.size());
        int64_t ops = 0;
        Dionvar(F.data(), n, d, ck.data(), dx, Q.data(), S.data(), dS.data(), W.data(), V.data(), p, &ops);
        return V;
    }
};

} // namespace

// Random right-hand sides (full, short, sparse, zero, one of degree dx) on factors of
// several shapes and primes, small ones included: the per-factor words are Dionvar's, and
// for deg e < dx they solve the equation.
TEST(CubicSolve, PerFactorMatchesDionvar) {
    std::mt19937_64 rng(20261221);
    struct Shape {
        int n, d;
        int64_t p;
    } shapes[] = {{2, 1, 7},   {2, 3, 11},        {3, 2, 7},          {4, 3, 31},   {5, 2, 1000003},
                  {2, 9, 2},   {3, 4, 3},         {8, 3, 2147483647}, {4, 7, 1125899906842597LL},
                  {3, 5, 4611686018427387847LL}, {6, 4, 9223372036854775783LL}, {2, 40, 4611686018427387847LL}};
    for (const Shape &sh : shapes)
        for (int runner = 0; runner < 2; runner++) {
            SolveSetup s(sh.n, sh.d, sh.p, rng);
            dz::ThreadTeam team(3, false);
            dz::PhaseRunner serial, threaded(&team);
            dz::PhaseRunner &run = runner == 0 ? serial : threaded;
            ASSERT_TRUE(dz::cubic_solve_matrix_setup(s.st, run)) << sh.n << " " << sh.d << " " << sh.p;
            for (int trial = 0; trial < 12; trial++) {
                SCOPED_TRACE(testing::Message() << "n " << sh.n << " d " << sh.d << " p " << sh.p << " trial " << trial);
                std::fill(s.ck.begin(), s.ck.end(), 0);
                const int top = trial % 4 == 0 ? s.dx - 1 : trial % 4 == 1 ? sh.d - 1 : (int)(rng() % s.dx);
                for (int i = 0; i <= top; i++) s.ck[i] = trial == 11 ? 0 : (int64_t)(rng() % (uint64_t)sh.p);
                if (trial == 7) // sparse
                    for (int i = 0; i <= top; i++)
                        if (rng() % 3) s.ck[i] = 0;
                if (trial == 10) s.ck[s.dx] = 1 + (int64_t)(rng() % (uint64_t)(sh.p - 1)); // degree dx
                std::fill(s.U.begin(), s.U.end(), 0);
                const int64_t before = s.st.factorSolves;
                dz::cubic_solve(s.st, run);
                EXPECT_EQ(s.st.factorSolves - before, trial == 10 ? 0 : 1);
                EXPECT_EQ(s.U, s.dionvar());
                if (trial == 10) continue;
                // sum_i u_i*cof_i = e
                std::vector<int64_t> sum((size_t)s.dx + 1, 0), t((size_t)(2 * s.dx + 2), 0);
                for (int i = 0; i < sh.n; i++) {
                    std::fill(t.begin(), t.end(), 0);
                    int dt = polmul64s(s.U.data() + (size_t)i * sh.d, s.cof.data() + (size_t)i * (s.dx + 1), t.data(),
                                       sh.d - 1, (sh.n - 1) * sh.d, sh.p);
                    for (int k = 0; k <= dt && k <= s.dx; k++) sum[k] = (int64_t)(((u128)sum[k] + (uint64_t)t[k]) % (uint64_t)sh.p);
                }
                EXPECT_EQ(sum, s.ck);
            }
        }
}

// Where uniqueness is not certain the set-up declines, and the solve is Dionvar's.
TEST(CubicSolve, SetupDeclines) {
    std::mt19937_64 rng(7);
    dz::PhaseRunner serial;
    {
        SolveSetup s(3, 4, 1000003, rng);
        s.st.p = 1000001, s.st.P = 1000001, s.st.pinv = recip1(1000001); // 101 * 9901
        EXPECT_FALSE(dz::cubic_solve_matrix_setup(s.st, serial));
        EXPECT_EQ(s.st.solveMatrix, nullptr);
    }
    {
        SolveSetup s(3, 4, 1000003, rng);
        s.degLead[1] = 3; // an image of lower degree
        EXPECT_FALSE(dz::cubic_solve_matrix_setup(s.st, serial));
    }
    {
        SolveSetup s(3, 4, 1000003, rng);
        s.st.dx = 13; // not n*dfx
        EXPECT_FALSE(dz::cubic_solve_matrix_setup(s.st, serial));
    }
    {
        // The runner's own limit: one thread makes no matrices for two factors (Dionvar is
        // cheaper there), a team does; below the words, neither.
        SolveSetup s(2, 40, 1000003, rng);
        dz::ThreadTeam team(2, false);
        dz::PhaseRunner threaded(&team);
        s.st.solveMatrixWords = -1;
        EXPECT_FALSE(dz::cubic_solve_matrix_setup(s.st, serial));
        EXPECT_TRUE(dz::cubic_solve_matrix_setup(s.st, threaded));
        s.st.solveMatrixWords = 2 * 40 * 80 - 1;
        EXPECT_FALSE(dz::cubic_solve_matrix_setup(s.st, threaded));
        s.st.solveMatrixWords = 2 * 40 * 80;
        EXPECT_TRUE(dz::cubic_solve_matrix_setup(s.st, serial));
    }
    {
        SolveSetup s(2, 3, 1000003, rng);
        std::fill(s.ck.begin(), s.ck.end(), 5);
        dz::cubic_solve(s.st, serial); // not set up: Dionvar
        EXPECT_EQ(s.st.factorSolves, 0);
        EXPECT_EQ(s.st.dionvarSolves, 1);
        EXPECT_EQ(s.U, s.dionvar());
    }
}

// The liftings of the table and of larger problems on teams of 2, 3 and 8: the words of
// HenselLiftCubic, and every lifting that succeeds with steps took the per-factor solve
// in every step that solved.
TEST(CubicSolve, LiftingsTakeThePerFactorPath) {
    std::vector<Case> cases = table();
    const std::vector<Case> more = {{2, 40, 20, 4611686018427387847LL, 99, 0, 11}, {2, 12, 12, 7919, 5, 1, 12},
                                    {3, 10, 10, 1000003, 0, 1, 13},              {8, 4, 4, 2147483647LL, 3, 0, 14},
                                    {4, 9, 9, 1125899906842597LL, 17, 2, 15},    {5, 5, 5, 61, 9, 1, 16}};
    cases.insert(cases.end(), more.begin(), more.end());
    int perFactor = 0;
    for (int threads : {2, 3, 8}) {
        dz::CubicStats stats;
        const LiftFn fn = team_with_stats(threads, &stats);
        for (const Case &c : cases) {
            const Problem q = make(c);
            SCOPED_TRACE(testing::Message() << "threads " << threads << " n " << c.n << " dfx " << c.dfx << " dfy "
                                            << c.dfy << " p " << c.p << " kind " << c.kind);
            const int rct = expect_same_words(q, fn);
            if (rct == 0 && stats.dz >= 1) {
                EXPECT_EQ(stats.dionvarSolves, 0);
                perFactor += stats.factorSolves > 0;
            }
        }
    }
    EXPECT_GT(perFactor, 100);
}

// Inputs where the lifting must keep Dionvar (p not prime: the solution need not be unique;
// an image of degree below dfx) and failing ones: the same words as HenselLiftCubic.
TEST(CubicSolve, FallbacksKeepTheWords) {
    struct Odd {
        Case c;
        int64_t p;   // the modulus of the call (may differ from the problem's)
        int lowImage; // an image whose top word is zeroed, or -1
    } odd[] = {
        {{3, 3, 3, 1000003, 11, 0, 21}, 1000001, -1},         // composite modulus
        {{2, 6, 6, 4611686018427387847LL, 3, 1, 22}, 4611686018427387847LL - 2, -1},
        {{4, 3, 4, 2147483647LL, 5, 0, 23}, 2147483647LL, 2}, // an image of degree dfx - 1
        {{2, 5, 3, 31, 0, 1, 24}, 31, 0},
        {{3, 4, 3, 1000003, 7, 2, 25}, 1000003, -1},          // foreign images: fails
        {{5, 2, 2, 11, 4, 1, 26}, 11, -1},                    // small p, lc(y)
    };
    for (const Odd &o : odd) {
        Problem q = make(o.c);
        q.p = o.p;
        for (int64_t &w : q.A) w %= o.p;
        for (int64_t &w : q.F) w %= o.p;
        if (o.lowImage >= 0) q.F[(size_t)o.lowImage * (q.dfx + 1) + q.dfx] = 0;
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads << " seed " << o.c.seed);
            dz::CubicStats stats;
            int rc1 = 0, rct = 0;
            const uint64_t one = run_digest(q, HenselLiftCubic, capture_fn, &rc1);
            const uint64_t team = run_digest(q, team_with_stats(threads, &stats), capture_fn, &rct);
            EXPECT_EQ(rct, rc1);
            EXPECT_EQ(team, one);
            if (o.p != o.c.p || o.lowImage >= 0) {
                EXPECT_EQ(stats.factorSolves, 0);
            }
        }
    }
}

// The single-threaded lifting: on the table (failing inputs, composite moduli and images of
// low degree included) and on larger problems, its own path gives the words of the lifting
// forced onto Dionvar (limit 0) and of HenselLiftCubic; on small matrices (n >= 3) every
// solving step of a successful lifting is per factor, and past a limit just below the
// matrices' words every step is Dionvar's.
TEST(CubicSolve, SingleThreadedPerFactorKeepsTheWords) {
    std::vector<Case> cases = table();
    const std::vector<Case> more = {{2, 30, 20, 4611686018427387847LL, 99, 0, 31}, {2, 12, 12, 7919, 5, 1, 32},
                                    {3, 10, 10, 1000003, 0, 1, 33},              {8, 4, 4, 2147483647LL, 3, 0, 34},
                                    {4, 9, 9, 1125899906842597LL, 17, 2, 35},    {5, 5, 5, 61, 9, 1, 36},
                                    {2, 10, 10, 1000003, 7, 1, 37},              {4, 10, 10, 2147483647LL, 0, 1, 38}};
    cases.insert(cases.end(), more.begin(), more.end());
    int perFactor = 0, lcPerFactor = 0;
    for (const Case &c : cases) {
        Problem q = make(c);
        for (int odd = 0; odd < 3; odd++) {
            if (odd == 1) { // a composite modulus
                if (c.seed % 5 != 0) continue;
                q = make(c);
                q.p = c.p == 7 ? 9 : c.p == 11 ? 15 : c.p == 31 ? 33 : c.p - 2; // 101*9901, and multiples of 5
                for (int64_t &w : q.A) w %= q.p;
                for (int64_t &w : q.F) w %= q.p;
            } else if (odd == 2) { // an image of degree dfx - 1
                if (c.seed % 3 != 0 || c.dfx < 2) continue;
                q = make(c);
                q.F[(size_t)(c.seed % c.n) * (q.dfx + 1) + q.dfx] = 0;
            }
            SCOPED_TRACE(testing::Message() << "n " << c.n << " dfx " << c.dfx << " dfy " << c.dfy << " p " << q.p
                                            << " kind " << c.kind << " seed " << c.seed << " odd " << odd);
            dz::CubicStats own, forced, below;
            int rcOwn = 0, rcForced = 0, rcBelow = 0, rc1 = 0;
            const uint64_t a = run_digest(q, serial_with_limit(-1, &own), capture_fn, &rcOwn);
            const uint64_t b = run_digest(q, serial_with_limit(0, &forced), capture_fn, &rcForced);
            const double words = (double)c.n * c.dfx * q.dx;
            const uint64_t d = run_digest(q, serial_with_limit(words - 1, &below), capture_fn, &rcBelow);
            const uint64_t one = run_digest(q, HenselLiftCubic, capture_fn, &rc1);
            EXPECT_EQ(rcOwn, rcForced);
            EXPECT_EQ(a, b);
            EXPECT_EQ(a, d);
            EXPECT_EQ(a, one);
            EXPECT_EQ(rc1, rcOwn);
            EXPECT_EQ(forced.factorSolves, 0);
            EXPECT_EQ(below.factorSolves, 0);
            if (odd != 0) {
                EXPECT_EQ(own.factorSolves, 0);
            }
            if (c.n == 2) { // two factors: Dionvar is cheaper on one thread
                EXPECT_EQ(own.factorSolves, 0);
            } else if (odd == 0 && rcOwn == 0 && own.dz >= 1) {
                EXPECT_EQ(own.dionvarSolves, 0); // all matrices here are far below the limits
                EXPECT_EQ(own.factorSolves, forced.dionvarSolves);
                perFactor += own.factorSolves > 0;
                lcPerFactor += c.kind == 1 && own.dz > q.dy && own.factorSolves > 0;
            }
        }
    }
    EXPECT_GT(perFactor, 100);
    EXPECT_GT(lcPerFactor, 10);
}
