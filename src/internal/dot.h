// dot.h: forward dot products of residues, sum A[t]*B[t] for t = 0 .. d, reduced once:
// the plain 128-bit sum for sums that cannot reach 2^128, the exact three-word form for any
// p < 2^63 and any length, and the same sums on the
// 52-bit multiply-adds of AVX-512 IFMA (compiled for that target alone; the caller checks
// the processor with have_ifma()). Every form returns the residue of the exact sum, so
// they give the same words. Internal to the library.
#ifndef DZ_INTERNAL_DOT_H
#define DZ_INTERNAL_DOT_H

#include <stdint.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_DOT_IFMA 1
#endif

#include "internal/accumulators.h"
#include "internal/arith.h"
#include "internal/cpu.h"

namespace dz {

// The exact sum on two three-word accumulators taking alternate products (independent
// carry chains), no correction on the way.
static inline int64_t dot_carry(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    CarryAcc a0, a1;
    int i = 0;
    for (; i + 1 <= d; i += 2) {
        a0.add_interleaved(A[i], B[i]);
        a1.add_interleaved(A[i + 1], B[i + 1]);
    }
    if (i <= d) a0.add_interleaved(A[i], B[i]);
    a0.merge(a1);
    return a0.reduce(p, r);
}

// The sum in 128 bits with no reduction on the way, for (d + 1)*(p - 1)^2 < 2^128
// (sum_fits_128); three running sums keep consecutive carries independent.
static inline int64_t dot_exact(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    ExactAcc128 s0, s1, s2;
    int i = 0;
    for (; i + 2 <= d; i += 3) {
        s0.add(A[i], B[i]);
        s1.add(A[i + 1], B[i + 1]);
        s2.add(A[i + 2], B[i + 2]);
    }
    for (; i <= d; i++) s0.add(A[i], B[i]);
    s0.merge(s1);
    s0.merge(s2);
    return s0.reduce(p, r);
}

#ifdef DZ_DOT_IFMA

// Whether the processor has the 52-bit multiply-adds (checked once).
static inline bool have_ifma() {
    return dz::cpu::avx512ifma();
}

// Terms of one IFMA run: every lane's seven sums stay below 2^59 and the three combined
// sums over the eight lanes below 2^64.
const int kDot52Run = 1024;

// 2^104 mod p, the weight of the third sum of dot52_run.
static inline int64_t dot52_weight(uint64_t p, const Reciprocal1 &r) {
    uint64_t h = (uint64_t)1 << 40; // 2^104 = 2^40 * 2^64
    if (h >= p) h = (uint64_t)rec_reduce64(h, r);
    return rec_reduce128(h, 0, r);
}

// The sum of the eight lanes (the masked forms of the intrinsics: the plain ones start from
// an undefined register, which this compiler warns about).
__attribute__((target("avx512f,avx512ifma"))) static inline uint64_t dot52_lanes(__m512i v) {
    const __m256i q =
        _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, v, 0), _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
    const __m128i d = _mm_add_epi64(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
    return (uint64_t)_mm_cvtsi128_si64(d) + (uint64_t)_mm_extract_epi64(d, 1);
}

// The seven multiply-adds of one product of split words into the sums x0 .. x6 (see
// dot52_run): a, b the words (their low 52 bits), a1, b1 their high parts.
#define DZ_DOT52_MADD(x, a, a1, b, b1)                                                                                 \
    do {                                                                                                               \
        x##0 = _mm512_madd52lo_epu64(x##0, a, b);                                                                      \
        x##1 = _mm512_madd52hi_epu64(x##1, a, b);                                                                      \
        x##2 = _mm512_madd52lo_epu64(x##2, a, b1);                                                                     \
        x##3 = _mm512_madd52lo_epu64(x##3, a1, b);                                                                     \
        x##4 = _mm512_madd52hi_epu64(x##4, a, b1);                                                                     \
        x##5 = _mm512_madd52hi_epu64(x##5, a1, b);                                                                     \
        x##6 = _mm512_madd52lo_epu64(x##6, a1, b1);                                                                    \
    } while (0)

// The exact sum over t < len <= kDot52Run of A[t]*B[t] (Rev false) or of A[t]*B[-t] (Rev
// true) as h0 + h1*2^52 + h2*2^104. Each word splits as a0 + a1*2^52 (a1 < 2^11; the
// multiply-adds read the low 52 bits themselves), so A*B = lo(a0 b0) + 2^52 (hi(a0 b0) +
// lo(a0 b1) + lo(a1 b0)) + 2^104 (hi(a0 b1) + hi(a1 b0) + a1 b1), each part below 2^52;
// seven sums keep the chains of multiply-adds independent.
template <bool Rev>
__attribute__((target("avx512f,avx512ifma"))) static inline void dot52_run(const int64_t *A, const int64_t *B, int len,
                                                                           uint64_t h[3]) {
    const __m512i Z = _mm512_setzero_si512(), rev = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i s0 = Z, s1 = Z, s2 = Z, s3 = Z, s4 = Z, s5 = Z, s6 = Z;
#define DZ_DOT52_ADD(va, vb)                                                                                           \
    do {                                                                                                               \
        const __m512i a_ = (va), b_ = (vb);                                                                            \
        const __m512i a1_ = _mm512_maskz_srli_epi64(0xFF, a_, 52), b1_ = _mm512_maskz_srli_epi64(0xFF, b_, 52);        \
        DZ_DOT52_MADD(s, a_, a1_, b_, b1_);                                                                            \
    } while (0)
    int t = 0;
    for (; t + 8 <= len; t += 8) {
        const __m512i a = _mm512_loadu_si512((const void *)(A + t));
        if (Rev) // B[-t - 7 .. -t], lanes reversed
            DZ_DOT52_ADD(a, _mm512_maskz_permutexvar_epi64(0xFF, rev, _mm512_loadu_si512((const void *)(B - t - 7))));
        else
            DZ_DOT52_ADD(a, _mm512_loadu_si512((const void *)(B + t)));
    }
    if (t < len) { // the last words, the lanes beyond them zero (masked lanes are not read)
        const int rest = len - t;
        const __mmask8 k = (__mmask8)((1u << rest) - 1);
        const __m512i a = _mm512_maskz_loadu_epi64(k, A + t);
        if (Rev)
            DZ_DOT52_ADD(a, _mm512_maskz_permutexvar_epi64(
                                0xFF, rev, _mm512_maskz_loadu_epi64((__mmask8)(k << (8 - rest)), B - t - 7)));
        else
            DZ_DOT52_ADD(a, _mm512_maskz_loadu_epi64(k, B + t));
    }
#undef DZ_DOT52_ADD
    h[0] = dot52_lanes(s0);
    h[1] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(s1, s2), s3));
    h[2] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(s4, s5), s6));
}

