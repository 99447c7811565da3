// ntt.cpp: transform products modulo any p < 2^63 (see ntt.h): Montgomery arithmetic
// modulo the transform primes, the cyclic transforms, the Chinese remainder step back to
// p, and the three shapes of product (balanced, balanced with the top wrapped off, long
// times short in blocks).
//
// Transforms: natural order in, bit-reversed order out (forward, Cooley-Tukey butterflies)
// and back (inverse, Gentleman-Sande butterflies), with the lazy ranges [0, 4q) and
// [0, 2q) between the stages, so that a butterfly needs one Montgomery product and no
// full reduction. The twiddle of block i is w^brv(i) for every stage, one table for all.
#include "poly/ntt.h"

#include <stdlib.h>
#include <string.h>

#include <utility>

#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "poly/ntt_avx2.h"
#include "poly/ntt_ifma.h"

using dz::u128;

namespace {

// The transform primes: q < 2^62 (so that 4q fits a word, and every residue mod p < 2^63
// is below 4q), q = 1 mod 2^40, with a root of unity of order exactly 2^40. Their product
// exceeds 2^185.
struct TransformPrime {
    uint64_t q, root;
};
const TransformPrime kPrimes[3] = {{4611615649683210241ULL, 611971507056309289ULL},
                                   {4611613450659954689ULL, 291604889638457747ULL},
                                   {4611549678985543681ULL, 1291242423054889089ULL}};
const int kLogMaxLength = 40;

// Arithmetic modulo one transform prime, in Montgomery form with R = 2^64.
typedef dz::MontField<64> Field;

// From [0, 4q) to [0, q).
inline uint64_t reduce4(uint64_t x, uint64_t q) {
    x -= x >= 2 * q ? 2 * q : 0;
    return x - (x >= q ? q : 0);
}

// One forward butterfly on x, y in [0, 4q) with twiddle w: (x + w*y, x - w*y).
inline void fwd_bfly(uint64_t &x, uint64_t &y, uint64_t w, uint64_t q, uint64_t q2, uint64_t qinv) {
    uint64_t X = x;
    X -= X >= q2 ? q2 : 0;
    const uint64_t T = Field::mont_lazy(w, y, q, qinv);
    x = X + T;
    y = X - T + q2;
}

// One inverse butterfly on x, y in [0, 2q) with twiddle w: (x + y, (x - y)*w).
inline void inv_bfly(uint64_t &x, uint64_t &y, uint64_t w, uint64_t q, uint64_t q2, uint64_t qinv) {
    const uint64_t X = x, Y = y;
    uint64_t S = X + Y;
    S -= S >= q2 ? q2 : 0;
    x = S;
    y = Field::mont_lazy(w, X - Y + q2, q, qinv);
}

// Two stages on the four entries b[0], b[s], b[2s], b[3s], the first with twiddle w1, the
// second with w2 (the first pair) and w3 (the second pair) for forward; for inverse (its
// stages in the reverse order) w1 and w2 for the pairs of the first stage, w3 for the second.
template <bool Inverse>
inline void radix4(uint64_t *b, int64_t s, uint64_t w1, uint64_t w2, uint64_t w3, uint64_t q, uint64_t q2,
                   uint64_t qinv) {
    uint64_t x0 = b[0], x1 = b[s], x2 = b[2 * s], x3 = b[3 * s];
    if (Inverse) {
        inv_bfly(x0, x1, w1, q, q2, qinv);
        inv_bfly(x2, x3, w2, q, q2, qinv);
        inv_bfly(x0, x2, w3, q, q2, qinv);
        inv_bfly(x1, x3, w3, q, q2, qinv);
    } else {
        fwd_bfly(x0, x2, w1, q, q2, qinv);
        fwd_bfly(x1, x3, w1, q, q2, qinv);
        fwd_bfly(x0, x1, w2, q, q2, qinv);
        fwd_bfly(x2, x3, w3, q, q2, qinv);
    }
    b[0] = x0;
    b[s] = x1;
    b[2 * s] = x2;
    b[3 * s] = x3;
}

// Forward transform in place; entries in [0, 4q) in and out. With top_zero (entries n/2
// and above are zero) the first stage is a copy. Two stages per pass over the data
// (blocks of four entries len/2 apart), the last one or two stages in their own loops.
void forward(const Field &F, const uint64_t *z, uint64_t *a, int64_t n, bool top_zero) {
    const uint64_t q = F.q, q2 = 2 * F.q, qinv = F.qinv;
    int64_t len = n / 2, blocks = 1;
    if (top_zero) {
        memcpy(a + n / 2, a, (size_t)(n / 2) * sizeof(uint64_t));
        len = n / 4;
        blocks = 2;
    }
    for (; len >= 4; len >>= 2, blocks <<= 2) {
        const int64_t h = len / 2;
        for (int64_t i = 0; i < blocks; i++) {
            const uint64_t w1 = z[i], w2 = z[2 * i], w3 = z[2 * i + 1];
            uint64_t *b = a + 2 * i * len;
            for (int64_t j = 0; j < h; j++) radix4<false>(b + j, h, w1, w2, w3, q, q2, qinv);
        }
    }
    if (len == 2)
        for (int64_t i = 0; i < blocks; i++) {
            uint64_t *b = a + 4 * i;
            fwd_bfly(b[0], b[2], z[i], q, q2, qinv);
            fwd_bfly(b[1], b[3], z[i], q, q2, qinv);
        }
    for (int64_t i = 0; i < n / 2; i++) fwd_bfly(a[2 * i], a[2 * i + 1], z[i], q, q2, qinv);
}

// Inverse transform in place, without the division by n; entries in [0, 2q) in and out.
// The stages in the reverse order of forward, two per pass where they pair up.
void inverse(const Field &F, const uint64_t *zi, uint64_t *a, int64_t n) {
    const uint64_t q = F.q, q2 = 2 * F.q, qinv = F.qinv;
    for (int64_t i = 0; i < n / 2; i++) inv_bfly(a[2 * i], a[2 * i + 1], zi[i], q, q2, qinv);
    int64_t len = 2;
    for (; 4 * len <= n; len <<= 2) {
        const int64_t blocks = n / (4 * len); // of the second stage
        for (int64_t i = 0; i < blocks; i++) {
            const uint64_t w1 = zi[2 * i], w2 = zi[2 * i + 1], w3 = zi[i];
            uint64_t *b = a + 4 * i * len;
            for (int64_t j = 0; j < len; j++) radix4<true>(b + j, len, w1, w2, w3, q, q2, qinv);
        }
    }
    if (len < n) // one stage left: a single block of len = n/2
        for (int64_t j = 0; j < len; j++) inv_bfly(a[j], a[j + len], zi[0], q, q2, qinv);
}

// The Chinese remainder step from residues modulo the first k transform primes to the
// residue mod p of the integer they stand for (below the product of the k primes), by
// Garner's mixed radix form x = r1 + q1*t2 + q1*q2*t3.
struct Crt {
    int k = 1;
    int64_t p = 2;
    Reciprocal1 rp{};
    Field F2, F3;
    uint64_t q1 = 0, q2 = 0, q3 = 0;
    uint64_t c12 = 0;             // q1^-1 mod q2, Montgomery form
    uint64_t q1m3 = 0, c123 = 0;  // q1 mod q3 and (q1*q2)^-1 mod q3, Montgomery form
    uint64_t q1p = 0, q12p = 0;   // q1 mod p, q1*q2 mod p

