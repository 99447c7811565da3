// ntt_engine.h: what the engines of the transform products share.
//
//  - MontField<Bits>: scalar Montgomery arithmetic modulo a transform prime q with R =
//    2^Bits (64 for the scalar engine, ntt.cpp; 52 and 32 for the vector engines);
//  - make_twiddles: the twiddle tables of one transform length;
//  - transform_bits: the size of the coefficients of a product, for the number of primes;
//  - VectorEngine<Isa>: the vector engine over a description of its instruction set
//    (ntt_ifma.h, ntt_avx2.h): the primes, the Garner constants, the scalar Garner step and
//    the driver of the transforms, the vector loops themselves in the engine's source.
//
// Internal to src/poly.
#ifndef DZ_POLY_NTT_ENGINE_H
#define DZ_POLY_NTT_ENGINE_H

#include <stdint.h>
#include <stdlib.h>

#include "dizida2.h"
#include "internal/kernels.h"

namespace dz {

// Arithmetic modulo q < 2^(Bits - 2) in Montgomery form with R = 2^Bits.
template <int Bits>
struct MontField {
    static_assert(Bits == 32 || Bits == 52 || Bits == 64, "a word, or the lanes of the vector engines");
    static constexpr uint64_t kMask = Bits == 64 ? ~(uint64_t)0 : ((uint64_t)1 << (Bits % 64)) - 1;

    uint64_t q = 3, qinv = 0, r1 = 0, r2 = 0; // qinv = q^-1 mod R; R mod q; R^2 mod q

