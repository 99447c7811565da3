// lift_points.cpp: route 3 of SeriesLift, the lifting by evaluation at points. At N = n
// distinct points x_t the factors are kept as series V_{i,t}(y) = F_i(x_t, y) together with
// their prefix products. At step k the coefficient k of the product with the (unknown)
// coefficient k of every factor left out is R_k, a polynomial of degree < n in x (the factors
// are monic); its values at the points give the error e_k = [y^k](B / lc_x(B)) - R_k, and one
// table maps them to the corrections u_i = (e_k * C_i) mod f_i, C_i the inverse of the product
// of the other images modulo f_i. The corrections are written as row k of the factors,
// evaluated at the points, and coefficient k of the prefix products is completed with the
// terms that were left out. The sums of products are reduced once each: for p < 2^31 word sums
// over the points (AVX2 products and AVX-512 reductions where the processor has them, chosen
// at run time), above that runs of 128-bit sums added to three-word sums.
#include <immintrin.h>

#include <algorithm>

#include "bfactor/lift.h"
#include "dizida2.h"
#include "internal/cpu.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {
namespace bf {

namespace {

// The terms m in [a0, b0) and [a1, b1) of a sum over rows (the pairs of a step), and one
// more product x[t] * y[t] when x is given.
struct Ranges {
    int a0, b0, a1, b1;
    const int64_t *x = nullptr, *y = nullptr;
};

// acc[t] += a[t] * b[t] for residues below 2^31: products below 2^62 in one word; a sum that
// reaches 2^63 loses C (the largest multiple of p not above 2^63), unless no sum can.
template <bool Fold>
inline void mac_rows(uint64_t *acc, const int64_t *a, const int64_t *b, int n, uint64_t C) {
    for (int t = 0; t < n; t++) {
        uint64_t v = acc[t] + (uint64_t)(uint32_t)a[t] * (uint64_t)(uint32_t)b[t];
        if (Fold) v -= ((uint64_t)0 - (v >> 63)) & C;
        acc[t] = v;
    }
}

// acc[t] += the sum over m in the ranges of P[m][t] * V[k-m][t] (rows of N words), t < N.
template <bool Fold>
void conv_plain(uint64_t *acc, const int64_t *P, const int64_t *V, int k, const Ranges &g, int N, int len, uint64_t C) {
    for (int m = g.a0; m < g.b0; m++) mac_rows<Fold>(acc, P + (size_t)m * (size_t)N, V + (size_t)(k - m) * (size_t)N, len, C);
    for (int m = g.a1; m < g.b1; m++) mac_rows<Fold>(acc, P + (size_t)m * (size_t)N, V + (size_t)(k - m) * (size_t)N, len, C);
    if (g.x) mac_rows<Fold>(acc, g.x, g.y, len, C);
}

// AVX2: four points a vector, the products by _mm256_mul_epu32 (the low halves of the words).
// Two rows are added between folds (acc < 2^63 plus two products below (2^31 - 2)^2 stays
// below 2^64, and one fold brings it back below 2^63), four where no sum can reach 2^63.
template <int R, bool Fold>
__attribute__((target("avx2"))) inline void mac_avx2(uint64_t *acc, const int64_t *const *a, const int64_t *const *b,
                                                     int n, __m256i c) {
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        __m256i s = _mm256_loadu_si256((const __m256i *)(acc + t));
        for (int j = 0; j < R; j++)
            s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(a[j] + t)),
                                                     _mm256_loadu_si256((const __m256i *)(b[j] + t))));
        if (Fold) s = _mm256_sub_epi64(s, _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), s), c));
        _mm256_storeu_si256((__m256i *)(acc + t), s);
    }
    for (; t < n; t++) {
        uint64_t v = acc[t];
        for (int j = 0; j < R; j++) v += (uint64_t)(uint32_t)a[j][t] * (uint64_t)(uint32_t)b[j][t];
        if (Fold) v -= ((uint64_t)0 - (v >> 63)) & (uint64_t)_mm256_extract_epi64(c, 0);
        acc[t] = v;
    }
}

template <bool Fold>
__attribute__((target("avx2"))) void conv_avx2(uint64_t *acc, const int64_t *P, const int64_t *V, int k,
                                               const Ranges &g, int N, int len, uint64_t C) {
    constexpr int R = Fold ? 2 : 4;
    const __m256i c = _mm256_set1_epi64x((long long)C);
    const int64_t *a[R], *b[R];
    for (int h = 0; h < 2; h++) {
        int m = h ? g.a1 : g.a0;
        const int e = h ? g.b1 : g.b0;
        for (; m + R <= e; m += R) {
            for (int j = 0; j < R; j++) {
                a[j] = P + (size_t)(m + j) * (size_t)N;
                b[j] = V + (size_t)(k - m - j) * (size_t)N;
            }
            mac_avx2<R, Fold>(acc, a, b, len, c);
        }
        for (; m < e; m++) {
            a[0] = P + (size_t)m * (size_t)N;
            b[0] = V + (size_t)(k - m) * (size_t)N;
            mac_avx2<1, Fold>(acc, a, b, len, c);
        }
    }
    if (g.x) {
        a[0] = g.x;
        b[0] = g.y;
        mac_avx2<1, Fold>(acc, a, b, len, c);
    }
}

