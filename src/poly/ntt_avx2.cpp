// ntt_avx2.cpp: the AVX2 engine of the transform products (see ntt_avx2.h).
//
// Arithmetic modulo q < 2^30 in Montgomery form with R = 2^32, one residue in the low half
// of each 64-bit lane: for a*b < q*2^32, m = (a*b mod 2^32)*q^-1 mod 2^32 makes the low 32
// bits of a*b and m*q agree, so hi32(a*b) - hi32(m*q) + q is a*b/R mod q in (0, 2q); three
// _mm256_mul_epu32 per four products (each reads only the low halves of its operands, so
// no masking is needed). Butterflies keep the lazy ranges [0, 4q) (forward) and [0, 2q)
// (inverse) as in the scalar engine; 4q < 2^32 keeps every operand within a low half.
#include "internal/cpu.h"
#include "poly/ntt_avx2.h"

#include <stdlib.h>
#include <string.h>

#include "internal/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_AVX2 1
#else
#define DZ_AVX2 0
#endif

using dz::u128;

namespace {

typedef dz::MontField<32> F30;
const uint64_t kMask32 = 0xFFFFFFFFULL;

#if DZ_AVX2
#define DZ_TARGET __attribute__((target("avx2")))

DZ_TARGET inline __m256i vmont(__m256i a, __m256i b, __m256i q, __m256i qinv) {
    const __m256i t = _mm256_mul_epu32(a, b);
    const __m256i m = _mm256_mul_epu32(t, qinv);
    const __m256i mq = _mm256_mul_epu32(m, q);
    return _mm256_add_epi64(_mm256_sub_epi64(_mm256_srli_epi64(t, 32), _mm256_srli_epi64(mq, 32)), q);
}
// x - c when x >= c, else x (x, c < 2^32; the high halves stay zero)
DZ_TARGET inline __m256i vred(__m256i x, __m256i c) { return _mm256_min_epu32(x, _mm256_sub_epi32(x, c)); }

DZ_TARGET inline __m256i vload(const uint64_t *p) { return _mm256_loadu_si256((const __m256i *)p); }
DZ_TARGET inline __m256i vload(const int64_t *p) { return _mm256_loadu_si256((const __m256i *)p); }
DZ_TARGET inline void vstore(uint64_t *p, __m256i x) { _mm256_storeu_si256((__m256i *)p, x); }
DZ_TARGET inline __m256i vset(uint64_t x) { return _mm256_set1_epi64x((long long)x); }

// dst[i] = src[i]*c/R mod q, reduced, for i < h (a multiple of 4).
DZ_TARGET void scale30(const F30 &F, uint64_t *dst, const uint64_t *src, int64_t h, uint64_t c) {
    const __m256i q = vset(F.q), qi = vset(F.qinv), cv = vset(c);
    for (int64_t i = 0; i < h; i += 4) vstore(dst + i, vred(vmont(vload(src + i), cv, q, qi), q));
}

// v[i] = A[i] mod q in [0, 4q) for i < la, zero up to n: with A[i] = h*2^32 + l,
// l*R/R + h*R^2/R (two lazy Montgomery products by R mod q and R^2 mod q).
DZ_TARGET void load30(const F30 &F, uint64_t *v, const int64_t *A, int64_t la, int64_t n) {
    const __m256i q = vset(F.q), qi = vset(F.qinv), c1 = vset(F.r1), c2 = vset(F.r2);
    int64_t i = 0;
    for (; i + 4 <= la; i += 4) {
        const __m256i x = vload(A + i);
        vstore(v + i, _mm256_add_epi64(vmont(x, c1, q, qi), vmont(_mm256_srli_epi64(x, 32), c2, q, qi)));
    }
    for (; i < la; i++) v[i] = F.lazy((uint64_t)A[i] & kMask32, F.r1) + F.lazy((uint64_t)A[i] >> 32, F.r2);
    memset(v + la, 0, (size_t)(n - la) * sizeof(uint64_t));
}

// The forward (Inverse = false) or inverse butterflies of four lanes.
template <bool Inverse>
DZ_TARGET inline void bfly(__m256i &X, __m256i &Y, __m256i w, __m256i q, __m256i q2, __m256i qi) {
    if (Inverse) {
        const __m256i D = _mm256_add_epi64(_mm256_sub_epi64(X, Y), q2);
        X = vred(_mm256_add_epi64(X, Y), q2);
        Y = vmont(w, D, q, qi);
    } else {
        X = vred(X, q2);
        const __m256i T = vmont(w, Y, q, qi);
        Y = _mm256_add_epi64(_mm256_sub_epi64(X, T), q2);
        X = _mm256_add_epi64(X, T);
    }
}

// The stage with half blocks of two entries, eight entries per round: the halves of the
// two blocks gathered by 128-bit lane moves.
template <bool Inverse>
DZ_TARGET void stage2(const uint64_t *z, uint64_t *a, int64_t n, __m256i q, __m256i q2, __m256i qi) {
    for (int64_t b = 0; b < n; b += 8) {
        const __m256i v0 = vload(a + b), v1 = vload(a + b + 4);
        const __m256i w = _mm256_permute4x64_epi64(
            _mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(z + b / 4))), 0x50);
        __m256i X = _mm256_permute2x128_si256(v0, v1, 0x20), Y = _mm256_permute2x128_si256(v0, v1, 0x31);
        bfly<Inverse>(X, Y, w, q, q2, qi);
        vstore(a + b, _mm256_permute2x128_si256(X, Y, 0x20));
        vstore(a + b + 4, _mm256_permute2x128_si256(X, Y, 0x31));
    }
}

