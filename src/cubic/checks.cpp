// checks.cpp: the checking steps of the cubic lifting, in batches. Once the trees are
// complete (the degrees of the factors add up to dz), no row can be written any more
// without ending the lifting: a step whose error is zero and whose lc_k is zero changes
// nothing but k. A batch reads B coefficients k .. k+B-1 of every root, interpolates the
// B columns in one pass over the interpolation table (instead of B passes over a table
// larger than the caches), and compares them with the rows of lc^(n-1)*A. The lifting
// then resumes its ordinary steps at the first step of the batch that is not such a
// check (its error or its lc_k non-zero), from the very state that the steps one at a
// time would have left there: the state of the trees does not change in a check, and the
// step recomputes everything else it reads.
#include <string.h>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic/state.h"
#include "internal/accumulators.h"
#include "internal/dot.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {

namespace {

// Columns interpolated together: the inner loop takes four at a time.
constexpr int kGroup = 4;

// Output rows lo .. hi-1 of the interpolation of the Bp interleaved columns (sums[i*Bp + t],
// diffs likewise), compared for columns 0 .. B-1 with the rows target + t*row. Returns the
// first column with a difference in these rows (B when none). Every residue is that of an
// exact sum, as in cubic_interp_rows: runs of `run` products (whose sum cannot reach 2^128)
// are added in two words, and the runs into three (CarryAcc), or, when the whole sum fits
// in 128 bits (run > b), in two words alone.
int check_rows(const CubicState &S, const int64_t *sums, const int64_t *diffs, int Bp, int B, const int64_t *target,
               int lo, int hi, int run) {
    const int b = S.m / 2;
    const int64_t *T = S.R.lagTable;
    const int64_t *even = T + 1, *odd = T + 1 + (int64_t)b * (b + 1);
    const int64_t row = S.row;
    int bad = B;
#ifdef DZ_DOT_IFMA
    // The same residues on the 52-bit multiply-adds: each row of the table against up to
    // sixteen columns at a time, one a lane.
    if (b + 1 >= thresholds::kCubicInterpIfmaTerms && have_ifma()) {
        const int64_t w104 = dot52_weight(S.p, S.pinv);
        int64_t v[16];
        for (int r = lo; r < hi && bad > 0; r++) {
            if (r == 0) {
                for (int t = 0; t < bad; t++)
                    if (mul_mod_hw(T[0], sums[t], S.P) != target[t * row]) bad = t;
                continue;
            }
            const int64_t *Tr =
                r % 2 == 0 ? even + (int64_t)(r / 2 - 1) * (b + 1) : odd + (int64_t)((r - 1) / 2) * (b + 1);
            const int64_t *X = r % 2 == 0 ? sums : diffs;
            for (int c = 0; c < bad; c += 16) {
                const int lanes = bad - c < 16 ? bad - c : 16;
                dot52_columns(Tr, b + 1, X + c, Bp, lanes, S.p, S.pinv, w104, v);
                for (int t = c; t < c + lanes && t < bad; t++)
                    if (v[t - c] != target[t * row + r]) bad = t;
            }
        }
        return bad;
    }
#endif
    for (int r = lo; r < hi && bad > 0; r++) {
        if (r == 0) {
            for (int t = 0; t < bad; t++)
                if (mul_mod_hw(T[0], sums[t], S.P) != target[t * row]) bad = t;
            continue;
        }
        const int64_t *Tr = r % 2 == 0 ? even + (int64_t)(r / 2 - 1) * (b + 1) : odd + (int64_t)((r - 1) / 2) * (b + 1);
        const int64_t *X = r % 2 == 0 ? sums : diffs;
        for (int c = 0; c < bad; c += kGroup) {
            CarryAcc a0, a1, a2, a3;
            const int64_t *x = X + c;
            for (int i0 = 0; i0 <= b; i0 += run) {
                const int i1 = i0 + run <= b + 1 ? i0 + run : b + 1;
                u128 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                for (int i = i0; i < i1; i++, x += Bp) {
                    const uint64_t tv = (uint64_t)Tr[i];
                    s0 += (u128)tv * (uint64_t)x[0];
                    s1 += (u128)tv * (uint64_t)x[1];
                    s2 += (u128)tv * (uint64_t)x[2];
                    s3 += (u128)tv * (uint64_t)x[3];
                }
                a0.add_run(s0);
                a1.add_run(s1);
                a2.add_run(s2);
                a3.add_run(s3);
            }
            const int64_t v[kGroup] = {a0.reduce(S.p, S.pinv), a1.reduce(S.p, S.pinv), a2.reduce(S.p, S.pinv),
                                       a3.reduce(S.p, S.pinv)};
            for (int t = c; t < c + kGroup && t < bad; t++)
                if (v[t - c] != target[t * row + r]) bad = t;
        }
    }
    return bad;
}

} // namespace