// The same for any p < 2^63 in three-word sums, four points at a time: runs of L products
// (L (p - 1)^2 < 2^128) in plain 128-bit sums, each run then added to the point's sum.
template <int Dummy>
__attribute__((always_inline)) inline void conv_wide_impl(CarryAcc *acc, const int64_t *P, const int64_t *V, int k, const Ranges &g, int N, int len,
                           int L) {
    int t = 0;
    for (; t + 4 <= len; t += 4)
        for (int h = 0; h < 2; h++)
            for (int m = h ? g.a1 : g.a0, e = h ? g.b1 : g.b0; m < e;) {
                const int stop = std::min(e, m + L);
                u128 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (; m < stop; m++) {
                    const uint64_t *x = (const uint64_t *)P + (size_t)m * (size_t)N + t;
                    const uint64_t *y = (const uint64_t *)V + (size_t)(k - m) * (size_t)N + t;
                    s0 += (u128)x[0] * y[0];
                    s1 += (u128)x[1] * y[1];
                    s2 += (u128)x[2] * y[2];
                    s3 += (u128)x[3] * y[3];
                }
                acc[t].add_run(s0);
                acc[t + 1].add_run(s1);
                acc[t + 2].add_run(s2);
                acc[t + 3].add_run(s3);
            }
    for (; t < len; t++) {
        for (int m = g.a0; m < g.b0; m++) acc[t].add(P[(size_t)m * (size_t)N + t], V[(size_t)(k - m) * (size_t)N + t]);
        for (int m = g.a1; m < g.b1; m++) acc[t].add(P[(size_t)m * (size_t)N + t], V[(size_t)(k - m) * (size_t)N + t]);
    }
    if (g.x)
        for (t = 0; t < len; t++) acc[t].add(g.x[t], g.y[t]);
}

void conv_wide(CarryAcc *acc, const int64_t *P, const int64_t *V, int k, const Ranges &g, int N, int len, int L) {
    conv_wide_impl<0>(acc, P, V, k, g, N, len, L);
}

// The same compiled with BMI2 (mulx leaves the flags alone, so the additions interleave).
__attribute__((target("bmi2"))) void conv_wide_bmi2(CarryAcc *acc, const int64_t *P, const int64_t *V, int k,
                                                    const Ranges &g, int N, int len, int L) {
    conv_wide_impl<1>(acc, P, V, k, g, N, len, L);
}

// acc[t] = sum_{j < cnt} c[j * cs] * rows[j * rs + t], t < len (one row between folds).
template <bool Fold>
void comb_plain(uint64_t *acc, const int64_t *c, int cs, int cnt, const int64_t *rows, int rs, int len, uint64_t C) {
    std::fill(acc, acc + len, 0);
    for (int j = 0; j < cnt; j++) {
        const uint64_t x = (uint64_t)c[(size_t)j * (size_t)cs];
        if (!x) continue;
        const int64_t *rw = rows + (size_t)j * (size_t)rs;
        for (int t = 0; t < len; t++) {
            uint64_t v = acc[t] + x * (uint64_t)(uint32_t)rw[t];
            if (Fold) v -= ((uint64_t)0 - (v >> 63)) & C;
            acc[t] = v;
        }
    }
}

template <bool Fold>
__attribute__((target("avx2"))) void comb_avx2(uint64_t *acc, const int64_t *c, int cs, int cnt, const int64_t *rows,
                                               int rs, int len, uint64_t C) {
    const __m256i cc = _mm256_set1_epi64x((long long)C);
    std::fill(acc, acc + len, 0);
    for (int j = 0; j < cnt; j++) {
        const int64_t x = c[(size_t)j * (size_t)cs];
        if (!x) continue;
        const __m256i xv = _mm256_set1_epi64x(x);
        const int64_t *rw = rows + (size_t)j * (size_t)rs;
        int t = 0;
        for (; t + 4 <= len; t += 4) {
            __m256i s = _mm256_add_epi64(_mm256_loadu_si256((const __m256i *)(acc + t)),
                                         _mm256_mul_epu32(xv, _mm256_loadu_si256((const __m256i *)(rw + t))));
            if (Fold) s = _mm256_sub_epi64(s, _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), s), cc));
            _mm256_storeu_si256((__m256i *)(acc + t), s);
        }
        for (; t < len; t++) {
            uint64_t v = acc[t] + (uint64_t)x * (uint64_t)rw[t];
            if (Fold) v -= ((uint64_t)0 - (v >> 63)) & C;
            acc[t] = v;
        }
    }
}

