// test_versus_quartic.cpp: the cubic and the quartic lifting give the same factors on the
// same monic problems (the quartic's, in powers of y - alpha, expanded to powers of y).
#include <gtest/gtest.h>

#include <vector>

#include "cubic_support.h"
#include "lift/itch.h"
#include "support/random.h"

using namespace cubictest;

TEST(CubicVersusQuartic, SameFactors) {
    struct Shape {
        int n, dfx, dfy;
    } shapes[] = {{2, 1, 1}, {2, 5, 4}, {3, 2, 3}, {3, 7, 1}, {4, 3, 3}, {5, 2, 4}, {8, 2, 2}, {14, 1, 1}};
    const int64_t primes[] = {1000003, 2147483659LL, 4611686018427387847LL, 9223372036854775783LL};
    dztest::Rng rng(17);
    int runs = 0;
    for (const Shape &s : shapes)
        for (int64_t p : primes) {
            // Both degrees of A are n times those of one factor: for n = 3, dfx = 2, dfy = 3 they
            // are 6 and 9, so A takes 7 * 10 = 70 words and F takes 3 * 3 = 9.
            const int dx = s.n * s.dfx, dy = s.n * s.dfy;
            // Four primes per shape keep the parity of runs in step with the prime: the first and
            // third get alpha = 0, the second and fourth a random value below p.
            const int64_t alpha = runs % 2 ? rng.below(p) : 0;
            std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1))), F((size_t)(s.n * (s.dfx + 1)));
            // Odd and different in each run: 41, 43, 45 and so on.
            seed = 2 * (uint64_t)runs + 41;
            mult = kTestGeneratorMult;
            createProblem(A.data(), F.data(), s.n, s.dfx, s.dfy, dx, dy, alpha, p);
            SCOPED_TRACE(testing::Message() << "n " << s.n << " dfx " << s.dfx << " dfy " << s.dfy << " p " << p);
            Lifted c = lift(A, dx, dy, F, s.n, s.dfx, (uint64_t)alpha, (uint64_t)p);
            check_lifted(c, A, dx, dy, F, s.n, s.dfx, (uint64_t)alpha, p);

            // Words reserved per quartic factor, as many as A has, so factor j starts at j * fr.
            const int64_t fr = (int64_t)(dx + 1) * (dy + 1);
            const int64_t w = dz::quartic_itch(s.n, dx, dy, s.dfx);
            std::vector<int64_t> Lq((size_t)(s.n * fr), 0), W((size_t)w);
            ASSERT_EQ(HenselLiftQuartic(A.data(), dx, dy, F.data(), s.n, s.dfx, Lq.data(), alpha, W.data(), p), 0);
            for (int j = 0; j < s.n; j++) {
                std::vector<int64_t> q(Lq.begin() + j * fr, Lq.begin() + (j + 1) * fr);
                ExpandOutBivar(q.data(), dx, dy, alpha, p);
                // The cubic's factors lie 2 * fr words apart, twice the quartic's stride; only the
                // first fr words of each are compared.
                std::vector<int64_t> cj(c.L.begin() + 2 * j * fr, c.L.begin() + 2 * j * fr + fr);
                EXPECT_EQ(cj, q) << "factor " << j;
            }
            runs++;
        }
}
