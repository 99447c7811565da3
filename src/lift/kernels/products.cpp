// products.cpp: fastPolyMult (multiply-accumulate of two x-polynomials), convol64s (one
// bounded convolution sum) and the internal sum-of-products kernels behind them.
#include "lift/kernels/products.h"

namespace dz {

namespace {

template <class Acc>
void mul_acc(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p, const Reciprocal1 &r) {
    for (int k = 0; k <= dA + dB; k++) {
        const int lo = k - dB > 0 ? k - dB : 0;
        const int hi = k < dA ? k : dA;
        Acc acc;
        dot_down(acc, A + lo, B + (k - lo), hi - lo + 1);
        C[k] = add_mod(C[k], acc.reduce((uint64_t)p, r), p);
    }
}

template <class Acc>
void sum_acc(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p, const Reciprocal1 &r) {
    for (int k = 0; k <= dC; k++) {
        Acc acc;
        bool any = false;
        for (int t = 0; t < nterms; t++) {
            const ProductTerm &T = terms[t];
            const int lo = k - T.db > 0 ? k - T.db : 0;
            const int hi = k < T.da ? k : T.da;
            if (hi < lo) continue;
            any = true;
            dot_down(acc, T.a + lo, T.b + (k - lo), hi - lo + 1);
        }
        if (any) C[k] = add_mod(C[k], acc.reduce((uint64_t)p, r), p);
    }
}

} // namespace

void poly_mul_acc(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p,
                  const Reciprocal1 &r) {
    if (dA < 0 || dB < 0) return;
    const int terms = (dA < dB ? dA : dB) + 1;
    if (sum_fits_128(terms, p))
        mul_acc<Acc2>(A, B, C, dA, dB, p, r);
    else
        mul_acc<Acc3>(A, B, C, dA, dB, p, r);
}

void product_sum_acc(const ProductTerm *terms, int nterms, int64_t *C, int dC, int64_t p,
                     const Reciprocal1 &r) {
    // An upper bound on the number of products in any one coefficient.
    int64_t most = 0;
    int live = 0;
    for (int t = 0; t < nterms; t++) {
        if (terms[t].da < 0 || terms[t].db < 0) continue;
        most += (terms[t].da < terms[t].db ? terms[t].da : terms[t].db) + 1;
        live++;
    }
    if (live == 0) return;
    if (live < nterms) {
        // Drop the empty terms once instead of testing them at every coefficient.
        ProductTerm kept[64];
        if (live <= 64) {
            int m = 0;
            for (int t = 0; t < nterms; t++)
                if (terms[t].da >= 0 && terms[t].db >= 0) kept[m++] = terms[t];
            product_sum_acc(kept, m, C, dC, p, r);
            return;
        }
    }
    if (sum_fits_128(most, p))
        sum_acc<Acc2>(terms, nterms, C, dC, p, r);
    else
        sum_acc<Acc3>(terms, nterms, C, dC, p, r);
}

} // namespace dz

namespace {

// (h*2^64 + l) mod p for h < p: one hardware division, whose quotient fits in a word.
inline int64_t mod_hw(uint64_t h, uint64_t l, uint64_t p) {
#if defined(__x86_64__)
    uint64_t q, r;
    __asm__("divq %[p]" : "=a"(q), "=d"(r) : "a"(l), "d"(h), [p] "r"(p) : "cc");
    (void)q;
    return (int64_t)r;
#else
    return (int64_t)((((dz::u128)h << 64) | l) % p);
#endif
}

} // namespace

extern "C" {

int fastPolyMult(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    if (dA < 0 || dB < 0) return 0;
    dz::poly_mul_acc(A, B, C, dA, dB, p, recip1(p));
    return 0;
}

int64_t convol64s(const int64_t *A, const int64_t *B, int lo, int64_t hi, int64_t k, int64_t p) {
    if ((int64_t)lo > hi) return 0;
    const uint64_t up = (uint64_t)p;
    uint64_t H = 0, Lw = 0;
    auto add = [&](int64_t a, int64_t b) {
        dz::u128 t = (dz::u128)(uint64_t)a * (uint64_t)b;
        uint64_t tl = (uint64_t)t;
        Lw += tl;
        H += (uint64_t)(t >> 64) + (Lw < tl);
    };
    int64_t i = lo;
    if (p <= (int64_t)((1ULL << 50) - 1)) {
        // Exact: at most 2^28 products below 2^100 fit in 128 bits.
        for (; i + 3 <= hi + 1; i += 3) {
            add(A[i], B[k - i]);
            add(A[i + 1], B[k - i - 1]);
            add(A[i + 2], B[k - i - 2]);
        }
        for (; i <= hi; i++) add(A[i], B[k - i]);
    } else {
        // The high word is held below p: after the first and the third product of each pass
        // of four, and after every product of the tail.
        for (; i + 4 <= hi + 1; i += 4) {
            add(A[i], B[k - i]);
            if (H >= up) H -= up;
            add(A[i + 1], B[k - i - 1]);
            add(A[i + 2], B[k - i - 2]);
            if (H >= up) H -= up;
            add(A[i + 3], B[k - i - 3]);
        }
        for (; i <= hi; i++) {
            add(A[i], B[k - i]);
            if (H >= up) H -= up;
        }
    }
    if (H >= up) H %= up;
    return mod_hw(H, Lw, up);
}

} // extern "C"
