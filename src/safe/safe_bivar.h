// safe_bivar.h: the bivariate helpers of the safe layer (layout: dy + 1 rows of dx + 1
// words, the coefficient of x^i*y^j at j*(dx + 1) + i).
#ifndef DZ_SAFE_BIVAR_H
#define DZ_SAFE_BIVAR_H

#include <stdint.h>

#include <vector>

#include "dizida2.h"

namespace dz {
namespace safe {

// The largest frame (words of one bivariate array) that the layer accepts.
constexpr int64_t DZ_MAX_FRAME = (int64_t)1 << 31;

// C = A*B for residue arrays of degrees (ax, ay), (bx, by) >= 0; C gets all
// (ax + bx + 1)*(ay + by + 1) words.
void bivar_product(const int64_t *A, int ax, int ay, const int64_t *B, int bx, int by, int64_t *C, int64_t p);

// The actual degrees in x and y of A within its frame (-1, -1 for zero).
void bivar_degrees(const int64_t *A, int dx, int dy, int *ax, int *ay);

// A checked, reduced copy of the bivariate A into out; returns DZ_OK or DZ_EINVAL.
int load_bivar(const int64_t *A, int dx, int dy, int64_t p, const char *name, std::vector<int64_t> &out,
               dz_error *err);

} // namespace safe
} // namespace dz

#endif // DZ_SAFE_BIVAR_H