// The residue of h0 + h1*2^52 + h2*2^104: h0 + h1*2^52 < 2^117 and h2*(2^104 mod p) < 2^127,
// so the sum stays below 2^128.
static inline int64_t dot52_reduce(const uint64_t h[3], uint64_t p, const Reciprocal1 &r, int64_t w104) {
    const u128 s = (u128)h[0] + ((u128)h[1] << 52) + (u128)h[2] * (uint64_t)w104;
    WideAcc acc;
    acc.h = (uint64_t)(s >> 64);
    acc.l = (uint64_t)s;
    return acc.reduce_rec(p, r);
}

// The residue of sum A[t]*B[t] for t = 0 .. d (any d, any p < 2^63); w104 = dot52_weight(p, r).
__attribute__((target("avx512f,avx512ifma"))) static inline int64_t
dot52(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r, int64_t w104) {
    int64_t res = 0;
    for (int t0 = 0; t0 <= d; t0 += kDot52Run) {
        uint64_t h[3];
        dot52_run<false>(A + t0, B + t0, d + 1 - t0 < kDot52Run ? d + 1 - t0 : kDot52Run, h);
        res = add_mod(res, dot52_reduce(h, p, r, w104), (int64_t)p);
    }
    return res;
}

// The residue of sum A[t]*B[-t] for t = 0 .. d, the reversed form (a convolution sum).
__attribute__((target("avx512f,avx512ifma"))) static inline int64_t
dot52_rev(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r, int64_t w104) {
    int64_t res = 0;
    for (int t0 = 0; t0 <= d; t0 += kDot52Run) {
        uint64_t h[3];
        dot52_run<true>(A + t0, B - t0, d + 1 - t0 < kDot52Run ? d + 1 - t0 : kDot52Run, h);
        res = add_mod(res, dot52_reduce(h, p, r, w104), (int64_t)p);
    }
    return res;
}