    explicit MontField(uint64_t q_ = 3) : q(q_), qinv(dz::word_inverse(q_) & kMask) {
        if constexpr (Bits <= 32) {
            r1 = ((uint64_t)1 << Bits) % q;
            r2 = (r1 * r1) % q;
        } else {
            r1 = (uint64_t)(((u128)1 << Bits) % q);
            r2 = (uint64_t)(((u128)r1 * r1) % q);
        }
    }
    // a*b/R mod q, in (0, 2q), for a*b < q*R (for instance a < q and b < 4q): the low Bits
    // bits of a*b and m*q agree, so the difference of the high parts is exact. The
    // constants are passed by value so that they stay in registers across the stores of the
    // loops that call it.
    static inline uint64_t mont_lazy(uint64_t a, uint64_t b, uint64_t q, uint64_t qinv) {
        if constexpr (Bits <= 32) {
            const uint64_t t = a * b;
            const uint64_t m = ((t & kMask) * qinv) & kMask;
            return (t >> Bits) - ((m * q) >> Bits) + q;
        } else {
            const u128 t = (u128)a * b;
            const uint64_t m = (((uint64_t)t & kMask) * qinv) & kMask;
            return (uint64_t)(t >> Bits) - (uint64_t)(((u128)m * q) >> Bits) + q;
        }
    }
    // The same in [0, q).
    static inline uint64_t mont_mul(uint64_t a, uint64_t b, uint64_t q, uint64_t qinv) {
        const uint64_t r = mont_lazy(a, b, q, qinv);
        return r >= q ? r - q : r;
    }
    inline uint64_t lazy(uint64_t a, uint64_t b) const { return mont_lazy(a, b, q, qinv); }
    inline uint64_t mul(uint64_t a, uint64_t b) const { return mont_mul(a, b, q, qinv); }
    // The Montgomery form x*R mod q of any x < R (x need not be reduced).
    uint64_t to_mont(uint64_t x) const { return mul(x, r2); }
    // x^e for x in Montgomery form (the result too).
    uint64_t pow(uint64_t x, uint64_t e) const {
        uint64_t r = r1;
        for (; e; e >>= 1, x = mul(x, x))
            if (e & 1) r = mul(r, x);
        return r;
    }
    // x^-1 for x in Montgomery form (the result too).
    uint64_t inv(uint64_t x) const { return pow(x, q - 2); }
};

// The twiddles of a transform of length n (a power of two >= 2), Montgomery form: z[i] =
// w^brv(i), zi[i] = w^-brv(i) for i < n/2, w of order n (root has order 2^log_max) and brv
// the reversal of log2(n/2) bits. Filled by doubling: brv(2^t + i) = brv(i) + n/4 / 2^t;
// the doublings of `lanes` entries or more by scale(dst, src, h, c), dst[i] = src[i]*c/R
// mod q for i < h (the vector loop of an engine), the shorter ones here.
template <class Field, class Scale>
void make_twiddles(const Field &F, uint64_t root, int log_max, int64_t n, uint64_t *z, uint64_t *zi, int64_t lanes,
                   Scale scale) {
    int lg = 0;
    while (((int64_t)1 << lg) < n) lg++;
    uint64_t w = F.to_mont(root % F.q);
    for (int i = lg; i < log_max; i++) w = F.mul(w, w);
    // pw[j] = w^(2^j), for the constants of the doubling
    uint64_t pw[64], pwi[64];
    pw[0] = w;
    pwi[0] = F.inv(w);
    for (int j = 1; j < lg; j++) {
        pw[j] = F.mul(pw[j - 1], pw[j - 1]);
        pwi[j] = F.mul(pwi[j - 1], pwi[j - 1]);
    }
    z[0] = zi[0] = F.r1;
    for (int t = 0; ((int64_t)2 << t) <= n / 2; t++) {
        const int64_t h = (int64_t)1 << t;
        const uint64_t c = pw[lg - 2 - t], ci = pwi[lg - 2 - t];
        if (h >= lanes) {
            scale(z + h, z, h, c);
            scale(zi + h, zi, h, ci);
            continue;
        }
        for (int64_t i = 0; i < h; i++) {
            z[h + i] = F.mul(z[i], c);
            zi[h + i] = F.mul(zi[i], ci);
        }
    }
}

// The bits of the largest coefficient of a product of `terms` products of residues below p,
// rounded up: twice the bits of p - 1 plus those of terms.
static inline int transform_bits(int64_t p, int64_t terms) {
    int bits = 0;
    for (uint64_t x = (uint64_t)(p - 1); x; x >>= 1) bits += 2;
    for (uint64_t x = (uint64_t)terms; x; x >>= 1) bits++;
    return bits;
}

// The number of primes above 2^prime_bits, at most max_primes, whose product exceeds every
// coefficient of a product of `terms` products of residues below p; 0 when max_primes are
// not enough.
static inline int primes_for_bits(int64_t p, int64_t terms, int prime_bits, int max_primes) {
    const int bits = transform_bits(p, terms);
    for (int k = 1; k <= max_primes; k++)
        if (bits <= prime_bits * k) return k;
    return 0;
}

// The primes of a vector engine: the lanes hold residues mod q < 2^(bits - 2) in Montgomery
// form with R = 2^bits, `lanes` to a vector; the roots have order 2^log_max.
template <int MaxPrimes>
struct VectorPrimes {
    int bits, lanes, log_max;
    uint64_t primes[MaxPrimes], roots[MaxPrimes];
};

// The vector loops of an engine (in its source), for the field F of one prime:
//   scale: dst[i] = src[i]*c/R mod q, reduced, for i < h (a multiple of the lanes);
//   load_forward: v = the forward transform of A[0 .. la - 1], zero up to n;
//   pointwise_inverse: x = the inverse transform of x*y*s/R^2, entries reduced;
//   garner: out[i] = the residue mod p of entry i of the k vectors of X, for i < count
//   (the same words as VectorEngine::residue).
// All null where the build has no vector code (the engine's available() is then false).
template <int Bits, int MaxPrimes>
struct VectorLoops {
    typedef MontField<Bits> Field;
    void (*scale)(const Field &F, uint64_t *dst, const uint64_t *src, int64_t h, uint64_t c);
    void (*load_forward)(const Field &F, const uint64_t *z, uint64_t *v, const int64_t *A, int64_t la, int64_t n);
    void (*pointwise_inverse)(const Field &F, const uint64_t *zi, uint64_t *x, const uint64_t *y, uint64_t s,
                              int64_t n);
    void (*garner)(int k, const uint64_t *X, int64_t n, int64_t count, const uint64_t *qinv, const uint64_t *inv,
                   const uint64_t (*qm)[MaxPrimes], const uint64_t *pp, const Reciprocal1 &rp, int64_t *out);
};

// The transforms of length n (a power of two) modulo the first k primes of an engine (k at
// most its number of primes), with the working vectors X and Y (k*n words each); the
// interface of the scalar engine. Isa::kSet is the engine's VectorPrimes, Isa::kLoops its
// VectorLoops.
template <class Isa>
struct VectorEngine {
    static constexpr int K = sizeof(Isa::kSet.primes) / sizeof(uint64_t);
    typedef MontField<Isa::kSet.bits> Field;

    int k;
    int64_t n;
    uint64_t *X, *Y;

