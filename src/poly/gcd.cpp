// gcd.cpp: the Euclidean algorithm modulo p, in place in the input arrays: the monic gcd,
// the gcd with its cofactors, and the inverse modulo a polynomial.
//
// A step whose divisor is exactly one degree below the dividend (the generic case) is a
// linear kernel A - (q1*x + q0)*B instead of a full division.
#include <stddef.h>

#include "internal/fatal.h"
#include "internal/kernels.h"

namespace {

inline int trim(const int64_t *A, int d) {
    while (d >= 0 && A[d] == 0) --d;
    return d;
}

// One sequence of cofactors: the previous and the current polynomial, each in one of two
// arrays that swap roles at every step.
struct Cofactors {
    int64_t *prev, *cur;
    int dprev, dcur;
    void rotate(int dnew) {
        int64_t *t = prev;
        prev = cur;
        cur = t;
        dprev = dcur;
        dcur = dnew;
    }
};

} // namespace

extern "C" {

int polgcd64s(int64_t *A, int64_t *B, int dA, int dB, int64_t p) {
    if (dB < 0) dz::fatal("division by zero");
    const Reciprocal1 pinv = recip1(p);
    int64_t *U = A, *V = B;
    int dU = dA, dV = dB;
    if (dB > dA) {
        U = B;
        V = A;
        dU = dB;
        dV = dA;
    }
    for (;;) {
        int r;
        if (dV > 0 && dU - dV == 1) {
            int64_t inv = modinv64s(V[dV], p);
            int64_t q1 = dz::mulrec(U[dU], inv, pinv);
            int64_t q0 = dz::mulrec(dz::sub_mod(U[dU - 1], dz::mulrec(q1, V[dV - 1], pinv), p), inv, pinv);
            r = polsubmulP(U, V, q1, q0, dU, dV, p, pinv);
            // A divisor with a zero leading entry cannot lower the degree: the remainder
            // sequence would never end.
            if (r == dU) dz::fatal("failure");
        } else {
            r = poldiv64s(U, V, dU, dV, p);
        }
        if (r < 0) break;
        int64_t *t = U;
        U = V;
        V = t;
        dU = dV;
        dV = r;
    }
    if (V != A) polcopy64s(V, dV, A);
    monic64s(A, dV, p);
    return dV;
}

void polgcdext64s(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG,
                  int *dS, int *dT, int64_t *W, int64_t p) {
    const Reciprocal1 pinv = recip1(p);
    if (dA < 0 || dB < 0) dz::fatal("inputs must be non-zero");
    const int m = (dA > dB ? dA : dB) + 1;
    Cofactors s = {S, W, 0, -1}, t = {T, S ? W + m : W, -1, 0};
    if (S) S[0] = 1;
    if (T) t.cur[0] = 1;
    int64_t *U = A, *V = B;
    int dU = dA, dV = dB;
    for (;;) {
        int r, ds = -1, dt = -1;
        if (dV != 0 && dU - dV == 1) {
            int64_t inv = modinv64s(V[dV], p);
            int64_t q1 = mul64s(U[dU], inv, p);
            int64_t q0 = mul64s(inv, sub64s(U[dU - 1], mul64s(q1, V[dV - 1], p), p), p);
            r = polsubmulP(U, V, q1, q0, dU, dV, p, pinv);
            if (r == dU) dz::fatal("failure");
            if (S) ds = polsubmulP(s.prev, s.cur, q1, q0, s.dprev, s.dcur, p, pinv);
            if (T) dt = polsubmulP(t.prev, t.cur, q1, q0, t.dprev, t.dcur, p, pinv);
        } else {
            r = poldiv64s(U, V, dU, dV, p);
            const int64_t *q = U + dV;
            const int dq = dU - dV;
            if (S) {
                int d = polmul64s(q, s.cur, G, dq, s.dcur, p);
                ds = polsub64s(s.prev, G, s.prev, s.dprev, d, p);
            }
            if (T) {
                int d = polmul64s(q, t.cur, G, dq, t.dcur, p);
                dt = polsub64s(t.prev, G, t.prev, t.dprev, d, p);
            }
        }
        if (r < 0) break;
        if (S) s.rotate(ds);
        if (T) t.rotate(dt);
        int64_t *x = U;
        U = V;
        V = x;
        dU = dV;
        dV = r;
    }
    polcopy64s(V, dV, G);
    if (S && s.cur != S) polcopy64s(s.cur, s.dcur, S);
    if (T && t.cur != T) polcopy64s(t.cur, t.dcur, T);
    if (G[dV] != 1) {
        int64_t inv = modinv64s(G[dV], p);
        polscamul64s(inv, G, dV, p);
        if (S) polscamul64s(inv, S, s.dcur, p);
        if (T) polscamul64s(inv, T, t.dcur, p);
    }
    *dG = dV;
    if (S) *dS = s.dcur;
    if (T) *dT = t.dcur;
}

int polmodinv64s(const int64_t *A, const int64_t *M, int dA, int dM, int64_t *G, int64_t *S, int64_t *W,
                 int64_t p) {
    dA = trim(A, dA);
    if (dA < 0) dz::fatal("A is zero");
    dM = trim(M, dM);
    if (dM < 0 || dA >= dM) dz::fatal("deg(A) < deg(M) error");
    int64_t *WA = W, *WM = W + dA + 1;
    polcopy64s(A, dA, WA);
    polcopy64s(M, dM, WM);
    int dG = 0, dS = -1;
    polgcdext64s(WA, WM, dA, dM, G, S, NULL, &dG, &dS, NULL, W + dA + dM + 2, p);
    return dG > 0 ? -dG : dS;
}

} // extern "C"
