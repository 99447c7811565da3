// cubic.cpp: HenselLiftCubic, the lifting that never forms a bivariate product. The
// factors live as power series in y at m + 1 symmetric points under product trees; each
// step reads one coefficient of every root, interpolates the coefficient of y^k of the
// product, forms the error against lc^(n-1)*A, solves it for the new rows and feeds them
// back into the trees.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/fatal.h"
#include "internal/kernels.h"
#include "internal/message.h"
#include "lift/kernels/shift.h"

namespace dz {

namespace {

// The memory that the lifting holds for one call, released on every return.
struct CubicOwned {
    int *degY = nullptr, *degLead = nullptr, *degRow = nullptr, *dS = nullptr;
    int64_t **nodes = nullptr;
    ~CubicOwned() {
        free(degY);
        free(degLead);
        free(degRow);
        free(dS);
        free(nodes);
    }
};

inline void clear(int64_t *A, int64_t n) {
    if (n > 0) memset(A, 0, (size_t)n * sizeof(int64_t));
}

} // namespace

int hensel_lift_cubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                      int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p,
                      CubicStats *stats) {
    if (n < 2) {
        message("This algorithm requires n >= 2");
        return -1;
    }
    if (dy < 0) { // A = 0 is the product of no factors of degree dfx
        message("Error: A is zero, there is nothing to lift\n");
        return -1;
    }
    const int64_t P = (int64_t)p;
    const Reciprocal1 pinv = recip1(P);
    CubicOwned own;
    own.degY = arrayint(n);
    own.degLead = arrayint(n);
    own.degRow = arrayint(n);
    own.dS = arrayint(n);
    int *degY = own.degY, *degLead = own.degLead, *degRow = own.degRow, *dS = own.dS;
    int64_t counterInterp = 0, counterDion = 0;
    const int64_t row = dx + 1;
    const int64_t block = 2 * row * (dy + 1);

    // The leading coefficient and its powers. The regions before the series area do not
    // depend on dz, so lc is read into its place before the carving is completed.
    CubicRegions R;
    cubic_carve(R, W, n, dx, dy, dfx, 0);
    int64_t *lcA = R.lcA, *lcShift = R.lcShift, *lcPow = R.lcPow, *lcPowShift = R.lcPowShift;
    int dlc = 0;
    for (int t = 0; t <= dy; t++) {
        lcA[t] = A[t * row + dx];
        if (lcA[t] != 0) dlc = t;
    }
    clear(lcShift, dy + 1);
    clear(lcPow, (int64_t)(n - 1) * (dy + 1));
    for (int t = 0; t <= dlc; t++) lcShift[t] = lcPow[t] = lcA[t];
    int dL = dlc;
    for (int i = 0; i < n - 2; i++) {
        int d = polmul64s(lcA, lcPow, lcPow, dlc, dL, P);
        dL = d < 0 ? 0 : d;
    }
    const int dz = dy + dL;
    cubic_carve(R, W, n, dx, dy, dfx, dz);
    const int m = R.m, ts = R.treeSize;
    // The m + 1 symmetric points 0, 1, -1, ..., m/2, -m/2 are distinct only for p > m; below
    // that the interpolation of every lifting step is meaningless (wrong factors could come
    // back as a success). Without a step (dz = 0) the images are the answer.
    if (dz >= 1 && p <= (uint64_t)m) {
        message("Error: the lifting needs p > %d to interpolate at %d distinct points\n", m, m + 1);
        return -1;
    }
    const int64_t npts = m + 1, nnodes = (int64_t)ts * npts;
    const int64_t *seriesEnd = R.seriesArea + R.seriesWords;
    int64_t *scratch = R.scratch;

    // Only the first word of every node needs clearing: each growth zeroes the array it
    // carves, and nothing reads the area beyond the cursor.
    clear(R.seriesArea, (int64_t)ts * npts);
    clear(lcPowShift, (int64_t)(n - 1) * (dy + 1));
    for (int t = 0; t <= dL; t++) lcPowShift[t] = lcPow[t];
    if (alpha != 0) {
        // Both are single columns (dx = 0), which the shift treats in place.
        shift_y(lcShift, 0, dlc, (int64_t)alpha, scratch, P);
        shift_y(lcPowShift, 0, dL, (int64_t)alpha, scratch, P);
    }

    // The point trees: every node a one-word zero series.
    own.nodes = (int64_t **)malloc((size_t)nnodes * sizeof(int64_t *));
    if (own.nodes == nullptr) fatal("out of memory");
    int64_t **nodes = own.nodes;
    int64_t *caps = R.capacities, *degs = R.nodeDegs;
    for (int64_t i = 0; i < nnodes; i++) {
        nodes[i] = R.seriesArea + i;
        caps[i] = 1;
        degs[i] = 0;
    }
    int64_t *cursor = R.seriesArea + nnodes;

    // The images, scaled to the leading coefficient lc(alpha), into normF and rows 0.
    const int64_t lcAlpha = poleval64s(lcA, dlc, (int64_t)alpha, P);
    int64_t *normF = R.normF;
    clear(normF, (int64_t)n * (dfx + 1));
    for (int j = 0; j < n; j++) {
        const int64_t *Fj = F + (int64_t)j * (dfx + 1);
        int d = -1;
        for (int i = dfx; i >= 0; i--)
            if (Fj[i] != 0) {
                d = i;
                break;
            }
        degLead[j] = degRow[j] = d;
        if (d < 0) continue;
        int64_t s = mul_mod_hw(lcAlpha, modinv64s(Fj[d], P), P);
        for (int i = 0; i <= d; i++) {
            int64_t v = mul_mod_hw(s, Fj[i], P);
            normF[(int64_t)j * (dfx + 1) + i] = v;
            L[j * block + i] = v;
        }
    }

    // Products of the other images.
    int64_t *cof = R.cofactors;
    clear(cof, (int64_t)n * row);
    int D;
    if (n == 2) {
        for (int i = 0; i <= dfx; i++) {
            cof[i] = L[block + i];
            cof[row + i] = L[i];
        }
        D = degLead[0] + degLead[1];
    } else {
        cof[0] = 1;
        D = 0;
        for (int j = 0; j < n; j++) {
            int d = polmul64s(L + j * block, cof, cof, degRow[j], D, P);
            D = d < 0 ? 0 : d;
        }
        for (int j = 1; j <= n; j++) {
            int jj = j % n; // block 0 last, once the others have been copied from it
            int64_t *b = cof + (int64_t)jj * row;
            if (jj != 0) memcpy(b, cof, (size_t)row * sizeof(int64_t));
            if (degRow[jj] < 0) continue;
            poldiv64s(b, L + jj * block, dx, degRow[jj], P);
            int q = D - degRow[jj];
            memmove(b, b + degRow[jj], (size_t)(q + 1 > 0 ? q + 1 : 0) * sizeof(int64_t));
            for (int64_t i = q + 1 > 0 ? q + 1 : 0; i < row; i++) b[i] = 0;
        }
    }

    for (int j = 0; j < n; j++) degY[j] = 0;

    // Points, the interpolation table and the powers of g^2.
    int64_t *points = R.points;
    points[0] = 0;
    for (int g = 1; g <= m / 2; g++) {
        points[2 * g - 1] = g;
        points[2 * g] = P - g;
    }
    LagInterpSetup(R.lagTable, points, m, scratch, p);
    for (int g = 1; g <= m / 2; g++) {
        int64_t *w = R.powers + (int64_t)(g - 1) * (dfx + 1);
        int64_t g2 = mul_mod_hw(g, g, P);
        w[0] = 1;
        for (int i = 1; i <= dfx; i++) w[i] = mul_mod_hw(w[i - 1], g2, P);
    }

    // The tables of the Diophantine solver.
    if (MultiEEA(normF, dfx, n, R.Q, scratch, P) != 0) {
        message("The input factors are not coprime");
        return -1;
    }
    generateGcdexS(normF, n, dfx, R.Q, dx, R.S, dS, scratch, P);

    int64_t *aShift = R.aShift;
    memcpy(aShift, A, (size_t)(row * (dy + 1)) * sizeof(int64_t));
    if (alpha != 0) shift_y(aShift, dx, dy, (int64_t)alpha, scratch, P);

    // Seeds of the trees: the rows 0 at every point, and coefficient 0 of every inner node.
    fast_eval(nodes, &cursor, caps, degs, L, R.powers, 0, n, ts, degRow, degY, dfx, dx, dy, p, pinv, seriesEnd, true);
    for (int64_t j = 0; j < npts; j++)
        get_coeff3(nodes + j * ts, cursor, caps + j * ts, degs + j * ts, n, 0, p, pinv, seriesEnd, true);

    int64_t *ck = R.ck, *U = R.U, *interp = R.interp, *pv = R.pointValues;
    // Products of residues that a 128-bit sum takes without overflow (at least 4).
    const u128 sq = (u128)(p - 1) * (p - 1);
    const int64_t chunk = sq == 0 || ~(u128)0 / sq > ((u128)1 << 40) ? (int64_t)1 << 40 : (int64_t)(~(u128)0 / sq);
    int sumDeg = 0;
    bool complete = false; // the leaves are final and the trees hold whole products
    for (int k = 1; k <= dz; k++) {
        if (complete)
            for (int64_t j = 0; j < npts; j++) {
                const int64_t root = j * ts + ts - 1;
                pv[j] = degs[root] >= k ? nodes[root][k] : 0;
            }
        else
            for (int64_t j = 0; j < npts; j++)
                pv[j] = get_coeff3(nodes + j * ts, cursor, caps + j * ts, degs + j * ts, n, k, p, pinv, seriesEnd, true);
        LagInterpEval(R.lagTable, pv, interp, m, scratch, p, &counterInterp);

        // The coefficient of y^k of lc^(n-1)*A, less that of the product.
        int t0 = k - dy > 0 ? k - dy : 0, t1 = k < dL ? k : dL;
        if (t0 == t1 && t0 == 0 && lcPowShift[0] == 1) {
            // lc^(n-1) = 1 (monic A): the row itself, less the product's coefficient.
            const int64_t *ak = aShift + (int64_t)k * row;
            for (int i = 0; i <= dx; i++) ck[i] = sub_mod(ak[i], interp[i], P);
        } else {
            // Sum of lcPowShift[t] * row (k - t) over t, one reduction per coefficient (the
            // residues of poladdsca64s, term by term), four columns at a time in registers.
            // Runs of `chunk` products are summed exactly in 128 bits and added into a
            // three-word total: no correction per product.
            for (int i0 = 0; i0 <= dx; i0 += 4) {
                const int w = dx + 1 - i0 < 4 ? dx + 1 - i0 : 4;
                u128 run[4] = {0, 0, 0, 0};
                CarryAcc acc[4];
                int64_t left = chunk;
                for (int t = t0; t <= t1; t++) {
                    const int64_t c = lcPowShift[t];
                    if (c == 0) continue;
                    const int64_t *a = aShift + (int64_t)(k - t) * row + i0;
                    for (int q = 0; q < w; q++) run[q] += (u128)(uint64_t)a[q] * (uint64_t)c;
                    if (--left == 0) {
                        for (int q = 0; q < w; q++) {
                            acc[q].t += __builtin_add_overflow(acc[q].s, run[q], &acc[q].s);
                            run[q] = 0;
                        }
                        left = chunk;
                    }
                }
                for (int q = 0; q < w; q++) {
                    acc[q].t += __builtin_add_overflow(acc[q].s, run[q], &acc[q].s);
                    ck[i0 + q] = sub_mod(acc[q].reduce(p, pinv), interp[i0 + q], P);
                }
            }
        }

        // The part of row k already known: lc_k at the leading power of every factor.
        const int64_t lck = k <= dlc ? lcShift[k] : 0;
        if (lck != 0)
            for (int j = 0; j < n; j++) {
                const int64_t *cj = cof + (int64_t)j * row;
                for (int i = degLead[j]; i <= D; i++)
                    ck[i] = sub_mod(ck[i], mulrec(cj[i - degLead[j]], lck, pinv), P);
            }

        bool zero = true;
        for (int i = 0; i <= dx; i++)
            if (ck[i] != 0) {
                zero = false;
                break;
            }
        if (zero && lck == 0) continue;
        if (!zero && sumDeg == dz) {
            message("Error: c_k != 0 when the sum of degrees is equal to dz\n\n");
            return -1;
        }

        clear(U, (int64_t)n * (dfx + 1));
        if (!zero) Dionvar(normF, n, dfx, ck, dx, R.Q, R.S, dS, scratch, U, P, &counterDion);

        // Row k of every factor; a row beyond what the factor blocks hold means that the
        // input does not lift.
        if (k > 2 * dy) {
            message("Error: the lifting needs row %d, beyond the room of the factors\n", k);
            return -1;
        }
        for (int j = 0; j < n; j++) {
            int64_t *rk = L + j * block + (int64_t)k * row;
            const int64_t *uj = U + (int64_t)j * dfx;
            degRow[j] = -1;
            for (int i = 0; i < dfx; i++)
                if (uj[i] != 0) {
                    rk[i] = uj[i];
                    degRow[j] = i;
                    degY[j] = k;
                }
            if (degLead[j] >= 0) {
                rk[degLead[j]] = lck;
                if (lck != 0) {
                    degRow[j] = degLead[j];
                    degY[j] = k;
                }
            }
        }
        sumDeg = 0;
        for (int j = 0; j < n; j++) sumDeg += degY[j];
        // Degrees never fall, so a sum above dz is final: the check after the loop fails
        // with this same message. Stopping here also keeps every level of the point trees
        // within dz, the budget of the series area.
        if (sumDeg > dz) break;

        fast_eval(nodes, &cursor, caps, degs, L, R.powers, k, n, ts, degRow, degY, dfx, dx, dy, p, pinv, seriesEnd, true);
        for (int64_t j = 0; j < npts; j++)
            propagate(nodes + j * ts, &cursor, caps + j * ts, degs + j * ts, n, k, p, pinv, U, seriesEnd, true);
        // With the degrees at dz no row can be written any more without failing (a new row
        // raises the sum above dz, and the loop stops before the trees see it): the rest of
        // every root series is fixed, and is formed at once.
        if (sumDeg == dz && k < dz) {
            for (int64_t j = 0; j < npts; j++) complete_products(nodes + j * ts, degs + j * ts, n, k, p, pinv);
            complete = true;
        }
    }
    if (stats) {
        stats->seriesWords = R.seriesWords;
        stats->seriesUsed = cursor - R.seriesArea;
        stats->dz = dz;
    }

    if (sumDeg != dz) {
        message("Error: sum of degrees not equal to %d\n", dz);
        return -1;
    }

    FinishArgs fa;
    fa.L = L;
    fa.dLx = dLx;
    fa.dLy = dLy;
    fa.F = F;
    fa.degY = degY;
    fa.R = lcPowShift;
    fa.dL = dL;
    fa.C = U; // may run on over the regions after U, none of which is needed any more
    fa.column = scratch;
    fa.scratch = scratch;
    fa.pack = aShift; // A is not needed any more
    fa.n = n;
    fa.dx = dx;
    fa.dy = dy;
    fa.dfx = dfx;
    fa.alpha = alpha;
    fa.p = p;
    return finish_factors(fa);
}

} // namespace dz

extern "C" {

int HenselLiftCubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                    int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
    return dz::hensel_lift_cubic(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, nullptr);
}

} // extern "C"