int cubic_check_columns(const CubicState &S, int k) {
    if (!S.complete || k > S.dz) return 0;
    const int b = S.m / 2;
    // The scratch that W is certain to hold beyond the regions (allocateSpaceCubic).
    const int64_t room = cubic_itch(S.n, S.dx, S.dy, S.dfx) - S.R.scratchOffset;
    int B = S.checkColumns;
    if (B > S.dz - k + 1) B = S.dz - k + 1;
    while (B >= 2 && 2 * (int64_t)(b + 1) * ((B + kGroup - 1) / kGroup * kGroup) + S.m + 1 > room) B--;
    return B >= 2 ? B : 0;
}

int cubic_check_batch(CubicState &S, int k, int B, PhaseRunner &run) {
    const int b = S.m / 2, Bp = (B + kGroup - 1) / kGroup * kGroup;
    const int64_t ts = S.ts, P = S.P;
    // Only steps with lc_k = 0 can be checks: the batch ends before the first other (for
    // prime p the trees are complete only after the last non-zero lc_k; kept for any input).
    for (int t = 0; t < B; t++)
        if (k + t <= S.dlc && S.R.lcShift[k + t] != 0) {
            B = t;
            break;
        }
    if (B == 0) return 0;
    // The root coefficients, as sums and differences of the values at g and -g (those of
    // product_coefficient), interleaved by column; padding columns are zero.
    int64_t *sums = S.R.scratch, *diffs = sums + (int64_t)(b + 1) * Bp, *firsts = diffs + (int64_t)(b + 1) * Bp;
    const int64_t *degs = S.R.nodeDegs;
    auto coeff = [&](int64_t j, int t) -> int64_t {
        const int64_t root = j * ts + ts - 1;
        return degs[root] >= k + t ? S.nodes[root][k + t] : 0;
    };
    // The points by blocks through the runner, as the other phases split them.
    run.each(b + 1, thresholds::kCubicPointGrain, [&](int64_t i, int) {
        int64_t *si = sums + i * Bp, *di = diffs + i * Bp;
        if (i == 0)
            for (int t = 0; t < Bp; t++) si[t] = di[t] = t < B ? coeff(0, t) : 0;
        else
            for (int t = 0; t < Bp; t++) {
                const int64_t u = t < B ? coeff(2 * i - 1, t) : 0, w = t < B ? coeff(2 * i, t) : 0;
                si[t] = add_mod(u, w, P);
                di[t] = sub_mod(u, w, P);
            }
    });
    // The rows of lc^(n-1)*A that the errors are formed against (the shifted A when
    // lc^(n-1) is 1, and then dz = dy).
    const int64_t *target = (S.lcA_rows != nullptr ? S.lcA_rows : S.R.aShift) + (int64_t)k * S.row;
    // The rows 0 .. dx that the error reads, by blocks through the runner; each block
    // records the first column that differs in its rows.
    const int64_t grain = run.workers() > 1 ? thresholds::kCubicThreadInterpRows : thresholds::kCubicInterpRows;
    const int64_t rows = S.dx + 1, blocks = (rows + grain - 1) / grain;
    // The longest run of products whose sum stays below 2^128 (at least 4 for p < 2^63).
    int runLen = 4;
    while (runLen <= b && sum_fits_128(2 * runLen, P)) runLen *= 2;
    if (sum_fits_128(b + 1, P)) runLen = b + 1;
    run.each(blocks, 1, [&](int64_t q, int) {
        const int lo = (int)(q * grain), hi = (int)((q + 1) * grain < rows ? (q + 1) * grain : rows);
        firsts[q] = check_rows(S, sums, diffs, Bp, B, target, lo, hi, runLen);
    });
    int first = B;
    for (int64_t q = 0; q < blocks; q++)
        if (firsts[q] < first) first = (int)firsts[q];
    // The checks passed leave what a step that changes nothing leaves: lc_k = 0.
    if (first > 0) S.lck = 0;
    S.checkBatches++;
    return first;
}

} // namespace dz
