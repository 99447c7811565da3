// Crossovers between the library's routes (schoolbook, Karatsuba, transforms, tree products,
// narrow-modulus kernels, threads), in one place. The values are measured: bench/ holds the
// sweep that chooses them, and each group records how it was measured.
#pragma once

namespace dz::thresholds {

// ---- Products and division of dense univariate polynomials -------------------------------

// ---- Transform products, Newton division, half-gcd ---------------------------------------
// Measured with bench_flint_poly_large (its sweep rows) against the Karatsuba and column
// routes, at p = 2^63 - 25 (wide) and p = 2^31 - 1 (narrow).

// Shorter factor length (coefficients) from which polmul64s takes the transform product,
// and length from which polsqr64s takes the transform square: with the AVX-512 IFMA engine,
// and with the scalar engine (processors without IFMA).
constexpr int kNttMulWide = 224;
constexpr int kNttMulNarrow = 480;
constexpr int kNttSqrWide = 240;
constexpr int kNttSqrNarrow = 480;
constexpr int kNttMulWideScalar = 1024;
constexpr int kNttMulNarrowScalar = 7000;
constexpr int kNttSqrWideScalar = 1100;
constexpr int kNttSqrNarrowScalar = 3500;
// poldiv64s divides by Newton iteration when both the quotient's length and the divisor's
// degree reach this (with the IFMA products; the Scalar values for the scalar engine).
constexpr int kNewtonDivWide = 480;
constexpr int kNewtonDivNarrow = 150;
constexpr int kNewtonDivWideScalar = 1600;
constexpr int kNewtonDivNarrowScalar = 160;
// polgcd64s and polgcdext64s (and so polmodinv64s) take the half-gcd route when both
// degrees reach these (the sweep compares one half-gcd reduction below degree n against
// the Euclidean loop); the half-gcd recursion steps plainly below kHgcdBase. The narrow
// Euclidean loop (vector kernel) stays ahead much longer. The scalar-engine value of
// kHgcdGcdNarrowScalar is extrapolated from the rows up to degree 16384.
constexpr int kHgcdGcdWide = 3200;
constexpr int kHgcdGcdNarrow = 14000;
constexpr int kHgcdGcdExtWide = 700;
constexpr int kHgcdGcdExtNarrow = 3200;
constexpr int kHgcdGcdWideScalar = 10000;
constexpr int kHgcdGcdNarrowScalar = 32768;
constexpr int kHgcdGcdExtWideScalar = 1500;
constexpr int kHgcdGcdExtNarrowScalar = 7000;
constexpr int kHgcdBase = 128;

// ---- Lifting kernels, interpolation and tree products -------------------------------------

// ---- Threaded lifting ---------------------------------------------------------------------

}  // namespace dz::thresholds