    Crt(int k_, int64_t p_) : k(k_), p(p_), rp(recip1(p_)), F2(kPrimes[1].q), F3(kPrimes[2].q) {
        q1 = kPrimes[0].q;
        q2 = kPrimes[1].q;
        q3 = kPrimes[2].q;
        c12 = F2.inv(F2.to_mont(q1 - q2)); // q1 < 2*q2
        q1m3 = F3.to_mont(q1 - q3);
        c123 = F3.inv(F3.mul(q1m3, F3.to_mont(q2 - q3)));
        q1p = q1 % (uint64_t)p;
        q12p = (uint64_t)(((u128)q1p * (q2 % (uint64_t)p)) % (uint64_t)p);
    }
    // Residues r_j < q_j of one coefficient.
    inline int64_t value(uint64_t r1, uint64_t r2, uint64_t r3) const {
        if (k == 1) return dz::rec_reduce64(r1, rp);
        const uint64_t r1q2 = r1 >= q2 ? r1 - q2 : r1;
        const uint64_t d2 = r2 >= r1q2 ? r2 - r1q2 : r2 + q2 - r1q2;
        const uint64_t t2 = F2.mul(d2, c12);
        u128 v = (u128)r1 + (u128)q1p * t2;
        if (k == 3) {
            const uint64_t r1q3 = r1 >= q3 ? r1 - q3 : r1;
            uint64_t s = r1q3 + F3.mul(t2, q1m3);
            s -= s >= q3 ? q3 : 0;
            const uint64_t d3 = r3 >= s ? r3 - s : r3 + q3 - s;
            v += (u128)q12p * F3.mul(d3, c123);
        }
        return dz::rec_reduce128_any((uint64_t)(v >> 64), (uint64_t)v, rp);
    }
};

// The number of transform primes whose product exceeds every coefficient of a product of
// `terms` products of residues below p (each prime is above 2^61.99).
int primes_needed(int64_t p, int64_t terms) {
    const int bits = dz::transform_bits(p, terms);
    return bits <= 61 ? 1 : bits <= 123 ? 2 : 3;
}

// The transforms of one length for the primes a product needs, with their twiddles and
// working vectors (k*n words each), in one allocation.
struct Engine {
    int k;
    int64_t n;
    Field F[3];
    uint64_t *z[3], *zi[3], scale[3];
    uint64_t *X, *Y; // k vectors of n entries each
    Crt crt;
    uint64_t *mem;

