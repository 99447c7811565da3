// Crossovers between the library's routes (schoolbook, Karatsuba, transforms, tree products,
// narrow-modulus kernels, threads), in one place. The values are measured: bench/ holds the
// sweep that chooses them, and each group records how it was measured.
#pragma once

namespace dz::thresholds {

// ---- Products and division of dense univariate polynomials -------------------------------

// ---- Transform products, Newton division, half-gcd ---------------------------------------

// ---- Lifting kernels, interpolation and tree products -------------------------------------

// ---- Threaded lifting ---------------------------------------------------------------------

}  // namespace dz::thresholds
