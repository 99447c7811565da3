// residue.cpp: arithmetic on residues modulo p, the one-word reciprocal, powers and
// inverses, and the small integer helpers used for degree bookkeeping.
#include "internal/fatal.h"
#include "internal/kernels.h"

using dz::u128;

namespace dz {

// a^n mod p by squaring, with mul(x, y) the product of two residues: a < 0 is taken as
// a + p, n = 0 gives 1, n < 0 gives 1, n = 1 gives a (as it is, not reduced).
template <class Mul> int64_t pow_by_squaring(int64_t a, int64_t n, int64_t p, Mul mul) {
    if (n == 0) return 1;
    if (a < 0) a += p;
    if (n == 1) return a;
    if (n < 0) return 1;
    int64_t r = 1;
    do {
        if (n & 1) r = mul(r, a);
        a = mul(a, a);
        n >>= 1;
    } while (n != 0);
    return r;
}

} // namespace dz

extern "C" {

int64_t add64s(int64_t a, int64_t b, int64_t p) { return dz::add_mod(a, b, p); }

int64_t sub64s(int64_t a, int64_t b, int64_t p) { return dz::sub_mod(a, b, p); }

int64_t neg64s(int64_t a, int64_t p) { return dz::neg_mod(a, p); }

int64_t mul64s(int64_t a, int64_t b, int64_t p) { return dz::mul_mod_hw(a, b, p); }

int64_t mod64s(int64_t a, int64_t p) {
    if (a <= -p || a >= p) a %= p;
    return a < 0 ? a + p : a;
}

int64_t modinv64s(int64_t a, int64_t m) {
    if (m == 0) return a == 1 ? 1 : 0;
    int64_t x = a, y = m, fx = 1, fy = 0;
    for (;;) {
        int64_t q = x / y, r = x - q * y;
        if (r == 0) break;
        int64_t f = fx - q * fy;
        x = y;
        y = r;
        fx = fy;
        fy = f;
    }
    if (y != 1) return 0;
    return fy < 0 ? fy + m : fy;
}

int64_t powmod64s(int64_t a, int64_t n, int64_t p) {
    return dz::pow_by_squaring(a, n, p, [p](int64_t x, int64_t y) { return dz::mul_mod_hw(x, y, p); });
}

int64_t powmodP64s(int64_t a, int64_t n, int64_t p, Reciprocal1 pinv) {
    return dz::pow_by_squaring(a, n, p, [&pinv](int64_t x, int64_t y) { return dz::mulrec(x, y, pinv); });
}

Reciprocal1 recip1(int64_t p) {
    if (p == 0) dz::fatal("division by zero");
    uint64_t d = (uint64_t)p;
    uint64_t shift = (uint64_t)__builtin_clzll(d);
    uint64_t d0 = d << shift;
    u128 num = ((u128)(~d0) << 64) | ~(uint64_t)0;
    Reciprocal1 r;
    r.shift = shift;
    r.v = (uint64_t)(num / d0);
    r.d0 = d0;
    r.d1 = d0;
    return r;
}

int64_t mulrec64(int64_t a, int64_t b, Reciprocal1 pinv) { return dz::mulrec(a, b, pinv); }

int64_t muladd64s(int64_t a, int64_t b, int64_t c, int64_t p, Reciprocal1 pinv) {
    return dz::add_mod(dz::mulrec(a, b, pinv), c, p);
}

int64_t rand64s(int64_t n) {
    uint64_t x1 = mult * seed;
    uint64_t x2 = mult * x1;
    seed = x2;
    int64_t w = (int64_t)(((x1 >> 32) << 31) | (x2 >> 32));
    return w % n;
}

int min32s(int a, int b) { return a < b ? a : b; }

int max32s(int a, int b) { return a > b ? a : b; }

int log2N(int64_t n) {
    // An unsigned doubling reaches 2^63, above every signed n, without overflowing.
    int k = 0;
    uint64_t t = 1;
    while (n > 0 && t < (uint64_t)n) {
        t <<= 1;
        ++k;
    }
    return k;
}

int64_t ceil2(int64_t n) {
    if ((n & 1) == 0) return n / 2;
    return n == 1 ? 0 : n / 2 + 1;
}

} // extern "C"