// Eight neighbouring coefficients of a product at once, one a lane: out[l] = (sum_i A[i] *
// B[t0 + l - i]) mod p over 0 <= i <= dA and 0 <= t0 + l - i <= dB, for l < lanes <= 8. Each
// A[i] meets eight words of B, loaded with the lanes outside B masked off (not read); no
// sums across lanes, each lane reduced at the end of every run of i.
__attribute__((target("avx512f,avx512ifma"))) static inline void
dot52_product_block(const int64_t *A, int dA, const int64_t *B, int dB, int t0, int lanes, uint64_t p,
                    const Reciprocal1 &r, int64_t w104, int64_t *out) {
    const __m512i Z = _mm512_setzero_si512();
    const int i0 = t0 - dB > 0 ? t0 - dB : 0, i1 = t0 + lanes - 1 < dA ? t0 + lanes - 1 : dA;
    const unsigned all = lanes >= 8 ? 0xFFu : (1u << lanes) - 1;
    for (int l = 0; l < lanes; l++) out[l] = 0;
    for (int c0 = i0; c0 <= i1; c0 += kDot52Run) {
        const int c1 = i1 - c0 + 1 < kDot52Run ? i1 : c0 + kDot52Run - 1;
        __m512i s0 = Z, s1 = Z, s2 = Z, s3 = Z, s4 = Z, s5 = Z, s6 = Z;
        for (int i = c0; i <= c1; i++) {
            // Lane l reads B[t0 + l - i]: from l >= i - t0 up to l <= dB - t0 + i.
            const int lo = i - t0, hi = dB - t0 + i;
            unsigned k = all;
            if (lo > 0) k &= 0xFFu << lo;
            if (hi < 7) k &= hi >= 0 ? (1u << (hi + 1)) - 1 : 0u;
            const __m512i b = _mm512_maskz_loadu_epi64((__mmask8)k, B + (t0 - i));
            const __m512i a = _mm512_set1_epi64(A[i]), a1 = _mm512_set1_epi64((int64_t)((uint64_t)A[i] >> 52));
            const __m512i b1 = _mm512_maskz_srli_epi64(0xFF, b, 52);
            DZ_DOT52_MADD(s, a, a1, b, b1);
        }
        uint64_t h0[8], h1[8], h2[8];
        _mm512_storeu_si512((void *)h0, s0);
        _mm512_storeu_si512((void *)h1, _mm512_add_epi64(_mm512_add_epi64(s1, s2), s3));
        _mm512_storeu_si512((void *)h2, _mm512_add_epi64(_mm512_add_epi64(s4, s5), s6));
        for (int l = 0; l < lanes; l++) {
            const uint64_t h[3] = {h0[l], h1[l], h2[l]};
            out[l] = add_mod(out[l], dot52_reduce(h, p, r, w104), (int64_t)p);
        }
    }
}

// The even and odd parts of a row r of degree d at the powers w: E = sum r[2i]*w[i] and
// O = sum r[2i+1]*w[i] (residues), both from one pass over r: sixteen words a turn split
// into their even and odd lanes, each lane pair against the same eight powers.
__attribute__((target("avx512f,avx512ifma"))) static inline void dot52_even_odd(const int64_t *r, int d,
                                                                                const int64_t *w, uint64_t p,
                                                                                const Reciprocal1 &pr, int64_t w104,
                                                                                int64_t &E, int64_t &O) {
    const __m512i Z = _mm512_setzero_si512();
    const __m512i ie = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), io = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const int pairs = d / 2 + 1; // powers in use: w[0 .. d/2]
    int64_t e = 0, o = 0;
    for (int i0 = 0; i0 < pairs; i0 += kDot52Run) {
        const int end = pairs - i0 < kDot52Run ? pairs : i0 + kDot52Run;
        __m512i s0 = Z, s1 = Z, s2 = Z, s3 = Z, s4 = Z, s5 = Z, s6 = Z;
        __m512i t0 = Z, t1 = Z, t2 = Z, t3 = Z, t4 = Z, t5 = Z, t6 = Z;
        for (int i = i0; i < end; i += 8) {
            // Words 2i .. 2i + 15 of r (those up to d), powers i .. i + 7 (those below end).
            const int words = d + 1 - 2 * i, lanes = end - i;
            const __mmask8 klo = words >= 8 ? (__mmask8)0xFF : (__mmask8)((1u << words) - 1);
            const __mmask8 khi = words >= 16  ? (__mmask8)0xFF
                                 : words <= 8 ? (__mmask8)0
                                              : (__mmask8)((1u << (words - 8)) - 1);
            const __mmask8 kw = lanes >= 8 ? (__mmask8)0xFF : (__mmask8)((1u << lanes) - 1);
            const __m512i lo = _mm512_maskz_loadu_epi64(klo, r + 2 * i),
                          hi = _mm512_maskz_loadu_epi64(khi, r + 2 * i + 8);
            const __m512i b = _mm512_maskz_loadu_epi64(kw, w + i);
            const __m512i ev = _mm512_maskz_permutex2var_epi64(0xFF, lo, ie, hi);
            const __m512i od = _mm512_maskz_permutex2var_epi64(0xFF, lo, io, hi);
            const __m512i b1 = _mm512_maskz_srli_epi64(0xFF, b, 52);
            const __m512i e1 = _mm512_maskz_srli_epi64(0xFF, ev, 52), o1 = _mm512_maskz_srli_epi64(0xFF, od, 52);
            DZ_DOT52_MADD(s, ev, e1, b, b1);
            DZ_DOT52_MADD(t, od, o1, b, b1);
        }
        uint64_t h[3];
        h[0] = dot52_lanes(s0);
        h[1] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(s1, s2), s3));
        h[2] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(s4, s5), s6));
        e = add_mod(e, dot52_reduce(h, p, pr, w104), (int64_t)p);
        h[0] = dot52_lanes(t0);
        h[1] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(t1, t2), t3));
        h[2] = dot52_lanes(_mm512_add_epi64(_mm512_add_epi64(t4, t5), t6));
        o = add_mod(o, dot52_reduce(h, p, pr, w104), (int64_t)p);
    }
    E = e;
    O = o;
}

