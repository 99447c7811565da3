// sqrfree.cpp: squarefree decomposition modulo p, valid in every characteristic: the
// repeated gcds with the derivative take the parts whose multiplicity p does not divide,
// and what is left (a polynomial in x^p) is a p-th power, whose root is taken and
// decomposed in turn. Also the exported polsqrfree64s.
#include <algorithm>

#include "factor/factor_internal.h"

namespace dz::factor {

// B = A' (degree returned, -1 when A' = 0); B needs dA words (at least 1).
int derivative(const int64_t *A, int dA, int64_t *B, int64_t p) {
    if (dA < 1) return -1;
    const Reciprocal1 r = recip1(p);
    for (int i = 1; i <= dA; i++) {
        const int64_t k = (int64_t)i % p;
        B[i - 1] = k == 0 ? 0 : mulrec(A[i], k, r);
    }
    return trim_degree(B, dA - 1);
}

namespace {

// The p-th root of A = sum_k a_k x^(k p): sum_k a_k x^k (every residue is its own p-th power).
Buf pth_root(const int64_t *A, int dA, int64_t p, int &dR) {
    dR = (int)(dA / p);
    Buf R(dR + 1);
    for (int k = 0; k <= dR; k++) R[k] = A[(int64_t)k * p];
    return R;
}

// The parts of the monic A (dA >= 1), each multiplicity multiplied by mult.
void sqrfree_rec(const int64_t *A, int dA, int mult, FactorList &L, int64_t p) {
    Buf D(dA);
    const int dD = derivative(A, dA, D.a, p);
    if (dD < 0) {
        int dR;
        Buf R = pth_root(A, dA, p, dR);
        sqrfree_rec(R.a, dR, mult * (int)p, L, p);
        return;
    }
    Buf C, W, Y, Z;
    int dC = gcd(A, dA, D.a, dD, C, p);
    int dW = divexact(A, dA, C.a, dC, W, p);
    // W holds the factors of multiplicity i and above that p does not divide; C what is left.
    for (int i = 1; dW > 0; i++) {
        int dY = gcd(W.a, dW, C.a, dC, Y, p);
        if (dY < dW) {
            int dZ = divexact(W.a, dW, Y.a, dY, Z, p);
            L.push(std::move(Z), dZ, mult * i);
        }
        if (dY > 0) dC = divexact(C.a, dC, Y.a, dY, C, p);
        W = std::move(Y);
        dW = dY;
    }
    if (dC > 0) {
        int dR;
        Buf R = pth_root(C.a, dC, p, dR);
        sqrfree_rec(R.a, dR, mult * (int)p, L, p);
    }
}

} // namespace

void sqrfree(const int64_t *A, int dA, FactorList &L, int64_t p) {
    const int first = L.len;
    sqrfree_rec(A, dA, 1, L, p);
    std::sort(L.v + first, L.v + L.len, [](const Factor &a, const Factor &b) { return a.e < b.e; });
}

} // namespace dz::factor
