// problems.cpp: random lifting problems with a known answer. n random factors of degree
// dfx in x and dfy in y are drawn from the library's generator, multiplied into A(x, y)
// (dy + 1 rows of dx + 1 words, dx = n*dfx, dy = n*dfy), and evaluated at y = alpha to give
// the images F (n polynomials at a stride of dfx + 1 words). The factors are not returned.
//
// createProblem: monic factors, product by direct multiplication (each coefficient of a row
// of the product is one sum of products over all row pairs, reduced once).
// createProblem2: every coefficient random, product by evaluation at the symmetric points
// and Lagrange interpolation.
//
// The draws are one rand64s(p) per coefficient, factor by factor, row by row, x-index
// ascending, so a problem is reproducible from seed and mult.
#include <stdlib.h>
#include <string.h>

#include "internal/buffer.h"
#include "internal/kernels.h"
#include "lift/itch.h"
#include "lift/kernels/products.h"

namespace {

// Factor i is dfy + 1 rows of dfx + 1 words at H + i*(dfx + 1)*(dfy + 1).
// with_lead: draw x^0 .. x^dfx of every row; else x^0 .. x^(dfx-1), and x^dfx of row 0 is 1.
void draw_factors(int64_t *H, int n, int dfx, int dfy, bool with_lead, int64_t p) {
    const int64_t w = dfx + 1;
    for (int i = 0; i < n; i++) {
        int64_t *f = H + (int64_t)i * w * (dfy + 1);
        for (int j = 0; j <= dfy; j++) {
            int64_t *row = f + j * w;
            const int top = with_lead ? dfx : dfx - 1;
            for (int m = 0; m <= top; m++) row[m] = rand64s(p);
            if (!with_lead) row[dfx] = j == 0 ? 1 : 0;
        }
    }
}

// F_i = sum_j alpha^j * row_j of factor i, written at F + i*(dfx + 1).
void images(const int64_t *H, int64_t *F, int n, int dfx, int dfy, int64_t alpha, int64_t p) {
    const int64_t w = dfx + 1;
    for (int i = 0; i < n; i++) {
        const int64_t *f = H + (int64_t)i * w * (dfy + 1);
        int64_t *g = F + i * w;
        for (int m = 0; m <= dfx; m++) g[m] = f[m];
        int64_t a = 1;
        for (int j = 1; j <= dfy; j++) {
            a = mul64s(a, alpha, p);
            for (int m = 0; m <= dfx; m++) g[m] = add64s(g[m], mul64s(a, f[j * w + m], p), p);
        }
    }
}

} // namespace