// out[t] = x[t] mod p for x[t] < 2^63 and 2^12 <= p < 2^31, four at a time with AVX-512
// (DQ, VL): the quotient from doubles is off by at most one (x / p below 2^51 and three
// roundings of 2^-53), so one correction each way finishes.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void reduce_avx512(const uint64_t *x, int64_t *out, int n,
                                                                        int64_t p, const Reciprocal1 &rc) {
    const __m256i pv = _mm256_set1_epi64x(p), pm = _mm256_set1_epi64x(p - 1), z = _mm256_setzero_si256();
    const __m256d pi = _mm256_set1_pd(1.0 / (double)p);
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m256i v = _mm256_loadu_si256((const __m256i *)(x + t));
        const __m256i q = _mm256_cvttpd_epu64(_mm256_mul_pd(_mm256_cvtepu64_pd(v), pi));
        __m256i r = _mm256_sub_epi64(v, _mm256_mullo_epi64(q, pv));
        r = _mm256_add_epi64(r, _mm256_and_si256(_mm256_cmpgt_epi64(z, r), pv));
        r = _mm256_sub_epi64(r, _mm256_and_si256(_mm256_cmpgt_epi64(r, pm), pv));
        _mm256_storeu_si256((__m256i *)(out + t), r);
    }
    for (; t < n; t++) out[t] = rec_reduce64(x[t], rc);
}

// One factor of the completion below for p < 2^31 with AVX-512: dl = (dl V0 + Vk P0) mod p
// (two products below 2^62) and Pk = Q + dl mod p, four points at a time.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void complete_avx512(int64_t *dl, const int64_t *V0,
                                                                          const int64_t *Vk, const int64_t *P0,
                                                                          const int64_t *Q, int64_t *Pk, int n,
                                                                          int64_t p) {
    const __m256i pv = _mm256_set1_epi64x(p), pm = _mm256_set1_epi64x(p - 1), z = _mm256_setzero_si256();
    const __m256d pi = _mm256_set1_pd(1.0 / (double)p);
    int t = 0;
    for (; t + 4 <= n; t += 4) {
        const __m256i v = _mm256_add_epi64(
            _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(dl + t)), _mm256_loadu_si256((const __m256i *)(V0 + t))),
            _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(Vk + t)), _mm256_loadu_si256((const __m256i *)(P0 + t))));
        const __m256i q = _mm256_cvttpd_epu64(_mm256_mul_pd(_mm256_cvtepu64_pd(v), pi));
        __m256i r = _mm256_sub_epi64(v, _mm256_mullo_epi64(q, pv));
        r = _mm256_add_epi64(r, _mm256_and_si256(_mm256_cmpgt_epi64(z, r), pv));
        r = _mm256_sub_epi64(r, _mm256_and_si256(_mm256_cmpgt_epi64(r, pm), pv));
        _mm256_storeu_si256((__m256i *)(dl + t), r);
        __m256i w = _mm256_add_epi64(r, _mm256_loadu_si256((const __m256i *)(Q + t)));
        w = _mm256_sub_epi64(w, _mm256_and_si256(_mm256_cmpgt_epi64(w, pm), pv));
        _mm256_storeu_si256((__m256i *)(Pk + t), w);
    }
    for (; t < n; t++) {
        const uint64_t v = (uint64_t)dl[t] * (uint64_t)V0[t] + (uint64_t)Vk[t] * (uint64_t)P0[t];
        dl[t] = (int64_t)(v % (uint64_t)p);
        Pk[t] = add_mod(Q[t], dl[t], p);
    }
}

// The same for any residue routine: the vector form where it applies.
inline void reduce_words(const uint64_t *x, int64_t *out, int n, int64_t p, const Reciprocal1 &rc, bool avx512) {
    if (avx512) {
        reduce_avx512(x, out, n, p, rc);
        return;
    }
    for (int t = 0; t < n; t++) out[t] = rec_reduce64(x[t], rc);
}

// The sums of products of the route in a pool of unreduced sums (narrow: one word each, for
// p < 2^31, folded only when the sum could reach 2^63; wide: three words), reduced once each.
struct Sums {
    int64_t p;
    Reciprocal1 rc;
    bool narrow, avx2, bmi2, avx512;
    uint64_t C;
    std::vector<uint64_t> an; // the pool, narrow
    std::vector<CarryAcc> aw; // the pool, wide
    std::vector<uint64_t> tn;
    std::vector<CarryAcc> tw;
    std::vector<u128> t2;
    int run = 1; // products a plain 128-bit sum takes (wide)

