// matrix.cpp: square matrices of residues stored by rows (entry (i, j) at i*n + j): the
// change-of-basis matrix from monomials in generators of Z_p[z]/(M(z)) to the power basis of
// z, matrix-vector products, in-place transposition and printing.
#include <stdio.h>
#include <time.h>

#include "internal/kernels.h"

extern "C" {

int phimapping(const int64_t *M, int s, const int64_t *T, int k, const int *D, int64_t *Phi,
               int64_t *W, int64_t p) {
    const int64_t ss = (int64_t)s * s;
    for (int64_t i = 0; i < ss; i++) Phi[i] = 0;
    if (s >= 1) Phi[0] = 1;
    clock_t t0 = clock();

    // Row m holds the monomial of index m; the last generator's exponent varies fastest, so
    // its powers are the first rows, and each earlier generator multiplies the block built so
    // far. Rows past s - 1 are never formed.
    int64_t count = 1;
    for (int i = k - 1; i >= 0; i--) {
        const int64_t *t = T + (int64_t)i * s;
        const int f = poldeg64s(t, s - 1);
        for (int e = 1; e < D[i]; e++) {
            for (int64_t j = 0; j < count; j++) {
                const int64_t dst = e * count + j;
                if (dst >= s) break;
                const int64_t *src = Phi + ((e - 1) * count + j) * s;
                int d = polmul64s(src, t, W, poldeg64s(src, s - 1), f, p);
                d = poldiv64s(W, M, d, s, p);
                polcopy64s(W, d, Phi + dst * s);
            }
        }
        count = D[i] > 0 ? count * D[i] : 0;
        if (count > s) count = s;
    }

    clock_t t1 = clock();
    clock_t t2 = clock();
    transpose(Phi, s);
    clock_t t3 = clock();
    return printf("phi time=%.3fs  trans=%.3fs\n", (double)(t1 - t0) / 1000000.0,
                  (double)(t3 - t2) / 1000000.0);
}

void matrixvecmul64s(const int64_t *Mat, const int64_t *x, int n, int64_t *y, int64_t p) {
    for (int i = 0; i < n; i++) y[i] = dotprod64s(Mat + (int64_t)i * n, x, n, p);
}

void transpose(int64_t *Mat, int n) {
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            int64_t t = Mat[(int64_t)i * n + j];
            Mat[(int64_t)i * n + j] = Mat[(int64_t)j * n + i];
            Mat[(int64_t)j * n + i] = t;
        }
}

void printmatrix(const int64_t *Mat, int rows, int cols) {
    for (int i = 0; i < rows; i++) {
        const int64_t *r = Mat + (int64_t)i * (cols > 0 ? cols : 0);
        putchar('[');
        for (int j = 0; j < cols; j++) printf(j ? ",%lld" : "%lld", (long long)r[j]);
        puts("]");
    }
}

} // extern "C"
