// factors.cpp: basis changes in one variable (Taylor shifts) and of bivariate polynomials in
// y between powers of y and of (y - alpha); rescaling of lifted factors to target leading
// coefficients; the check that a list of factors multiplies back to the polynomial.
#include <stdio.h>
#include <stdlib.h>

#include "internal/buffer.h"
#include "internal/kernels.h"

namespace {

// alpha brought into [0, p) (a residue stays as it is).
int64_t residue_of(int64_t a, int64_t p) {
    int64_t r = a % p;
    return r + ((r >> 63) & p);
}

// The bounds of the non-zero words of a bivariate block: highest x-index and highest row
// holding a non-zero word; both -1 for the zero polynomial.
void true_degrees(const int64_t *G, int dx, int dy, int *ex, int *ey) {
    *ex = -1;
    *ey = -1;
    for (int j = 0; j <= dy; j++)
        for (int i = 0; i <= dx; i++)
            if (G[(int64_t)j * (dx + 1) + i] != 0) {
                if (i > *ex) *ex = i;
                *ey = j;
            }
}

// R = Q*G inside the frame of rows of dx+1 words; Q has true degrees (qx, qy), G (gx, gy),
// with qx + gx <= dx and qy + gy <= dy. Every word of R is one sum of products reduced once.
void frame_product(const int64_t *Q, int qx, int qy, const int64_t *G, int gx, int gy, int64_t *R, int dx,
                   int64_t p) {
    const int64_t w = dx + 1;
    for (int J = 0; J <= qy + gy; J++) {
        const int j1lo = J - gy > 0 ? J - gy : 0, j1hi = J < qy ? J : qy;
        for (int I = 0; I <= qx + gx; I++) {
            const int i1lo = I - gx > 0 ? I - gx : 0, i1hi = I < qx ? I : qx;
            dz::WideAcc acc;
            for (int j1 = j1lo; j1 <= j1hi; j1++) {
                const int64_t *q = Q + j1 * w, *g = G + (J - j1) * w + I;
                int i1 = i1lo;
                for (; i1 + 1 <= i1hi; i1 += 2) {
                    acc.add(q[i1], g[-i1]);
                    acc.add(q[i1 + 1], g[-i1 - 1]);
                    acc.fold((uint64_t)p);
                }
                if (i1 <= i1hi) {
                    acc.add(q[i1], g[-i1]);
                    acc.fold((uint64_t)p);
                }
            }
            R[J * w + I] = acc.reduce((uint64_t)p);
        }
    }
}

} // namespace

