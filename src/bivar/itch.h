// itch.h: the workspace sizes, in 64-bit words, of the interpolation and of the bivariate
// products: the routines carve their workspaces by them and the tests size their arrays
// with them.
#ifndef DZ_BIVAR_ITCH_H
#define DZ_BIVAR_ITCH_H

#include <stdint.h>

namespace dz {

// LagInterpSetup for degree d: the unfolded rows' scratch (2d + 6 words) or, for even d,
// the folded table (1 + d(d+2)/2 words) when that is larger.
static inline int64_t interp_setup_itch(int64_t d) {
    const int64_t a = 2 * d + 6, b = (d & 1) ? 0 : 1 + d * (d + 2) / 2;
    return a > b ? a : b;
}

// LagInterpEval for degree d: the folded values (d/2 + 1 words) for even d, none for odd d.
static inline int64_t interp_eval_itch(int64_t d) { return (d & 1) ? 0 : d / 2 + 1; }

// The points of the bivariate products: dCx rounded up to even.
static inline int64_t bivar_points_degree(int64_t dCx) { return (dCx & 1) ? dCx + 1 : dCx; }

// polmulbivar64s (nimg = 2) and polmulbivarN64s (nimg = n factors), region by region in the
// order of the layout: the interpolation output (dCy + 1), the points (d + 1), the table
// ((d + 1)^2), the values ((d + 1)(dCy + 1)), the images (nimg(dCy + 1)), one column
// (d + 1) and the workspace of the table's set-up.
static inline int64_t mul_bivar_itch(int64_t dCx, int64_t dCy, int64_t nimg) {
    const int64_t d = bivar_points_degree(dCx), n = d + 1, m = dCy + 1;
    return m + n + n * n + n * m + nimg * m + n + interp_setup_itch(d);
}

} // namespace dz

#endif // DZ_BIVAR_ITCH_H
