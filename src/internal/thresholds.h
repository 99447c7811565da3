// Crossovers between the library's routes (schoolbook, Karatsuba, transforms, tree products,
// narrow-modulus kernels, threads), in one place. The values are measured: bench/ holds the
// sweep that chooses them, and each group records how it was measured.
#pragma once

namespace dz::thresholds {

// ---- Products and division of dense univariate polynomials -------------------------------

// ---- Transform products, Newton division, half-gcd ---------------------------------------
// Measured with bench_flint_poly_large (its sweep rows) against the Karatsuba and column
// routes, at p = 2^63 - 25 (wide) and p = 2^31 - 1 (narrow).

// Shorter factor length (coefficients) from which polmul64s takes the transform product.
constexpr int kNttMulWide = 1024;
constexpr int kNttMulNarrow = 7000;
// Length from which polsqr64s takes the transform square.
constexpr int kNttSqrWide = 1100;
constexpr int kNttSqrNarrow = 3500;
// poldiv64s divides by Newton iteration when both the quotient's length and the divisor's
// degree reach this.
constexpr int kNewtonDivWide = 1600;
constexpr int kNewtonDivNarrow = 160;

// ---- Lifting kernels, interpolation and tree products -------------------------------------

// ---- Threaded lifting ---------------------------------------------------------------------

}  // namespace dz::thresholds
