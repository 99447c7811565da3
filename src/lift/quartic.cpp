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
//
// The lifting is a state (QuarticLift) that owns its working memory, run in phases: the
// tables and the shift of A, the rows 0 of the partial products, one step per k.
#include <stdio.h>
#include <string.h>

#include "internal/buffer.h"
#include "internal/kernels.h"
#include "lift/itch.h"
#include "lift/kernels/products.h"
#include "lift/kernels/shift.h"

namespace dz {

namespace {

struct QuarticLift {
    // The problem, as the caller gave it.
    const int64_t *A, *F;
    int n, dx, dy, dfx;
    int64_t *L; // the caller's factors
    int64_t alpha, p;
    int64_t *W; // the caller's workspace
    Reciprocal1 r;

    // Working data, freed with the state.
    Buffer<int64_t> Qt;  // tail products of the images (MultiEEA)
    Buffer<int64_t> Ap;  // A in powers of (y - alpha)
    Buffer<int64_t> S;   // cofactors (generateGcdexS), stride dx + 1
    Buffer<int> dS;      // their degrees
    Buffer<int64_t> QB;  // bivariate tail products Q_1 .. Q_{n-2}
    Buffer<int> rd;      // rd[i*(dy+1) + k]: x-degree of row k of factor i
    Buffer<int> qd;      // qd[m*(dy+1) + k]: degree bound of row k of Q_m
    Buffer<int> yd;      // y-degree of factor i
    Buffer<ProductTerm> terms;
    Buffer<int64_t> T;   // the product row, then two scratch rows for the new terms
    Buffer<int64_t> U;   // the Diophantine solution
    int64_t ops = 0;

    QuarticLift(const int64_t *A_, int dx_, int dy_, const int64_t *F_, int n_, int dfx_, int64_t *L_,
                int64_t alpha_, int64_t *W_, int64_t p_)
        : A(A_), F(F_), n(n_), dx(dx_), dy(dy_), dfx(dfx_), L(L_), alpha(alpha_), p(p_), W(W_), r(recip1(p_)) {}

    int64_t frame() const { return (int64_t)(dx + 1) * (dy + 1); }
    int64_t *frow(int i, int k) const { return L + i * frame() + (int64_t)k * (dx + 1); }
    int &rdeg(int i, int k) const { return rd[(int64_t)i * (dy + 1) + k]; }
    int &qdeg(int m, int k) const { return qd[(int64_t)m * (dy + 1) + k]; }
    // Row k of Q_m; Q_{n-1} is f_{n-1} itself.
    const int64_t *qrow(int m, int k) const {
        return m == n - 1 ? frow(n - 1, k) : QB.get() + (m - 1) * frame() + (int64_t)k * (dx + 1);
    }
    int64_t *qrow_w(int m, int k) const { return QB.get() + (m - 1) * frame() + (int64_t)k * (dx + 1); }
    int qrow_deg(int m, int k) const { return m == n - 1 ? rdeg(n - 1, k) : qdeg(m, k); }

