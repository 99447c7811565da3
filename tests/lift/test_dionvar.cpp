// Differential tests of the Diophantine solver: Dionvar against the one-factor-at-a-time
// route it was written as (u_i = (e*S_i) mod f_i by a full product and a division, the
// exact quotient through poldiv64s), kept below from the public primitives. The words of U
// and the operation count must agree exactly, for coprime factors, factors of lower actual
// degree, factors that share a factor (tables of gcd cofactors), every modulus from 2 to
// 2^63 - 25, and the workspace must not be exceeded.
#include <gtest/gtest.h>

#include "lift/lift_support.h"
#include "lift/tables.h"
#include "support/random.h"

using namespace lifttest;

namespace {

// The former Dionvar, step by step.
void dionvar_reference(const int64_t *F, int n, int d, const int64_t *E, int dE, const int64_t *Q, const int64_t *S,
                       const int *dS, int64_t *U, int64_t p, int64_t *ops) {
    memset(U, 0, sizeof(int64_t) * (size_t)n * (d + 1));
    const int64_t room = std::max<int64_t>((int64_t)n * d + d + 1, (int64_t)dE + 1) + 2 * (d + 1);
    Vec e((size_t)room, 0), t((size_t)room, 0), q((size_t)room, 0), fi((size_t)d + 1);
    std::copy(E, E + dE + 1, e.begin());
    int de = std::max(poldeg64s(e.data(), dE), 0);
    for (int i = 0; i <= n - 2; i++) {
        std::copy(F + (size_t)i * (d + 1), F + (size_t)(i + 1) * (d + 1), fi.begin());
        const int di = poldeg64s(fi.data(), d);
        const int64_t *Si = S + (size_t)i * (dE + 1);
        int dt = polmul64s(e.data(), Si, t.data(), de, dS[i], p);
        *ops += (int64_t)(dS[i] + 1) * (de + 1);
        if (dt < 0) {
            t[0] = 0;
            dt = 0;
        }
        *ops += (int64_t)(dt - di + 1) * di;
        const int du = poldiv64s(t.data(), fi.data(), dt, di, p);
        if (du >= 0) {
            memcpy(U + (size_t)i * d, t.data(), sizeof(int64_t) * (size_t)(du + 1));
            const int64_t *Qi = Q + dz::tail_offset(i + 1, n, d);
            const int dQ = poldeg64s(Qi, (n - 1 - i) * d);
            const int dq = polmul64s(Qi, t.data(), q.data(), dQ, du, p);
            polsub64s(e.data(), q.data(), e.data(), de, dq, p);
            de = std::max(de, dq);
        }
        const int dr = poldeg64s(e.data(), de);
        if (dr < 0) return;
        if (dr >= di) {
            Vec r(e.begin(), e.begin() + dr + 1);
            poldiv64s(r.data(), fi.data(), dr, di, p);
            std::fill(e.begin(), e.end(), 0);
            std::copy(r.begin() + di, r.end(), e.begin());
            de = std::max(poldeg64s(e.data(), dr - di), 0);
        } else {
            e[0] = 0;
            de = 0;
        }
    }
    int64_t dl = poldeg64s(e.data(), de);
    const int64_t last = (int64_t)n * (d + 1) - (int64_t)(n - 1) * d - 1;
    if (dl > last) dl = last;
    if (dl >= 0) memcpy(U + (size_t)(n - 1) * d, e.data(), sizeof(int64_t) * (size_t)(dl + 1));
}

enum Kind { kFull, kLower, kShared };

// n factors of nominal degree d; kLower drops the top words of some, kShared makes the
// last factor repeat a linear factor of the first.
Vec make_factors(dztest::Rng &g, int n, int d, int64_t p, Kind kind, std::vector<int> &actual) {
    Vec F((size_t)n * (d + 1), 0);
    actual.assign((size_t)n, d);
    for (int i = 0; i < n; i++) {
        int di = d;
        if (kind == kLower && d > 1 && g.below(2) == 0) di = 1 + (int)g.below(d);
        Vec f = g.poly(di, p);
        std::copy(f.begin(), f.end(), F.begin() + (size_t)i * (d + 1));
        actual[(size_t)i] = di;
    }
    if (kind == kShared && n >= 2 && d >= 2) {
        // f_0 = (x - a)*g0 and f_{n-1} = (x - a)*g1.
        const int64_t a = g.below(p);
        Vec g0 = g.poly(d - 1, p), g1 = g.poly(d - 1, p), lin = {dztest::subm(0, a, p), 1};
        Vec f0 = mul(lin, g0, p), f1 = mul(lin, g1, p);
        std::copy(f0.begin(), f0.end(), F.begin());
        std::copy(f1.begin(), f1.end(), F.begin() + (size_t)(n - 1) * (d + 1));
    }
    return F;
}

void check_one(dztest::Rng &g, int n, int d, int dE, int64_t p, Kind kind, int rhs) {
    std::vector<int> actual;
    Vec F;
    Vec Q(q_words(n, d), 0), W1(ws_multieea(n, d)), W2(ws_gcdex(n, d));
    int eea = 0;
    for (int tries = 0; tries < 20; tries++) {
        F = make_factors(g, n, d, p, kind, actual);
        eea = MultiEEA(F.data(), d, n, Q.data(), W1.data(), p);
        if (eea == 0 || kind == kShared) break;
    }
    Vec S((size_t)std::max(n - 1, 0) * (dE + 1) + 1, 0);
    std::vector<int> dS((size_t)n, 0);
    generateGcdexS(F.data(), n, d, Q.data(), dE, S.data(), dS.data(), W2.data(), p);
    int sum = 0;
    for (int a : actual) sum += a;
    // The right-hand side: below the sum of the actual degrees (rhs 0), up to n*d - 1 (rhs
    // 1, beyond what lower factors take), zero (rhs 2), or a single top word (rhs 3).
    int dmax = rhs == 0 ? std::min(sum, n * d) - 1 : n * d - 1;
    dmax = std::min(dmax, dE);
    Vec E((size_t)dE + 1, 0);
    if (rhs == 0 || rhs == 1)
        for (int j = 0; j <= dmax; j++) E[(size_t)j] = g.residue(p);
    if (rhs == 3 && dmax >= 0) E[(size_t)dmax] = 1 + g.below(p - 1);

    Vec Uref((size_t)n * (d + 1) + 4, 777), U((size_t)n * (d + 1) + 4, 777);
    int64_t opsref = 5, ops = 5;
    dionvar_reference(F.data(), n, d, E.data(), dE, Q.data(), S.data(), dS.data(), Uref.data(), p, &opsref);
    const int64_t ws = ws_dionvar(n, d, dE);
    Vec W((size_t)ws + 8, 0);
    for (int k = 0; k < 8; k++) W[(size_t)ws + k] = 4242 + k;
    Dionvar(F.data(), n, d, E.data(), dE, Q.data(), S.data(), dS.data(), W.data(), U.data(), p, &ops);
    SCOPED_TRACE(testing::Message() << "n=" << n << " d=" << d << " dE=" << dE << " p=" << p << " kind=" << kind
                                    << " rhs=" << rhs << " eea=" << eea);
    ASSERT_EQ(U, Uref);
    ASSERT_EQ(ops, opsref);
    for (int k = 0; k < 8; k++) ASSERT_EQ(W[(size_t)ws + k], 4242 + k);
}

std::vector<int64_t> moduli() {
    std::vector<int64_t> ps = {2};
    for (int64_t p : dztest::test_primes()) ps.push_back(p);
    return ps;
}

TEST(DionvarRoutes, AgreesWithFormerRouteCoprime) {
    dztest::Rng g(2026);
    const int shapes[][2] = {{1, 3}, {2, 1}, {2, 2}, {2, 10}, {3, 1}, {3, 7}, {4, 10}, {4, 25}, {2, 50},
                             {5, 13}, {8, 10}, {3, 40}, {4, 50}};
    for (int64_t p : moduli())
        for (auto &s : shapes) {
            const int n = s[0], d = s[1];
            for (int dE : {n * d, d, (n * d + d) / 2})
                for (int rhs = 0; rhs < 4; rhs++) check_one(g, n, d, dE, p, kFull, rhs);
        }
}

TEST(DionvarRoutes, AgreesWithFormerRouteLowerDegrees) {
    dztest::Rng g(77);
    const int shapes[][2] = {{2, 3}, {2, 10}, {3, 7}, {4, 10}, {4, 25}, {6, 9}};
    for (int64_t p : moduli())
        for (auto &s : shapes)
            for (int rep = 0; rep < 3; rep++)
                for (int rhs = 0; rhs < 4; rhs++) check_one(g, s[0], s[1], s[0] * s[1], p, kLower, rhs);
}

TEST(DionvarRoutes, AgreesWithFormerRouteSharedFactor) {
    dztest::Rng g(99);
    const int shapes[][2] = {{2, 2}, {2, 10}, {3, 7}, {4, 10}, {4, 25}};
    for (int64_t p : moduli())
        for (auto &s : shapes)
            for (int rhs = 0; rhs < 4; rhs++) check_one(g, s[0], s[1], s[0] * s[1], p, kShared, rhs);
}

TEST(DionvarRoutes, AgreesWithFormerRouteLong) {
    dztest::Rng g(5);
    for (int64_t p : {(int64_t)2147483647LL, (int64_t)4611686018427387847LL, (int64_t)9223372036854775783LL})
        for (auto s : {std::pair<int, int>{4, 100}, {2, 100}, {3, 64}})
            check_one(g, s.first, s.second, s.first * s.second, p, kFull, 0);
}

} // namespace
