// test_gcd_alloc.cpp: the Euclidean routines run in the caller's arrays and workspace and
// take nothing from the heap, also when a step multiplies long quotients and cofactors.
//
// The program counts the calls of malloc (forwarded to the C library's own allocator);
// under the address sanitizer, which owns malloc, only the results are checked.
#include <gtest/gtest.h>

#include <stddef.h>

#include <vector>

#include "dizida2.h"
#include "poly/naive_poly.h"
#include "poly/itch.h"
#include "support/random.h"

#if defined(__SANITIZE_ADDRESS__)
#define DZ_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DZ_COUNT_MALLOC 0
#endif
#endif
#ifndef DZ_COUNT_MALLOC
#define DZ_COUNT_MALLOC 1
#endif

static long g_mallocs = 0; // stays 0 when not counted

#if DZ_COUNT_MALLOC
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
}
extern "C" void *malloc(size_t n) {
    ++g_mallocs;
    return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
    ++g_mallocs;
    return __libc_calloc(n, m);
}
extern "C" void *realloc(void *q, size_t n) {
    ++g_mallocs;
    return __libc_realloc(q, n);
}
extern "C" void free(void *q) { __libc_free(q); }
#endif

using naive::Poly;

namespace {

// A pair whose remainder sequence runs through the given quotients (top step first) and
// ends in a random remainder of degree d_last: r_{i-1} = q_i*r_i + r_{i+1}.
std::pair<Poly, Poly> from_quotients(dztest::Rng &rng, const std::vector<int> &dq, int d_last, int d_prev,
                                     int64_t p) {
    Poly lo = rng.poly(d_last, p), hi = rng.poly(d_prev, p);
    for (int i = (int)dq.size() - 1; i >= 0; i--) {
        Poly next = naive::add(naive::mul(rng.poly(dq[(size_t)i], p), hi, p), lo, p);
        lo = hi;
        hi = next;
    }
    return {hi, lo};
}

// Heap calls made by every Euclidean routine on A, B (fresh copies each time).
long heap_calls(const Poly &A, const Poly &B, int64_t p) {
    const int dA = naive::deg(A), dB = naive::deg(B), m = (dA > dB ? dA : dB) + 1;
    std::vector<int64_t> a(A), b(B), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1), W((size_t)dz::gcdext_itch(dA, dB, true, true));
    int dG, dS, dT;
    long calls = 0;
    long before = g_mallocs;
    polgcdext64s(a.data(), b.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), p);
    calls += g_mallocs - before;
    // and the results are right
    Poly g = naive::take(G.data(), dG), s = naive::take(S.data(), dS), t = naive::take(T.data(), dT);
    EXPECT_EQ(g, naive::gcd(A, B, p));
    EXPECT_EQ(naive::add(naive::mul(s, A, p), naive::mul(t, B, p), p), g);
    a = A;
    b = B;
    before = g_mallocs;
    polgcd64s(a.data(), b.data(), dA, dB, p);
    calls += g_mallocs - before;
    if (dA < dB) {
        std::vector<int64_t> Gi((size_t)dB + 1), Si((size_t)dB + 1), Wi((size_t)(dA + 2 * dB + 3));
        before = g_mallocs;
        polmodinv64s(A.data(), B.data(), dA, dB, Gi.data(), Si.data(), Wi.data(), p);
        calls += g_mallocs - before;
    }
    return calls;
}

} // namespace

TEST(GcdHeap, NothingIsAllocated) {
    // The results are checked in every build; the count only where malloc is ours.
    dztest::Rng rng(31);
    // Long cofactors times short quotients (p = 3: quotients of degree 2 are common).
    Poly A = rng.poly(760, 3), B = rng.poly(700, 3);
    EXPECT_EQ(heap_calls(A, B, 3), 0);
    EXPECT_EQ(heap_calls(B, A, 3), 0);
    // Long quotients times long cofactors, for narrow and wide moduli (above the crossovers
    // of the fast products, and for p <= 2^31 - 1 both factors above 512 entries).
    struct Case {
        int64_t p;
        int n;
    } cases[] = {{2147483647LL, 330}, {997, 530}, {9223372036854775783LL, 60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "p=" << c.p << " n=" << c.n);
        auto pr = from_quotients(rng, {1, c.n, c.n, 1}, 3, c.n + 5, c.p);
        EXPECT_EQ(heap_calls(pr.first, pr.second, c.p), 0);
        EXPECT_EQ(heap_calls(pr.second, pr.first, c.p), 0);
    }
#if !DZ_COUNT_MALLOC
    GTEST_SKIP() << "results checked; malloc belongs to the sanitizer, so the calls were not counted";
#endif
}
