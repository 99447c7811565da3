// modarith.h: plain modular arithmetic for test references, written independently of the
// library's kernels (one 128-bit remainder per operation), for any p below 2^63.
#ifndef DZ_TESTS_SUPPORT_MODARITH_H
#define DZ_TESTS_SUPPORT_MODARITH_H

#include <stdint.h>

namespace dztest {

inline int64_t mulm(int64_t a, int64_t b, int64_t p) {
    return (int64_t)((unsigned __int128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}
inline int64_t addm(int64_t a, int64_t b, int64_t p) {
    return (int64_t)(((unsigned __int128)(uint64_t)a + (uint64_t)b) % (uint64_t)p);
}
inline int64_t subm(int64_t a, int64_t b, int64_t p) { return addm(a, (p - b) % p, p); }
// a^n mod p for n >= 0, by squaring.
inline int64_t powm(int64_t a, int64_t n, int64_t p) {
    int64_t r = 1 % p;
    for (; n > 0; n >>= 1, a = mulm(a, a, p))
        if (n & 1) r = mulm(r, a, p);
    return r;
}
// a^-1 mod a prime p, by Fermat.
inline int64_t invm(int64_t a, int64_t p) { return powm(a, p - 2, p); }

} // namespace dztest

#endif // DZ_TESTS_SUPPORT_MODARITH_H
