// Tests of the Taylor shift in y (altDiv2), poladdFast, fastPolyMult and convol64s against
// naive references.
#include <gtest/gtest.h>

#include "lift/lift_support.h"
#include "lift/kernels/products.h"
#include "support/random.h"

using namespace lifttest;

namespace {

const int64_t kP63 = 9223372036854775783LL; // 2^63 - 25
const int64_t kP62 = 4611686018427387847LL; // 2^62 - 57

TEST(AltDiv2, SmallExample) {
    // y = (y - 2) + 2 modulo 7.
    Vec A = {0, 1};
    altDiv2(A.data(), 0, 1, 2, nullptr, 7);
    EXPECT_EQ(A, (Vec{2, 1}));
}

TEST(AltDiv2, ZeroDegreeInYLeavesA) {
    dztest::Rng rng(3);
    Vec A = rng.vec(40, 101), B = A;
    altDiv2(A.data(), 39, 0, 5, nullptr, 101);
    EXPECT_EQ(A, B);
}

// Every block shape: in place (dx < 32), one full block and a remainder, exact multiples.
TEST(AltDiv2, EqualsColumnShiftForAllBlockShapes) {
    dztest::Rng rng(11);
    for (int64_t p : std::vector<int64_t>{101, 2147483647LL, kP62, kP63})
        for (int dx : {0, 31, 32, 33, 63, 64, 100})
            for (int dy : {1, 2, 7, 20}) {
                int64_t alpha = 1 + rng.below(p - 1);
                Vec A = rng.vec((dx + 1) * (dy + 1), p), R = A;
                shift_columns(R.data(), dx, dy, alpha, p);
                // The workspace is used only when the rows are blocked.
                Vec W(dx >= 32 ? (size_t)dz::shift_y_itch(dy) : 0, 77);
                altDiv2(A.data(), dx, dy, alpha, W.empty() ? nullptr : W.data(), p);
                ASSERT_EQ(A, R) << "p=" << p << " dx=" << dx << " dy=" << dy;
            }
}

TEST(PolAddFast, AddsInPlace) {
    Vec A = {1, 6, 3}, B = {6, 6, 0};
    poladdFast(A.data(), B.data(), A.data(), 2, 7);
    EXPECT_EQ(A, (Vec{0, 5, 3}));
    poladdFast(A.data(), B.data(), A.data(), -1, 7); // nothing
    EXPECT_EQ(A, (Vec{0, 5, 3}));
}

// fastPolyMult against a per-term product, for degrees beyond the 128-bit limit of an
// unreduced sum (p near 2^63 and all coefficients p - 1 included).
TEST(FastPolyMult, MatchesNaiveForAnyModulusAndLength) {
    dztest::Rng rng(5);
    for (int64_t p : dztest::test_primes())
        for (int da : {0, 1, 3, 4, 15, 16, 17, 50, 120})
            for (int db : {0, 2, 15, 16, 64}) {
                for (int allmax = 0; allmax < 2; allmax++) {
                    Vec a = allmax ? Vec(da + 1, p - 1) : rng.vec(da + 1, p);
                    Vec b = allmax ? Vec(db + 1, p - 1) : rng.vec(db + 1, p);
                    Vec c0 = rng.vec(da + db + 1, p);
                    Vec c(c0);
                    c.push_back(12345); // beyond dA + dB: untouched
                    EXPECT_EQ(fastPolyMult(a.data(), b.data(), c.data(), da, db, p), 0);
                    Vec prod = mul(a, b, p);
                    for (int k = 0; k <= da + db; k++) ASSERT_EQ(c[k], addm(c0[k], prod[k], p)) << p << " " << da << " " << db;
                    EXPECT_EQ(c.back(), 12345);
                }
            }
}

TEST(FastPolyMult, AccumulatesAndIgnoresEmptyOperands) {
    dztest::Rng rng(6);
    int64_t p = kP63;
    Vec a = rng.vec(30, p), b = rng.vec(20, p);
    Vec c(49, 0);
    fastPolyMult(a.data(), b.data(), c.data(), 29, 19, p);
    fastPolyMult(a.data(), b.data(), c.data(), 29, 19, p);
    Vec prod = mul(a, b, p);
    for (int k = 0; k < 49; k++) EXPECT_EQ(c[k], addm(prod[k], prod[k], p));
    Vec d(3, 4);
    fastPolyMult(a.data(), b.data(), d.data(), -1, 2, p);
    EXPECT_EQ(d, Vec(3, 4));
}

TEST(Convol64s, BothModesGiveTheExactSum) {
    dztest::Rng rng(7);
    // 2^50 - 27 and 2^50 + 55 are primes on both sides of the threshold.
    for (int64_t p : std::vector<int64_t>{3, 2147483647LL, (1LL << 50) - 27, (1LL << 50) + 55, kP62, kP63}) {
        for (int len : {1, 2, 3, 4, 5, 7, 8, 100, 1001}) {
            for (int allmax = 0; allmax < 2; allmax++) {
                Vec a = allmax ? Vec(len, p - 1) : rng.vec(len, p);
                Vec b = allmax ? Vec(len, p - 1) : rng.vec(len, p);
                int64_t k = len - 1;
                for (int lo : {0, len / 3}) {
                    int64_t want = 0;
                    for (int i = lo; i < len; i++) want = addm(want, mulm(a[i], b[k - i], p), p);
                    ASSERT_EQ(convol64s(a.data(), b.data(), lo, len - 1, k, p), want) << p << " " << len;
                    ASSERT_EQ(dz::convol_rec(a.data(), b.data(), lo, len - 1, k, p, recip1(p)), want);
                }
            }
        }
    }
    Vec z = {5};
    EXPECT_EQ(convol64s(z.data(), z.data(), 1, 0, 0, 7), 0);
}

} // namespace

