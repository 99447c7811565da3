// wide.cpp: fixed-width unsigned 128- and 256-bit arithmetic on arrays of 64-bit words,
// least significant word first. Everything wraps; nothing allocates, prints or fails.
#include "wide/words.h"

using dz::u128;

extern "C" {

void add128(uint64_t *X, const uint64_t *Y) {
    uint64_t lo = X[0] + Y[0];
    X[1] = X[1] + Y[1] + (lo < Y[0]);
    X[0] = lo;
}

void sub128(uint64_t *X, const uint64_t *Y) {
    uint64_t lo = X[0] - Y[0];
    X[1] = X[1] - Y[1] - (X[0] < Y[0]);
    X[0] = lo;
}

void mul128(uint64_t *X, uint64_t a, uint64_t b) {
    u128 t = (u128)a * b;
    X[0] = (uint64_t)t;
    X[1] = (uint64_t)(t >> 64);
}

void fma128(uint64_t *X, uint64_t a, uint64_t b) {
    uint64_t P[2];
    mul128(P, a, b);
    add128(X, P);
}

void fms128(uint64_t *X, uint64_t a, uint64_t b) {
    uint64_t P[2];
    mul128(P, a, b);
    sub128(X, P);
}

void add256(uint64_t *X, const uint64_t *Y) { dz::add4(X, Y); }

void sub256(uint64_t *X, const uint64_t *Y) { dz::sub4(X, Y); }

void mul256(uint64_t *X, const uint64_t *A, const uint64_t *B) {
    dz::mul2x2(X, A[0], A[1], B[0], B[1]);
}

void fma256(uint64_t *X, const uint64_t *A, const uint64_t *B) {
    uint64_t P[4];
    dz::mul2x2(P, A[0], A[1], B[0], B[1]);
    dz::add4(X, P);
}

void fms256(uint64_t *X, const uint64_t *A, const uint64_t *B) {
    uint64_t P[4];
    dz::mul2x2(P, A[0], A[1], B[0], B[1]);
    dz::sub4(X, P);
}

void mul256i(uint64_t *X, uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
    dz::mul2x2(X, a0, a1, b0, b1);
}

void div128(uint64_t *X, uint64_t d) {
    // One hardware 128-by-64 division; X[1] < d keeps the quotient within one word.
    uint64_t r;
    const uint64_t q = dz::div_hw(X[1], X[0], d, &r);
    X[0] = q;
    X[1] = r;
}

uint64_t mulmod64(uint64_t a, uint64_t b, uint64_t d) {
    uint64_t X[2];
    mul128(X, a, b);
    div128(X, d);
    return X[1];
}

} // extern "C"