    VectorEngine(int64_t p, int k_, int64_t n_) : k(k_), n(n_), rp_(recip1(p)) {
        mem_ = (uint64_t *)array((int64_t)k * 3 * n);
        X = mem_ + (int64_t)k * n;
        Y = mem_ + (int64_t)k * 2 * n;
        for (int j = 0; j < k; j++) {
            const Field F(Isa::kSet.primes[j]);
            qinv_[j] = F.qinv;
            z_[j] = mem_ + (int64_t)j * n;
            zi_[j] = z_[j] + n / 2;
            make_twiddles(F, Isa::kSet.roots[j], Isa::kSet.log_max, n, z_[j], zi_[j], Isa::kSet.lanes,
                          [&F](uint64_t *dst, const uint64_t *src, int64_t h, uint64_t c) {
                              Isa::kLoops.scale(F, dst, src, h, c);
                          });
            scale_[j] = F.mul(F.inv(F.to_mont((uint64_t)n)), F.r2); // n^-1 * R^2
            // Garner: the product of the earlier primes mod q_j, and its inverse
            uint64_t prod = F.r1;
            for (int i = 0; i < j; i++) {
                qm_[j][i] = F.to_mont(Isa::kSet.primes[i]);
                prod = F.mul(prod, qm_[j][i]);
            }
            inv_[j] = j > 0 ? F.inv(prod) : 0;
            uint64_t pp = 1 % (uint64_t)p;
            for (int i = 0; i < j; i++) pp = (uint64_t)(((u128)pp * (Isa::kSet.primes[i] % (uint64_t)p)) % (uint64_t)p);
            pp_[j] = pp;
        }
    }
    ~VectorEngine() { free(mem_); }
    VectorEngine(const VectorEngine &) = delete;
    VectorEngine &operator=(const VectorEngine &) = delete;

    // V_j = transform of A[0 .. la - 1] (la <= n) modulo prime j, for every j.
    void load_forward(uint64_t *V, const int64_t *A, int64_t la) const {
        for (int j = 0; j < k; j++)
            Isa::kLoops.load_forward(Field(Isa::kSet.primes[j]), z_[j], V + (int64_t)j * n, A, la, n);
    }
    // X = inverse transform of X*Y / n (Y may be X), entries reduced.
    void multiply_inverse(const uint64_t *Yv) {
        for (int j = 0; j < k; j++)
            Isa::kLoops.pointwise_inverse(Field(Isa::kSet.primes[j]), zi_[j], X + (int64_t)j * n, Yv + (int64_t)j * n,
                                          scale_[j], n);
    }
    // The residue mod p of entry i of the product in X: Garner's mixed radix digits t_j,
    // then the sum of t_j * (q_0 ... q_(j-1)) mod p.
    int64_t residue(int64_t i) const {
        uint64_t t[K];
        t[0] = X[i];
        u128 v = t[0];
        for (int j = 1; j < k; j++) {
            const uint64_t q = Isa::kSet.primes[j], qinv = qinv_[j];
            // u = t_0 + t_1 q_0 + ... + t_(j-1) q_0 ... q_(j-2) mod q_j, by Horner
            uint64_t u = t[j - 1] >= q ? t[j - 1] - q : t[j - 1];
            for (int i = j - 2; i >= 0; i--) {
                const uint64_t ti = t[i] >= q ? t[i] - q : t[i];
                u = Field::mont_mul(u, qm_[j][i], q, qinv) + ti;
                u -= u >= q ? q : 0;
            }
            const uint64_t r = X[(int64_t)j * n + i];
            t[j] = Field::mont_mul(r >= u ? r - u : r + q - u, inv_[j], q, qinv);
            v += (u128)t[j] * pp_[j];
        }
        return dz::rec_reduce128_any((uint64_t)(v >> 64), (uint64_t)v, rp_);
    }
    // out[i] = residue(i) for i < count, by the vector loops.
    void residues(int64_t count, int64_t *out) const {
        Isa::kLoops.garner(k, X, n, count, qinv_, inv_, qm_, pp_, rp_, out);
    }

  private:
    Reciprocal1 rp_;
    uint64_t *mem_;
    uint64_t *z_[K], *zi_[K], scale_[K];
    uint64_t qinv_[K]; // q_j^-1 mod R
    // Garner constants: inv_[j] = (q_0 ... q_(j-1))^-1 mod q_j and qm_[j][i] = q_i mod q_j
    // (Montgomery form), pp_[j] = q_0 ... q_(j-1) mod p.
    uint64_t inv_[K], qm_[K][K], pp_[K];
};

} // namespace dz

#endif // DZ_POLY_NTT_ENGINE_H
