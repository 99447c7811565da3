// quartic.cpp: the quartic Hensel lifting of a bivariate A(x, y) from the images of its
// factors at y = alpha.
//
// A is written in powers of (y - alpha); for k = 1 .. dy the coefficient of (y - alpha)^k
// of the product of the current factors is formed from partial products kept row by row
// (Q_m = f_m*...*f_{n-1}, m = 1 .. n-2, each extended by one row per step), the error
// against row k of A is solved for the new rows of all factors by one Diophantine solve,
// and the partial products receive the new terms. Row degrees of the factors and degree
// bounds of the partial-product rows keep every row product as short as the data allows.
// Each row of a product is a sum of row products reduced once per coefficient.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "internal/fatal.h"
#include "internal/kernels.h"
#include "lift/kernels/shift.h"
#include "lift/kernels/products.h"

namespace {

struct Lifting {
    int n, dx, dy, dfx;
    int64_t p;
    Reciprocal1 r;
    int64_t *L;  // the caller's factors
    int64_t *QB; // bivariate tail products Q_1 .. Q_{n-2}
    int *rd;     // rd[i*(dy+1) + k]: x-degree of row k of factor i
    int *qd;     // qd[m*(dy+1) + k]: degree bound of row k of Q_m
    int *yd;     // y-degree of factor i
    dz::ProductTerm *terms;

    int64_t frame() const { return (int64_t)(dx + 1) * (dy + 1); }
    int64_t *frow(int i, int k) const { return L + i * frame() + (int64_t)k * (dx + 1); }
    int &rdeg(int i, int k) const { return rd[(int64_t)i * (dy + 1) + k]; }
    int &qdeg(int m, int k) const { return qd[(int64_t)m * (dy + 1) + k]; }
    // Row k of Q_m; Q_{n-1} is f_{n-1} itself.
    const int64_t *qrow(int m, int k) const {
        return m == n - 1 ? frow(n - 1, k) : QB + (m - 1) * frame() + (int64_t)k * (dx + 1);
    }
    int64_t *qrow_w(int m, int k) const { return QB + (m - 1) * frame() + (int64_t)k * (dx + 1); }
    int qrow_deg(int m, int k) const { return m == n - 1 ? rdeg(n - 1, k) : qdeg(m, k); }

    // C += sum_{j=jlo}^{jhi} (row j of factor i)*(row (k - j) of Q_m), one reduction per
    // coefficient. *most receives the largest sum of the two rows' degrees (for the bounds);
    // returns the number of non-empty products.
    int row_products(int64_t *C, int i, int m, int k, int jlo, int jhi, int *most) {
        int nt = 0, top = -1;
        *most = -(1 << 30);
        for (int j = jlo; j <= jhi; j++) {
            const int da = rdeg(i, j), db = qrow_deg(m, k - j);
            if (da + db > *most) *most = da + db;
            if (da < 0 || db < 0) continue;
            terms[nt++] = dz::ProductTerm{frow(i, j), qrow(m, k - j), da, db};
            if (da + db > top) top = da + db;
        }
        if (top > dx) top = dx;
        if (nt > 0) dz::product_sum_acc(terms, nt, C, top, p, r);
        return nt;
    }
};

} // namespace

