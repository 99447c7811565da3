// itch.h: the workspace sizes of the cubic lifting, in 64-bit words: the whole workspace
// (what allocateSpaceCubic returns), the series area of the point trees, and what the
// routines working in the scratch region need. The carving, the assertions of the lifting
// and the tests of tests/cubic take their sizes from here.
#ifndef DZ_CUBIC_ITCH_H
#define DZ_CUBIC_ITCH_H

#include <stdint.h>

#include "dizida2.h"
#include "lift/itch.h"

namespace dz {

// The interpolation degree: dx rounded up to even (m + 1 symmetric points).
static inline int64_t cubic_points_degree(int64_t dx) { return dx % 2 == 0 ? dx : dx + 1; }

// The bump area of the node series: four words per unit of degree and four per factor, for
// every one of the m + 1 points and every tree level (see docs/cubic.md for the bound).
static inline int64_t cubic_series_words(int64_t n, int64_t m, int64_t dz) {
    return 4 * (m + 1) * (log2N(n) + 1) * (dz + n);
}

// Content for ny + 1 rows: one column.
static inline int64_t content_itch(int64_t ny) { return ny + 1; }

// What the routines working in the scratch region need at the most, for dz anywhere from
// dy to n*dy (the shift of lc^(n-1), a single column, needs none).
static inline int64_t cubic_scratch_itch(int64_t n, int64_t dx, int64_t dy, int64_t dfx) {
    const int64_t m = cubic_points_degree(dx), b = m / 2;
    int64_t w = shift_y_itch(dy);                  // the shifts of A and of the factors back
    w = max_words(w, 2 * m + 6);                   // LagInterpSetup
    w = max_words(w, 1 + 2 * b * (b + 1));         // LagInterpSetup, even degree: the folded table
    w = max_words(w, 2 * (dx + 1));                // the sums and differences of the root values
    w = max_words(w, multi_eea_itch(n, dfx));
    w = max_words(w, gcdex_s_itch(n, dfx));
    w = max_words(w, dionvar_itch(n, dfx, dx));
    return max_words(w, 2 * dy + 1);               // a column of a factor in the finishing
}

// The whole workspace of HenselLiftCubic and HenselLiftCubicThreads: allocateSpaceCubic.
int64_t cubic_itch(int64_t n, int64_t dx, int64_t dy, int64_t dfx);

} // namespace dz

#endif // DZ_CUBIC_ITCH_H
