// kernels.h: the arithmetic kernels of the library in one include: the word-level
// arithmetic of residues, the hardware division, the reciprocal reductions and the bounds
// of sums (internal/arith.h), and the accumulators of sums of products with the dot-product
// loops over them (internal/accumulators.h). Internal to the library; not installed.
#ifndef DZ_INTERNAL_KERNELS_H
#define DZ_INTERNAL_KERNELS_H

#include "internal/arith.h"
#include "internal/accumulators.h"

#endif // DZ_INTERNAL_KERNELS_H