extern "C" {

int HenselLiftQuartic(const int64_t *A, int dx, int dy, const int64_t *F, int n, int dfx, int64_t *L,
                      int64_t alpha, int64_t *W, int64_t p) {
    if (n < 1) return 0;
    const int64_t fr = (int64_t)(dx + 1) * (dy + 1);

    // Rows 0 of the factors are the images.
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= dfx; j++)
            if (F[(int64_t)i * (dfx + 1) + j] != 0) L[i * fr + j] = F[(int64_t)i * (dfx + 1) + j];

    const int64_t nq = (int64_t)dfx * n * (n - 1) / 2 + n - 1;
    int64_t *Qt = array(nq > 0 ? nq : 1);
    if (MultiEEA(F, dfx, n, Qt, W, p) == -1) {
        printf("The input factors are not coprime");
        free(Qt);
        return -1;
    }

    int64_t *Ap = array(fr);
    memcpy(Ap, A, sizeof(int64_t) * (size_t)fr);
    if (alpha != 0) dz::shift_y(Ap, dx, dy, alpha, W, p);

    if (n == 1) {
        // A single factor is A itself, in powers of (y - alpha).
        for (int64_t w = 0; w < fr; w++)
            if (Ap[w] != 0) L[w] = Ap[w];
        free(Ap);
        free(Qt);
        return 0;
    }

    int64_t *S = array((int64_t)(n - 1) * (dx + 1));
    int *dS = arrayint(n);
    generateGcdexS(F, n, dfx, Qt, dx, S, dS, W, p);

    Lifting g;
    g.n = n;
    g.dx = dx;
    g.dy = dy;
    g.dfx = dfx;
    g.p = p;
    g.r = recip1(p);
    g.L = L;
    const int64_t nqb = n > 2 ? (int64_t)(n - 2) * fr : 1;
    g.QB = array(nqb);
    memset(g.QB, 0, sizeof(int64_t) * (size_t)nqb);
    g.rd = arrayint((int64_t)n * (dy + 1));
    g.qd = arrayint((int64_t)n * (dy + 1));
    g.yd = arrayint(n);
    memset(g.rd, 0, sizeof(int) * (size_t)n * (size_t)(dy + 1));
    memset(g.qd, 0, sizeof(int) * (size_t)n * (size_t)(dy + 1));
    g.terms = (dz::ProductTerm *)malloc(sizeof(dz::ProductTerm) * (size_t)(dy + 2));
    if (g.terms == nullptr) dz::fatal("out of memory");
    for (int i = 0; i < n; i++) {
        g.rdeg(i, 0) = poldeg64s(F + (int64_t)i * (dfx + 1), dfx);
        g.yd[i] = 0;
    }
    int64_t *T = array(3 * (int64_t)(dx + 1));
    int64_t *D1 = T + (dx + 1);
    int64_t *D2 = D1 + (dx + 1);
    int64_t *U = array((int64_t)n * (dfx + 1));
    int64_t ops = 0;

    // Rows 0 of the partial products.
    if (n >= 3) {
        const int64_t *a = g.frow(n - 1, 0), *b = g.frow(n - 2, 0);
        dz::poly_mul_acc(a, b, g.qrow_w(n - 2, 0), g.rdeg(n - 1, 0), g.rdeg(n - 2, 0), p, g.r);
        g.qdeg(n - 2, 0) = g.rdeg(n - 1, 0) + g.rdeg(n - 2, 0);
        for (int m = n - 3; m >= 1; m--) {
            dz::poly_mul_acc(g.frow(m, 0), g.qrow(m + 1, 0), g.qrow_w(m, 0), g.rdeg(m, 0), g.qdeg(m + 1, 0), p, g.r);
            g.qdeg(m, 0) = g.rdeg(m, 0) + g.qdeg(m + 1, 0);
        }
    }

    for (int k = 1; k <= dy; k++) {
        // Rows k of the partial products from the current factors.
        int Y = g.yd[n - 1];
        for (int m = n - 2; m >= 1; m--) {
            const int Ym = g.yd[m] + Y;
            if (Ym >= k) {
                const int jlo = k - Y > 0 ? k - Y : 0;
                const int jhi = k < g.yd[m] ? k : g.yd[m];
                int most;
                g.row_products(g.qrow_w(m, k), m, m + 1, k, jlo, jhi, &most);
                if (jlo <= jhi && most > g.qdeg(m, k)) g.qdeg(m, k) = most;
            }
            Y = Ym;
        }

        // The coefficient of (y - alpha)^k of the product, and the error.
        memset(T, 0, sizeof(int64_t) * (size_t)(dx + 1));
        {
            const int jlo = k - Y > 0 ? k - Y : 0;
            const int jhi = k < g.yd[0] ? k : g.yd[0];
            int most;
            g.row_products(T, 0, 1, k, jlo, jhi, &most);
        }
        int64_t *ek = Ap + (int64_t)k * (dx + 1);
        polsub64s(ek, T, ek, dx, dx, p);
        memset(U, 0, sizeof(int64_t) * (size_t)n * (size_t)(dfx + 1));
        if (poldeg64s(ek, dx) < 0) continue;

        Dionvar(F, n, dfx, ek, dx, Qt, S, dS, W, U, p, &ops);

        // Rows k of the factors.
        for (int i = 0; i < n; i++) {
            int64_t *row = g.frow(i, k);
            int top = -1;
            for (int j = 0; j < dfx; j++) {
                const int64_t u = U[(int64_t)i * dfx + j];
                if (u != 0) {
                    row[j] = u;
                    top = j;
                }
            }
            g.rdeg(i, k) = top;
            if (top >= 0) g.yd[i] = k;
        }

        // New terms of the partial products: a row k pairs only with rows 0 of the others.
        if (n >= 3) {
            memset(D1, 0, sizeof(int64_t) * (size_t)(dx + 1));
            const int a0 = g.rdeg(n - 1, 0), ak = g.rdeg(n - 1, k);
            const int b0 = g.rdeg(n - 2, 0), bk = g.rdeg(n - 2, k);
            dz::ProductTerm t2[2] = {{g.frow(n - 1, 0), g.frow(n - 2, k), a0, bk},
                                     {g.frow(n - 1, k), g.frow(n - 2, 0), ak, b0}};
            int delta = a0 + bk > ak + b0 ? a0 + bk : ak + b0;
            if (delta > dx) delta = dx;
            dz::product_sum_acc(t2, 2, D1, delta, p, g.r);
            if (delta > g.qdeg(n - 2, k)) g.qdeg(n - 2, k) = delta;
            if (delta >= 0) poladdFast(g.qrow_w(n - 2, k), D1, g.qrow_w(n - 2, k), delta, p);
            for (int m = n - 3; m >= 1; m--) {
                memset(D2, 0, sizeof(int64_t) * (size_t)(dx + 1));
                const int c0 = g.rdeg(m, 0), ck = g.rdeg(m, k), q0 = g.qdeg(m + 1, 0);
                dz::ProductTerm t3[2] = {{g.frow(m, 0), D1, c0, delta}, {g.frow(m, k), g.qrow(m + 1, 0), ck, q0}};
                int d2 = delta + c0 > q0 + ck ? delta + c0 : q0 + ck;
                if (d2 > dx) d2 = dx;
                dz::product_sum_acc(t3, 2, D2, d2, p, g.r);
                if (d2 > g.qdeg(m, k)) g.qdeg(m, k) = d2;
                if (d2 >= 0) poladdFast(g.qrow_w(m, k), D2, g.qrow_w(m, k), d2, p);
                int64_t *tmp = D1;
                D1 = D2;
                D2 = tmp;
                delta = d2;
            }
        }
    }

    free(U);
    free(T);
    free(g.terms);
    free(g.yd);
    free(g.qd);
    free(g.rd);
    free(g.QB);
    free(dS);
    free(S);
    free(Ap);
    free(Qt);
    return 0;
}

} // extern "C"
