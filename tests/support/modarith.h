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

} // namespace dztest

#endif // DZ_TESTS_SUPPORT_MODARITH_H