// The stage with half blocks of one entry: lanes (0, 4, 2, 6) against (1, 5, 3, 7).
template <bool Inverse>
DZ_TARGET void stage1(const uint64_t *z, uint64_t *a, int64_t n, __m256i q, __m256i q2, __m256i qi) {
    for (int64_t b = 0; b < n; b += 8) {
        const __m256i v0 = vload(a + b), v1 = vload(a + b + 4);
        const __m256i w = _mm256_permute4x64_epi64(vload(z + b / 2), 0xD8);
        __m256i X = _mm256_unpacklo_epi64(v0, v1), Y = _mm256_unpackhi_epi64(v0, v1);
        bfly<Inverse>(X, Y, w, q, q2, qi);
        vstore(a + b, _mm256_unpacklo_epi64(X, Y));
        vstore(a + b + 4, _mm256_unpackhi_epi64(X, Y));
    }
}

// forward30 and inverse30 stay out of line, written out: measured 1-2% faster than inlined
// into their callers, and than with a shared radix-4 block for their two-stage passes.
__attribute__((noinline)) DZ_TARGET void forward30(const F30 &F, const uint64_t *z, uint64_t *a, int64_t n,
                                                   bool top_zero) {
    const __m256i q = vset(F.q), q2 = vset(2 * F.q), qi = vset(F.qinv);
    int64_t len = n / 2, blocks = 1;
    if (top_zero) {
        memcpy(a + n / 2, a, (size_t)(n / 2) * sizeof(uint64_t));
        len >>= 1;
        blocks <<= 1;
    }
    // two stages per pass where they pair up (blocks of four entries len/2 apart)
    for (; len >= 8; len >>= 2, blocks <<= 2) {
        const int64_t h = len / 2;
        for (int64_t i = 0; i < blocks; i++) {
            const __m256i w1 = vset(z[i]), w2 = vset(z[2 * i]), w3 = vset(z[2 * i + 1]);
            uint64_t *b = a + 2 * i * len;
            for (int64_t j = 0; j < h; j += 4) {
                __m256i x0 = vload(b + j), x1 = vload(b + j + h), x2 = vload(b + j + len),
                        x3 = vload(b + j + len + h);
                bfly<false>(x0, x2, w1, q, q2, qi);
                bfly<false>(x1, x3, w1, q, q2, qi);
                bfly<false>(x0, x1, w2, q, q2, qi);
                bfly<false>(x2, x3, w3, q, q2, qi);
                vstore(b + j, x0);
                vstore(b + j + h, x1);
                vstore(b + j + len, x2);
                vstore(b + j + len + h, x3);
            }
        }
    }
    if (len == 4) {
        for (int64_t i = 0; i < blocks; i++) {
            const __m256i w = vset(z[i]);
            uint64_t *x = a + 8 * i;
            __m256i X = vload(x), Y = vload(x + 4);
            bfly<false>(X, Y, w, q, q2, qi);
            vstore(x, X);
            vstore(x + 4, Y);
        }
        len = 2;
    }
    if (len == 2) stage2<false>(z, a, n, q, q2, qi);
    stage1<false>(z, a, n, q, q2, qi);
}

