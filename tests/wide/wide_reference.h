// wide_reference.h: the 256-bit product of two 128-bit numbers on 32-bit digits, written
// independently of the library's words, for the wide-integer tests.
#ifndef DZ_TESTS_WIDE_REFERENCE_H
#define DZ_TESTS_WIDE_REFERENCE_H

#include <stdint.h>

#include <array>

namespace widetest {

typedef unsigned __int128 u128;
typedef std::array<uint64_t, 4> W4;

// a*b, least significant word first.
inline W4 ref_mul(u128 a, u128 b) {
    uint32_t x[8] = {0}, da[4], db[4];
    for (int i = 0; i < 4; ++i) da[i] = (uint32_t)(a >> (32 * i)), db[i] = (uint32_t)(b >> (32 * i));
    for (int i = 0; i < 4; ++i) {
        uint64_t c = 0;
        for (int j = 0; j < 4; ++j) {
            uint64_t t = (uint64_t)da[i] * db[j] + x[i + j] + c;
            x[i + j] = (uint32_t)t;
            c = t >> 32;
        }
        x[i + 4] = (uint32_t)c;
    }
    W4 r;
    for (int i = 0; i < 4; ++i) r[(size_t)i] = ((uint64_t)x[2 * i + 1] << 32) | x[2 * i];
    return r;
}

} // namespace widetest

#endif // DZ_TESTS_WIDE_REFERENCE_H