// The even and odd parts of a row r of degree d at up to eight points at once, one a lane:
// E[l] = sum r[2i]*W[i*stride + l] and O[l] = sum r[2i+1]*W[i*stride + l] (residues) for
// l < lanes, W holding the powers of the points by columns. No sums across lanes.
__attribute__((target("avx512f,avx512ifma"))) static inline void
dot52_even_odd_lanes(const int64_t *r, int d, const int64_t *W, int64_t stride, int lanes, uint64_t p,
                     const Reciprocal1 &pr, int64_t w104, int64_t *E, int64_t *O) {
    const __m512i Z = _mm512_setzero_si512();
    const __mmask8 k = lanes >= 8 ? (__mmask8)0xFF : (__mmask8)((1u << lanes) - 1);
    const int pairs = d / 2 + 1;
    for (int l = 0; l < lanes; l++) E[l] = O[l] = 0;
    for (int i0 = 0; i0 < pairs; i0 += kDot52Run) {
        const int end = pairs - i0 < kDot52Run ? pairs : i0 + kDot52Run;
        __m512i s0 = Z, s1 = Z, s2 = Z, s3 = Z, s4 = Z, s5 = Z, s6 = Z;
        __m512i t0 = Z, t1 = Z, t2 = Z, t3 = Z, t4 = Z, t5 = Z, t6 = Z;
        for (int i = i0; i < end; i++) {
            const int64_t re = r[2 * i], ro = 2 * i + 1 <= d ? r[2 * i + 1] : 0;
            const __m512i w = _mm512_maskz_loadu_epi64(k, W + i * stride), w1 = _mm512_maskz_srli_epi64(0xFF, w, 52);
            const __m512i ve = _mm512_set1_epi64(re), ve1 = _mm512_set1_epi64((int64_t)((uint64_t)re >> 52));
            const __m512i vo = _mm512_set1_epi64(ro), vo1 = _mm512_set1_epi64((int64_t)((uint64_t)ro >> 52));
            DZ_DOT52_MADD(s, w, w1, ve, ve1);
            DZ_DOT52_MADD(t, w, w1, vo, vo1);
        }
        uint64_t h0[8], h1[8], h2[8], g0[8], g1[8], g2[8];
        _mm512_storeu_si512((void *)h0, s0);
        _mm512_storeu_si512((void *)h1, _mm512_add_epi64(_mm512_add_epi64(s1, s2), s3));
        _mm512_storeu_si512((void *)h2, _mm512_add_epi64(_mm512_add_epi64(s4, s5), s6));
        _mm512_storeu_si512((void *)g0, t0);
        _mm512_storeu_si512((void *)g1, _mm512_add_epi64(_mm512_add_epi64(t1, t2), t3));
        _mm512_storeu_si512((void *)g2, _mm512_add_epi64(_mm512_add_epi64(t4, t5), t6));
        for (int l = 0; l < lanes; l++) {
            const uint64_t he[3] = {h0[l], h1[l], h2[l]}, ho[3] = {g0[l], g1[l], g2[l]};
            E[l] = add_mod(E[l], dot52_reduce(he, p, pr, w104), (int64_t)p);
            O[l] = add_mod(O[l], dot52_reduce(ho, p, pr, w104), (int64_t)p);
        }
    }
}