__attribute__((noinline)) DZ_TARGET void inverse30(const F30 &F, const uint64_t *zi, uint64_t *a, int64_t n) {
    const __m256i q = vset(F.q), q2 = vset(2 * F.q), qi = vset(F.qinv);
    stage1<true>(zi, a, n, q, q2, qi);
    stage2<true>(zi, a, n, q, q2, qi);
    int64_t len = 4;
    for (; 4 * len <= n; len <<= 2) {
        const int64_t blocks = n / (4 * len); // of the second stage
        for (int64_t i = 0; i < blocks; i++) {
            const __m256i w1 = vset(zi[2 * i]), w2 = vset(zi[2 * i + 1]), w3 = vset(zi[i]);
            uint64_t *b = a + 4 * i * len;
            for (int64_t j = 0; j < len; j += 4) {
                __m256i x0 = vload(b + j), x1 = vload(b + j + len), x2 = vload(b + j + 2 * len),
                        x3 = vload(b + j + 3 * len);
                bfly<true>(x0, x1, w1, q, q2, qi);
                bfly<true>(x2, x3, w2, q, q2, qi);
                bfly<true>(x0, x2, w3, q, q2, qi);
                bfly<true>(x1, x3, w3, q, q2, qi);
                vstore(b + j, x0);
                vstore(b + j + len, x1);
                vstore(b + j + 2 * len, x2);
                vstore(b + j + 3 * len, x3);
            }
        }
    }
    if (len < n) { // one stage left: a single block of len = n/2
        const __m256i w = vset(zi[0]);
        for (int64_t j = 0; j < len; j += 4) {
            __m256i X = vload(a + j), Y = vload(a + j + len);
            bfly<true>(X, Y, w, q, q2, qi);
            vstore(a + j, X);
            vstore(a + j + len, Y);
        }
    }
}

// v = the forward transform of A[0 .. la - 1], zero up to n.
DZ_TARGET void load_forward30(const F30 &F, const uint64_t *z, uint64_t *v, const int64_t *A, int64_t la, int64_t n) {
    load30(F, v, A, la, n);
    forward30(F, z, v, n, 2 * la <= n);
}

// x = (x*y)*s / R^2 for x, y in [0, 4q) (x first reduced to [0, q)), then the inverse
// transform and the reduction to [0, q).
DZ_TARGET void pointwise_inverse30(const F30 &F, const uint64_t *zi, uint64_t *x, const uint64_t *y, uint64_t s,
                                   int64_t n) {
    const __m256i q = vset(F.q), q2 = vset(2 * F.q), qi = vset(F.qinv), sv = vset(s);
    for (int64_t i = 0; i < n; i += 4) {
        const __m256i X = vred(vred(vload(x + i), q2), q);
        vstore(x + i, vmont(sv, vmont(X, vload(y + i), q, qi), q, qi));
    }
    inverse30(F, zi, x, n);
    for (int64_t i = 0; i < n; i += 4) vstore(x + i, vred(vload(x + i), q));
}

