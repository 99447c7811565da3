// ntt_ifma.cpp: the AVX-512 IFMA engine of the transform products (see ntt_ifma.h).
//
// Arithmetic modulo q < 2^50 in Montgomery form with R = 2^52: for a*b < q*2^52,
// m = (a*b mod 2^52)*q^-1 mod 2^52 makes the low 52 bits of a*b and m*q agree, so
// hi52(a*b) - hi52(m*q) + q is a*b/R mod q in (0, 2q); four IFMA instructions per eight
// products. Butterflies keep the lazy ranges [0, 4q) (forward) and [0, 2q) (inverse) as in
// the scalar engine.
#include "poly/ntt_ifma.h"

#include <stdlib.h>
#include <string.h>

#include "internal/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_IFMA 1
#else
#define DZ_IFMA 0
#endif

using dz::u128;

namespace {

const uint64_t kPrimes52[4] = {1125844072267777ULL, 1125818302464001ULL, 1125809712529409ULL, 1125629323902977ULL};
const uint64_t kRoots52[4] = {786008014450235ULL, 147641925747491ULL, 981578757977294ULL, 471535527357524ULL};
const int kLogMax52 = 32; // the roots have order 2^32
const uint64_t kMask52 = (1ULL << 52) - 1;

// Scalar Montgomery arithmetic modulo one 50-bit prime.
struct F52 {
    uint64_t q = 3, qinv = 0, r1 = 0, r2 = 0; // q^-1 mod 2^52, R mod q, R^2 mod q

    explicit F52(uint64_t q_ = 3) : q(q_), qinv(dz::word_inverse(q_) & kMask52) {
        r1 = (uint64_t)(((u128)1 << 52) % q);
        r2 = (uint64_t)(((u128)r1 * r1) % q);
    }
    // a*b/R mod q in (0, 2q) for a*b < q*2^52.
    inline uint64_t lazy(uint64_t a, uint64_t b) const {
        const u128 t = (u128)a * b;
        const uint64_t m = (((uint64_t)t & kMask52) * qinv) & kMask52;
        return (uint64_t)(t >> 52) - (uint64_t)(((u128)m * q) >> 52) + q;
    }
    inline uint64_t mul(uint64_t a, uint64_t b) const {
        const uint64_t r = lazy(a, b);
        return r >= q ? r - q : r;
    }
    uint64_t to_mont(uint64_t x) const { return mul(x % q, r2); }
    uint64_t pow(uint64_t x, uint64_t e) const {
        uint64_t r = r1;
        for (; e; e >>= 1, x = mul(x, x))
            if (e & 1) r = mul(r, x);
        return r;
    }
    uint64_t inv(uint64_t x) const { return pow(x, q - 2); }
};

// a*b/R mod q in [0, q) for a*b < q*2^52, with the constants passed in.
inline uint64_t mul52(uint64_t a, uint64_t b, uint64_t q, uint64_t qinv) {
    const u128 t = (u128)a * b;
    const uint64_t m = (((uint64_t)t & kMask52) * qinv) & kMask52;
    const uint64_t r = (uint64_t)(t >> 52) - (uint64_t)(((u128)m * q) >> 52) + q;
    return r >= q ? r - q : r;
}

#if DZ_IFMA
#define DZ_TARGET __attribute__((target("avx512f,avx512ifma")))

DZ_TARGET inline __m512i vmont(__m512i a, __m512i b, __m512i q, __m512i qinv) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lo = _mm512_madd52lo_epu64(zero, a, b);
    const __m512i hi = _mm512_madd52hi_epu64(zero, a, b);
    const __m512i m = _mm512_madd52lo_epu64(zero, lo, qinv);
    const __m512i mh = _mm512_madd52hi_epu64(zero, m, q);
    return _mm512_add_epi64(_mm512_sub_epi64(hi, mh), q);
}
// x - c when x >= c (unsigned), else x
DZ_TARGET inline __m512i vred(__m512i x, __m512i c) {
    return _mm512_mask_sub_epi64(x, _mm512_cmpge_epu64_mask(x, c), x, c);
}

