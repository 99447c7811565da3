// shift.cpp: the Taylor shift in y of the cubic lifting, A(x, y) <- A(x, y + alpha): the
// liftings' shared shift_y (lift/kernels/shift.cpp), whose additions run on eight lanes
// (AVX-512F) or four (AVX2) when the processor has them (internal/shift_kernels.h, chosen
// at run time). Without a workspace the array must be narrow (fewer than 32 columns), and
// is shifted in place.
#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/assert.h"
#include "lift/kernels/shift.h"

namespace dz {

void cubic_shift_y(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p) {
    DZ_ASSERT(W != nullptr || dx < 32);
    shift_y(A, dx, dy, alpha, W, p);
}

} // namespace dz
