// tables.h: the layout of the tail products Q_i = f_i*...*f_{n-1} that MultiEEA builds and
// the Diophantine solver reads: Q_1 first, back to back, no gaps.
#ifndef DZ_LIFT_TABLES_H
#define DZ_LIFT_TABLES_H

#include <stdint.h>

namespace dz {

// Offset of Q_i (i >= 1) for n factors of degree d: sum_{t=1}^{i-1} ((n - t)*d + 1).
static inline int64_t tail_offset(int i, int n, int d) {
    int64_t o = 0;
    for (int t = 1; t < i; t++) o += (int64_t)(n - t) * d + 1;
    return o;
}

} // namespace dz

#endif // DZ_LIFT_TABLES_H
