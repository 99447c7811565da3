// shift.h: the Taylor shift in y of altDiv2 without its reading of the processor clock, for
// the liftings, which ignore that reading (a clock reading is a system call).
//
// Internal to the library.
#ifndef DZ_LIFT_KERNELS_SHIFT_H
#define DZ_LIFT_KERNELS_SHIFT_H

#include <stdint.h>

namespace dz {

// A(x, y) <- A(x, y + alpha) in place, exactly as altDiv2 (same words, same use of W).
void shift_y(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p);

} // namespace dz

#endif // DZ_LIFT_KERNELS_SHIFT_H
