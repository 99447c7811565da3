// divide.h: the two internal division steps behind the exported wide divisions, in dz::
// with thin C wrappers of the same names. Not exported from the shared library.
#ifndef DZ_WIDE_DIVIDE_H
#define DZ_WIDE_DIVIDE_H

#include <stdint.h>

namespace dz {

// One three-by-two step: normalises u2*2^128 + u1*2^64 + u0 by s, divides it by the
// normalised divisor (d1, d0) with reciprocal v, stores the quotient word in Q and the
// remainder, shifted back by s, in Rm[0..1]. Needs the normalised (u2, u1) below (d1, d0).
void _rec32(uint64_t u0, uint64_t u1, uint64_t u2, uint64_t s, uint64_t v, uint64_t d0,
            uint64_t d1, uint64_t *Q, uint64_t *Rm);

// Long division of N (4 words) by D (2 words) on 32-bit digits: Q <- N / D, Rm <- N mod D.
// D = 0 or a quotient of 2^128 or more stops the process with "division by zero".
void _div42(const uint64_t *N, const uint64_t *D, uint64_t *Q, uint64_t *Rm);

} // namespace dz

// The same two under their C names (hidden in the shared library), for the tests.
extern "C" {
void _rec32(uint64_t u0, uint64_t u1, uint64_t u2, uint64_t s, uint64_t v, uint64_t d0,
            uint64_t d1, uint64_t *Q, uint64_t *Rm);
void _div42(const uint64_t *N, const uint64_t *D, uint64_t *Q, uint64_t *Rm);
}

#endif // DZ_WIDE_DIVIDE_H