    Engine(int64_t p, int k_, int64_t n_) : k(k_), n(n_), crt(k_, p) {
        mem = (uint64_t *)array((int64_t)k * 3 * n);
        X = mem + (int64_t)k * n;
        Y = mem + (int64_t)k * 2 * n;
        for (int j = 0; j < k; j++) {
            F[j] = Field(kPrimes[j].q);
            z[j] = mem + (int64_t)j * n;
            zi[j] = z[j] + n / 2;
            // all the doublings here, in scalar code
            dz::make_twiddles(F[j], kPrimes[j].root, kLogMaxLength, n, z[j], zi[j], INT64_MAX,
                              [](uint64_t *, const uint64_t *, int64_t, uint64_t) {});
            // n^-1 * R^2: one Montgomery product by it takes out both 1/n and the 1/R of
            // the pointwise product
            const uint64_t nm = F[j].to_mont((uint64_t)n % F[j].q);
            scale[j] = F[j].mul(F[j].inv(nm), F[j].r2);
        }
    }
    ~Engine() { free(mem); }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // V_j = transform of A[0 .. la - 1] (la <= n) modulo prime j, for every j.
    void load_forward(uint64_t *V, const int64_t *A, int64_t la) const {
        for (int j = 0; j < k; j++) {
            uint64_t *v = V + (int64_t)j * n;
            for (int64_t i = 0; i < la; i++) v[i] = (uint64_t)A[i];
            for (int64_t i = la; i < n; i++) v[i] = 0;
            forward(F[j], z[j], v, n, 2 * la <= n);
        }
    }
    // X = inverse transform of X*Y / n (Y may be X), entries reduced to [0, q).
    void multiply_inverse(const uint64_t *Yv) {
        for (int j = 0; j < k; j++) {
            uint64_t *x = X + (int64_t)j * n;
            const uint64_t *y = Yv + (int64_t)j * n;
            const uint64_t q = F[j].q, qinv = F[j].qinv, s = scale[j];
            for (int64_t i = 0; i < n; i++) x[i] = Field::mont_lazy(s, Field::mont_lazy(reduce4(x[i], q), y[i], q, qinv), q, qinv);
            inverse(F[j], zi[j], x, n);
            for (int64_t i = 0; i < n; i++) x[i] -= x[i] >= q ? q : 0;
        }
    }
    // The residue mod p of entry i of the product in X.
    inline int64_t residue(int64_t i) const {
        return crt.value(X[i], k > 1 ? X[n + i] : 0, k > 2 ? X[2 * n + i] : 0);
    }
    // out[i] = residue(i) for i < count.
    void residues(int64_t count, int64_t *out) const {
        for (int64_t i = 0; i < count; i++) out[i] = residue(i);
    }
};

inline int64_t pow2_at_least(int64_t x) {
    int64_t n = 4;
    while (n < x) n <<= 1;
    return n;
}

// The top m coefficients of A*B (or A^2 when B is null) into T[0 .. m - 1], T[t] the
// coefficient of x^(la + lb - 2 - t): they are the top m of the product of the top m
// entries of each factor.
void top_coefficients(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t m, int64_t *T,
                      int64_t p) {
    const int64_t ma = m < la ? m : la, mb = m < lb ? m : lb;
    int64_t *P = array(ma + mb - 1);
    if (B)
        polmul64s(A + la - ma, B + lb - mb, P, (int)ma - 1, (int)mb - 1, p);
    else
        polsqr64s(A + la - ma, P, (int)ma - 1, p);
    for (int64_t t = 0; t < m; t++) T[t] = P[ma + mb - 2 - t];
    free(P);
}

// A*B (or A^2 when B is null) with la, lb <= n of the transform and la + lb - 1 <= n + m:
// the cyclic product of length n holds c_i + c_(n+i) for i < m, and the m coefficients
// above n come from top_coefficients. Every read of A and B precedes the first write to C.
template <class Eng>
void balanced(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p, int64_t n,
              int64_t m, int k) {
    const int64_t L = la + lb - 1;
    int64_t *T = m > 0 ? array(m) : nullptr;
    if (m > 0) top_coefficients(A, la, B, lb, m, T, p);
    Eng E(p, k, n);
    E.load_forward(E.X, A, la);
    if (B) E.load_forward(E.Y, B, lb);
    E.multiply_inverse(B ? E.Y : E.X);
    E.residues(L < n ? L : n, C);
    for (int64_t i = 0; i < m; i++) {
        const int64_t hi = T[L - 1 - n - i]; // the coefficient of x^(n + i)
        C[i] = dz::sub_mod(C[i], hi, p);
        C[n + i] = hi;
    }
    free(T);
}

// A*B for la > 2*lb: blocks of A of n - lb + 1 entries, each against the one transform of
// B, summed into a temporary (C may overlap A or B).
template <class Eng>
void blocked(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p, int k) {
    const int64_t P = pow2_at_least(lb);
    int64_t n = 2 * P, best = -1;
    for (int64_t cand = 2 * P; cand <= 8 * P; cand *= 2) {
        const int64_t s = cand - lb + 1, blocks = (la + s - 1) / s;
        int lg = 0;
        while (((int64_t)1 << lg) < cand) lg++;
        const int64_t cost = (2 * blocks + 1) * cand * lg;
        if (best < 0 || cost < best) {
            best = cost;
            n = cand;
        }
    }
    const int64_t s = n - lb + 1, L = la + lb - 1;
    int64_t *T = array(L), *R = array(n);
    Eng E(p, k, n);
    E.load_forward(E.Y, B, lb);
    for (int64_t s0 = 0; s0 < la; s0 += s) {
        const int64_t len = la - s0 < s ? la - s0 : s;
        E.load_forward(E.X, A + s0, len);
        E.multiply_inverse(E.Y);
        const int64_t over = s0 > 0 ? lb - 1 : 0; // entries shared with the previous block
        E.residues(len + lb - 1, R);
        for (int64_t i = 0; i < over; i++) T[s0 + i] = dz::add_mod(T[s0 + i], R[i], p);
        memcpy(T + s0 + over, R + over, (size_t)(len + lb - 1 - over) * sizeof(int64_t));
    }
    memcpy(C, T, (size_t)L * sizeof(int64_t));
    free(T);
    free(R);
}

// The transform length and the wrapped-off top for a balanced product of L coefficients:
// just above a power of two, half the length and a small separate product of the top.
void balanced_shape(int64_t L, int64_t &n, int64_t &m) {
    n = pow2_at_least(L);
    m = 0;
    if (n >= 8 && L - n / 2 <= n / 4) {
        n /= 2;
        m = L - n;
    }
}

// A*B (A^2 when B is null, lb = la) for lb <= la <= 2*lb on the engine asked for (see
// ntt_mul_engine) where its primes are enough and it takes the length, else the scalar one.
void balanced_product(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p,
                      int engine) {
    int64_t n, m;
    balanced_shape(la + lb - 1, n, m);
    const int kv = engine == 1 ? dz::ntt52::primes_needed(p, 2 * lb) : 0;
    const int ka = engine == 2 ? dz::ntt30::primes_needed(p, 2 * lb) : 0;
    if (kv > 0 && n >= 16)
        balanced<dz::ntt52::Engine>(A, la, B, lb, C, p, n, m, kv);
    else if (ka > 0 && n >= 16 && n <= dz::ntt30::kMaxLength)
        balanced<dz::ntt30::Engine>(A, la, B, lb, C, p, n, m, ka);
    else
        balanced<Engine>(A, la, B, lb, C, p, n, m, primes_needed(p, 2 * lb));
}

} // namespace

