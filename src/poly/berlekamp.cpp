// berlekamp.cpp: linearly recurrent sequences. The minimal polynomial of a sequence by the
// half-way extended Euclidean algorithm on x^(2m) and the reversed terms, and the product of
// the linear factors x - X[i] by a balanced product tree.
#include "internal/kernels.h"

extern "C" {

int BerlekampMassey64s(const int64_t *a, int N, int64_t *L, int64_t *W, int64_t p) {
    while (N > 0 && a[N - 1] == 0) N--;
    const int m = N / 2;
    if (m <= 0) return -1; // fewer than two terms (or a negative count)

    // U = x^(2m), V = the first 2m terms reversed, and the two cofactors of V.
    int64_t *U = W;
    int64_t *V = W + 2 * m + 1;
    int64_t *tp = W + 4 * m + 1;
    int64_t *tc = W + 5 * m + 2;
    for (int i = 0; i < 2 * m; i++) U[i] = 0;
    U[2 * m] = 1;
    for (int i = 0; i < 2 * m; i++) V[i] = a[2 * m - 1 - i];
    int dU = 2 * m;
    int dV = poldeg64s(V, 2 * m - 1);
    if (dV < 0) return -1;
    if (dV < m) {
        L[0] = 1;
        return 0;
    }
    int dtp = -1;
    tc[0] = 1;
    int dtc = 0;

    int dtn;
    for (;;) {
        int r;
        if (dV > 0 && dU - dV == 1) {
            int64_t inv = modinv64s(V[dV], p);
            int64_t q1 = mul64s(U[dU], inv, p);
            int64_t q0 = mul64s(inv, sub64s(U[dU - 1], mul64s(q1, V[dV - 1], p), p), p);
            r = polsubmul(U, V, q1, q0, dU, dV, p);
            dtn = polsubmul(tp, tc, q1, q0, dtp, dtc, p);
        } else {
            r = poldiv64s(U, V, dU, dV, p);
            int d = polmul64s(U + dV, tc, L, dU - dV, dtc, p);
            dtn = polsub64s(tp, L, tp, dtp, d, p);
        }
        if (r < m) break;
        // (t_prev, t_cur) = (t_cur, t_new); (U, V) = (V, remainder).
        int64_t *x = tp;
        tp = tc;
        dtp = dtc;
        tc = x;
        dtc = dtn;
        x = U;
        U = V;
        dU = dV;
        V = x;
        dV = r;
    }
    polcopy64s(tp, dtn, L);
    monic64s(L, dtn, p);
    return dtn;
}

void polLambda64s(const int64_t *X, int n, int64_t *L, int64_t *W, int64_t p) {
    if (n <= 0) {
        L[0] = 1;
        return;
    }
    if (n == 1) {
        L[0] = neg64s(X[0], p);
        L[1] = 1;
        return;
    }
    if (n == 2) {
        L[0] = mul64s(X[0], X[1], p);
        L[1] = neg64s(add64s(X[0], X[1], p), p);
        L[2] = 1;
        return;
    }
    // Lambda1 = x^h + T1 in L[0 .. h], then Lambda2 = x^(n-h) + T2 in L[h .. n]; their
    // product is x^n + x^(n-h) T1 + x^h T2 + T1 T2.
    const int h = n / 2;
    polLambda64s(X, h, L, W, p);
    polLambda64s(X + h, n - h, L + h, W, p);
    polcopy64s(L, n - 1, W);
    polmul64s(W, W + h, L, h - 1, n - h - 1, p);
    L[n - 1] = 0;
    L[n] = 1;
    poladd64s(L + n - h, W, L + n - h, h - 1, h - 1, p);
    poladd64s(L + h, W + h, L + h, n - h - 1, n - h - 1, p);
}

} // extern "C"