// dst[i] = src[i]*c/R mod q, reduced, for i < h (a multiple of 8).
DZ_TARGET void scale52(const F52 &F, uint64_t *dst, const uint64_t *src, int64_t h, uint64_t c) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), qi = _mm512_set1_epi64((long long)F.qinv),
                  cv = _mm512_set1_epi64((long long)c);
    for (int64_t i = 0; i < h; i += 8)
        _mm512_storeu_si512(dst + i, vred(vmont(_mm512_loadu_si512(src + i), cv, q, qi), q));
}

// v[i] = A[i] mod q in [0, 4q) for i < la, zero up to n: with A[i] = h*2^52 + l,
// l*R/R + h*R^2/R (two lazy Montgomery products by R mod q and R^2 mod q).
DZ_TARGET void load52(const F52 &F, uint64_t *v, const int64_t *A, int64_t la, int64_t n) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), qi = _mm512_set1_epi64((long long)F.qinv),
                  c1 = _mm512_set1_epi64((long long)F.r1), c2 = _mm512_set1_epi64((long long)F.r2),
                  m52 = _mm512_set1_epi64((long long)kMask52);
    int64_t i = 0;
    for (; i + 8 <= la; i += 8) {
        const __m512i x = _mm512_loadu_si512(A + i);
        const __m512i lo = vmont(_mm512_and_si512(x, m52), c1, q, qi), hi = vmont(_mm512_maskz_srli_epi64(0xFF, x, 52), c2, q, qi);
        _mm512_storeu_si512(v + i, _mm512_add_epi64(lo, hi));
    }
    for (; i < la; i++) v[i] = F.lazy((uint64_t)A[i] & kMask52, F.r1) + F.lazy((uint64_t)A[i] >> 52, F.r2);
    memset(v + la, 0, (size_t)(n - la) * sizeof(uint64_t));
}

// The stages with half blocks of L = 4, 2, 1 entries, sixteen entries per round: the x and
// y halves gathered into one vector each (the twiddle of lane k is z[i0 + k/L]), the
// butterflies, and the entries put back in place.
struct SmallStage {
    __m512i gx, gy, px, py, wi; // gather x, gather y, put back (two halves), twiddle spread
};
DZ_TARGET inline SmallStage small_stage(int L) {
    SmallStage S;
    long long gx[8], gy[8], p0[8], p1[8], wi[8];
    for (int k = 0; k < 8; k++) {
        const int e = (k / L) * 2 * L + k % L; // entry of lane k of x within the sixteen
        gx[k] = e;
        gy[k] = e + L;
        wi[k] = k / L;
    }
    // entry e (0..15) comes from lane k of x (idx k) or of y (idx 8 + k)
    for (int e = 0; e < 16; e++) {
        const int blk = e / (2 * L), off = e % (2 * L);
        const long long src = off < L ? blk * L + off : 8 + blk * L + off - L;
        (e < 8 ? p0[e] : p1[e - 8]) = src;
    }
    S.gx = _mm512_loadu_si512(gx);
    S.gy = _mm512_loadu_si512(gy);
    S.px = _mm512_loadu_si512(p0);
    S.py = _mm512_loadu_si512(p1);
    S.wi = _mm512_loadu_si512(wi);
    return S;
}

// One small stage of the forward (Inverse = false) or inverse transform over n >= 16 entries.
template <bool Inverse>
DZ_TARGET void small_stages(const F52 &F, const uint64_t *z, uint64_t *a, int64_t n, int L) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), q2 = _mm512_set1_epi64((long long)(2 * F.q)),
                  qi = _mm512_set1_epi64((long long)F.qinv);
    const SmallStage S = small_stage(L);
    for (int64_t b = 0; b < n; b += 16) {
        const __m512i v0 = _mm512_loadu_si512(a + b), v1 = _mm512_loadu_si512(a + b + 8);
        const __m512i w = _mm512_maskz_permutexvar_epi64(0xFF, S.wi, _mm512_loadu_si512(z + b / (2 * L)));
        __m512i X = _mm512_permutex2var_epi64(v0, S.gx, v1), Y = _mm512_permutex2var_epi64(v0, S.gy, v1);
        if (Inverse) {
            const __m512i D = _mm512_add_epi64(_mm512_sub_epi64(X, Y), q2);
            X = vred(_mm512_add_epi64(X, Y), q2);
            Y = vmont(w, D, q, qi);
        } else {
            X = vred(X, q2);
            const __m512i T = vmont(w, Y, q, qi);
            Y = _mm512_add_epi64(_mm512_sub_epi64(X, T), q2);
            X = _mm512_add_epi64(X, T);
        }
        _mm512_storeu_si512(a + b, _mm512_permutex2var_epi64(X, S.px, Y));
        _mm512_storeu_si512(a + b + 8, _mm512_permutex2var_epi64(X, S.py, Y));
    }
}

