// Crossovers between the library's routes (schoolbook, Karatsuba, transforms, tree products,
// narrow-modulus kernels, threads), in one place. The values are measured: bench/ holds the
// sweep that chooses them, and each group records how it was measured.
#pragma once

namespace dz::thresholds {

// ---- Products and division of dense univariate polynomials -------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 03:29 UTC
// Lengths count coefficients of the shorter factor: from these a product (a square)
// splits in halves, the 128-bit schoolbook loops (wide) or the vector ones of the
// narrow moduli below.
constexpr int kKaraMulWide = 41;
constexpr int kKaraMulNarrow = 325;
constexpr int kKaraSqrWide = 81;
constexpr int kKaraSqrNarrow = 289;

// ---- Transform products, Newton division, half-gcd ---------------------------------------

// ---- Lifting kernels, interpolation and tree products -------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 03:29 UTC
// The Karatsuba sums of the row products: blocks split in halves from kKaraSumMin words, and
// terms whose first operands reach kKaraSumTerms words take the Karatsuba route at all.
constexpr int kKaraSumMin = 24;
constexpr int kKaraSumTerms = 41;

// ---- Threaded lifting ---------------------------------------------------------------------

}  // namespace dz::thresholds
