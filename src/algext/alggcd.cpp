// alggcd.cpp: the monic gcd of polynomials in x over K = Z_p[z]/(M(z)), deg M = s, with the
// report of a factor of M when a leading coefficient is a zero divisor; the same gcd on
// coefficients given in another basis of K.
//
// A polynomial of degree dA over K is (dA + 1)*s words, coefficient i in words i*s .. i*s + s-1,
// with its degree in z kept in DA[i] (-1 for zero). Words above a recorded degree are stale.
#include <stdlib.h>

#include "internal/fatal.h"
#include "internal/kernels.h"

namespace {

// c = c - a*b in K: the dense product into T (2s - 1 words), reduced modulo M in place, then
// subtracted. Returns the new degree of c.
inline int sub_product(int64_t *c, int dc, const int64_t *a, int da, const int64_t *b, int db,
                       const int64_t *M, int s, int64_t *T, int64_t p) {
    int d = polmul64s(a, b, T, da, db, p);
    d = poldiv64s(T, M, d, s, p);
    return polsub64s(c, T, c, dc, d, p);
}

// The highest index below u whose coefficient is non-zero, -1 if none.
inline int next_nonzero(const int *D, int u) {
    for (u = u - 1; u >= 0; u--)
        if (D[u] >= 0) return u;
    return -1;
}

// Copies coefficients 0 .. d (s words each) and their degrees.
inline void copy_coeffs(const int64_t *A, const int *DA, int d, int s, int64_t *B, int *DB) {
    for (int i = 0; i <= d; i++) {
        veccopy64s(A + (int64_t)i * s, s, B + (int64_t)i * s);
        DB[i] = DA[i];
    }
}

// The degree of an element of s words (highest non-zero word), -1 if none.
inline int elem_degree(const int64_t *a, int s) { return poldeg64s(a, s - 1); }

} // namespace

extern "C" {

int monic(int64_t *A, int dA, int *DA, const int64_t *M, int s, int64_t *G, int64_t *S,
          int64_t *T1, int64_t *T2, int64_t p) {
    int64_t *lc = A + (int64_t)dA * s;
    polcopy64s(lc, DA[dA], T1);
    polcopy64s(M, s, T1 + s);
    int dG = 0, dS = -1, dT = -1;
    polgcdext64s(T1, T1 + s, DA[dA], s, G, S, nullptr, &dG, &dS, &dT, T2, p);
    if (dG >= 1) return dG;
    // S is the inverse of the leading coefficient.
    for (int i = 0; i < dA; i++) {
        int64_t *c = A + (int64_t)i * s;
        int d = polmul64s(c, S, T2, DA[i], dS, p);
        d = poldiv64s(T2, M, d, s, p);
        polcopy64s(T2, d, c);
        DA[i] = d;
    }
    DA[dA] = 0;
    lc[0] = 1;
    return 0;
}

int alggcd64s(int64_t *A, int dA, int *DA, int64_t *B, int dB, int *DB, const int64_t *M, int s,
              int64_t *W, int64_t p) {
    if (dA < 0 && dB < 0) dz::fatal("inputs must be non-zero");
    int64_t *S = array(s + 1);
    int64_t *T1 = array(2 * ((int64_t)s + 1));
    int64_t *T2 = array(3 * ((int64_t)s + 1));

    int64_t *F = A, *H = B;
    int *DF = DA, *DH = DB;
    int dF = dA, dH = dB;
    if (dA < dB) {
        F = B, DF = DB, dF = dB;
        H = A, DH = DA, dH = dA;
    }
    int res;
    int e = monic(F, dF, DF, M, s, W, S, T1, T2, p);
    if (e > 0) {
        res = -e;
        goto done;
    }
    if (dH < 0) {
        // The gcd is F made monic; it is copied into the zero operand too, whose arrays the
        // caller sized for it.
        copy_coeffs(F, DF, dF, s, H, DH);
        res = dF;
        goto done;
    }
    for (;;) {
        e = monic(H, dH, DH, M, s, W, S, T1, T2, p);
        if (e > 0) {
            res = -e;
            goto done;
        }
        // Both monic: the first quotient term is x^(dF - dH) with coefficient 1.
        const int sh = dF - dH;
        for (int i = 0; i < dH; i++) {
            int64_t *c = F + (int64_t)(sh + i) * s;
            DF[sh + i] = polsub64s(c, H + (int64_t)i * s, c, DF[sh + i], DH[i], p);
        }
        int u = next_nonzero(DF, dF);
        while (u >= dH) {
            const int64_t *fu = F + (int64_t)u * s;
            const int base = u - dH;
            for (int j = 0; j < dH; j++) {
                if (DH[j] < 0) continue;
                int64_t *c = F + (int64_t)(base + j) * s;
                DF[base + j] = sub_product(c, DF[base + j], fu, DF[u], H + (int64_t)j * s, DH[j],
                                           M, s, T1, p);
            }
            u = next_nonzero(DF, u);
        }
        if (u < 0) {
            copy_coeffs(H, DH, dH, s, F, DF);
            res = dH;
            goto done;
        }
        // The remainder (degree u, in F's arrays) is the next divisor.
        int64_t *x = F;
        F = H;
        H = x;
        int *y = DF;
        DF = DH;
        DH = y;
        dF = dH;
        dH = u;
    }
done:
    free(S);
    free(T1);
    free(T2);
    return res;
}

int alggcdphi64s(int64_t *A, int dA, int64_t *B, int dB, const int64_t *M, int s,
                 const int64_t *Phi, const int64_t *PhiInv, int64_t *W, int64_t p) {
    // Both degree arrays have room for the gcd: when one operand is zero, alggcd64s copies
    // the other one (made monic) into it, degrees included.
    const int room = (dA > dB ? dA : dB) + 1;
    int *DA = arrayint(room);
    int *DB = arrayint(room);
    int64_t *v = array(s);
    for (int i = 0; i <= dA; i++) {
        int64_t *c = A + (int64_t)i * s;
        matrixvecmul64s(Phi, c, s, v, p);
        veccopy64s(v, s, c);
        DA[i] = elem_degree(c, s);
    }
    for (int i = 0; i <= dB; i++) {
        int64_t *c = B + (int64_t)i * s;
        matrixvecmul64s(Phi, c, s, v, p);
        veccopy64s(v, s, c);
        DB[i] = elem_degree(c, s);
    }
    int r = alggcd64s(A, dA, DA, B, dB, DB, M, s, W, p);
    if (r >= 0) {
        // The gcd stands in A (and in B, which stays in the power basis).
        for (int i = 0; i <= r; i++) {
            int64_t *c = A + (int64_t)i * s;
            for (int j = DA[i] + 1; j < s; j++) c[j] = 0;
            matrixvecmul64s(PhiInv, c, s, v, p);
            veccopy64s(v, s, c);
        }
    }
    free(DA);
    free(DB);
    free(v);
    return r;
}

} // extern "C"
