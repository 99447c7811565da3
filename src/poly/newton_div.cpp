// newton_div.cpp: the power-series inverse by Newton iteration, and the division with
// remainder through it (see newton_div.h): with rev the coefficient reversal,
// rev(Q) = rev(A) * rev(B)^-1 mod x^(dA - dB + 1) and R = A - Q*B.
#include "poly/newton_div.h"

#include <stdlib.h>
#include <string.h>

#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "poly/ntt.h"

namespace dz {

void series_inverse(const int64_t *F, int lf, int64_t *G, int n, int64_t p) {
    // The precisions, from n halved (rounded up) down to 1, climbed back in reverse.
    int prec[40], np = 0;
    for (int k = n; k > 1; k = (k + 1) / 2) prec[np++] = k;
    G[0] = modinv64s(F[0], p);
    int k = 1;
    int64_t *E = array(2 * (int64_t)n + 2), *T = array(2 * (int64_t)n + 2);
    while (np > 0) {
        const int k2 = prec[--np];
        // F*G = 1 + x^k*h mod x^k2; then G - x^k*G*h is F^-1 mod x^k2.
        const int lfk = lf < k2 ? lf : k2;
        polmul64s(F, G, E, lfk - 1, k - 1, p);
        const int lh = k2 - k;
        int64_t *h = E + k; // entries k .. k2 - 1 of F*G (lfk + k - 1 >= k2 - 1 entries exist or are zero)
        for (int i = lfk + k - 1; i < k2; i++) E[i] = 0;
        polmul64s(G, h, T, (lh < k ? lh : k) - 1, lh - 1, p);
        for (int i = 0; i < lh; i++) G[k + i] = neg_mod(T[i], p);
        k = k2;
    }
    free(E);
    free(T);
}

int newton_div_cutoff(int64_t p) {
    namespace t = thresholds;
    if (ntt_vector_engine()) return dz::is_narrow(p) ? t::kNewtonDivNarrow : t::kNewtonDivWide;
    return dz::is_narrow(p) ? t::kNewtonDivNarrowScalar : t::kNewtonDivWideScalar;
}

int newton_divrem(int64_t *A, const int64_t *B, int dA, int dB, int64_t p) {
    const int e = dA - dB, n = e + 1;
    const int lr = dB + 1 < n ? dB + 1 : n;
    int64_t *Br = array(lr), *G = array(n), *Q = array(2 * (int64_t)n), *P = array((int64_t)dA + 1);
    for (int i = 0; i < lr; i++) Br[i] = B[dB - i];
    series_inverse(Br, lr, G, n, p);
    // rev(Q) = rev(A) * G mod x^n; rev(A) truncated to n entries is A[dA], ..., A[dB].
    for (int i = 0; i < n; i++) P[i] = A[dA - i];
    polmul64s(P, G, Q, n - 1, n - 1, p);
    for (int i = 0, j = e; i < j; i++, j--) {
        const int64_t t = Q[i];
        Q[i] = Q[j];
        Q[j] = t;
    }
    // R = A - Q*B, of which only the entries below dB are needed.
    if (dB > 0) polmul64s(Q, B, P, e, dB, p);
    for (int i = 0; i < dB; i++) A[i] = sub_mod(A[i], P[i], p);
    memcpy(A + dB, Q, (size_t)n * sizeof(int64_t));
    free(Br);
    free(G);
    free(Q);
    free(P);
    return trim_degree(A, dB - 1);
}

} // namespace dz