    // plain: the portable loops only (the tests compare them with the vector ones).
    Sums(int64_t p_, bool plain) : p(p_), rc(recip1(p_)), narrow(p_ < ((int64_t)1 << 31)) {
        avx2 = !plain && dz::cpu::avx2();
        bmi2 = !plain && dz::cpu::bmi2();
        avx512 = !plain && narrow && p >= 4096 && dz::cpu::avx512dqvl();
        C = (((uint64_t)1 << 63) / (uint64_t)p) * (uint64_t)p;
        const u128 m = (u128)(uint64_t)(p - 1) * (uint64_t)(p - 1);
        run = m == 0 ? 64 : (int)std::min<u128>(64, ~(u128)0 / m);
    }
    void pool(size_t words) {
        if (narrow)
            an.assign(words, 0);
        else
            aw.assign(words, CarryAcc());
    }
    bool fold(int64_t terms) const {
        const uint64_t m = (uint64_t)(p - 1) * (uint64_t)(p - 1);
        return (u128)(uint64_t)std::max<int64_t>(terms, 1) * m >= ((u128)1 << 63);
    }
    void zero(size_t at, int N) {
        if (narrow)
            std::fill(an.begin() + (ptrdiff_t)at, an.begin() + (ptrdiff_t)(at + (size_t)N), 0);
        else
            std::fill(aw.begin() + (ptrdiff_t)at, aw.begin() + (ptrdiff_t)(at + (size_t)N), CarryAcc());
    }
    void copy(size_t to, size_t from, int N) {
        if (narrow)
            std::copy(an.begin() + (ptrdiff_t)from, an.begin() + (ptrdiff_t)(from + (size_t)N), an.begin() + (ptrdiff_t)to);
        else
            std::copy(aw.begin() + (ptrdiff_t)from, aw.begin() + (ptrdiff_t)(from + (size_t)N), aw.begin() + (ptrdiff_t)to);
    }
    // Pool sums at..at + N - 1 += the terms of g, which has at most `terms` in all with what
    // the sums already hold.
    // Rows of N words, the first len of each (len <= N).
    void conv(size_t at, const int64_t *P, const int64_t *V, int k, const Ranges &g, int N, int64_t terms, int len) {
        if (!narrow) {
            (bmi2 ? conv_wide_bmi2 : conv_wide)(aw.data() + at, P, V, k, g, N, len, run);
            return;
        }
        const bool f = fold(terms);
        uint64_t *a = an.data() + at;
        if (avx2)
            (f ? conv_avx2<true> : conv_avx2<false>)(a, P, V, k, g, N, len, C);
        else
            (f ? conv_plain<true> : conv_plain<false>)(a, P, V, k, g, N, len, C);
    }
    void reduce(int64_t *out, size_t at, int N) const {
        if (narrow)
            reduce_words(an.data() + at, out, N, p, rc, avx512);
        else
            for (int t = 0; t < N; t++) out[t] = aw[at + (size_t)t].reduce((uint64_t)p, rc);
    }
    // out[t] = sum_{j < cnt} c[j * cs] * rows[j * rs + t], t < len.
    void comb(int64_t *out, const int64_t *c, int cs, int cnt, const int64_t *rows, int rs, int len) {
        if (narrow) {
            tn.resize((size_t)len);
            const bool f = fold(cnt);
            if (avx2)
                (f ? comb_avx2<true> : comb_avx2<false>)(tn.data(), c, cs, cnt, rows, rs, len, C);
            else
                (f ? comb_plain<true> : comb_plain<false>)(tn.data(), c, cs, cnt, rows, rs, len, C);
            reduce_words(tn.data(), out, len, p, rc, avx512);
            return;
        }
        if (cnt <= run) { // short sums (the evaluations): plain 128-bit sums, one remainder each
            t2.assign((size_t)len, 0);
            for (int j = 0; j < cnt; j++) {
                const uint64_t x = (uint64_t)c[(size_t)j * (size_t)cs];
                const uint64_t *rw = (const uint64_t *)rows + (size_t)j * (size_t)rs;
                for (int t = 0; t < len; t++) t2[(size_t)t] += (u128)x * rw[t];
            }
            for (int t = 0; t < len; t++)
                out[t] = rec_reduce128_any((uint64_t)(t2[(size_t)t] >> 64), (uint64_t)t2[(size_t)t], rc);
            return;
        }
        tw.assign((size_t)len, CarryAcc());
        for (int j = 0; j < cnt; j++) {
            const int64_t x = c[(size_t)j * (size_t)cs];
            if (!x) continue;
            const int64_t *rw = rows + (size_t)j * (size_t)rs;
            for (int t = 0; t < len; t++) tw[(size_t)t].add(x, rw[t]);
        }
        for (int t = 0; t < len; t++) out[t] = tw[(size_t)t].reduce((uint64_t)p, rc);
    }
};

// The inverses of the nonzero entries of v in place (zeros stay), one inversion in all.
void batch_inverse(std::vector<int64_t> &v, int64_t p) {
    Reciprocal1 rc = recip1(p);
    std::vector<int64_t> pre(v.size() + 1, 1);
    for (size_t i = 0; i < v.size(); i++) pre[i + 1] = v[i] ? mulrec(pre[i], v[i], rc) : pre[i];
    int64_t inv = modinv64s(pre[v.size()], p);
    for (size_t i = v.size(); i-- > 0;) {
        if (!v[i]) continue;
        int64_t vi = mulrec(inv, pre[i], rc);
        inv = mulrec(inv, v[i], rc);
        v[i] = vi;
    }
}

// The quotient of a (degree da >= 1) by x - c, da words (synthetic division), and a(c).
int64_t synthetic(const int64_t *a, int da, int64_t c, int64_t *q, const Reciprocal1 &rc, int64_t p) {
    int64_t acc = a[da];
    for (int i = da - 1; i >= 0; i--) {
        q[i] = acc;
        acc = add_mod(a[i], mulrec(acc, c, rc), p);
    }
    return acc;
}

// The inverse of the product of the images other than f (prod / f) modulo f; empty when f
// is not coprime to them.
Poly cofactor_inverse(const Poly &prod, const Poly &f, int64_t p) {
    Poly cof, c;
    pdivexact(prod, f, cof, p);
    c = prem(cof, f, p);
    if (c.empty()) return {};
    Poly g(f.size()), s(f.size()), w((size_t)(deg(c) + 2 * deg(f) + 3));
    int ds = polmodinv64s(c.data(), f.data(), deg(c), deg(f), g.data(), s.data(), w.data(), p);
    if (ds < 0 || (ds == 0 && s[0] == 0)) return {};
    s.resize((size_t)ds + 1);
    return s;
}

} // namespace