// Garner's digits of eight entries at a time: t_j = ((r_j - (t_0 + t_1 q_0 + ...)) mod q_j)
// * (q_0 ... q_(j-1))^-1 mod q_j, then the sum of t_j * (q_0 ... q_(j-1) mod p) mod p in
// scalar code. X holds K vectors of n residues; inv and qm are the Montgomery constants.
// K is a template argument so that the loops over the primes unroll and the digits stay
// in registers.
template <int K>
DZ_TARGET void garner30(const uint64_t *X, int64_t n, int64_t count, const uint64_t *qinv, const uint64_t *inv,
                        const uint64_t (*qm)[6], const uint64_t *pp, const Reciprocal1 &rp, int64_t *out) {
    __m256i Q[K], QI[K], IV[K], QM[K][K];
    for (int j = 0; j < K; j++) {
        Q[j] = vset(dz::ntt30::Isa::kSet.primes[j]);
        QI[j] = vset(qinv[j]);
        IV[j] = vset(inv[j]);
        for (int i = 0; i < j; i++) QM[j][i] = vset(qm[j][i]);
    }
    // two independent groups of four per round (n is a multiple of 8), for the overlap of
    // their chains of dependent products
    alignas(32) uint64_t t[K][8];
    for (int64_t b = 0; b < count; b += 8) {
        __m256i T[K], S[K];
        T[0] = vload(X + b);
        S[0] = vload(X + b + 4);
        for (int j = 1; j < K; j++) {
            __m256i u = vred(T[j - 1], Q[j]), v = vred(S[j - 1], Q[j]);
            for (int i = j - 2; i >= 0; i--) {
                u = vred(_mm256_add_epi64(vred(vmont(u, QM[j][i], Q[j], QI[j]), Q[j]), vred(T[i], Q[j])), Q[j]);
                v = vred(_mm256_add_epi64(vred(vmont(v, QM[j][i], Q[j], QI[j]), Q[j]), vred(S[i], Q[j])), Q[j]);
            }
            const __m256i r = vload(X + (int64_t)j * n + b), rs = vload(X + (int64_t)j * n + b + 4);
            const __m256i d = vred(_mm256_add_epi64(_mm256_sub_epi64(r, u), Q[j]), Q[j]);
            const __m256i ds = vred(_mm256_add_epi64(_mm256_sub_epi64(rs, v), Q[j]), Q[j]);
            T[j] = vred(vmont(d, IV[j], Q[j], QI[j]), Q[j]);
            S[j] = vred(vmont(ds, IV[j], Q[j], QI[j]), Q[j]);
        }
        for (int j = 0; j < K; j++) {
            _mm256_store_si256((__m256i *)t[j], T[j]);
            _mm256_store_si256((__m256i *)(t[j] + 4), S[j]);
        }
        const int64_t e = count - b < 8 ? count - b : 8;
        for (int64_t l = 0; l < e; l++) {
            u128 v = t[0][l];
            for (int j = 1; j < K; j++) v += (u128)t[j][l] * pp[j];
            out[b + l] = dz::rec_reduce128_any((uint64_t)(v >> 64), (uint64_t)v, rp);
        }
    }
}

DZ_TARGET void garner30_k(int k, const uint64_t *X, int64_t n, int64_t count, const uint64_t *qinv,
                          const uint64_t *inv, const uint64_t (*qm)[6], const uint64_t *pp, const Reciprocal1 &rp,
                          int64_t *out) {
    switch (k) {
    case 1: garner30<1>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    case 2: garner30<2>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    case 3: garner30<3>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    case 4: garner30<4>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    case 5: garner30<5>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    default: garner30<6>(X, n, count, qinv, inv, qm, pp, rp, out); break;
    }
}

#endif

} // namespace

namespace dz {
namespace ntt30 {

#if DZ_AVX2
const VectorLoops<32, 6> Isa::kLoops = {scale30, load_forward30, pointwise_inverse30, garner30_k};
bool available() { return dz::cpu::avx2(); }
#else
const VectorLoops<32, 6> Isa::kLoops = {}; // no vector code on this build, and no engine is made
bool available() { return false; }
#endif

int primes_needed(int64_t p, int64_t terms) { return primes_for_bits(p, terms, 29, 6); } // each prime is above 2^29.9

} // namespace ntt30
} // namespace dz
