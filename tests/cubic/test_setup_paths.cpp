// test_setup_paths.cpp: the cubic lifting's set-up fast paths against the exported routines
// they stand for: the folded table of the symmetric points against LagInterpSetup, and the
// one-pass tables of the Diophantine solver against MultiEEA followed by generateGcdexS
// (coprime and non-coprime images, constants among them), and the Taylor shift with
// the inverse given against shift_y.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "lift/itch.h"
#include "lift/kernels/shift.h"

namespace {

// The primes run from 5 up to just below 2^63, where the sum of two residues no longer fits a
// signed word. The small ones meet the degree limit of the first test and make chance common
// factors likely in the second.
const int64_t kPrimes[] = {5, 7, 11, 23, 101, 65537, 2147483647LL, 1125899906842597LL /* < 2^50 */,
                           4611686018427387847LL /* 2^62 - 57 */, 9223372036854775783LL};

// Builds the interpolation table of the points 0, 1, -1, 2, -2, ... by both routines and compares
// the leading words that the folded form keeps.
TEST(CubicSetupPaths, SymmetricTableEqualsLagInterpSetup) {
    for (int64_t p : kPrimes)
        for (int d = 4; d <= 64; d += 2) {
            // The d + 1 points are distinct mod p only if p > d, so p = 5 runs d = 4 alone.
            if (p <= d) continue;
            // For d = 4, b = 2 and the folded table is 1 + 2*2*3 = 13 words, against n * n = 25
            // for the full one.
            const int64_t n = d + 1, b = d / 2, folded = 1 + 2 * b * (b + 1);
            std::vector<int64_t> X((size_t)n);
            X[0] = 0;
            // Each g is followed by its negative: d = 4 and p = 7 give 0, 1, 6, 2, 5.
            for (int g = 1; g <= b; g++) {
                X[(size_t)(2 * g - 1)] = g;
                X[(size_t)(2 * g)] = p - g;
            }
            const int64_t itch = 2 * d + 6 > folded ? 2 * d + 6 : folded;
            // No residue is -1, so a word that only one routine fills shows as a mismatch.
            std::vector<int64_t> ref((size_t)(n * n), -1), got((size_t)(n * n), -1), W((size_t)itch, 7);
            LagInterpSetup(ref.data(), X.data(), d, W.data(), (uint64_t)p);
            std::vector<int64_t> W2((size_t)(2 * d + 3), 7);
            dz::lag_interp_setup_symmetric(got.data(), d, W2.data(), (uint64_t)p);
            for (int64_t i = 0; i < folded; i++)
                ASSERT_EQ(got[(size_t)i], ref[(size_t)i]) << "p=" << p << " d=" << d << " word " << i;
        }
}

// Random images of degree d, the two routes on copies of the same garbage-filled buffers.
TEST(CubicSetupPaths, OnePassTablesEqualMultiEEAThenGcdexS) {
    std::mt19937_64 g(77);
    int failures = 0, successes = 0;
    for (int64_t p : kPrimes)
        for (int n = 2; n <= 6; n++)
            for (int d = 0; d <= 7; d++)
                for (int trial = 0; trial < 6; trial++) {
                    // Six trials give each kind two runs for each shape.
                    const int kind = trial % 3;
                    // kind 0: random; 1: f_0 and f_last share a linear factor; 2: one image
                    // equal to another. (Images below degree d go to the exported pair
                    // itself, which may stop the process on them.)
                    if (d == 0 && kind != 0) continue;
                    std::vector<int64_t> F((size_t)(n * (d + 1)));
                    for (auto &w : F) w = (int64_t)(g() % (uint64_t)p);
                    // A zero top word becomes 1, so that each image has degree exactly d.
                    for (int j = 0; j < n; j++)
                        if (F[(size_t)(j * (d + 1) + d)] == 0) F[(size_t)(j * (d + 1) + d)] = 1;
                    if (kind == 1) {
                        // f_0 = (x - r)*h0, f_last = (x - r)*h1 with random monic-ish h.
                        const int64_t r = (int64_t)(g() % (uint64_t)p);
                        for (int j : {0, n - 1}) {
                            int64_t *f = F.data() + (size_t)(j * (d + 1));
                            std::vector<int64_t> h((size_t)d);
                            for (auto &w : h) w = (int64_t)(g() % (uint64_t)p);
                            // h has degree d - 1 and top coefficient 1, so the product below is
                            // monic of degree d and vanishes at r.
                            h[(size_t)(d - 1)] = 1;
                            // Coefficient i is h[i-1] - r*h[i], with p - r in place of -r to keep
                            // the sum unsigned. With p = 7, r = 2 and h = 3 + x, the words are 15
                            // mod 7 = 1, 8 mod 7 = 1 and 1.
                            for (int i = 0; i <= d; i++) {
                                unsigned __int128 v = 0;
                                if (i >= 1) v += (unsigned __int128)h[(size_t)(i - 1)];
                                if (i < d) v += (unsigned __int128)h[(size_t)i] * (uint64_t)(p - r);
                                f[i] = (int64_t)(v % (uint64_t)p);
                            }
                        }
                    } else if (kind == 2) {
                        for (int i = 0; i <= d; i++) F[(size_t)((n - 1) * (d + 1) + i)] = F[(size_t)i];
                    }
                    const int dE = n * d;
                    // For n = 3 and d = 2, qw = 6 + 2 = 8 and sw = 2 * 7 = 14 words.
                    const int64_t qw = (int64_t)d * n * (n - 1) / 2 + n - 1, sw = (int64_t)(n - 1) * (dE + 1);
                    // W1 serves both reference routines in turn, so it takes the larger of their
                    // needs.
                    const int64_t ww = dz::multi_eea_itch(n, d) > dz::gcdex_s_itch(n, d) ? dz::multi_eea_itch(n, d)
                                                                                          : dz::gcdex_s_itch(n, d);
                    std::vector<int64_t> Q1((size_t)qw, -3), S1((size_t)sw, -3), W1((size_t)ww, -5);
                    std::vector<int64_t> Q2 = Q1, S2 = S1, W2 = W1;
                    std::vector<int> dS1((size_t)n, -9), dS2 = dS1;
                    int r1 = MultiEEA(F.data(), d, n, Q1.data(), W1.data(), p);
                    if (r1 == 0) generateGcdexS(F.data(), n, d, Q1.data(), dE, S1.data(), dS1.data(), W1.data(), p);
                    int r2 = dz::multi_eea_with_s(F.data(), d, n, Q2.data(), dE, S2.data(), dS2.data(), W2.data(), p);
                    ASSERT_EQ(r2, r1) << "p=" << p << " n=" << n << " d=" << d << " trial=" << trial;
                    // Compared before the failure branch: the quotient words must agree even when
                    // the images are not coprime, untouched filler included.
                    ASSERT_EQ(Q2, Q1) << "p=" << p << " n=" << n << " d=" << d << " trial=" << trial;
                    // After a failure generateGcdexS has not run, so S1 and dS1 still hold filler
                    // and there is nothing to compare.
                    if (r1 != 0) {
                        failures++;
                        continue;
                    }
                    successes++;
                    ASSERT_EQ(S2, S1) << "p=" << p << " n=" << n << " d=" << d << " trial=" << trial;
                    for (int i = 0; i + 1 < n; i++) ASSERT_EQ(dS2[(size_t)i], dS1[(size_t)i]);
                }
    // These bounds keep the test from passing with one outcome hardly reached. Only the 800 trials
    // of kind 0 can have coprime images.
    EXPECT_GT(failures, 100);
    EXPECT_GT(successes, 600);
}

TEST(CubicSetupPaths, ShiftWithInverseEqualsShiftY) {
    std::mt19937_64 g(91);
    for (int64_t p : kPrimes)
        for (int dx : {0, 1, 5, 6, 7, 8, 9, 15, 20, 30, 31, 32, 33, 44, 63, 64, 70})
            for (int dy : {0, 1, 2, 7, 20, 33}) {
                // alpha lies in 1..p-1, so the inverse passed below exists.
                const int64_t alpha = 1 + (int64_t)(g() % (uint64_t)(p - 1));
                std::vector<int64_t> A((size_t)((dx + 1) * (dy + 1)));
                for (auto &w : A) w = (int64_t)(g() % (uint64_t)p);
                // B is copied first because shift_y overwrites A in place.
                std::vector<int64_t> B = A, W1((size_t)(32 * (dy + 1)), 3), W2 = W1;
                dz::shift_y(A.data(), dx, dy, alpha, W1.data(), p);
                dz::cubic_shift_rec(B.data(), dx, dy, alpha, modinv64s(alpha, p), W2.data(), p);
                ASSERT_EQ(B, A) << "p=" << p << " dx=" << dx << " dy=" << dy << " alpha=" << alpha;
            }
}

} // namespace