    void copy_images();
    int shift_and_tables();
    void allocate_products();
    void first_rows();
    int row_products(int64_t *C, int i, int m, int k, int jlo, int jhi, int *most);
    int partial_rows(int k);
    bool error_row(int k, int Y);
    void factor_rows(int k);
    void new_terms(int k);
    void step(int k);
};

// Rows 0 of the factors are the images (their non-zero coefficients).
void QuarticLift::copy_images() {
    const int64_t fr = frame();
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= dfx; j++)
            if (F[(int64_t)i * (dfx + 1) + j] != 0) L[i * fr + j] = F[(int64_t)i * (dfx + 1) + j];
}

// The tables of the images and A shifted to powers of (y - alpha); -1 (after the message)
// when the images are not coprime.
int QuarticLift::shift_and_tables() {
    const int64_t nq = tail_products_words(n, dfx);
    Qt.reset(nq > 0 ? nq : 1);
    if (MultiEEA(F, dfx, n, Qt.get(), W, p) == -1) {
        printf("The input factors are not coprime");
        return -1;
    }
    Ap.reset(frame());
    memcpy(Ap.get(), A, sizeof(int64_t) * (size_t)frame());
    if (alpha != 0) shift_y(Ap.get(), dx, dy, alpha, W, p);
    return 0;
}

void QuarticLift::allocate_products() {
    S.reset((int64_t)(n - 1) * (dx + 1));
    dS.reset(n);
    generateGcdexS(F, n, dfx, Qt.get(), dx, S.get(), dS.get(), W, p);
    QB.reset_zero(n > 2 ? (int64_t)(n - 2) * frame() : 1);
    rd.reset_zero((int64_t)n * (dy + 1));
    qd.reset_zero((int64_t)n * (dy + 1));
    yd.reset(n);
    terms.reset(dy + 2);
    for (int i = 0; i < n; i++) {
        rdeg(i, 0) = poldeg64s(F + (int64_t)i * (dfx + 1), dfx);
        yd[i] = 0;
    }
    T.reset(3 * (int64_t)(dx + 1));
    U.reset((int64_t)n * (dfx + 1));
}

// Rows 0 of the partial products.
void QuarticLift::first_rows() {
    if (n < 3) return;
    poly_mul_acc(frow(n - 1, 0), frow(n - 2, 0), qrow_w(n - 2, 0), rdeg(n - 1, 0), rdeg(n - 2, 0), p, r);
    qdeg(n - 2, 0) = rdeg(n - 1, 0) + rdeg(n - 2, 0);
    for (int m = n - 3; m >= 1; m--) {
        poly_mul_acc(frow(m, 0), qrow(m + 1, 0), qrow_w(m, 0), rdeg(m, 0), qdeg(m + 1, 0), p, r);
        qdeg(m, 0) = rdeg(m, 0) + qdeg(m + 1, 0);
    }
}

// C += sum_{j=jlo}^{jhi} (row j of factor i)*(row (k - j) of Q_m), one reduction per
// coefficient. *most receives the largest sum of the two rows' degrees (for the bounds);
// returns the number of non-empty products.
int QuarticLift::row_products(int64_t *C, int i, int m, int k, int jlo, int jhi, int *most) {
    int nt = 0, top = -1;
    *most = -(1 << 30);
    for (int j = jlo; j <= jhi; j++) {
        const int da = rdeg(i, j), db = qrow_deg(m, k - j);
        if (da + db > *most) *most = da + db;
        if (da < 0 || db < 0) continue;
        terms[nt++] = ProductTerm{frow(i, j), qrow(m, k - j), da, db};
        if (da + db > top) top = da + db;
    }
    if (top > dx) top = dx;
    if (nt > 0) product_sum_acc(terms.get(), nt, C, top, p, r);
    return nt;
}

// Rows k of the partial products from the current factors; returns the y-degree of Q_1.
int QuarticLift::partial_rows(int k) {
    int Y = yd[n - 1];
    for (int m = n - 2; m >= 1; m--) {
        const int Ym = yd[m] + Y;
        if (Ym >= k) {
            const int jlo = k - Y > 0 ? k - Y : 0;
            const int jhi = k < yd[m] ? k : yd[m];
            int most;
            row_products(qrow_w(m, k), m, m + 1, k, jlo, jhi, &most);
            if (jlo <= jhi && most > qdeg(m, k)) qdeg(m, k) = most;
        }
        Y = Ym;
    }
    return Y;
}

// The coefficient of (y - alpha)^k of the product, subtracted from row k of the shifted A;
// U cleared. Whether the error is non-zero.
bool QuarticLift::error_row(int k, int Y) {
    int64_t *row = T.get();
    memset(row, 0, sizeof(int64_t) * (size_t)(dx + 1));
    const int jlo = k - Y > 0 ? k - Y : 0;
    const int jhi = k < yd[0] ? k : yd[0];
    int most;
    row_products(row, 0, 1, k, jlo, jhi, &most);
    int64_t *ek = Ap.get() + (int64_t)k * (dx + 1);
    polsub64s(ek, row, ek, dx, dx, p);
    memset(U.get(), 0, sizeof(int64_t) * (size_t)n * (size_t)(dfx + 1));
    return poldeg64s(ek, dx) >= 0;
}

// Rows k of the factors from the solution.
void QuarticLift::factor_rows(int k) {
    for (int i = 0; i < n; i++) {
        int64_t *row = frow(i, k);
        int top = -1;
        for (int j = 0; j < dfx; j++) {
            const int64_t u = U[(int64_t)i * dfx + j];
            if (u != 0) {
                row[j] = u;
                top = j;
            }
        }
        rdeg(i, k) = top;
        if (top >= 0) yd[i] = k;
    }
}

// New terms of the partial products: a row k pairs only with rows 0 of the others.
void QuarticLift::new_terms(int k) {
    if (n < 3) return;
    int64_t *D1 = T.get() + (dx + 1), *D2 = D1 + (dx + 1);
    memset(D1, 0, sizeof(int64_t) * (size_t)(dx + 1));
    const int a0 = rdeg(n - 1, 0), ak = rdeg(n - 1, k);
    const int b0 = rdeg(n - 2, 0), bk = rdeg(n - 2, k);
    ProductTerm t2[2] = {{frow(n - 1, 0), frow(n - 2, k), a0, bk}, {frow(n - 1, k), frow(n - 2, 0), ak, b0}};
    int delta = a0 + bk > ak + b0 ? a0 + bk : ak + b0;
    if (delta > dx) delta = dx;
    product_sum_acc(t2, 2, D1, delta, p, r);
    if (delta > qdeg(n - 2, k)) qdeg(n - 2, k) = delta;
    if (delta >= 0) poladdFast(qrow_w(n - 2, k), D1, qrow_w(n - 2, k), delta, p);
    for (int m = n - 3; m >= 1; m--) {
        memset(D2, 0, sizeof(int64_t) * (size_t)(dx + 1));
        const int c0 = rdeg(m, 0), ck = rdeg(m, k), q0 = qdeg(m + 1, 0);
        ProductTerm t3[2] = {{frow(m, 0), D1, c0, delta}, {frow(m, k), qrow(m + 1, 0), ck, q0}};
        int d2 = delta + c0 > q0 + ck ? delta + c0 : q0 + ck;
        if (d2 > dx) d2 = dx;
        product_sum_acc(t3, 2, D2, d2, p, r);
        if (d2 > qdeg(m, k)) qdeg(m, k) = d2;
        if (d2 >= 0) poladdFast(qrow_w(m, k), D2, qrow_w(m, k), d2, p);
        int64_t *tmp = D1;
        D1 = D2;
        D2 = tmp;
        delta = d2;
    }
}

// Step k: rows k of the partial products, the error, the solve, rows k of the factors and
// the new terms. A step whose error is zero writes nothing.
void QuarticLift::step(int k) {
    const int Y = partial_rows(k);
    if (!error_row(k, Y)) return;
    Dionvar(F, n, dfx, Ap.get() + (int64_t)k * (dx + 1), dx, Qt.get(), S.get(), dS.get(), W, U.get(), p, &ops);
    factor_rows(k);
    new_terms(k);
}

} // namespace