bool SeriesLift::points_available() const { return r >= 2 && p > n && (p & 1); }

bool SeriesLift::points_pay(int s) const {
    if (!points_available()) return false;
    // The chain's products, and the points' (level i of the prefix chain at D_i points, the
    // degrees in increasing order; the table and the evaluations about 2 n^2 a step).
    int64_t sq = 0, levels = 0, Di = 0;
    std::vector<int> ds(d);
    std::sort(ds.begin(), ds.end());
    for (int j = 0; j < r; j++) {
        sq += (int64_t)ds[(size_t)j] * ds[(size_t)j];
        Di += ds[(size_t)j];
        if (j) levels += Di;
    }
    const double S = s, chain = S * S * (double)((int64_t)n * n - sq) / 4;
    const double pts_cost = (double)levels * S * S / 2 + 2.0 * n * n * S;
    const double words = (double)(2 * r - 1) * S * n;
    const double w = p < ((int64_t)1 << 31) ? thresholds::kPointsCostNarrow : thresholds::kPointsCostWide;
    return words <= thresholds::kPointsMaxWords && pts_cost * w < chain;
}

namespace {

// u(x_t) at the points of q (u of d words, d <= n): the even part E and the odd part O at
// a_j (from the even and the odd powers of a_j), then E +- O at a_j and -a_j, and u(0) at
// the last point when N is odd.
void eval_points(const SeriesLift::Points &q, Sums &sm, const int64_t *u, int d, int64_t *out, int64_t *E, int64_t *O) {
    const int h = q.h;
    sm.comb(E, u, 2, (d + 1) / 2, q.s2.data(), h, h);
    sm.comb(O, u + 1, 2, d / 2, q.s2o.data(), h, h);
    for (int j = 0; j < h; j++) {
        out[j] = add_mod(E[j], O[j], sm.p);
        out[h + j] = sub_mod(E[j], O[j], sm.p);
    }
    if (q.N > 2 * h) out[2 * h] = d > 0 ? u[0] : 0;
}

// Row t of the table (n words, factor j at off[j]): the coefficients of (L_t * C_j) mod f_j,
// L_t = Z / ((x - x_t) Z'(x_t)) the Lagrange polynomial of x_t. With D_j = (Z * C_j) mod f_j
// this is g * (qD + lambda * qf), g = 1 / Z'(x_t), qD and qf the quotients of D_j and f_j by
// x - x_t and lambda = -D_j(x_t) / f_j(x_t): (x - x_t) times it is D_j modulo f_j. Where
// f_j(x_t) = 0, from L_t itself. inv: 1 / Z'(x_t) at t, 1 / f_j(x_t) (0 if none) at (j + 1) N + t.
void fill_table(SeriesLift::Points &q, int n, const std::vector<int64_t> &x, const Poly &Z, const std::vector<Poly> &f,
                const std::vector<Poly> &C, const std::vector<int64_t> &inv, int64_t p) {
    Reciprocal1 rc = recip1(p);
    const int N = q.N, r = (int)f.size();
    Poly qf((size_t)n + 1), qD((size_t)n + 1), zt((size_t)N);
    std::vector<Poly> D((size_t)r);
    for (int j = 0; j < r; j++) {
        D[(size_t)j] = prem(pmul(prem(Z, f[(size_t)j], p), C[(size_t)j], p), f[(size_t)j], p);
        D[(size_t)j].resize((size_t)deg(f[(size_t)j]), 0);
    }
    for (int t = 0; t < N; t++) {
        const int64_t g = inv[(size_t)t], xt = x[(size_t)t];
        for (int j = 0; j < r; j++) {
            const int dj = deg(f[(size_t)j]);
            int64_t *out = q.WT.data() + (size_t)t * (size_t)n + (size_t)q.off[(size_t)j];
            const int64_t fi = inv[(size_t)(j + 1) * (size_t)N + (size_t)t];
            if (fi == 0) {
                synthetic(Z.data(), N, xt, zt.data(), rc, p);
                Poly L(zt.begin(), zt.end());
                trim(L);
                L = prem(pmul(prem(L, f[(size_t)j], p), C[(size_t)j], p), f[(size_t)j], p);
                for (int c = 0; c < dj; c++) out[c] = c < (int)L.size() ? mulrec(L[(size_t)c], g, rc) : 0;
                continue;
            }
            synthetic(f[(size_t)j].data(), dj, xt, qf.data(), rc, p);
            const int64_t Dv = synthetic(D[(size_t)j].data(), dj - 1, xt, qD.data(), rc, p);
            const int64_t lam = neg_mod(mulrec(Dv, fi, rc), p);
            for (int c = 0; c < dj; c++) {
                const int64_t w = add_mod(c + 1 < dj ? qD[(size_t)c] : 0, mulrec(lam, qf[(size_t)c], rc), p);
                out[c] = mulrec(g, w, rc);
            }
        }
    }
}

// The tables XT of q (see lift.h) for the points of integer values xi.
void extrapolation_tables(SeriesLift::Points &q, const std::vector<int64_t> &xi, int r, int64_t p) {
    Reciprocal1 rc = recip1(p);
    const int N = q.N;
    std::vector<int64_t> invs((size_t)N + 1, 0); // 1 / v for v = 1 .. N
    for (int v = 1; v <= N; v++) invs[(size_t)v] = modinv64s(v, p);
    auto res = [&](int64_t v) { return v >= 0 ? v : p + v; };
    auto inv = [&](int64_t v) { return v > 0 ? invs[(size_t)v] : neg_mod(invs[(size_t)-v], p); };
    std::vector<int64_t> w((size_t)N, 1); // 1 / prod_{u < D, u != t} (x_t - x_u)
    int D = 0;
    q.XT.assign((size_t)r - 1, {});
    for (int i = 0; i + 1 < r; i++) {
        const int D1 = q.D[(size_t)i];
        for (int t = 0; t < D; t++)
            for (int u = D; u < D1; u++) w[(size_t)t] = mulrec(w[(size_t)t], inv(xi[(size_t)t] - xi[(size_t)u]), rc);
        for (int t = D; t < D1; t++) {
            w[(size_t)t] = 1;
            for (int u = 0; u < D1; u++)
                if (u != t) w[(size_t)t] = mulrec(w[(size_t)t], inv(xi[(size_t)t] - xi[(size_t)u]), rc);
        }
        D = D1;
        const int dn = q.D[(size_t)i + 1] - D;
        auto &X = q.XT[(size_t)i];
        X.assign((size_t)D * (size_t)dn, 0);
        for (int c = 0; c < dn; c++) {
            const int s = D + c;
            int64_t A = 1;
            for (int u = 0; u < D; u++) A = mulrec(A, res(xi[(size_t)s] - xi[(size_t)u]), rc);
            for (int t = 0; t < D; t++)
                X[(size_t)t * (size_t)dn + (size_t)c] =
                    mulrec(mulrec(w[(size_t)t], A, rc), inv(xi[(size_t)s] - xi[(size_t)t]), rc);
        }
    }
}

} // namespace

