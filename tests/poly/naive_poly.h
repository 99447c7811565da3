// naive_poly.h: slow, obviously right references for the product, division and gcd tests:
// schoolbook products reduced term by term, long division, plain Euclid. Polynomials are
// std::vector<int64_t> trimmed to their degree (size = degree + 1, empty for zero).
#ifndef DZ_TESTS_POLY_NAIVE_POLY_H
#define DZ_TESTS_POLY_NAIVE_POLY_H

#include <stdint.h>

#include <vector>

#include "support/modarith.h"

namespace naive {

typedef std::vector<int64_t> Poly;
typedef unsigned __int128 u128;

// The modular arithmetic of the references (support/modarith.h) under short names.
inline int64_t mul(int64_t a, int64_t b, int64_t p) { return dztest::mulm(a, b, p); }
inline int64_t add(int64_t a, int64_t b, int64_t p) { return dztest::addm(a, b, p); }
inline int64_t sub(int64_t a, int64_t b, int64_t p) { return dztest::subm(a, b, p); }
inline int64_t pow(int64_t a, int64_t n, int64_t p) { return dztest::powm(a, n, p); }
inline int64_t inv(int64_t a, int64_t p) { return dztest::invm(a, p); }

inline int deg(const Poly &A) { return (int)A.size() - 1; }
inline Poly trim(Poly A) {
    while (!A.empty() && A.back() == 0) A.pop_back();
    return A;
}
// The first d + 1 entries of an array, trimmed.
inline Poly take(const int64_t *A, int d) { return d < 0 ? Poly() : trim(Poly(A, A + d + 1)); }

inline Poly mul(const Poly &A, const Poly &B, int64_t p) {
    if (A.empty() || B.empty()) return Poly();
    Poly C(A.size() + B.size() - 1, 0);
    for (size_t i = 0; i < A.size(); i++)
        for (size_t j = 0; j < B.size(); j++) C[i + j] = add(C[i + j], mul(A[i], B[j], p), p);
    return trim(C);
}
inline Poly add(const Poly &A, const Poly &B, int64_t p) {
    Poly C(A.size() > B.size() ? A.size() : B.size(), 0);
    for (size_t i = 0; i < C.size(); i++)
        C[i] = add(i < A.size() ? A[i] : 0, i < B.size() ? B[i] : 0, p);
    return trim(C);
}
inline Poly sub(const Poly &A, const Poly &B, int64_t p) {
    Poly C(A.size() > B.size() ? A.size() : B.size(), 0);
    for (size_t i = 0; i < C.size(); i++)
        C[i] = sub(i < A.size() ? A[i] : 0, i < B.size() ? B[i] : 0, p);
    return trim(C);
}
inline Poly scale(const Poly &A, int64_t c, int64_t p) {
    Poly C(A);
    for (auto &x : C) x = mul(x, c, p);
    return trim(C);
}
inline Poly monic(const Poly &A, int64_t p) { return A.empty() ? A : scale(A, inv(A.back(), p), p); }

// Long division of A by a non-zero B: quotient and remainder.
inline void divrem(const Poly &A, const Poly &B, Poly &Q, Poly &R, int64_t p) {
    R = A;
    Q.assign(A.size() >= B.size() ? A.size() - B.size() + 1 : 0, 0);
    int64_t li = inv(B.back(), p);
    for (int k = deg(R); k >= deg(B); k--) {
        int64_t c = mul(R[(size_t)k], li, p);
        Q[(size_t)(k - deg(B))] = c;
        for (size_t j = 0; j < B.size(); j++)
            R[(size_t)k - B.size() + 1 + j] = sub(R[(size_t)k - B.size() + 1 + j], mul(c, B[j], p), p);
    }
    R = trim(R);
}
inline Poly rem(const Poly &A, const Poly &B, int64_t p) {
    Poly Q, R;
    divrem(A, B, Q, R, p);
    return R;
}
// The monic gcd by plain Euclid.
inline Poly gcd(Poly A, Poly B, int64_t p) {
    while (!B.empty()) {
        Poly R = rem(A, B, p);
        A = B;
        B = R;
    }
    return monic(A, p);
}

} // namespace naive

#endif // DZ_TESTS_POLY_NAIVE_POLY_H