// Up to sixteen columns against one row of a table at once, one a lane: out[l] = (sum
// T[i]*X[i*stride + l]) mod p over i < len, for l < lanes <= 16, X holding the columns
// interleaved (lanes beyond `lanes` are not read). Each T[i] is broadcast against eight
// (Sets 1) or sixteen (Sets 2) words of X; no sums across lanes, each lane reduced at the
// end of every run of i.
template <int Sets>
__attribute__((target("avx512f,avx512ifma"))) static inline void
dot52_columns_sets(const int64_t *T, int len, const int64_t *X, int64_t stride, int lanes, uint64_t p,
                   const Reciprocal1 &pr, int64_t w104, int64_t *out) {
    const __m512i Z = _mm512_setzero_si512();
    const __mmask8 ka = lanes >= 8 ? (__mmask8)0xFF : (__mmask8)((1u << lanes) - 1);
    const __mmask8 kb = lanes >= 16 ? (__mmask8)0xFF : lanes <= 8 ? (__mmask8)0 : (__mmask8)((1u << (lanes - 8)) - 1);
    for (int l = 0; l < lanes; l++) out[l] = 0;
    for (int i0 = 0; i0 < len; i0 += kDot52Run) {
        const int end = len - i0 < kDot52Run ? len : i0 + kDot52Run;
        __m512i s0 = Z, s1 = Z, s2 = Z, s3 = Z, s4 = Z, s5 = Z, s6 = Z;
        __m512i t0 = Z, t1 = Z, t2 = Z, t3 = Z, t4 = Z, t5 = Z, t6 = Z;
        const int64_t *x = X + (int64_t)i0 * stride;
        for (int i = i0; i < end; i++, x += stride) {
            const __m512i a = _mm512_set1_epi64(T[i]), a1 = _mm512_set1_epi64((int64_t)((uint64_t)T[i] >> 52));
            const __m512i u = _mm512_maskz_loadu_epi64(ka, x), u1 = _mm512_maskz_srli_epi64(0xFF, u, 52);
            DZ_DOT52_MADD(s, u, u1, a, a1);
            if (Sets == 2) {
                const __m512i v = _mm512_maskz_loadu_epi64(kb, x + 8), v1 = _mm512_maskz_srli_epi64(0xFF, v, 52);
                DZ_DOT52_MADD(t, v, v1, a, a1);
            }
        }
        uint64_t h[3][16];
        _mm512_storeu_si512((void *)h[0], s0);
        _mm512_storeu_si512((void *)h[1], _mm512_add_epi64(_mm512_add_epi64(s1, s2), s3));
        _mm512_storeu_si512((void *)h[2], _mm512_add_epi64(_mm512_add_epi64(s4, s5), s6));
        if (Sets == 2) {
            _mm512_storeu_si512((void *)(h[0] + 8), t0);
            _mm512_storeu_si512((void *)(h[1] + 8), _mm512_add_epi64(_mm512_add_epi64(t1, t2), t3));
            _mm512_storeu_si512((void *)(h[2] + 8), _mm512_add_epi64(_mm512_add_epi64(t4, t5), t6));
        }
        for (int l = 0; l < lanes; l++) {
            const uint64_t g[3] = {h[0][l], h[1][l], h[2][l]};
            out[l] = add_mod(out[l], dot52_reduce(g, p, pr, w104), (int64_t)p);
        }
    }
}

// The same for any 1 <= lanes <= 16: one set of lanes up to eight columns, two beyond.
__attribute__((target("avx512f,avx512ifma"))) static inline void
dot52_columns(const int64_t *T, int len, const int64_t *X, int64_t stride, int lanes, uint64_t p,
              const Reciprocal1 &pr, int64_t w104, int64_t *out) {
    if (lanes > 8)
        dot52_columns_sets<2>(T, len, X, stride, lanes, p, pr, w104, out);
    else
        dot52_columns_sets<1>(T, len, X, stride, lanes, p, pr, w104, out);
}

#undef DZ_DOT52_MADD

#endif // DZ_DOT_IFMA

} // namespace dz

#endif // DZ_INTERNAL_DOT_H