bool SeriesLift::points_init() {
    Points &q = pts;
    q = Points();
    const int N = n;
    q.N = N;
    q.h = N / 2;
    q.half = (n + 1) / 2;
    Reciprocal1 rc = recip1(p);
    std::vector<int64_t> x((size_t)N), xi((size_t)N, 0);
    for (int j = 0; j < q.h; j++) {
        xi[(size_t)j] = j + 1;
        xi[(size_t)(q.h + j)] = -(j + 1);
        x[(size_t)j] = j + 1;
        x[(size_t)(q.h + j)] = p - (j + 1);
    }
    if (N > 2 * q.h) x[(size_t)N - 1] = 0;
    q.ord.resize((size_t)r);
    for (int j = 0; j < r; j++) q.ord[(size_t)j] = j;
    std::stable_sort(q.ord.begin(), q.ord.end(), [&](int a, int b) { return d[(size_t)a] < d[(size_t)b]; });
    q.pos.assign((size_t)r, 0);
    q.D.assign((size_t)r, 0);
    for (int i = 0; i < r; i++) {
        q.pos[(size_t)q.ord[(size_t)i]] = i;
        q.D[(size_t)i] = d[(size_t)q.ord[(size_t)i]] + (i ? q.D[(size_t)i - 1] : 0);
    }
    extrapolation_tables(q, xi, r, p);
    q.s2.assign((size_t)q.half * (size_t)q.h, 1);
    for (int c = 1; c < q.half; c++)
        for (int j = 0; j < q.h; j++) {
            const int64_t a2 = mulrec(j + 1, j + 1, rc);
            q.s2[(size_t)c * (size_t)q.h + (size_t)j] = mulrec(q.s2[(size_t)(c - 1) * (size_t)q.h + (size_t)j], a2, rc);
        }
    q.s2o.resize(q.s2.size());
    for (size_t w = 0; w < q.s2.size(); w++) q.s2o[w] = mulrec(q.s2[w], (int64_t)(w % (size_t)q.h) + 1, rc);
    // Z = prod (x - x_t); 1 / Z'(x_t) and 1 / f_j(x_t).
    Poly Z = {1};
    for (int t = 0; t < N; t++) Z = pmul(Z, Poly{neg_mod(x[(size_t)t], p), 1}, p);
    std::vector<int64_t> inv((size_t)N * (size_t)(r + 1));
    for (int t = 0; t < N; t++) {
        int64_t v = 1;
        for (int s = 0; s < N; s++)
            if (s != t) v = mulrec(v, sub_mod(x[(size_t)t], x[(size_t)s], p), rc);
        inv[(size_t)t] = v;
    }
    std::vector<Poly> f((size_t)r), C((size_t)r);
    Poly prod = {1};
    for (int j = 0; j < r; j++) {
        f[(size_t)j].assign(row(j, 0), row(j, 0) + d[(size_t)j] + 1);
        prod = pmul(prod, f[(size_t)j], p);
    }
    for (int j = 0; j < r; j++) {
        C[(size_t)j] = cofactor_inverse(prod, f[(size_t)j], p);
        if (C[(size_t)j].empty()) return false;
        for (int t = 0; t < N; t++) inv[(size_t)(j + 1) * (size_t)N + (size_t)t] = peval(f[(size_t)j], x[(size_t)t], p);
    }
    batch_inverse(inv, p);
    q.off.assign((size_t)r + 1, 0);
    for (int j = 0; j < r; j++) q.off[(size_t)j + 1] = q.off[(size_t)j] + d[(size_t)j];
    q.WT.assign((size_t)N * (size_t)n, 0);
    fill_table(q, n, x, Z, f, C, inv, p);
    points_state();
    return true;
}

