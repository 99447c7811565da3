// bivar.cpp: dense bivariate polynomials (dy+1 rows of dx+1 residues, x^i*y^j at
// j*(dx+1) + i): products of two or of n factors by evaluation at symmetric points in x,
// univariate products in y and interpolation back; row-wise sums; printing.
#include <stdio.h>

#include "bivar/itch.h"
#include "internal/kernels.h"

namespace {

// The regions of a product workspace, in the order they are laid out.
struct Regions {
    int64_t *out;    // dCy+1 words (interpolation output, may run on into the points)
    int64_t *X;      // d+1 points
    int64_t *L;      // (d+1)^2 words, the Lagrange table
    int64_t *vals;   // (d+1) rows of dCy+1 words
    int64_t *img;    // nimg*(dCy+1) words
    int64_t *col;    // d+1 words
    int64_t *iw;     // interpolation workspace
};

Regions carve(int64_t *W, int d, int dCy, int nimg) {
    Regions r;
    const int64_t n = d + 1, m = dCy + 1;
    r.out = W;
    r.X = r.out + m;
    r.L = r.X + n;
    r.vals = r.L + n * n;
    r.img = r.vals + n * m;
    r.col = r.img + (int64_t)nimg * m;
    r.iw = r.col + n;
    DZ_ASSERT(r.iw + dz::interp_setup_itch(d) == W + dz::mul_bivar_itch(d, dCy, nimg));
    return r;
}

// The symmetric points 0, 1, p-1, 2, p-2, ..., d/2, p-d/2 (d even).
void symmetric_points(int64_t *X, int d, int64_t p) {
    X[0] = 0;
    for (int i = 1; i <= d / 2; i++) {
        X[2 * i - 1] = i;
        X[2 * i] = p - i;
    }
}

// pw[0..e] = 1, a, a^2, ..., a^e.
void powers(int64_t *pw, int e, int64_t a, const Reciprocal1 &r) {
    uint64_t as = dz::rec_shift(a, r);
    pw[0] = 1;
    for (int i = 1; i <= e; i++) pw[i] = dz::mulrec_shifted(pw[i - 1], as, r);
}

// Images of the bivariate F (bounds fx, fy) at the pair of points a and -a, given the
// powers pw of a: Ip[j] = F(a)[j], Im[j] = F(-a)[j] for rows j = 0..fy. The even and odd
// parts of each row are summed once and shared by both points.
void image_pair(const int64_t *F, int fx, int fy, const int64_t *pw, int64_t *Ip, int64_t *Im, int64_t p,
                const Reciprocal1 &r) {
    const int64_t w = fx + 1;
    for (int j = 0; j <= fy; j++) {
        const int64_t *row = F + j * w;
        dz::CarryAcc e, o;
        int i = 0;
        for (; i + 1 <= fx; i += 2) {
            e.add(row[i], pw[i]);
            o.add(row[i + 1], pw[i + 1]);
        }
        if (i <= fx) e.add(row[i], pw[i]);
        const int64_t ev = e.reduce((uint64_t)p, r), od = o.reduce((uint64_t)p, r);
        Ip[j] = dz::add_mod(ev, od, p);
        Im[j] = dz::sub_mod(ev, od, p);
    }
}

// The image of F at the point 0: its column 0.
void image_zero(const int64_t *F, int fx, int fy, int64_t *I) {
    for (int j = 0; j <= fy; j++) I[j] = F[(int64_t)j * (fx + 1)];
}

// Step common to both products: interpolate every power of y back into a row of C.
void interpolate_rows(const Regions &R, int64_t *C, int d, int dCx, int dCy, int64_t p) {
    int64_t count = 0;
    const int64_t m = dCy + 1;
    for (int j = 0; j <= dCy; j++) {
        for (int k = 0; k <= d; k++) R.col[k] = R.vals[k * m + j];
        LagInterpEval(R.L, R.col, R.out, d, R.iw, (uint64_t)p, &count);
        int64_t *row = C + (int64_t)j * (dCx + 1);
        for (int i = 0; i <= dCx; i++) row[i] = R.out[i];
    }
}

int even_degree(int dCx) { return (dCx & 1) ? dCx + 1 : dCx; }

void zero(int64_t *A, int64_t n) {
    for (int64_t i = 0; i < n; i++) A[i] = 0;
}

} // namespace