// The internal sum-of-products kernel of the liftings (direct and Karatsuba sums) against
// per-term products, with operands long enough for several splitting levels.
#include "internal/thresholds.h"
#include "lift/kernels/products.h"

namespace {

// The crossovers of the Karatsuba sums: the measured ones (kmin = 0), or others as the sweep
// of the crossovers sets them; the words must not depend on them.
void check_product_sums(int kmin, int kterms, const std::vector<int> &das, uint64_t seed) {
    dztest::Rng rng(seed);
    for (int64_t p : std::vector<int64_t>{101, 2147483647LL, kP62, kP63})
        for (int da : das)
            for (int nt : {1, 2, 7}) {
                std::vector<Vec> as, bs;
                std::vector<dz::ProductTerm> terms;
                int dC = 0;
                for (int t = 0; t < nt; t++) {
                    int a_deg = t == 0 ? da : (int)rng.below(da + 1) - (t == 2 ? 1 : 0);
                    int b_deg = (int)rng.below(3 * da + 5);
                    as.push_back(a_deg >= 0 ? rng.vec(a_deg + 1, p) : Vec{});
                    bs.push_back(rng.vec(b_deg + 1, p));
                    if (t == 1 && p == kP63) std::fill(as.back().begin(), as.back().end(), p - 1);
                    dC = std::max(dC, a_deg + b_deg);
                }
                for (int t = 0; t < nt; t++)
                    terms.push_back(dz::ProductTerm{as[t].empty() ? nullptr : as[t].data(), bs[t].data(), (int)as[t].size() - 1,
                                                    (int)bs[t].size() - 1});
                Vec C0 = rng.vec(dC + 1, p), C(C0);
                C.push_back(4242);
                if (kmin == 0)
                    dz::product_sum_acc(terms.data(), nt, C.data(), dC, p, recip1(p));
                else
                    dz::product_sum_acc_at(terms.data(), nt, C.data(), dC, p, recip1(p), kmin, kterms);
                Vec want(C0);
                for (int t = 0; t < nt; t++) {
                    Vec pr = mul(as[t], bs[t], p);
                    for (size_t k = 0; k < pr.size(); k++) want[k] = addm(want[k], pr[k], p);
                }
                want.push_back(4242);
                ASSERT_EQ(C, want) << "p=" << p << " da=" << da << " nt=" << nt << " kmin=" << kmin;
            }
}

TEST(ProductSum, MatchesNaiveSumsOfProducts) {
    namespace th = dz::thresholds;
    check_product_sums(0, 0,
                       {0, 5, th::kKaraSumMin - 1, th::kKaraSumMin, th::kKaraSumTerms - 1, th::kKaraSumTerms,
                        th::kKaraSumTerms + 2, 2 * th::kKaraSumTerms - 1, 2 * th::kKaraSumTerms, 101, 200},
                       8);
}

TEST(ProductSum, AnyKaratsubaCrossoverGivesTheSameWords) {
    for (int kmin : {2, 3, 7})
        for (int kterms : {1, 4, 30}) check_product_sums(kmin, kterms, {0, 1, 2, 6, 17, 40}, 20 + kmin * kterms);
}

} // namespace

#include <sys/resource.h>

#include "support/child.h"

#if defined(__SANITIZE_ADDRESS__)
#define DZ_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DZ_TEST_ASAN 1
#endif
#endif

namespace {

// The scratch of the Karatsuba sums comes from the library's allocator: exhausted memory
// ends the process with the line "out of memory" and status 1 (the address space of the
// child is capped far below what these operands would take).
TEST(ProductSum, ExhaustedMemoryEndsWithTheLibraryLine) {
#ifdef DZ_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap allows";
#else
    dztest::ChildResult r = dztest::run_in_child([] {
        struct rlimit lim = {(rlim_t)1 << 30, (rlim_t)1 << 30};
        setrlimit(RLIMIT_AS, &lim);
        int64_t one = 1;
        dz::ProductTerm t{&one, &one, 1 << 28, 0};
        dz::product_sum_acc(&t, 1, &one, 1 << 28, 101, recip1(101));
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "out of memory\n");
#endif
}

} // namespace