int hensel_lift_quartic(const int64_t *A, int dx, int dy, const int64_t *F, int n, int dfx, int64_t *L,
                        int64_t alpha, int64_t *W, int64_t p) {
    if (n < 1) return 0;
    // A zero A (dy < 0) has no factors to lift, and L no rows to receive them.
    if (dy < 0) return -1;
    QuarticLift g(A, dx, dy, F, n, dfx, L, alpha, W, p);
    g.copy_images();
    if (g.shift_and_tables() == -1) return -1;
    if (n == 1) {
        // A single factor is A itself, in powers of (y - alpha).
        for (int64_t w = 0; w < g.frame(); w++)
            if (g.Ap[w] != 0) L[w] = g.Ap[w];
        return 0;
    }
    g.allocate_products();
    g.first_rows();
    for (int k = 1; k <= dy; k++) g.step(k);
    return 0;
}

} // namespace dz

extern "C" {

int HenselLiftQuartic(const int64_t *A, int dx, int dy, const int64_t *F, int n, int dfx, int64_t *L,
                      int64_t alpha, int64_t *W, int64_t p) {
    return dz::hensel_lift_quartic(A, dx, dy, F, n, dfx, L, alpha, W, p);
}

int64_t allocateSpaceQuartic(int n, int64_t dx, int64_t dy, int64_t dfx) { return dz::quartic_itch(n, dx, dy, dfx); }

} // extern "C"
