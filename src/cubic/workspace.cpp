// workspace.cpp: the size of the cubic lifting's workspace, the carving of its regions, and
// the bump growth of the node series inside the series area.
#include <string.h>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "dizida2.h"
#include "internal/assert.h"

namespace dz {

// Starting t at 1 counts the final level of size 1, which the loop stops short of adding, so n <=
// 1 gives 1.
int64_t cubic_tree_size(int n) {
    int64_t t = 1;
    for (int64_t c = n; c > 1; c = ceil2(c)) t += c;
    return t;
}

// Regions lie back to back in the order of the take calls, so moving or resizing one shifts every
// later one. With n = 1 the (N - 1) regions take zero words and share their address with the next
// region.
void cubic_carve(CubicRegions &R, int64_t *W, int n, int dx, int dy, int dfx, int dz) {
    const int64_t N = n, X = dx, Y = dy, Fx = dfx;
    const int64_t m = cubic_points_degree(X);
    const int64_t ts = cubic_tree_size(n);
    // Offsets first; with W null only the offsets are recorded (sizing).
    int64_t off = 0;
    auto take = [&off, W](int64_t words) {
        int64_t *r = W ? W + off : nullptr;
        off += words;
        return r;
    };
    R.m = (int)m;
    R.treeSize = (int)ts;
    R.normF = take(N * (Fx + 1));
    R.lcA = take(Y + 1);
    R.lcShift = take(Y + 1);
    R.lcPow = take((N - 1) * (Y + 1));
    R.lcPowShift = take((N - 1) * (Y + 1));
    R.cofactors = take(N * (X + 1));
    R.ck = take(X + 1);
    // This is the sum of i*Fx + 1 words for i = 1 .. N-1: Fx = 2, N = 3 gives 3 + 5 = 8.
    R.Q = take(Fx * N * (N - 1) / 2 + N - 1);
    R.aShift = take((X + 1) * (Y + 1));
    R.uOffset = off;
    R.U = take(N * (Fx + 1));
    R.points = take(m + 1);
    R.pointValues = take(m + 1);
    R.lagTable = take((m + 1) * (m + 1));
    R.interp = take(m + 1);
    R.powers = take((m / 2 + 2) * (Fx + 1));
    R.S = take((N - 1) * (X + 1));
    R.capacities = take(ts * (m + 1));
    R.nodeDegs = take(ts * (m + 1));
    R.seriesWords = cubic_series_words(N, m, dz);
    R.seriesArea = take(R.seriesWords);
    R.scratchOffset = off;
    // Scratch comes last and takes no length here: it runs to the end of whatever the caller
    // provided.
    R.scratch = W ? W + off : nullptr;
}

// The old block is neither freed nor reused; the cursor just moves past the new one. The caller
// must choose lg so that 2^lg exceeds need, as this is not checked.
int64_t *extend_space(int64_t *V, int64_t **cursor, int64_t *cap, int64_t need, int64_t dV, int lg,
                      const int64_t *end) {
    // Equality also grows: index need requires need + 1 words.
    if (*cap > need) return V;
    int64_t *N = *cursor;
    int64_t c = lg >= 1 ? ((int64_t)1 << lg) : 1;
    // The series area is sized so that no growth can pass its end (see allocateSpaceCubic).
    DZ_ASSERT(end == nullptr || N + c <= end);
    (void)end;
    *cap = c;
    *cursor = N + c;
    // With lg = 3 and dV = 3, four words are copied and four zeroed; dV = -1 copies nothing.
    int64_t keep = dV + 1;
    if (keep > c) keep = c;
    if (keep > 0) memcpy(N, V, (size_t)keep * sizeof(int64_t));
    if (keep < 0) keep = 0;
    if (c > keep) memset(N + keep, 0, (size_t)(c - keep) * sizeof(int64_t));
    return N;
}

// A closed formula kept apart from cubic_carve, so a region enlarged there must be matched here.
int64_t cubic_itch(int64_t n, int64_t dx, int64_t dy, int64_t dfx) {
    const int64_t lg = log2N(n);
    const int64_t ts = cubic_tree_size((int)n);
    return dfx * n * (n - 1) / 2 + n + 6 * n * (dfx + 1) + 3 * dx + (dfx + 1) * (dx / 2 + 2) +
           2 * n * (dy + 1) + 32 * dy + 4 * (dx + 2) * n * (dy + 1) * (lg + 1) + 2 * ts * (dx + 2) +
           (dx + 2) * (dx + dy + 2 * n + (dx + 4) / 2 + 5) + 38;
}

} // namespace dz

extern "C" {

int64_t allocateSpaceCubic(int n, int64_t dx, int64_t dy, int64_t dfx) { return dz::cubic_itch(n, dx, dy, dfx); }

// The null end turns off the bounds assertion, leaving the caller to guarantee room at the cursor.
int64_t *extendSpace(int64_t *V, int64_t **cursor, int64_t *cap, int64_t need, int64_t dV, int lg) {
    return dz::extend_space(V, cursor, cap, need, dV, lg, nullptr);
}

} // extern "C"
