// random.h: a test-side random source (independent of the library's generator) and the
// moduli that sit on both sides of the library's thresholds.
#ifndef DZ_TESTS_SUPPORT_RANDOM_H
#define DZ_TESTS_SUPPORT_RANDOM_H

#include <stdint.h>

#include <random>
#include <vector>

namespace dztest {

// Primes on both sides of every threshold: tiny, 2^31 - 1 (narrow accumulator), just above
// 2^31, near 2^50, and near 2^62 and 2^63.
inline const std::vector<int64_t> &test_primes() {
    static const std::vector<int64_t> ps = {
        3, 5, 7, 997, 2147483647LL, 2147483659LL, 1125899906842597LL,
        4611686018427387847LL /* 2^62 - 57 */, 9223372036854775783LL /* 2^63 - 25 */};
    return ps;
}

struct Rng {
    std::mt19937_64 g;
    explicit Rng(uint64_t s = 12345) : g(s) {}
    uint64_t u64() { return g(); }
    // Uniform in [0, n).
    int64_t below(int64_t n) { return (int64_t)(g() % (uint64_t)n); }
    // A uniform residue, with a bias toward the extremes 0, 1 and p - 1.
    int64_t residue(int64_t p) {
        uint64_t c = g() % 16;
        if (c == 0) return p - 1;
        if (c == 1) return 0;
        return below(p);
    }
    // A vector of n uniform residues.
    std::vector<int64_t> vec(int n, int64_t p) {
        std::vector<int64_t> v((size_t)(n > 0 ? n : 0));
        for (auto &x : v) x = below(p);
        return v;
    }
    // A random dense polynomial of degree exactly d (leading entry non-zero), d >= 0.
    std::vector<int64_t> poly(int d, int64_t p) {
        std::vector<int64_t> v = vec(d + 1, p);
        if (d >= 0)
            while (v[(size_t)d] == 0) v[(size_t)d] = below(p);
        return v;
    }
};

} // namespace dztest

#endif // DZ_TESTS_SUPPORT_RANDOM_H
