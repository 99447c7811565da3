// cubic.cpp: HenselLiftCubic, the lifting that never forms a bivariate product. The
// factors live as power series in y at m + 1 symmetric points under product trees; each
// step reads one coefficient of every root, interpolates the coefficient of y^k of the
// product, forms the error against lc^(n-1)*A, solves it for the new rows and feeds them
// back into the trees. The phases here run their independent parts (per point, per
// column block) through a PhaseRunner, so that the threaded lifting shares them.
#include <string.h>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic/state.h"
#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/message.h"
#include "internal/thresholds.h"
#include "lift/kernels/shift.h"
#include "poly/ntt_fixed.h"

#include <memory>
#include <vector>

namespace dz {

namespace {

inline void clear(int64_t *A, int64_t n) {
    if (n > 0) memset(A, 0, (size_t)n * sizeof(int64_t));
}

// lc read from A, its shift, and lc^(n-1) and its shift; carves W once dz is known.
void setup_leading(CubicState &S) {
    const int n = S.n, dy = S.dy;
    const int64_t P = S.P;
    cubic_carve(S.R, S.work, n, S.dx, dy, S.dfx, 0); // the regions before the series area
    int64_t *lcA = S.R.lcA, *lcShift = S.R.lcShift, *lcPow = S.R.lcPow;
    S.dlc = 0;
    for (int t = 0; t <= dy; t++) {
        lcA[t] = S.A[t * S.row + S.dx];
        if (lcA[t] != 0) S.dlc = t;
    }
    clear(lcShift, dy + 1);
    clear(lcPow, (int64_t)(n - 1) * (dy + 1));
    for (int t = 0; t <= S.dlc; t++) lcShift[t] = lcPow[t] = lcA[t];
    S.dL = S.dlc;
    for (int i = 0; i < n - 2; i++) {
        int d = polmul64s(lcA, lcPow, lcPow, S.dlc, S.dL, P);
        S.dL = d < 0 ? 0 : d;
    }
    S.dz = dy + S.dL;
    cubic_carve(S.R, S.work, n, S.dx, dy, S.dfx, S.dz);
    // For the shape dx = n*dfx that the workspace is sized for, what remains after the
    // regions covers every routine working in it; the finishing's content buffer, which runs
    // from U on, fits before it.
    DZ_ASSERT(S.dx != n * S.dfx ||
              cubic_itch(n, S.dx, dy, S.dfx) - S.R.scratchOffset >= cubic_scratch_itch(n, S.dx, dy, S.dfx));
    DZ_ASSERT(S.R.scratchOffset - S.R.uOffset >= 2 * (int64_t)dy + 1);
    S.m = S.R.m;
    S.ts = S.R.treeSize;
    S.npts = S.m + 1;
}

// The shifted powers of lc, and the point trees: every node a one-word zero series, each
// point growing into its own part of the series area.
void setup_trees(CubicState &S, int64_t ainv) {
    const int64_t nnodes = (int64_t)S.ts * S.npts;
    // Only the first word of every node needs clearing: each growth zeroes the array it
    // carves, and nothing reads the area beyond the cursors.
    clear(S.R.seriesArea, nnodes);
    int64_t *lcPowShift = S.R.lcPowShift;
    clear(lcPowShift, (int64_t)(S.n - 1) * (S.dy + 1));
    for (int t = 0; t <= S.dL; t++) lcPowShift[t] = S.R.lcPow[t];
    if (S.alpha != 0 && ainv != 0) { // a residue alpha: the shifts with its inverse
        cubic_shift_rec(S.R.lcShift, 0, S.dlc, (int64_t)S.alpha, ainv, S.R.scratch, S.P);
        cubic_shift_rec(lcPowShift, 0, S.dL, (int64_t)S.alpha, ainv, S.R.scratch, S.P);
    } else if (S.alpha != 0) {
        // Both are single columns (dx = 0), which the shift treats in place.
        shift_y(S.R.lcShift, 0, S.dlc, (int64_t)S.alpha, S.R.scratch, S.P);
        shift_y(lcPowShift, 0, S.dL, (int64_t)S.alpha, S.R.scratch, S.P);
    }
    S.nodesMem.reset(nnodes + S.npts);
    S.nodes = S.nodesMem.get();
    S.cursors = S.nodes + nnodes;
    for (int64_t i = 0; i < nnodes; i++) {
        S.nodes[i] = S.R.seriesArea + i;
        S.R.capacities[i] = 1;
        S.R.nodeDegs[i] = 0;
    }
    S.slice = S.R.seriesWords / S.npts - S.ts;
    for (int64_t j = 0; j < S.npts; j++) S.cursors[j] = S.slice_start(j);
}

// The images, scaled to the leading coefficient lc(alpha), into normF and rows 0. The
// leading words are inverted together (one modular inverse for all of them).
void setup_images(CubicState &S) {
    const int n = S.n, dfx = S.dfx;
    const int64_t P = S.P;
    const Reciprocal1 &r = S.pinv;
    const int64_t lcAlpha = poleval64s(S.R.lcA, S.dlc, (int64_t)S.alpha, P);
    int64_t *normF = S.R.normF;
    int64_t *pre = S.R.scratch; // pre[j]: the product of the leading words of images 0 .. j-1
    clear(normF, (int64_t)n * (dfx + 1));
    int64_t acc = 1;
    for (int j = 0; j < n; j++) {
        const int64_t *Fj = S.F + (int64_t)j * (dfx + 1);
        int d = -1;
        for (int i = dfx; i >= 0; i--)
            if (Fj[i] != 0) {
                d = i;
                break;
            }
        S.degLead[j] = S.degRow[j] = d;
        S.degY[j] = 0;
        pre[j] = acc;
        if (d >= 0) acc = mulrec(acc, Fj[d], r);
    }
    int64_t inv = modinv64s(acc, P); // the inverse of the product of all leading words
    for (int j = n - 1; j >= 0; j--) {
        const int d = S.degLead[j];
        if (d < 0) continue;
        const int64_t *Fj = S.F + (int64_t)j * (dfx + 1);
        const int64_t lead = Fj[d];
        const int64_t s = mulrec(lcAlpha, mulrec(inv, pre[j], r), r); // lcAlpha / lead
        inv = mulrec(inv, lead, r);
        const uint64_t sq = fixed_companion(s, P);
        for (int i = 0; i <= d; i++) {
            int64_t v = mulmod_fixed(Fj[i], s, sq, P);
            normF[(int64_t)j * (dfx + 1) + i] = v;
            S.L[j * S.block + i] = v;
        }
    }
}

// Products of the other images: block j of cofactors.
void setup_cofactors(CubicState &S) {
    const int n = S.n, dfx = S.dfx;
    const int64_t row = S.row, block = S.block, P = S.P;
    int64_t *cof = S.R.cofactors, *L = S.L;
    const int *degRow = S.degRow;
    clear(cof, (int64_t)n * row);
    if (n == 2) {
        for (int i = 0; i <= dfx; i++) {
            cof[i] = L[block + i];
            cof[row + i] = L[i];
        }
        S.D = S.degLead[0] + S.degLead[1];
        return;
    }
    cof[0] = 1;
    int D = 0;
    for (int j = 0; j < n; j++) {
        int d = polmul64s(L + j * block, cof, cof, degRow[j], D, P);
        D = d < 0 ? 0 : d;
    }
    for (int j = 1; j <= n; j++) {
        int jj = j % n; // block 0 last, once the others have been copied from it
        int64_t *b = cof + (int64_t)jj * row;
        if (jj != 0) memcpy(b, cof, (size_t)row * sizeof(int64_t));
        if (degRow[jj] < 0) continue;
        poldiv64s(b, L + jj * block, S.dx, degRow[jj], P);
        int q = D - degRow[jj];
        memmove(b, b + degRow[jj], (size_t)(q + 1 > 0 ? q + 1 : 0) * sizeof(int64_t));
        for (int64_t i = q + 1 > 0 ? q + 1 : 0; i < row; i++) b[i] = 0;
    }
    S.D = D;
}

// Points, the interpolation table and the powers of g^2.
void setup_points(CubicState &S) {
    const int m = S.m, dfx = S.dfx;
    const int64_t P = S.P;
    int64_t *points = S.R.points;
    points[0] = 0;
    for (int g = 1; g <= m / 2; g++) {
        points[2 * g - 1] = g;
        points[2 * g] = P - g;
    }
    // The step reads only the folded part of the table, which the symmetric set-up writes
    // directly when the points are distinct residues.
    if (m >= 4 && S.p > (uint64_t)m)
        lag_interp_setup_symmetric(S.R.lagTable, m, S.R.scratch, S.p);
    else
        LagInterpSetup(S.R.lagTable, points, m, S.R.scratch, S.p);
    S.evalBlocks = cubic_eval_blocks(m, dfx);
    const int64_t b = m / 2;
    for (int g = 1; g <= m / 2; g++) { // row g-1, or column g-1 when evaluating by blocks
        int64_t *w = S.R.powers + (S.evalBlocks ? g - 1 : (int64_t)(g - 1) * (dfx + 1));
        const int64_t step = S.evalBlocks ? b : 1;
        const int64_t gg = g % P, g2 = mulrec(gg, gg, S.pinv); // g may pass p when no step runs
        const uint64_t g2q = fixed_companion(g2, P);
        w[0] = 1;
        for (int i = 1; i <= dfx; i++) w[i * step] = mulmod_fixed(w[(i - 1) * step], g2, g2q, P);
    }
}

// A(x, y + alpha) into aShift. Columns are independent: with workers, blocks of them
// are shifted apart in each worker's scratch (the same words, the shift being unique).
void setup_shift(CubicState &S, PhaseRunner &run, int64_t ainv) {
    int64_t *aShift = S.R.aShift;
    memcpy(aShift, S.A, (size_t)(S.row * (S.dy + 1)) * sizeof(int64_t));
    if (S.alpha == 0) return;
    if (run.workers() == 1 || S.dy == 0) {
        if (ainv != 0)
            cubic_shift_rec(aShift, S.dx, S.dy, (int64_t)S.alpha, ainv, S.R.scratch, S.P);
        else
            cubic_shift_y(aShift, S.dx, S.dy, (int64_t)S.alpha, S.R.scratch, S.P);
        return;
    }
    const int64_t width = thresholds::kCubicShiftBlock, blocks = (S.row + width - 1) / width, rows = S.dy + 1;
    run.each(blocks, 1, [&](int64_t b, int worker) {
        int64_t *pack = S.workerArea + (int64_t)worker * S.workerWords;
        const int64_t c0 = b * width, w = S.row - c0 < width ? S.row - c0 : width;
        for (int64_t r = 0; r < rows; r++) memcpy(pack + r * w, aShift + r * S.row + c0, (size_t)w * sizeof(int64_t));
        cubic_shift_y(pack, (int)w - 1, S.dy, (int64_t)S.alpha, nullptr, S.P); // narrow: in place
        for (int64_t r = 0; r < rows; r++) memcpy(aShift + r * S.row + c0, pack + r * w, (size_t)w * sizeof(int64_t));
    });
}

// lc^(n-1)*A, column by column (fast products; columns through the runner), into rows of
// lcA_rows, once: the error of every step then reads its row. Only when lc^(n-1) is not 1;
// the words are the residues of the exact sums that the step would form. When lc^(n-1) is
// long, it is transformed once and every column is a cyclic product of a length that no
// column's product reaches (so no wrap-around: the same residues as polmul64s), one
// transform engine per worker.
void setup_error_rows(CubicState &S, PhaseRunner &run) {
    const int64_t *lcPowShift = S.R.lcPowShift;
    if (S.dL == 0 && lcPowShift[0] == 1) return;
    const int64_t row = S.row, rows = (int64_t)S.dz + 1, col = (int64_t)S.dy + S.dz + 2;
    const int workers = run.workers();
    S.lcARowsMem.reset(rows * row + col * workers);
    S.lcA_rows = S.lcARowsMem.get();
    int dP = S.dL;
    while (dP > 0 && lcPowShift[dP] == 0) dP--;
    int64_t N = 16;
    while (N < (int64_t)S.dy + dP + 1) N *= 2;
    std::vector<std::unique_ptr<CyclicProducts>> cyc;
    Buffer<uint64_t> V;
    if (dP >= thresholds::kCubicLcCyclicMin && CyclicProducts::usable(S.P, N)) {
        for (int w = 0; w < workers; w++) cyc.emplace_back(new CyclicProducts(S.P, N));
        V.reset(cyc[0]->words());
        cyc[0]->transform(lcPowShift, dP + 1, V.get());
    }
    run.each(row, thresholds::kCubicColumnGrain, [&](int64_t i, int worker) {
        int64_t *a = S.lcA_rows + rows * row + (int64_t)worker * col, *prod = a + S.dy + 1;
        int da = -1;
        for (int t = 0; t <= S.dy; t++) {
            a[t] = S.R.aShift[t * row + i];
            if (a[t] != 0) da = t;
        }
        int64_t top = -1;
        if (da >= 0 && !(dP == 0 && lcPowShift[0] == 0)) {
            if (!cyc.empty())
                cyc[(size_t)worker]->mul(a, da + 1, V.get(), da + dP + 1, prod);
            else
                polmul64s(a, lcPowShift, prod, da, dP, S.P);
            top = da + dP;
        }
        for (int64_t k = 0; k < rows; k++) S.lcA_rows[k * row + i] = k <= top ? prod[k] : 0;
    });
}

// The coefficient of y^k of lc^(n-1)*A, less that of the product (interp), into ck.
void error_term(CubicState &S, int k) {
    const int dx = S.dx;
    const int64_t P = S.P, *interp = S.R.interp;
    int64_t *ck = S.R.ck;
    if (S.lcA_rows != nullptr) { // the product formed in the set-up
        const int64_t *pk = S.lcA_rows + (int64_t)k * S.row;
        for (int i = 0; i <= dx; i++) ck[i] = sub_mod(pk[i], interp[i], P);
        return;
    }
    // The set-up forms the product whenever lc^(n-1) is not 1: here it is 1 (monic A), so
    // dz = dy, and the coefficient is row k of A itself, less the product's.
    DZ_ASSERT(S.dL == 0 && S.R.lcPowShift[0] == 1 && k <= S.dy);
    const int64_t *ak = S.R.aShift + (int64_t)k * S.row;
    for (int i = 0; i <= dx; i++) ck[i] = sub_mod(ak[i], interp[i], P);
}

// The coefficient k of every root, and its interpolation into interp.
void product_coefficient(CubicState &S, int k, PhaseRunner &run) {
    const int64_t ts = S.ts;
    int64_t *pv = S.R.pointValues, *degs = S.R.nodeDegs;
    if (S.complete)
        for (int64_t j = 0; j < S.npts; j++) {
            const int64_t root = j * ts + ts - 1;
            pv[j] = degs[root] >= k ? S.nodes[root][k] : 0;
        }
    else if (S.pvStep != k) // not already read by the feeding of the previous step
        run.each(S.npts, thresholds::kCubicPointGrain, [&](int64_t j, int) {
            pv[j] = get_coeff3(S.nodes + j * ts, S.cursors[j], S.R.capacities + j * ts, degs + j * ts, S.n, k, S.p,
                               S.pinv, S.slice_end(j), true);
        });
    // The sums and differences of the values at g and -g, then the rows by blocks: the words
    // of LagInterpEval (one exact sum per coefficient).
    const int b = S.m / 2;
    int64_t *sums = S.sums ? S.sums : S.R.scratch, *diffs = S.diffs ? S.diffs : S.R.scratch + b + 1;
    sums[0] = diffs[0] = pv[0];
    for (int i = 1; i <= b; i++) {
        sums[i] = add_mod(pv[2 * i - 1], pv[2 * i], S.P);
        diffs[i] = sub_mod(pv[2 * i - 1], pv[2 * i], S.P);
    }
    const int64_t grain = run.workers() > 1 ? thresholds::kCubicThreadInterpRows : thresholds::kCubicInterpRows;
    const int64_t blocks = (S.m + 1 + grain - 1) / grain;
    run.each(blocks, 1, [&](int64_t q, int) {
        const int lo = (int)(q * grain), hi = (int)((q + 1) * grain < S.m + 1 ? (q + 1) * grain : S.m + 1);
        cubic_interp_rows(S, sums, diffs, S.R.interp, lo, hi);
    });
}

// Row k of every factor from the solutions U and lc_k; updates degRow, degY and sumDeg.
void write_rows(CubicState &S, int k) {
    const int n = S.n, dfx = S.dfx;
    const int64_t *U = S.R.U;
    for (int j = 0; j < n; j++) {
        int64_t *rk = S.L + j * S.block + (int64_t)k * S.row;
        const int64_t *uj = U + (int64_t)j * dfx;
        S.degRow[j] = -1;
        for (int i = 0; i < dfx; i++)
            if (uj[i] != 0) {
                rk[i] = uj[i];
                S.degRow[j] = i;
                S.degY[j] = k;
            }
        if (S.degLead[j] >= 0) {
            rk[S.degLead[j]] = S.lck;
            if (S.lck != 0) {
                S.degRow[j] = S.degLead[j];
                S.degY[j] = k;
            }
        }
    }
    S.sumDeg = 0;
    for (int j = 0; j < n; j++) S.sumDeg += S.degY[j];
}

// The new rows into the trees: per pair of points g, -g (and x = 0), the leaves, then the
// propagation; once the degrees add up to dz, the whole products.
void feed_trees(CubicState &S, int k, PhaseRunner &run) {
    const int64_t ts = S.ts;
    int64_t *caps = S.R.capacities, *degs = S.R.nodeDegs;
    const bool threaded = run.workers() > 1;
    // Unless the trees are completed below, the root coefficients of the next step are read
    // right after each point's propagation (nothing changes the trees in between).
    const bool next = !(S.sumDeg == S.dz && k < S.dz) && k < S.dz;
    int64_t *pv = S.R.pointValues;
    run.each(cubic_eval_items(S), S.evalBlocks ? 1 : thresholds::kCubicPairGrain, [&](int64_t item, int worker) {
        int64_t *delta = threaded ? S.workerArea + (int64_t)worker * S.workerWords : S.R.U;
        int64_t j0, j1;
        fast_eval_item(S, item, k, j0, j1);
        for (int64_t j = j0; j <= j1; j++) {
            propagate(S.nodes + j * ts, &S.cursors[j], caps + j * ts, degs + j * ts, S.n, k, S.p, S.pinv, delta,
                      S.slice_end(j), true);
            if (next)
                pv[j] = get_coeff3(S.nodes + j * ts, S.cursors[j], caps + j * ts, degs + j * ts, S.n, k + 1, S.p,
                                   S.pinv, S.slice_end(j), true);
        }
    });
    if (next) S.pvStep = k + 1;
    // With the degrees at dz no row can be written any more without failing (a new row
    // raises the sum above dz, and the loop stops before the trees see it): the rest of
    // every root series is fixed, and is formed at once.
    if (S.sumDeg == S.dz && k < S.dz) {
        std::vector<CyclicCache> caches((size_t)run.workers());
        run.each(S.npts, 1, [&](int64_t j, int worker) {
            complete_products(S.nodes + j * ts, degs + j * ts, S.n, k, S.p, S.pinv, &caches[(size_t)worker]);
        });
        S.complete = true;
    }
}

} // namespace

int cubic_setup(CubicState &S, PhaseRunner &run) {
    if (S.n < 2) {
        message("This algorithm requires n >= 2");
        return -1;
    }
    if (S.dy < 0) { // A = 0 is the product of no factors of degree dfx
        message("Error: A is zero, there is nothing to lift\n");
        return -1;
    }
    const int n = S.n;
    S.P = (int64_t)S.p;
    S.pinv = recip1(S.P);
    S.row = S.dx + 1;
    S.block = 2 * S.row * (S.dy + 1);
    S.degYMem.reset(n);
    S.degLeadMem.reset(n);
    S.degRowMem.reset(n);
    S.dSMem.reset(n);
    S.degY = S.degYMem.get();
    S.degLead = S.degLeadMem.get();
    S.degRow = S.degRowMem.get();
    S.dS = S.dSMem.get();
    setup_leading(S);
    // The m + 1 symmetric points 0, 1, -1, ..., m/2, -m/2 are distinct only for p > m; below
    // that the interpolation of every lifting step is meaningless (wrong factors could come
    // back as a success). Without a step (dz = 0) the images are the answer.
    if (S.dz >= 1 && S.p <= (uint64_t)S.m) {
        message("Error: the lifting needs p > %d to interpolate at %d distinct points\n", S.m, S.m + 1);
        return -1;
    }
    // alpha^-1 once for the shifts (0: alpha is 0 or not a residue, the shifts' own way).
    const int64_t ainv = S.alpha != 0 && S.alpha < S.p ? modinv64s((int64_t)S.alpha, S.P) : 0;
    setup_trees(S, ainv);
    setup_images(S);
    setup_cofactors(S);
    setup_points(S);
    // The tables of the Diophantine solver (MultiEEA, then generateGcdexS, in one pass).
    if (multi_eea_with_s(S.R.normF, S.dfx, n, S.R.Q, S.dx, S.R.S, S.dS, S.R.scratch, S.P) != 0) {
        message("The input factors are not coprime");
        return -1;
    }
    cubic_solve_matrix_setup(S, run); // the per-factor solve, where it applies and pays
    setup_shift(S, run, ainv);
    setup_error_rows(S, run);
    return 0;
}

void cubic_seed(CubicState &S, PhaseRunner &run) {
    const int64_t ts = S.ts;
    // Coefficient 0 of every inner node, then the root coefficients of step 1.
    const bool next = S.dz >= 1;
    run.each(cubic_eval_items(S), S.evalBlocks ? 1 : thresholds::kCubicPairGrain, [&](int64_t item, int) {
        int64_t j0, j1;
        fast_eval_item(S, item, 0, j0, j1);
        for (int64_t j = j0; j <= j1; j++) {
            int64_t **nj = S.nodes + j * ts, *cj = S.R.capacities + j * ts, *dj = S.R.nodeDegs + j * ts;
            get_coeff3(nj, S.cursors[j], cj, dj, S.n, 0, S.p, S.pinv, S.slice_end(j), true);
            if (next) S.R.pointValues[j] = get_coeff3(nj, S.cursors[j], cj, dj, S.n, 1, S.p, S.pinv, S.slice_end(j), true);
        }
    });
    if (next) S.pvStep = 1;
}

StepResult cubic_step(CubicState &S, int k, PhaseRunner &run) {
    product_coefficient(S, k, run);
    error_term(S, k);
    int64_t *ck = S.R.ck;
    const int64_t P = S.P;
    // The part of row k already known: lc_k at the leading power of every factor.
    S.lck = k <= S.dlc ? S.R.lcShift[k] : 0;
    if (S.lck != 0)
        for (int j = 0; j < S.n; j++) {
            const int64_t *cj = S.R.cofactors + (int64_t)j * S.row;
            for (int i = S.degLead[j]; i <= S.D; i++)
                ck[i] = sub_mod(ck[i], mulrec(cj[i - S.degLead[j]], S.lck, S.pinv), P);
        }
    bool zero = true;
    for (int i = 0; i <= S.dx; i++)
        if (ck[i] != 0) {
            zero = false;
            break;
        }
    if (zero && S.lck == 0) return StepResult::next;
    if (!zero && S.sumDeg == S.dz) {
        message("Error: c_k != 0 when the sum of degrees is equal to dz\n\n");
        return StepResult::fail;
    }
    clear(S.R.U, (int64_t)S.n * (S.dfx + 1));
    if (!zero) cubic_solve(S, run); // Dionvar, or per factor (dioph.cpp)
    // A row beyond what the factor blocks hold means that the input does not lift.
    if (k > 2 * S.dy) {
        message("Error: the lifting needs row %d, beyond the room of the factors\n", k);
        return StepResult::fail;
    }
    write_rows(S, k);
    // Degrees never fall, so a sum above dz is final: the check after the loop fails with
    // its message. Stopping here also keeps every level of the point trees within dz, the
    // budget of the series area.
    if (S.sumDeg > S.dz) return StepResult::stop;
    feed_trees(S, k, run);
    return StepResult::next;
}

int cubic_end(CubicState &S, CubicStats *stats) {
    if (stats) {
        stats->seriesWords = S.R.seriesWords;
        stats->seriesUsed = S.npts * S.ts;
        for (int64_t j = 0; j < S.npts; j++) stats->seriesUsed += S.cursors[j] - S.slice_start(j);
        stats->dz = S.dz;
        stats->factorSolves = S.factorSolves;
        stats->dionvarSolves = S.dionvarSolves;
        stats->checkBatches = S.checkBatches;
    }
    if (S.sumDeg != S.dz) {
        message("Error: sum of degrees not equal to %d\n", S.dz);
        return -1;
    }
    FinishArgs fa;
    fa.L = S.L;
    fa.dLx = S.dLx;
    fa.dLy = S.dLy;
    fa.F = S.F;
    fa.degY = S.degY;
    fa.R = S.R.lcPowShift;
    fa.dL = S.dL;
    fa.C = S.R.U; // may run on over the regions after U, none of which is needed any more
    fa.column = S.R.scratch;
    fa.scratch = S.R.scratch;
    fa.pack = S.R.aShift; // A is not needed any more
    fa.n = S.n;
    fa.dx = S.dx;
    fa.dy = S.dy;
    fa.dfx = S.dfx;
    fa.alpha = S.alpha;
    fa.p = S.p;
    return finish_factors(fa);
}

int cubic_lift(CubicState &S, PhaseRunner &run, CubicStats *stats) {
    if (stats != nullptr && stats->checkColumns >= 0) S.checkColumns = stats->checkColumns;
    if (cubic_setup(S, run) != 0) return -1;
    cubic_seed(S, run);
    for (int k = 1; k <= S.dz; k++) {
        // Checks, once the trees are complete, in batches (checks.cpp); a step that is not
        // a check runs below.
        if (const int B = cubic_check_columns(S, k)) {
            const int passed = cubic_check_batch(S, k, B, run);
            if (passed == B) { // all checks: the next batch starts after them
                k += B - 1;
                continue;
            }
            k += passed; // not a check
        }
        StepResult r = cubic_step(S, k, run);
        if (r == StepResult::fail) {
            if (stats != nullptr) stats->checkBatches = S.checkBatches;
            return -1;
        }
        if (r == StepResult::stop) break;
    }
    run.release(); // the finishing runs on this thread: the team may leave meanwhile
    return cubic_end(S, stats);
}

void cubic_bind(CubicState &S, const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
    S.A = A;
    S.dx = dx;
    S.dy = dy;
    S.dLx = dLx;
    S.dLy = dLy;
    S.F = F;
    S.n = n;
    S.dfx = dfx;
    S.L = L;
    S.alpha = alpha;
    S.work = W;
    S.p = p;
}

int hensel_lift_cubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                      int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p,
                      CubicStats *stats) {
    CubicState S;
    cubic_bind(S, A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p);
    PhaseRunner serial;
    return cubic_lift(S, serial, stats);
}

} // namespace dz

extern "C" {

int HenselLiftCubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                    int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p) {
    return dz::hensel_lift_cubic(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, nullptr);
}

} // extern "C"
