// lift_cases.h: a fixed table of lifting problems (monic and lc(y), small and large primes,
// inputs that lift and inputs that fail) and a digest of everything that the cubic lifting
// gives back for them: return value, printed text, and the words of L, dLx and dLy. The
// digest of the lifting as it stood before its phases were split is kept in the tests, so
// that any change of a word shows.
#ifndef DZ_TESTS_CUBIC_LIFT_CASES_H
#define DZ_TESTS_CUBIC_LIFT_CASES_H

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cubic_support.h"
#include "dizida2.h"
#include "lift/itch.h"

namespace cubiccases {

struct Case {
    int n, dfx, dfy;
    int64_t p;
    int64_t alpha;
    int kind; // 0: createProblem, 1: createProblem2, 2: createProblem2 with foreign images
    uint64_t seed;
};

struct Problem {
    int n = 0, dx = 0, dy = 0, dfx = 0;
    int64_t p = 0, alpha = 0;
    std::vector<int64_t> A, F;
};

inline Problem make(const Case &c) {
    Problem q;
    q.n = c.n, q.dfx = c.dfx, q.dx = c.n * c.dfx, q.dy = c.n * c.dfy, q.p = c.p, q.alpha = c.alpha % c.p;
    q.A.assign((size_t)((q.dx + 1) * (q.dy + 1)), 0);
    q.F.assign((size_t)(c.n * (c.dfx + 1)), 0);
    seed = 2 * c.seed + 1;
    mult = cubictest::kTestGeneratorMult;
    if (c.kind == 0) {
        createProblem(q.A.data(), q.F.data(), c.n, c.dfx, c.dfy, q.dx, q.dy, q.alpha, c.p);
    } else {
        std::vector<int64_t> W((size_t)dz::problem2_itch(c.n, c.dfy, q.dx, q.dy));
        createProblem2(q.A.data(), q.F.data(), c.n, c.dfx, c.dfy, q.dx, q.dy, q.alpha, c.p, W.data());
        if (c.kind == 2)
            for (size_t i = 0; i < q.F.size(); i++) q.F[i] = (int64_t)((c.seed * 7919 + i * 104729) % (uint64_t)c.p);
    }
    return q;
}

// The table: shapes crossed with primes (small ones, where degrees jump, and word-size ones),
// alpha zero and not, three kinds.
inline std::vector<Case> table() {
    struct Shape {
        int n, dfx, dfy;
    };
    const Shape shapes[] = {{2, 1, 0}, {2, 1, 3}, {2, 3, 2}, {2, 6, 6}, {3, 1, 2}, {3, 4, 3},
                            {4, 2, 2}, {4, 3, 4}, {5, 1, 2}, {7, 2, 1}, {9, 1, 1}, {14, 1, 1}};
    const int64_t primes[] = {7, 11, 31, 1000003, 2147483647LL, 1125899906842597LL, 4611686018427387847LL};
    std::vector<Case> cases;
    uint64_t s = 1;
    for (const Shape &sh : shapes)
        for (int64_t p : primes) {
            if (p <= sh.n * sh.dfx + 1) continue;
            for (int kind = 0; kind < 3; kind++) {
                cases.push_back({sh.n, sh.dfx, sh.dfy, p, 0, kind, s++});
                cases.push_back({sh.n, sh.dfx, sh.dfy, p, (int64_t)(s * 2654435761ULL % (uint64_t)p), kind, s++});
            }
        }
    return cases;
}

// A lifting routine with HenselLiftCubic's arguments; returns what it printed.
typedef std::function<int(const int64_t *, int, int, int64_t *, int64_t *, const int64_t *, int, int, int64_t *,
                          uint64_t, int64_t *, uint64_t)>
    LiftFn;
typedef std::function<std::string(std::function<void()>)> CaptureFn;

inline void mix(uint64_t &h, uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ULL;
}

// The digest of one run: rc, text, L, dLx, dLy (exactly-sized arrays, dLx and dLy
// pre-filled with a sentinel).
inline uint64_t run_digest(const Problem &q, const LiftFn &fn, const CaptureFn &capture, int *rc = nullptr) {
    const int64_t block = 2 * (int64_t)(q.dx + 1) * (q.dy + 1);
    std::vector<int64_t> L((size_t)(q.n * block), 0), dLx((size_t)(q.n * (q.dy + 1)), -77), dLy((size_t)q.n, -77);
    std::vector<int64_t> W((size_t)allocateSpaceCubic(q.n, q.dx, q.dy, q.dfx));
    int r = 0;
    std::string out = capture([&] {
        r = fn(q.A.data(), q.dx, q.dy, dLx.data(), dLy.data(), q.F.data(), q.n, q.dfx, L.data(), (uint64_t)q.alpha,
               W.data(), (uint64_t)q.p);
    });
    if (rc) *rc = r;
    uint64_t h = 0xcbf29ce484222325ULL;
    mix(h, (uint64_t)r);
    for (char c : out) mix(h, (uint64_t)(unsigned char)c);
    for (int64_t w : L) mix(h, (uint64_t)w);
    for (int64_t w : dLx) mix(h, (uint64_t)w);
    for (int64_t w : dLy) mix(h, (uint64_t)w);
    return h;
}

// The printed text of fn, through the tests' capture of standard output.
inline std::string capture_fn(std::function<void()> fn) { return cubictest::capture(fn); }

// fn against HenselLiftCubic on q: the same return value and the same words (digest).
// Returns fn's return value.
inline int expect_same_words(const Problem &q, const LiftFn &fn) {
    int rc1 = 0, rct = 0;
    const uint64_t one = run_digest(q, HenselLiftCubic, capture_fn, &rc1);
    const uint64_t team = run_digest(q, fn, capture_fn, &rct);
    EXPECT_EQ(rct, rc1);
    EXPECT_EQ(team, one);
    return rct;
}

} // namespace cubiccases

#endif // DZ_TESTS_CUBIC_LIFT_CASES_H
