// interp.cpp: Lagrange interpolation over a fixed point set starting with 0: the table of
// basis coefficients (full for odd degrees, folded into even and odd halves for even
// degrees over symmetric points), its evaluation, and the two dot-product kernels.
#include "internal/kernels.h"

using dz::u128;

namespace {

// A = (x - a)*A in place, A of degree n (n + 2 words of room); the new degree is n + 1.
void mul_linear(int64_t *A, int n, int64_t a, uint64_t p) {
    int64_t na = dz::neg_mod(a, (int64_t)p);
    A[n + 1] = A[n];
    for (int k = n; k >= 1; k--) A[k] = dz::add_mod(A[k - 1], dz::mul_mod_hw(na, A[k], (int64_t)p), (int64_t)p);
    A[0] = dz::mul_mod_hw(na, A[0], (int64_t)p);
}

// Q = P / (x - a) for P of degree n + 1 divisible by (x - a); Q gets n + 1 words.
void div_linear(const int64_t *P, int n, int64_t a, int64_t *Q, uint64_t p) {
    int64_t q = P[n + 1];
    Q[n] = q;
    for (int k = n; k >= 1; k--) {
        q = dz::add_mod(P[k], dz::mul_mod_hw(a, q, (int64_t)p), (int64_t)p);
        Q[k - 1] = q;
    }
}

// The two dot-product kernels, with the final reduction made through the reciprocal.
//
// exact: for (d+1)*(p-1)^2 < 2^128 (p < 2^50), the products summed in 128 bits with no
// reduction on the way; three running sums keep consecutive carries independent.
int64_t dot_exact(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    u128 s0 = 0, s1 = 0, s2 = 0;
    int i = 0;
    for (; i + 2 <= d; i += 3) {
        s0 += (u128)(uint64_t)A[i] * (uint64_t)B[i];
        s1 += (u128)(uint64_t)A[i + 1] * (uint64_t)B[i + 1];
        s2 += (u128)(uint64_t)A[i + 2] * (uint64_t)B[i + 2];
    }
    for (; i <= d; i++) s0 += (u128)(uint64_t)A[i] * (uint64_t)B[i];
    u128 s = s0 + s1 + s2;
    uint64_t h = (uint64_t)(s >> 64), l = (uint64_t)s;
    if (h >= p) h = (uint64_t)dz::rec_reduce128(0, h, r);
    return dz::rec_reduce128(h, l, r);
}

// any length, any p < 2^63: two three-word sums take alternate products, so no correction
// is needed on the way.
int64_t dot_wide(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    dz::CarryAcc a0, a1;
    int i = 0;
    for (; i + 1 <= d; i += 2) {
        a0.add(A[i], B[i]);
        a1.add(A[i + 1], B[i + 1]);
    }
    if (i <= d) a0.add(A[i], B[i]);
    a0.merge(a1);
    return a0.reduce(p, r);
}

} // namespace

extern "C" {

// Sum of d+1 products in one 128-bit value, no reduction until the end.
int64_t DotProduct(const int64_t *A, const int64_t *B, int d, uint64_t p) {
    return dot_exact(A, B, d, p, recip1((int64_t)p));
}

// The same sum for any length: the high part is kept reduced modulo p on the way.
int64_t DotProductP(const int64_t *A, const int64_t *B, int d, uint64_t p) {
    return dot_wide(A, B, d, p, recip1((int64_t)p));
}

void LagInterpSetup(int64_t *L, const int64_t *X, int d, int64_t *W, uint64_t p) {
    const int64_t ps = (int64_t)p;
    const int n = d + 1;
    int64_t *P = W;         // x * prod (x - X[i]), degree d + 1
    int64_t *Q = W + d + 4; // scratch for one quotient
    for (int i = 0; i < 2 * d + 6; i++) W[i] = 0;
    P[1] = 1;
    for (int i = 1; i <= d; i++) mul_linear(P, i, X[i], p);

    // Row j: P / (x - X[j]), scaled by the inverse of prod_{k != j} (X[j] - X[k]).
    for (int j = 0; j <= d; j++) {
        div_linear(P, d, X[j], Q, p);
        int64_t h = 1;
        for (int k = 0; k <= d; k++)
            if (k != j) h = dz::mul_mod_hw(h, dz::sub_mod(X[j], X[k], ps), ps);
        int64_t hinv = modinv64s(h, ps);
        int64_t *row = L + (int64_t)j * n;
        for (int k = 0; k <= d; k++) row[k] = Q[k] == 0 ? 0 : dz::mul_mod_hw(Q[k], hinv, ps);
    }

    if (d & 1) { // full table: coefficient k of basis j at L[k*(d+1) + j]
        for (int k = 0; k < n; k++)
            for (int l = 0; l < k; l++) {
                int64_t t = L[(int64_t)l * n + k];
                L[(int64_t)l * n + k] = L[(int64_t)k * n + l];
                L[(int64_t)k * n + l] = t;
            }
        return;
    }

    // Folded table (b = d/2): L[0], then the even block (coefficients 2m+2) and the odd
    // block (coefficients 2m+1), b rows of b+1 words each; column 0 belongs to the basis of
    // the point 0, column q+1 to the basis of the first point of the pair q+1.
    const int b = d / 2;
    const int64_t half = (int64_t)b * (b + 1);
    for (int64_t i = 0; i <= 2 * half; i++) W[i] = 0;
    W[0] = L[0];
    int64_t *even = W + 1, *odd = W + 1 + half;
    for (int m = 0; m < b; m++) {
        even[(int64_t)m * (b + 1)] = L[2 * m + 2];
        odd[(int64_t)m * (b + 1)] = L[2 * m + 1];
        for (int q = 0; q < b; q++) {
            even[(int64_t)m * (b + 1) + q + 1] = L[(int64_t)(2 * q + 1) * n + 2 * m + 2];
            odd[(int64_t)m * (b + 1) + q + 1] = L[(int64_t)(2 * q + 1) * n + 2 * m + 1];
        }
    }
    for (int64_t i = 0; i <= 2 * half; i++) L[i] = W[i];
}

void LagInterpEval(const int64_t *L, const int64_t *V, int64_t *C, int d, int64_t *W, uint64_t p,
                   int64_t *counter) {
    const bool exact = p < (1ULL << 50);
    auto dot = exact ? dot_exact : dot_wide;
    const Reciprocal1 r = recip1((int64_t)p);
    if (d & 1) {
        const int n = d + 1;
        C[0] = V[0];
        for (int k = 1; k <= d; k++) C[k] = dot(L + (int64_t)k * n, V, d, p, r);
        return;
    }
    const int b = d / 2;
    const int64_t ps = (int64_t)p;
    const int64_t *even = L + 1, *odd = L + 1 + (int64_t)b * (b + 1);
    for (int i = 0; i <= b; i++) W[i] = 0;
    W[0] = V[0];
    C[0] = dz::mul_mod_hw(L[0], V[0], ps);
    ++*counter;
    for (int i = 1; i <= b; i++) W[i] = dz::add_mod(V[2 * i - 1], V[2 * i], ps);
    for (int m = 0; m < b; m++) C[2 * m + 2] = dot(even + (int64_t)m * (b + 1), W, b, p, r);
    for (int i = 1; i <= b; i++) W[i] = dz::sub_mod(V[2 * i - 1], V[2 * i], ps);
    for (int m = 0; m < b; m++) C[2 * m + 1] = dot(odd + (int64_t)m * (b + 1), W, b, p, r);
}

} // extern "C"