// V and P at the points for the rows below sigma, and the companions of their rows 0.
void SeriesLift::points_state() {
    Points &q = pts;
    Sums sm(p, plain_kernels);
    const int N = q.N, s = sigma;
    std::vector<int64_t> E((size_t)q.h), O((size_t)q.h), S((size_t)N);
    q.V.assign((size_t)r, {});
    q.P.assign((size_t)r - 1, {});
    for (int i = 0; i < r; i++) {
        const int j = q.ord[(size_t)i];
        q.V[(size_t)i].assign((size_t)s * (size_t)N, 0);
        for (int m = 0; m < s; m++)
            eval_points(q, sm, row(j, m), d[(size_t)j] + 1, q.V[(size_t)i].data() + (size_t)m * (size_t)N, E.data(),
                        O.data());
    }
    q.P[0] = q.V[0];
    sm.pool((size_t)N);
    for (int i = 1; i + 1 < r; i++) {
        const int64_t *A = q.P[(size_t)i - 1].data(), *Vi = q.V[(size_t)i].data();
        auto &Pi = q.P[(size_t)i];
        Pi.assign((size_t)s * (size_t)N, 0);
        for (int t = 0; t < N; t++) Pi[(size_t)t] = mulrec(A[t], Vi[t], sm.rc);
        for (int m = 1; m < s; m++) {
            sm.zero(0, N);
            sm.conv(0, A, Vi, m, Ranges{1, m, 0, 0}, N, m, N);
            sm.reduce(S.data(), 0, N);
            const size_t o = (size_t)m * (size_t)N;
            for (int t = 0; t < N; t++) {
                int64_t v = add_mod(mulrec(A[o + (size_t)t], Vi[t], sm.rc), mulrec(A[t], Vi[o + (size_t)t], sm.rc), p);
                Pi[o + (size_t)t] = add_mod(S[(size_t)t], v, p);
            }
        }
    }
    q.v0q.assign((size_t)r * (size_t)N, 0);
    q.p0q.assign((size_t)r * (size_t)N, 0);
    for (int i = 1; i < r; i++)
        for (int t = 0; t < N; t++) {
            q.v0q[(size_t)i * (size_t)N + (size_t)t] = (int64_t)fixed_companion(q.V[(size_t)i][(size_t)t], p);
            q.p0q[(size_t)i * (size_t)N + (size_t)t] = (int64_t)fixed_companion(q.P[(size_t)i - 1][(size_t)t], p);
        }
    q.K = s;
}

