// itch.h: the workspace sizes, in 64-bit words, of the routines of src/algext that take one,
// as their header comments state them; the tests size their arrays with them.
#ifndef DZ_ALGEXT_ITCH_H
#define DZ_ALGEXT_ITCH_H

#include <stdint.h>

namespace dz {

// alggcd64s and alggcdphi64s over an extension of degree s: one element and a word.
static inline int64_t alggcd_itch(int64_t s) { return s + 1; }

// phimapping for an extension of degree s (s >= 1): a product of two elements.
static inline int64_t phimapping_itch(int64_t s) { return 2 * s - 1; }

} // namespace dz

#endif // DZ_ALGEXT_ITCH_H