namespace dz {

// The engine the products take on this processor: IFMA, else AVX2, else scalar.
int default_engine() {
    static const int e = ntt52::available() ? 1 : ntt30::available() ? 2 : 0;
    return e;
}

void ntt_mul(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p) {
    ntt_mul_engine(A, la, B, lb, C, p, default_engine());
}

void ntt_sqr(const int64_t *A, int64_t la, int64_t *C, int64_t p) { ntt_sqr_engine(A, la, C, p, default_engine()); }

void ntt_mul_engine(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t *C, int64_t p, int engine) {
    if (la < lb) {
        std::swap(A, B);
        std::swap(la, lb);
    }
    if (la <= 2 * lb) {
        balanced_product(A, la, B, lb, C, p, engine);
        return;
    }
    const int kv = engine == 1 ? ntt52::primes_needed(p, 2 * lb) : 0;
    const int ka = engine == 2 ? ntt30::primes_needed(p, 2 * lb) : 0;
    if (kv > 0 && lb >= 8)
        blocked<ntt52::Engine>(A, la, B, lb, C, p, kv);
    else if (ka > 0 && lb >= 8 && 8 * pow2_at_least(lb) <= ntt30::kMaxLength)
        blocked<ntt30::Engine>(A, la, B, lb, C, p, ka);
    else
        blocked<Engine>(A, la, B, lb, C, p, primes_needed(p, 2 * lb));
}

void ntt_sqr_engine(const int64_t *A, int64_t la, int64_t *C, int64_t p, int engine) {
    balanced_product(A, la, nullptr, la, C, p, engine);
}

bool ntt_vector_engine() { return ntt52::available(); }

int ntt_mul_cutoff(int64_t p) {
    namespace t = thresholds;
    if (ntt52::available()) return dz::is_narrow(p) ? t::kNttMulNarrow : t::kNttMulWide;
    if (default_engine() == 2) return dz::is_narrow(p) ? t::kNttMulNarrowAvx2 : t::kNttMulWideAvx2;
    return dz::is_narrow(p) ? t::kNttMulNarrowScalar : t::kNttMulWideScalar;
}

int ntt_sqr_cutoff(int64_t p) {
    namespace t = thresholds;
    if (ntt52::available()) return dz::is_narrow(p) ? t::kNttSqrNarrow : t::kNttSqrWide;
    if (default_engine() == 2) return dz::is_narrow(p) ? t::kNttSqrNarrowAvx2 : t::kNttSqrWideAvx2;
    return dz::is_narrow(p) ? t::kNttSqrNarrowScalar : t::kNttSqrWideScalar;
}

} // namespace dz
