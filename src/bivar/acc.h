// acc.h: the three-word accumulator of the interpolation and evaluation loops: a 128-bit
// sum of products of residues and a count of its overflows, so that no correction is
// needed on the way for any modulus below 2^63 and any length.
#ifndef DZ_BIVAR_ACC_H
#define DZ_BIVAR_ACC_H

#include "internal/kernels.h"

namespace dz {

struct CarryAcc {
    u128 s = 0;
    uint64_t t = 0; // the value is t*2^128 + s

    inline void add(int64_t a, int64_t b) { t += __builtin_add_overflow(s, (u128)(uint64_t)a * (uint64_t)b, &s); }
    inline void merge(const CarryAcc &o) { t += o.t + __builtin_add_overflow(s, o.s, &s); }
    // The residue of the value. Every overflow takes at least four products (each below
    // 2^126), so t stays far below 2^64, but it may reach a small p.
    inline int64_t reduce(uint64_t p, const Reciprocal1 &r) const {
        uint64_t tt = t >= p ? (uint64_t)rec_reduce128(0, t, r) : t;
        uint64_t h = (uint64_t)rec_reduce128(tt, (uint64_t)(s >> 64), r);
        return rec_reduce128(h, (uint64_t)s, r);
    }
};

} // namespace dz

#endif // DZ_BIVAR_ACC_H
