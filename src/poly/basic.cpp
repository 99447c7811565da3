// basic.cpp: coefficient-wise operations on dense polynomials: degree, evaluation, copy,
// reversal, printing, sums and differences, scalar multiples, monic form, derivative.
//
// Every output entry is written after the inputs it depends on were read, so an output may
// be the same array as an input.
#include <stdio.h>

#include "internal/kernels.h"

using dz::add_mod;
using dz::sub_mod;

extern "C" {

int poldeg64s(const int64_t *A, int d) { return dz::trim_degree(A, d); }

int64_t poleval64s(const int64_t *A, int dA, int64_t alpha, int64_t p) {
    if (dA < 0) return 0;
    Reciprocal1 r = recip1(p);
    uint64_t as = dz::rec_shift(alpha, r);
    int64_t v = A[dA];
    for (int i = dA - 1; i >= 0; i--) v = add_mod(dz::mulrec_shifted(v, as, r), A[i], p);
    return v;
}

void polcopy64s(const int64_t *A, int dA, int64_t *B) {
    for (int i = 0; i <= dA; i++) B[i] = A[i];
}

void polrev64s(int64_t *A, int64_t d) {
    for (int64_t i = 0, j = d; i < j; i++, j--) {
        int64_t t = A[i];
        A[i] = A[j];
        A[j] = t;
    }
}

void polprint64s(const int64_t *A, int dA) {
    if (dA < 0) {
        puts("0;");
        return;
    }
    for (int i = dA; i >= 1; i--)
        if (A[i] != 0) printf("%lld*x^%d+", (long long)A[i], i);
    printf("%lld;\n", (long long)A[0]);
}

int poladd64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    int m = dA < dB ? dA : dB;
    for (int i = 0; i <= m; i++) C[i] = add_mod(A[i], B[i], p);
    if (dA > dB) {
        for (int i = dB + 1; i <= dA; i++) C[i] = A[i];
        return dA;
    }
    if (dA < dB) {
        for (int i = dA + 1; i <= dB; i++) C[i] = B[i];
        return dB;
    }
    return dz::trim_degree(C, dA);
}

int polsub64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p) {
    int m = dA < dB ? dA : dB;
    for (int i = 0; i <= m; i++) C[i] = sub_mod(A[i], B[i], p);
    if (dA > dB) {
        for (int i = dB + 1; i <= dA; i++) C[i] = A[i];
        return dA;
    }
    if (dA < dB) {
        for (int i = dA + 1; i <= dB; i++) C[i] = dz::neg_mod(B[i], p);
        return dB;
    }
    return dz::trim_degree(C, dA);
}

int poladdto64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    return poladd64s(A, B, A, dA, dB, p);
}

int polsubfrom64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    return polsub64s(A, B, A, dA, dB, p);
}

int poladdsca64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t alpha,
                 int64_t p, Reciprocal1 pinv) {
    int m = dA < dB ? dA : dB;
    // alpha is the fixed operand, shifted once.
    uint64_t as = dz::rec_shift(alpha, pinv);
    for (int i = 0; i <= m; i++) C[i] = add_mod(A[i], dz::mulrec_shifted(B[i], as, pinv), p);
    if (dA > dB) {
        for (int i = dB + 1; i <= dA; i++) C[i] = A[i];
        return dA;
    }
    if (dA < dB) {
        for (int i = dA + 1; i <= dB; i++) C[i] = dz::mulrec_shifted(B[i], as, pinv);
        return dB;
    }
    return dz::trim_degree(C, dA);
}

void polscamul64s(int64_t alpha, int64_t *A, int dA, int64_t p) {
    if (alpha == 1) return;
    if (alpha == -1) {
        for (int i = 0; i <= dA; i++) A[i] = dz::neg_mod(A[i], p);
        return;
    }
    for (int i = 0; i <= dA; i++) A[i] = dz::mul_mod_hw(alpha, A[i], p);
}

void monic64s(int64_t *A, int dA, int64_t p) {
    if (dA < 0 || A[dA] == 1) return;
    int64_t inv = modinv64s(A[dA], p);
    for (int i = 0; i < dA; i++) A[i] = dz::mul_mod_hw(inv, A[i], p);
    A[dA] = 1;
}

int poldiff64s(const int64_t *A, int dA, int64_t *B, int64_t p) {
    if (dA < 1) return -1;
    Reciprocal1 r = recip1(p);
    // The factor i is a residue below p; from i = p on (small p) it is reduced first, or the
    // product would leave the reciprocal step's range and the coefficient would be wrong.
    for (int i = 1; i <= dA; i++) {
        const uint64_t f = (int64_t)i < p ? (uint64_t)i : (uint64_t)i % (uint64_t)p;
        B[i - 1] = dz::mulrec_shifted(A[i], f << r.shift, r);
    }
    return dz::trim_degree(B, dA - 1);
}

} // extern "C"