DZ_TARGET void forward52(const F52 &F, const uint64_t *z, uint64_t *a, int64_t n, bool top_zero) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), q2 = _mm512_set1_epi64((long long)(2 * F.q)),
                  qi = _mm512_set1_epi64((long long)F.qinv);
    int64_t len = n / 2, blocks = 1;
    if (top_zero) {
        memcpy(a + n / 2, a, (size_t)(n / 2) * sizeof(uint64_t));
        len >>= 1;
        blocks <<= 1;
    }
    for (; len >= 8; len >>= 1, blocks <<= 1)
        for (int64_t i = 0; i < blocks; i++) {
            const __m512i w = _mm512_set1_epi64((long long)z[i]);
            uint64_t *x = a + 2 * i * len, *y = x + len;
            for (int64_t j = 0; j < len; j += 8) {
                const __m512i X = vred(_mm512_loadu_si512(x + j), q2);
                const __m512i T = vmont(w, _mm512_loadu_si512(y + j), q, qi);
                _mm512_storeu_si512(x + j, _mm512_add_epi64(X, T));
                _mm512_storeu_si512(y + j, _mm512_add_epi64(_mm512_sub_epi64(X, T), q2));
            }
        }
    for (; len >= 1; len >>= 1, blocks <<= 1) small_stages<false>(F, z, a, n, (int)len);
}

DZ_TARGET void inverse52(const F52 &F, const uint64_t *zi, uint64_t *a, int64_t n) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), q2 = _mm512_set1_epi64((long long)(2 * F.q)),
                  qi = _mm512_set1_epi64((long long)F.qinv);
    int64_t len = 1, blocks = n / 2;
    for (; len < n && len < 8; len <<= 1, blocks >>= 1) small_stages<true>(F, zi, a, n, (int)len);
    for (; len < n; len <<= 1, blocks >>= 1)
        for (int64_t i = 0; i < blocks; i++) {
            const __m512i w = _mm512_set1_epi64((long long)zi[i]);
            uint64_t *x = a + 2 * i * len, *y = x + len;
            for (int64_t j = 0; j < len; j += 8) {
                const __m512i X = _mm512_loadu_si512(x + j), Y = _mm512_loadu_si512(y + j);
                _mm512_storeu_si512(x + j, vred(_mm512_add_epi64(X, Y), q2));
                _mm512_storeu_si512(y + j, vmont(w, _mm512_add_epi64(_mm512_sub_epi64(X, Y), q2), q, qi));
            }
        }
}

// x = (x*y)*s / R^2 for x, y in [0, 4q) (x first reduced to [0, q)), then the inverse
// transform and the reduction to [0, q).
DZ_TARGET void pointwise_inverse52(const F52 &F, const uint64_t *zi, uint64_t *x, const uint64_t *y, uint64_t s,
                                   int64_t n) {
    const __m512i q = _mm512_set1_epi64((long long)F.q), q2 = _mm512_set1_epi64((long long)(2 * F.q)),
                  qi = _mm512_set1_epi64((long long)F.qinv), sv = _mm512_set1_epi64((long long)s);
    for (int64_t i = 0; i < n; i += 8) {
        const __m512i X = vred(vred(_mm512_loadu_si512(x + i), q2), q);
        _mm512_storeu_si512(x + i, vmont(sv, vmont(X, _mm512_loadu_si512(y + i), q, qi), q, qi));
    }
    inverse52(F, zi, x, n);
    for (int64_t i = 0; i < n; i += 8) _mm512_storeu_si512(x + i, vred(_mm512_loadu_si512(x + i), q));
}

