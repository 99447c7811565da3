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

// The barrier of the threaded cubic lifting: checks with a pause between them, then yields
// of the core, then naps (a waiting thread on an oversubscribed host must not keep its
// core). Spins cost well under a microsecond each; a phase of the lifting lasts from
// microseconds to milliseconds.
constexpr int kTeamSpins = 4000;
constexpr int kTeamYields = 200;
constexpr int kTeamNapMicroseconds = 50;
// Below this estimate of the lifting's products (about one nanosecond each: 1 ms of
// work), HenselLiftCubicThreads runs on one thread; see docs/cubic.md.
constexpr double kCubicThreadsMinProducts = 1.0e6;
// Items of work (points) per thread below which an extra thread is not started.
constexpr int kCubicPointsPerThread = 8;
// Estimated products per thread below which an extra thread does not pay (about 3 ms of
// work: at (4, 25, 25), 3e6 products, 8 threads were slower than one on the shared machine).
constexpr double kCubicProductsPerThread = 3.0e6;

}  // namespace dz::thresholds
