// ntt_ifma.cpp: the AVX-512 IFMA engine of the transform products (see ntt_ifma.h).
//
// Arithmetic modulo q < 2^50 in Montgomery form with R = 2^52: for a*b < q*2^52,
// m = (a*b mod 2^52)*q^-1 mod 2^52 makes the low 52 bits of a*b and m*q agree, so
// hi52(a*b) - hi52(m*q) + q is a*b/R mod q in (0, 2q); four IFMA instructions per eight
// products. Butterflies keep the lazy ranges [0, 4q) (forward) and [0, 2q) (inverse) as in
// the scalar engine.
#include "internal/cpu.h"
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

typedef dz::MontField<52> F52;
const uint64_t kMask52 = (1ULL << 52) - 1;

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

// v = the forward transform of A[0 .. la - 1], zero up to n.
DZ_TARGET void load_forward52(const F52 &F, const uint64_t *z, uint64_t *v, const int64_t *A, int64_t la, int64_t n) {
    load52(F, v, A, la, n);
    forward52(F, z, v, n, 2 * la <= n);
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
DZ_TARGET void garner52(int k, const uint64_t *X, int64_t n, int64_t count, const uint64_t *qinv,
                        const uint64_t *inv, const uint64_t (*qm)[4], const uint64_t *pp, const Reciprocal1 &rp,
                        int64_t *out) {
    __m512i Q[4], QI[4], IV[4], QM[4][4];
    for (int j = 0; j < k; j++) {
        Q[j] = _mm512_set1_epi64((long long)dz::ntt52::Isa::kSet.primes[j]);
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
#endif

} // namespace

namespace dz {
namespace ntt52 {

#if DZ_IFMA
const VectorLoops<52, 4> Isa::kLoops = {scale52, load_forward52, pointwise_inverse52, garner52};
bool available() { return dz::cpu::avx512ifma(); }
#else
const VectorLoops<52, 4> Isa::kLoops = {}; // no vector code on this build, and no engine is made
bool available() { return false; }
#endif

int primes_needed(int64_t p, int64_t terms) { return primes_for_bits(p, terms, 49, 4); } // each prime is above 2^49.99

} // namespace ntt52
} // namespace dz