extern "C" {

int64_t TaylorShift2(int64_t *V, int64_t d, int64_t alpha, int64_t p) {
    if (d <= 0) return d;
    Reciprocal1 r = recip1(p);
    uint64_t as = dz::rec_shift(residue_of(alpha, p), r);
    for (int64_t m = d - 1; m >= 0; m--)
        for (int64_t i = m; i <= d - 1; i++) V[i] = dz::add_mod(V[i], dz::mulrec_shifted(V[i + 1], as, r), p);
    return d;
}

void addPol(int64_t *V, int d, int64_t p) {
    for (int i = 0; i < d; i++)
        for (int j = d - 1; j >= i; j--) V[j] = dz::add_mod(V[j], V[j + 1], p);
}

void changebase3(int64_t *A, const int64_t *B, const int64_t *S, const int64_t *T, int64_t d, ModulusRecord pmod) {
    const int64_t p = (int64_t)pmod.p;
    const Reciprocal1 r = {pmod.shift, pmod.v, pmod.d0, pmod.d0};
    for (int64_t i = 1; i <= d; i++) A[i] = dz::mulrec(S[i], A[i], r);
    polrev64s(A, d);
    dz::Buffer<int64_t> Cb(2 * d + 1);
    int64_t *C = Cb.get();
    polmul64s(A, B, C, (int)d, (int)d, p);
    polrev64s(C, d);
    A[0] = C[0];
    for (int64_t i = d; i >= 1; i--) A[i] = dz::mulrec(T[i], C[i], r);
}

void ExpandOutBivar(int64_t *P, int dx, int dy, int64_t alpha, int64_t p) {
    dz::Buffer<int64_t> sb(dy + 1 > 0 ? dy + 1 : 1), tb(dy + 1 > 0 ? dy + 1 : 1);
    int64_t *s = sb.get(), *t = tb.get(); // swapped as the powers grow
    for (int i = 0; i <= dy; i++) s[i] = 0;
    if (dy > 0) {
        const Reciprocal1 r = recip1(p);
        const int64_t na = dz::neg_mod(residue_of(alpha, p), p);
        const uint64_t nas = dz::rec_shift(na, r);
        const int64_t w = dx + 1;
        s[0] = na;
        s[1] = 1;
        for (int k = 1; k <= dy; k++) {
            if (k > 1) { // s = (y - alpha) * s, degree k
                t[0] = 0;
                for (int i = 0; i < k; i++) t[i + 1] = s[i];
                for (int i = 0; i < k; i++) t[i] = dz::add_mod(t[i], dz::mulrec_shifted(s[i], nas, r), p);
                int64_t *u = s;
                s = t;
                t = u;
            }
            const int64_t *rowk = P + k * w;
            for (int rr = 0; rr < k; rr++) {
                if (s[rr] == 0) continue;
                const uint64_t cs = dz::rec_shift(s[rr], r);
                int64_t *row = P + rr * w;
                for (int i = 0; i <= dx; i++) row[i] = dz::add_mod(row[i], dz::mulrec_shifted(rowk[i], cs, r), p);
            }
        }
    }
}

void ExpandF2(int64_t *F, int n, int64_t dx, int64_t dy, int64_t alpha, int64_t p) {
    if (n <= 0 || dx < 0) return;
    dz::Buffer<int64_t> c(dy + 1 > 0 ? dy + 1 : 1);
    const int64_t w = dx + 1, block = 2 * (dx + 1) * (dy + 1);
    for (int k = 0; k < n; k++) {
        int64_t *G = F + k * block;
        for (int64_t i = 0; i <= dx; i++) {
            int64_t m = -1;
            for (int64_t j = 0; j <= dy; j++) {
                c[j] = G[j * w + i];
                if (c[j] != 0) m = j;
            }
            TaylorShift2(c.get(), m, alpha, p);
            for (int64_t j = 0; j <= dy; j++) G[j * w + i] = c[j];
        }
    }
}

void scalefactors(int64_t *F, const int64_t *R, int n, int64_t dR, int64_t dfx, int64_t dfy, int64_t p) {
    const int64_t block = 2 * (dfx + 1) * (dfy + 1), words = (dfx + 1) * (dfy + 1);
    for (int k = 0; k < n; k++) {
        int64_t *G = F + k * block;
        int64_t e = dfx;
        while (e >= 0 && G[e] == 0) e--;
        const int64_t lcf = e >= 0 ? G[e] : 0;
        printf("dfx = %lld, LCF = %lld\n", (long long)e, (long long)lcf);
        // A target without a coefficient at e (e beyond its degree) has 0 there.
        const int64_t lcf0 = (e >= 0 && e <= dR) ? R[k * (dR + 1) + e] : 0;
        printf("LCF0 = %lld\n", (long long)lcf0);
        // A zero row 0 has no leading coefficient to match: the factor is left as it is.
        const int64_t c = e >= 0 ? mul64s(lcf0, modinv64s(lcf, p), p) : 1;
        printf("c=%lld\n", (long long)c);
        if (e < 0) continue;
        for (int64_t i = 0; i < words; i++) G[i] = mul64s(c, G[i], p);
    }
}

int ComparePolyFactorsBivar(const int64_t *A, const int64_t *F, int dx, int dy, int n, int64_t alpha, int64_t p) {
    const int64_t words = (int64_t)(dx + 1) * (dy + 1), block = 2 * words;
    // At least one word: the empty product (n <= 0) writes its 1 even into an empty frame.
    const int64_t total = words > 0 ? (int64_t)(n > 0 ? n : 1) * block : 1;
    dz::Buffer<int64_t> S1b(total), S2b(total);
    int64_t *S1 = S1b.get(), *S2 = S2b.get();
    for (int64_t i = 0; i < total; i++) S1[i] = S2[i] = 0;

    // Every factor into powers of y, in its own block of S1.
    bool zero_factor = false, too_big = false;
    int sx = 0, sy = 0;
    for (int k = 0; k < n; k++) {
        int64_t *G = S1 + k * block;
        for (int64_t i = 0; i < words; i++) G[i] = F[k * block + i];
        ExpandOutBivar(G, dx, dy, alpha, p);
        int ex, ey;
        true_degrees(G, dx, dy, &ex, &ey);
        if (ex < 0) zero_factor = true;
        sx += ex;
        sy += ey;
    }
    // Over a field the degrees of a product add up: a product of non-zero factors whose
    // degrees exceed the frame has a non-zero word outside it, so it cannot be A.
    if (!zero_factor && (sx > dx || sy > dy)) too_big = true;

    // The running product Q (in S2) times each further factor, into a fresh frame.
    int64_t *Q = S2, *R = S2 + words;
    if (n <= 0) { // the empty product is 1
        Q[0] = 1 % p;
    } else if (!zero_factor && !too_big) {
        for (int64_t i = 0; i < words; i++) Q[i] = S1[i];
        int qx, qy;
        true_degrees(Q, dx, dy, &qx, &qy);
        for (int k = 1; k < n; k++) {
            const int64_t *G = S1 + k * block;
            int gx, gy;
            true_degrees(G, dx, dy, &gx, &gy);
            for (int64_t i = 0; i < words; i++) R[i] = 0;
            frame_product(Q, qx, qy, G, gx, gy, R, dx, p);
            for (int64_t i = 0; i < words; i++) Q[i] = R[i];
            qx += gx;
            qy += gy;
        }
    }
    // Residual A - Q, in S1.
    int result = too_big ? -1 : 0;
    for (int64_t i = 0; i < words; i++) {
        S1[i] = dz::sub_mod(A[i], Q[i], p);
        if (S1[i] != 0) result = -1;
    }
    return result;
}

} // extern "C"