namespace {

// The old sums of a block of steps [K, K + B) (B <= K), unreduced in the pool: for step
// K + c and each i >= 1 at ((i - 1) B + c) N, the terms m in [c + 1, K) of the sums below,
// which use only the rows below K. Taken factor by factor, the rows that a factor's sums
// read stay in the cache for all the steps of the block.
void block_sums(const SeriesLift::Points &q, Sums &sm, int K, int B, int r) {
    const int N = q.N;
    sm.pool((size_t)r * (size_t)B * (size_t)N);
    for (int i = 1; i < r; i++)
        for (int c = 0; c < B; c++)
            sm.conv(((size_t)(i - 1) * (size_t)B + (size_t)c) * (size_t)N, q.P[(size_t)i - 1].data(),
                    q.V[(size_t)i].data(), K + c, Ranges{c + 1, K, 0, 0}, N, K + c + 1, q.D[(size_t)i]);
}

// Q_i[t] = [y^k] of V_0 ... V_i at x_t with coefficient k of every V left out, i = 1 .. r - 1
// (Q_0 = 0): the sum over the rows 1 .. k - 1 plus Q_{i-1} V_i[0]. Step k = K + c of the
// block [K, K + B): the terms m in [1, c] and [K, k) and the product by Q_{i-1} are added to
// the block's old sums (in the pool slot (r - 1) B N), then reduced.
void step_chain(const SeriesLift::Points &q, Sums &sm, int k, int K, int B, int r, std::vector<int64_t> &Q) {
    const int N = q.N, c = k - K;
    const size_t slot = (size_t)(r - 1) * (size_t)B * (size_t)N;
    for (int i = 1; i < r; i++) {
        int64_t *Qi = Q.data() + (size_t)i * (size_t)N;
        Ranges g{1, c + 1, K, k};
        if (i > 1) { // Q_0 = 0
            g.x = Qi - N;
            g.y = q.V[(size_t)i].data();
        }
        const int len = q.D[(size_t)i];
        sm.copy(slot, ((size_t)(i - 1) * (size_t)B + (size_t)c) * (size_t)N, len);
        sm.conv(slot, q.P[(size_t)i - 1].data(), q.V[(size_t)i].data(), k, g, N, k + 1, len);
        sm.reduce(Qi, slot, len);
        if (i + 1 < r) { // Q_i at the points of the next level
            const int dn = q.D[(size_t)i + 1] - len;
            sm.comb(Qi + len, Qi, 1, len, q.XT[(size_t)i].data(), dn, dn);
        }
    }
}

// Coefficient k of the prefix products once row k of every V is known: P_i[k] = Q_i + dl_i
// with dl_0 = V_0[k] and dl_i = dl_{i-1} V_i[0] + P_{i-1}[0] V_i[k], at the first D[i] points;
// then P_i[k] extended to the next level's points, and dl_i = P_i[k] - Q_i there.
void step_complete(SeriesLift::Points &q, Sums &sm, int k, int r, const std::vector<int64_t> &Q,
                   std::vector<int64_t> &dl) {
    const int N = q.N;
    const int64_t p = sm.p;
    const size_t o = (size_t)k * (size_t)N;
    std::copy(q.V[0].begin() + (ptrdiff_t)o, q.V[0].begin() + (ptrdiff_t)(o + (size_t)N), dl.begin());
    std::copy(dl.begin(), dl.begin() + N, q.P[0].begin() + (ptrdiff_t)o);
    for (int i = 1; i + 1 < r; i++) {
        const int len = q.D[(size_t)i], dn = q.D[(size_t)i + 1] - len;
        const int64_t *Vi = q.V[(size_t)i].data(), *Pp = q.P[(size_t)i - 1].data();
        const int64_t *vq = q.v0q.data() + (size_t)i * (size_t)N, *pq = q.p0q.data() + (size_t)i * (size_t)N;
        const int64_t *Qi = Q.data() + (size_t)i * (size_t)N;
        int64_t *Pi = q.P[(size_t)i].data() + o;
        if (sm.avx512) {
            complete_avx512(dl.data(), Vi, Vi + o, Pp, Qi, Pi, len, p);
        } else {
            for (int t = 0; t < len; t++) {
                const int64_t a = mulmod_fixed(dl[(size_t)t], Vi[t], (uint64_t)vq[t], p);
                const int64_t b = mulmod_fixed(Vi[o + (size_t)t], Pp[t], (uint64_t)pq[t], p);
                dl[(size_t)t] = add_mod(a, b, p);
                Pi[t] = add_mod(Qi[t], dl[(size_t)t], p);
            }
        }
        sm.comb(Pi + len, Pi, 1, len, q.XT[(size_t)i].data(), dn, dn);
        for (int t = len; t < len + dn; t++) dl[(size_t)t] = sub_mod(Pi[t], Qi[t], p);
    }
}

} // namespace

void SeriesLift::points_extend(int s, const std::vector<int64_t> &M) {
    Points &q = pts;
    Sums sm(p, plain_kernels);
    const int N = q.N;
    std::vector<int64_t> E((size_t)q.h), O((size_t)q.h), Q((size_t)r * (size_t)N), U((size_t)n), e((size_t)N),
        dl((size_t)N);
    const int had = (int)(q.Av.size() / (size_t)N);
    q.Av.resize((size_t)s * (size_t)N, 0);
    for (int k = std::max(had, 1); k < s; k++)
        eval_points(q, sm, M.data() + (size_t)k * (size_t)(n + 1), n, q.Av.data() + (size_t)k * (size_t)N, E.data(),
                    O.data());
    for (int j = 0; j < r; j++) {
        q.V[(size_t)j].resize((size_t)s * (size_t)N, 0);
        if (j + 1 < r) q.P[(size_t)j].resize((size_t)s * (size_t)N, 0);
        auto &v = j == r - 1 ? G[(size_t)j] : F[(size_t)j];
        v.resize((size_t)s * (size_t)(d[(size_t)j] + 1), 0);
    }
    int K = 0, B = 0;
    for (int k = q.K; k < s; k++) {
        if (k >= K + B) {
            K = k;
            B = std::min({thresholds::kPointsBlock, K, s - K});
            block_sums(q, sm, K, B, r);
        }
        step_chain(q, sm, k, K, B, r, Q);
        const int64_t *Qr = Q.data() + (size_t)(r - 1) * (size_t)N, *Ak = q.Av.data() + (size_t)k * (size_t)N;
        for (int t = 0; t < N; t++) e[(size_t)t] = sub_mod(Ak[t], Qr[t], p);
        // The corrections u_j = (e_k C_j) mod f_j, then their values at the points.
        sm.comb(U.data(), e.data(), 1, N, q.WT.data(), n, n);
        for (int j = 0; j < r; j++) {
            const int dj = d[(size_t)j];
            const int64_t *u = U.data() + q.off[(size_t)j];
            auto &v = j == r - 1 ? G[(size_t)j] : F[(size_t)j];
            std::copy(u, u + dj, v.begin() + (ptrdiff_t)((size_t)k * (size_t)(dj + 1)));
            eval_points(q, sm, u, dj, q.V[(size_t)q.pos[(size_t)j]].data() + (size_t)k * (size_t)N, E.data(), O.data());
        }
        step_complete(q, sm, k, r, Q, dl);
    }
    q.K = s;
    sigma = s;
}

} // namespace bf
} // namespace dz