// Garner's digits of eight entries at a time: t_j = ((r_j - (t_0 + t_1 q_0 + ...)) mod q_j)
// * (q_0 ... q_(j-1))^-1 mod q_j, then the sum of t_j * (q_0 ... q_(j-1) mod p) mod p in
// scalar code. X holds k vectors of n residues; inv and qm are the Montgomery constants.
DZ_TARGET void garner52(const uint64_t *X, int64_t n, int k, int64_t count, const uint64_t *qinv,
                        const uint64_t *inv, const uint64_t (*qm)[4], const uint64_t *pp, const Reciprocal1 &rp,
                        int64_t *out) {
    __m512i Q[4], QI[4], IV[4], QM[4][4];
    for (int j = 0; j < k; j++) {
        Q[j] = _mm512_set1_epi64((long long)kPrimes52[j]);
        QI[j] = _mm512_set1_epi64((long long)qinv[j]);
        IV[j] = _mm512_set1_epi64((long long)inv[j]);
        for (int i = 0; i < j; i++) QM[j][i] = _mm512_set1_epi64((long long)qm[j][i]);
    }
    alignas(64) uint64_t t[4][8];
    for (int64_t b = 0; b < count; b += 8) {
        __m512i T[4];
        T[0] = _mm512_loadu_si512(X + b);
        for (int j = 1; j < k; j++) {
            __m512i u = vred(T[j - 1], Q[j]);
            for (int i = j - 2; i >= 0; i--)
                u = vred(_mm512_add_epi64(vred(vmont(u, QM[j][i], Q[j], QI[j]), Q[j]), vred(T[i], Q[j])), Q[j]);
            const __m512i r = _mm512_loadu_si512(X + (int64_t)j * n + b);
            const __m512i d = vred(_mm512_add_epi64(_mm512_sub_epi64(r, u), Q[j]), Q[j]);
            T[j] = vred(vmont(d, IV[j], Q[j], QI[j]), Q[j]);
        }
        for (int j = 0; j < k; j++) _mm512_store_si512(t[j], T[j]);
        const int64_t e = count - b < 8 ? count - b : 8;
        for (int64_t l = 0; l < e; l++) {
            u128 v = t[0][l];
            for (int j = 1; j < k; j++) v += (u128)t[j][l] * pp[j];
            out[b + l] = dz::rec_reduce128_any((uint64_t)(v >> 64), (uint64_t)v, rp);
        }
    }
}
// Twiddles z[i] = w^brv(i), zi[i] = w^-brv(i), i < n/2 (as in the scalar engine).
DZ_TARGET void twiddles52(const F52 &F, uint64_t root, int64_t n, uint64_t *z, uint64_t *zi) {
    int lg = 0;
    while (((int64_t)1 << lg) < n) lg++;
    uint64_t w = F.to_mont(root);
    for (int i = lg; i < kLogMax52; i++) w = F.mul(w, w);
    uint64_t pw[kLogMax52], pwi[kLogMax52];
    pw[0] = w;
    pwi[0] = F.inv(w);
    for (int j = 1; j < lg; j++) {
        pw[j] = F.mul(pw[j - 1], pw[j - 1]);
        pwi[j] = F.mul(pwi[j - 1], pwi[j - 1]);
    }
    z[0] = zi[0] = F.r1;
    for (int t = 0; ((int64_t)2 << t) <= n / 2; t++) {
        const int64_t h = (int64_t)1 << t;
        if (h >= 8) {
            scale52(F, z + h, z, h, pw[lg - 2 - t]);
            scale52(F, zi + h, zi, h, pwi[lg - 2 - t]);
            continue;
        }
        for (int64_t i = 0; i < h; i++) {
            z[h + i] = F.mul(z[i], pw[lg - 2 - t]);
            zi[h + i] = F.mul(zi[i], pwi[lg - 2 - t]);
        }
    }
}

#endif

} // namespace

