// itch.h: the workspace sizes, in 64-bit words, of the lifting routines that take one: each
// routine carves its workspace with these, the public size function of the quartic lifting
// returns one of them, and the tests size their arrays with them.
#ifndef DZ_LIFT_ITCH_H
#define DZ_LIFT_ITCH_H

#include <stdint.h>

namespace dz {

static inline int64_t max_words(int64_t a, int64_t b) { return a > b ? a : b; }

// MultiEEA for n factors of degree d.
static inline int64_t multi_eea_itch(int64_t n, int64_t d) { return 4 * n * d + d + 5; }

// The tail products that MultiEEA writes: Q_1 .. Q_{n-1} back to back.
static inline int64_t tail_products_words(int64_t n, int64_t d) { return d * n * (n - 1) / 2 + n - 1; }

// generateGcdexS for n factors of degree d.
static inline int64_t gcdex_s_itch(int64_t n, int64_t d) { return 4 * n * (d + 1); }

// Dionvar for n factors of degree d and a right-hand side of degree dE.
static inline int64_t dionvar_itch(int64_t n, int64_t d, int64_t dE) {
    return 2 * (d + 1) + 4 * (n * d + 1) + 4 * (dE + 1);
}

// altDiv2 (the Taylor shift) of dy + 1 rows; the rows are blocked, and W used, only from
// dx = 32 on, but the liftings reserve it whatever dx is.
static inline int64_t shift_y_itch(int64_t dy) { return 32 * (dy + 1); }

// HenselLiftQuartic: the largest of the four above.
static inline int64_t quartic_itch(int64_t n, int64_t dx, int64_t dy, int64_t dfx) {
    int64_t w = multi_eea_itch(n, dfx);
    w = max_words(w, gcdex_s_itch(n, dfx));
    w = max_words(w, shift_y_itch(dy));
    return max_words(w, dionvar_itch(n, dfx, dx));
}

// createProblem2, region by region in the order of its layout: the hidden factors (2 frames),
// the values (1 frame), the interpolation table ((dx + 1)^2), the points and one column
// (dx + 1 each), the factors' values (n(dfy + 1)) and the interpolation's workspace.
static inline int64_t problem2_itch(int64_t n, int64_t dfy, int64_t dx, int64_t dy) {
    const int64_t w = dx + 1, frame = w * (dy + 1);
    return 3 * frame + w * w + 2 * w + n * (dfy + 1) + max_words(2 * dx + 6, 1 + dx * (dx + 2) / 2);
}

} // namespace dz

#endif // DZ_LIFT_ITCH_H