extern "C" {

void createProblem(int64_t *A, int64_t *F, int n, int dfx, int dfy, int dx, int dy, int64_t alpha, int64_t p) {
    // The temporaries are sized from n, dfx and dfy: the factors take n*(dfx+1)*(dfy+1)
    // words, which is more than (dx+1)*(dy+1) when dfy = 0.
    const int64_t px = (int64_t)n * dfx, py = (int64_t)n * dfy;
    const int64_t frame = (px + 1) * (py + 1);
    const int64_t nh = (int64_t)n * (dfx + 1) * (dfy + 1);
    dz::Buffer<int64_t> Hb(nh > frame ? nh : frame), Rb(frame), R2b(frame);
    int64_t *H = Hb.get(), *R = Rb.get(), *R2 = R2b.get(); // R and R2 swap at each factor
    memset(R, 0, sizeof(int64_t) * (size_t)frame);
    memset(R2, 0, sizeof(int64_t) * (size_t)frame);
    memset(A, 0, sizeof(int64_t) * (size_t)((int64_t)(dx + 1) * (dy + 1)));

    draw_factors(H, n, dfx, dfy, false, p);
    images(H, F, n, dfx, dfy, alpha, p);
    const Reciprocal1 rec = recip1(p);
    dz::Buffer<dz::ProductTerm> terms(dfy + 1);

    // R = f_0, rows of dfx + 1 words.
    memcpy(R, H, sizeof(int64_t) * (size_t)((int64_t)(dfx + 1) * (dfy + 1)));
    for (int t = 1; t < n; t++) {
        const int64_t *ft = H + (int64_t)t * (dfx + 1) * (dfy + 1);
        const int rx = t * dfx, ry = t * dfy;      // degrees of R
        const int sx = (t + 1) * dfx, sy = (t + 1) * dfy; // degrees of R'
        memset(R2, 0, sizeof(int64_t) * (size_t)((int64_t)(sx + 1) * (sy + 1)));
        // Row s of R' = sum over l + m = s of (row l of f_t)*(row m of R): each coefficient
        // is the convolution sum of all those row pairs, reduced once.
        for (int s = 0; s <= sy; s++) {
            int nt = 0;
            for (int l = (s - ry > 0 ? s - ry : 0); l <= (s < dfy ? s : dfy); l++)
                terms[nt++] = dz::ProductTerm{ft + (int64_t)l * (dfx + 1), R + (int64_t)(s - l) * (rx + 1), dfx, rx};
            dz::product_sum_acc(terms.get(), nt, R2 + (int64_t)s * (sx + 1), sx, p, rec);
        }
        int64_t *tmp = R;
        R = R2;
        R2 = tmp;
    }
    // Rows of R have n*dfx + 1 words; copy what fits the caller's frame.
    const int cx = dx < px ? dx : (int)px, cy = dy < py ? dy : (int)py;
    for (int k = 0; k <= cy; k++)
        memcpy(A + (int64_t)k * (dx + 1), R + k * (px + 1), sizeof(int64_t) * (size_t)(cx + 1));
}

void createProblem2(int64_t *A, int64_t *F, int n, int dfx, int dfy, int dx, int dy, int64_t alpha, int64_t p,
                    int64_t *W) {
    const int64_t frame = (int64_t)(dx + 1) * (dy + 1);
    const int64_t w = dx + 1;
    int64_t *H = W;                  // hidden factors, n*(dfx+1)*(dfy+1) <= 2*frame words
    int64_t *vals = H + 2 * frame;   // row t: the product's values at X[t], dy + 1 words
    int64_t *tab = vals + frame;     // interpolation table, (dx+1)^2 words
    int64_t *X = tab + w * w;        // the points
    int64_t *col = X + w;            // one y-power of the values at all points
    int64_t *v = col + w;            // the factors at x = X[t], dfy + 1 words each
    int64_t *LW = v + (int64_t)n * (dfy + 1); // workspace of the interpolation
    DZ_ASSERT(LW + dz::max_words(2 * (int64_t)dx + 6, 1 + (int64_t)dx * (dx + 2) / 2) ==
              W + dz::problem2_itch(n, dfy, dx, dy));

    draw_factors(H, n, dfx, dfy, true, p);
    images(H, F, n, dfx, dfy, alpha, p);

    // The symmetric points 0, 1, p-1, 2, p-2, ..., and (dx+1)/2 last for odd dx.
    X[0] = 0;
    for (int k = 1; k <= dx / 2; k++) {
        X[2 * k - 1] = k;
        X[2 * k] = p - k;
    }
    if (dx % 2 == 1) X[dx] = (dx + 1) / 2;
    LagInterpSetup(tab, X, dx, LW, (uint64_t)p);

    memset(vals, 0, sizeof(int64_t) * (size_t)frame);
    const int64_t fw = dfx + 1;
    for (int t = 0; t <= dx; t++) {
        for (int i = 0; i < n; i++) {
            const int64_t *f = H + (int64_t)i * fw * (dfy + 1);
            int64_t *vi = v + (int64_t)i * (dfy + 1);
            for (int j = 0; j <= dfy; j++) vi[j] = 0;
            int64_t xp = 1;
            for (int m = 0; m <= dfx; m++) {
                for (int j = 0; j <= dfy; j++) vi[j] = add64s(vi[j], mul64s(xp, f[j * fw + m], p), p);
                xp = mul64s(xp, X[t], p);
            }
        }
        int64_t *row = vals + (int64_t)t * (dy + 1);
        if (n == 1) {
            // A single factor is its own product.
            memcpy(row, v, sizeof(int64_t) * (size_t)(dfy + 1));
        } else {
            int d = polmul64s(v, v + (dfy + 1), row, dfy, dfy, p);
            for (int i = 2; i < n; i++) d = polmul64s(row, v + (int64_t)i * (dfy + 1), row, d, dfy, p);
        }
    }

    int64_t counter = 0;
    for (int j = 0; j <= dy; j++) {
        for (int t = 0; t <= dx; t++) col[t] = vals[(int64_t)t * (dy + 1) + j];
        LagInterpEval(tab, col, A + (int64_t)j * w, dx, LW, (uint64_t)p, &counter);
    }
}

} // extern "C"