extern "C" {

int polmulbivar64s(const int64_t *A, const int64_t *B, int64_t *C, int dAx, int dAy, int dBx, int dBy, int dCx,
                   int dCy, int64_t p, int64_t *W) {
    const int d = even_degree(dCx);
    const int64_t m = dCy + 1;
    Regions R = carve(W, d, dCy, 2);
    Reciprocal1 rp = recip1(p);
    symmetric_points(R.X, d, p);
    LagInterpSetup(R.L, R.X, d, R.iw, (uint64_t)p);
    zero(R.vals, (int64_t)(d + 1) * m);

    int64_t *Ia = R.img, *Ib = R.img + m;
    // Point 0: the constant columns.
    zero(R.img, 2 * m);
    image_zero(A, dAx, dAy, Ia);
    image_zero(B, dBx, dBy, Ib);
    polmul64s(Ia, Ib, R.vals, dAy, dBy, p);
    // Pairs of points a, -a (indices 2i-1, 2i): A(-a) goes straight into its values row
    // and B(-a) into the (still unused) output column, then both rows are multiplied.
    const int ex = dAx > dBx ? dAx : dBx;
    for (int i = 1; i <= d / 2; i++) {
        int64_t *vp = R.vals + (2 * i - 1) * m, *vm = R.vals + (2 * i) * m;
        powers(R.col, ex, R.X[2 * i - 1], rp);
        zero(R.img, 2 * m);
        image_pair(A, dAx, dAy, R.col, Ia, vm, p, rp);
        image_pair(B, dBx, dBy, R.col, Ib, R.out, p, rp);
        polmul64s(Ia, Ib, vp, dAy, dBy, p);
        polmul64s(vm, R.out, vm, dAy, dBy, p);
    }
    interpolate_rows(R, C, d, dCx, dCy, p);
    return 0;
}

int polmulbivarN64s(int64_t *const *F, int64_t *C, const int *dFx, const int *dFy, int dCx, int dCy, int n,
                    int64_t p, int64_t *W) {
    const int d = even_degree(dCx);
    const int64_t m = dCy + 1;
    Regions R = carve(W, d, dCy, n);
    Reciprocal1 rp = recip1(p);
    symmetric_points(R.X, d, p);
    LagInterpSetup(R.L, R.X, d, R.iw, (uint64_t)p);
    zero(R.vals, (int64_t)(d + 1) * m);

    int ex = 0;
    for (int f = 0; f < n; f++) ex = dFx[f] > ex ? dFx[f] : ex;
    // Point 0.
    zero(R.img, n * m);
    image_zero(F[0], dFx[0], dFy[0], R.vals);
    int deg = dFy[0];
    for (int f = 1; f < n; f++) {
        image_zero(F[f], dFx[f], dFy[f], R.img);
        deg = polmul64s(R.vals, R.img, R.vals, deg, dFy[f], p);
    }
    // Pairs a, -a: the running products live in their values rows; the images of each
    // further factor at a and -a use the first two image slots.
    for (int i = 1; i <= d / 2; i++) {
        int64_t *vp = R.vals + (2 * i - 1) * m, *vm = R.vals + (2 * i) * m;
        powers(R.col, ex, R.X[2 * i - 1], rp);
        zero(R.img, n * m);
        image_pair(F[0], dFx[0], dFy[0], R.col, vp, vm, p, rp);
        int dp = dFy[0], dm = dFy[0];
        for (int f = 1; f < n; f++) {
            image_pair(F[f], dFx[f], dFy[f], R.col, R.img, R.img + m, p, rp);
            dp = polmul64s(vp, R.img, vp, dp, dFy[f], p);
            dm = polmul64s(vm, R.img + m, vm, dm, dFy[f], p);
        }
    }
    interpolate_rows(R, C, d, dCx, dCy, p);
    return 0;
}

int poladdbivar64s(const int64_t *A, const int64_t *B, int64_t *C, int dAx, int dAy, int dBx, int dBy, int dCx,
                   int dCy, int64_t p) {
    (void)dCy;
    const int lo = dAy < dBy ? dAy : dBy;
    for (int j = 0; j <= lo; j++)
        poladd64s(A + (int64_t)j * (dAx + 1), B + (int64_t)j * (dBx + 1), C + (int64_t)j * (dCx + 1), dAx, dBx, p);
    for (int j = lo + 1; j <= dAy; j++) polcopy64s(A + (int64_t)j * (dAx + 1), dAx, C + (int64_t)j * (dCx + 1));
    for (int j = lo + 1; j <= dBy; j++) polcopy64s(B + (int64_t)j * (dBx + 1), dBx, C + (int64_t)j * (dCx + 1));
    return 0;
}

void polprintbivar64s(const int64_t *A, int dx, int dy, const char *xname, const char *yname) {
    if (dx == -1 || dy == -1) {
        puts("0;");
        return;
    }
    if (dx >= 0 && dy >= 0)
        for (int j = dy; j >= 0; j--)
            for (int i = dx; i >= 0; i--) {
                if (i == 0 && j == 0) continue;
                int64_t c = A[(int64_t)j * (dx + 1) + i];
                if (c != 0) printf("%lld*%s^%d*%s^%d+", (long long)c, xname, i, yname, j);
            }
    printf("%lld", (long long)A[0]);
}

} // extern "C"
