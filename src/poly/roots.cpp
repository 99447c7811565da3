// roots.cpp: powers of a polynomial modulo another, the random equal-degree splitter, and
// the root finder built on them (distinct-root extraction by gcd with x^(p-1) - 1, then
// splitting by gcds with (x + alpha)^((p-1)/2) + 1).
#include <stdio.h>
#include <time.h>

#include "internal/kernels.h"

extern "C" {

int polpowmod64s(int64_t *A, int64_t n, const int64_t *F, int dA, int dF, int64_t *R, int64_t *W,
                 int64_t p) {
    if (n == 0) {
        R[0] = 1;
        return 0;
    }
    if (dA >= dF) dA = poldiv64s(A, F, dA, dF, p);
    if (n < 0) {
        polcopy64s(A, dA, R);
        return dA;
    }
    // Left-to-right binary powering; the top bit is taken by the copy of A.
    int t = 63 - __builtin_clzll((unsigned long long)n);
    polcopy64s(A, dA, R);
    int dR = dA;
    for (int i = t - 1; i >= 0; i--) {
        int d = polsqr64s(R, W, dR, p);
        dR = poldiv64s(W, F, d, dF, p);
        polcopy64s(W, dR, R);
        if ((n >> i) & 1) {
            d = polmul64s(A, R, W, dA, dR, p);
            dR = poldiv64s(W, F, d, dF, p);
            polcopy64s(W, dR, R);
        }
    }
    return dR;
}

// The splitter walks the tree of splits depth first, the cofactor F/gcd of every split before
// the gcd, without recursion. At any moment the factors still waiting for their turn tile
// F[0 .. off] from the left: each one, F[a .. b] with its leading 1 at F[b] overwritten by
// the constant term of its right neighbour, has its d = b - a roots going to R[D - b ..
// D - a - 1] (D the degree of the whole F). Those entries of R are written only when that
// factor is split, so the start a of the waiting factor that ends at b is kept in R[D - b]
// until then.
void polsplit64s(int64_t *F, int d, int64_t *R, int64_t *W, int64_t p) {
    if (d < 1) return;
    const int D = d;
    int off = 0;     // the current factor is F[off .. off + d], monic
    int64_t G[2];    // x + alpha
    G[1] = 1;
    for (;;) {
        if (d == 1) {
            R[D - off - 1] = dz::neg_mod(F[off], p);
        } else {
            int64_t *f = F + off;
            int g;
            for (;;) {
                G[0] = rand64s(p);
                int r = polpowmod64s(G, (p - 1) / 2, f, 1, d, W, W + d, p);
                if (r == 0) continue; // a constant power: no split possible
                W[0] = add64s(W[0], 1, p);
                polcopy64s(f, d, W + d);
                g = polgcd64s(W, W + d, r, d, p);
                if (g > 0) break;
            }
            poldiv64s(f, W, d, g, p);  // f[g .. d] = f / gcd
            polcopy64s(W, g - 1, f);   // f[0 .. g-1] = gcd without its leading 1
            // The gcd f[0 .. g] waits; the cofactor f[g .. d] comes first.
            R[D - off - g] = off;
            off += g;
            d -= g;
            continue;
        }
        // The current factor is done: resume the waiting factor that ends at off.
        if (off == 0) return;
        int a = (int)R[D - off];
        F[off] = 1;
        d = off - a;
        off = a;
    }
}

int polroots64s(int64_t *F, int dF, int64_t *R, int64_t *W, int64_t p) {
    printf("roots: deg(f)=%d\n", dF);
    if (dF >= 1 && F[0] == 0) {
        int i = 1;
        while (i < dF && F[i] == 0) i++;
        R[0] = 0;
        return 1 + polroots64s(F + i, dF - i, R + 1, W, p);
    }
    if (dF >= 0 && F[dF] != 1) monic64s(F, dF, p);

    clock_t t0 = clock();
    int64_t X[2] = {0, 1};
    int b = polpowmod64s(X, p - 1, F, 1, dF, W, W + dF, p);
    printf("Roots: powmod: x^(p-1) mod f = x^%d + ... time = %10lu ms\n", b,
           (unsigned long)((clock() - t0) / 1000));

    int k;
    if (b == 0 && W[0] == 1) {
        k = dF;
    } else {
        if (b < 0) {
            W[0] = 0;
            b = 0;
        }
        W[0] = sub64s(W[0], 1, p);
        k = polgcd64s(F, W, dF, b, p);
    }
    printf("Roots: def(f)=%d  #roots=%d\n", dF, k);
    if (k == 0) return 0;

    seed = 1;
    mult = dz::kGeneratorMult;
    clock_t t1 = clock();
    polsplit64s(F, k, R, W, p);
    printf("Roots: split time=%10lu ms\n", (unsigned long)((clock() - t1) / 1000));
    return k;
}

} // extern "C"