namespace dz {
namespace ntt52 {

bool available() {
#if DZ_IFMA
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
#else
    return false;
#endif
}

int primes_needed(int64_t p, int64_t terms) {
    int bits = 0;
    for (uint64_t x = (uint64_t)(p - 1); x; x >>= 1) bits += 2;
    for (uint64_t x = (uint64_t)terms; x; x >>= 1) bits++;
    for (int k = 1; k <= 4; k++)
        if (bits <= 49 * k) return k; // each prime is above 2^49.99
    return 0;
}

Engine::Engine(int64_t p, int k_, int64_t n_) : k(k_), n(n_), p_(p), rp_(recip1(p)) {
    mem_ = (uint64_t *)array((int64_t)k * 3 * n);
    X = mem_ + (int64_t)k * n;
    Y = mem_ + (int64_t)k * 2 * n;
    for (int j = 0; j < k; j++) {
        const F52 F(kPrimes52[j]);
        qinv_[j] = F.qinv;
        z_[j] = mem_ + (int64_t)j * n;
        zi_[j] = z_[j] + n / 2;
#if DZ_IFMA
        twiddles52(F, kRoots52[j], n, z_[j], zi_[j]);
#endif
        scale_[j] = F.mul(F.inv(F.to_mont((uint64_t)n)), F.r2); // n^-1 * R^2
        // Garner: the product of the earlier primes mod q_j, and its inverse
        uint64_t prod = F.r1;
        for (int i = 0; i < j; i++) {
            qm_[j][i] = F.to_mont(kPrimes52[i]);
            prod = F.mul(prod, qm_[j][i]);
        }
        inv_[j] = j > 0 ? F.inv(prod) : 0;
        uint64_t pp = 1 % (uint64_t)p;
        for (int i = 0; i < j; i++) pp = (uint64_t)(((u128)pp * (kPrimes52[i] % (uint64_t)p)) % (uint64_t)p);
        pp_[j] = pp;
    }
}

Engine::~Engine() { free(mem_); }

void Engine::load_forward(uint64_t *V, const int64_t *A, int64_t la) const {
#if DZ_IFMA
    for (int j = 0; j < k; j++) {
        uint64_t *v = V + (int64_t)j * n;
        const F52 F(kPrimes52[j]);
        load52(F, v, A, la, n);
        forward52(F, z_[j], v, n, 2 * la <= n);
    }
#else
    (void)V, (void)A, (void)la;
#endif
}

void Engine::multiply_inverse(const uint64_t *Yv) {
#if DZ_IFMA
    for (int j = 0; j < k; j++)
        pointwise_inverse52(F52(kPrimes52[j]), zi_[j], X + (int64_t)j * n, Yv + (int64_t)j * n, scale_[j], n);
#else
    (void)Yv;
#endif
}

void Engine::residues(int64_t count, int64_t *out) const {
#if DZ_IFMA
    garner52(X, n, k, count, qinv_, inv_, qm_, pp_, rp_, out);
#else
    for (int64_t i = 0; i < count; i++) out[i] = residue(i);
#endif
}

int64_t Engine::residue(int64_t i) const {
    // Garner's mixed radix digits t_j, then sum t_j * (q_0 ... q_(j-1)) mod p.
    uint64_t t[4];
    t[0] = X[i];
    u128 v = t[0];
    for (int j = 1; j < k; j++) {
        const uint64_t q = kPrimes52[j], qinv = qinv_[j];
        // u = t_0 + t_1 q_0 + ... + t_(j-1) q_0 ... q_(j-2) mod q_j, by Horner
        uint64_t u = t[j - 1] >= q ? t[j - 1] - q : t[j - 1];
        for (int i = j - 2; i >= 0; i--) {
            const uint64_t ti = t[i] >= q ? t[i] - q : t[i];
            u = mul52(u, qm_[j][i], q, qinv) + ti;
            u -= u >= q ? q : 0;
        }
        const uint64_t r = X[(int64_t)j * n + i];
        t[j] = mul52(r >= u ? r - u : r + q - u, inv_[j], q, qinv);
        v += (u128)t[j] * pp_[j];
    }
    return dz::rec_reduce128_any((uint64_t)(v >> 64), (uint64_t)v, rp_);
}

} // namespace ntt52
} // namespace dz
