// Crossovers between the library's routes (schoolbook, Karatsuba, transforms, tree products,
// narrow-modulus kernels, threads), in one place: no other file compares a size against a
// literal to choose a route.
//
// bench/sweep_thresholds measures them and rewrites the values (with the machine, the
// compiler and the date of the run under each section heading, and one "// sweep:" line
// above each constant saying what the run found):
//
//   cmake -S . -B build-b -DCMAKE_BUILD_TYPE=Release -DDZ_BENCH=ON
//   cmake --build build-b -j4 --target sweep_thresholds
//   build-b/bench/sweep_thresholds [--quick] [--only dense|transform|lift|factor|bivar|threads]
//                                  [--write src/internal/thresholds.h]
//
// A crossover is swept by timing the two routes around its present value (the library's
// internal entry points, or the route forced), alternately, the best of a few batches each:
// it is the first length from which the upper route wins there and at the next two. The
// value is the median of several sweeps (the machine may be shared) and it replaces the
// present one only when it moves by more than an eighth and a second, interleaved
// measurement of the lengths in between confirms that the moved crossover is 3% faster
// there. A moved value is kept only after a benchmark of the public routines, the former
// build against the new one run alternately, shows the library no slower (docs/benchmarks.md,
// "Thresholds"). Values of an engine this processor lacks are kept; values without a forced route, or that
// are not crossovers (workspace bounds, barrier spins), are marked "fixed, not swept" with
// the reason. A full run takes about three minutes, --quick under one.
#pragma once

#include <stdint.h>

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
// Swept at p = 2^63 - 25 (wide) and p = 2^31 - 1 (narrow): the transforms with each engine
// forced (ntt_mul_engine) against the Karatsuba route, the Newton division against the
// column division and one half-gcd reduction against the Euclidean loop (both on the
// processor's engine: the values for the other engine were measured with
// bench_flint_poly_large on processors that run it, and are kept).

// Shorter factor length (coefficients) from which polmul64s takes the transform product,
// and length from which polsqr64s takes the transform square: with the AVX-512 IFMA engine,
// with the AVX2 engine (processors with AVX2 but without IFMA) and with the scalar engine
// (processors without either).
constexpr int kNttMulWide = 224;
constexpr int kNttMulNarrow = 480;
constexpr int kNttSqrWide = 240;
constexpr int kNttSqrNarrow = 480;
constexpr int kNttMulWideAvx2 = 448;
constexpr int kNttMulNarrowAvx2 = 1280;
constexpr int kNttSqrWideAvx2 = 512;
constexpr int kNttSqrNarrowAvx2 = 1024;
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
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 03:29 UTC
// The Karatsuba sums of the row products: blocks split in halves from kKaraSumMin words, and
// terms whose first operands reach kKaraSumTerms words take the Karatsuba route at all.
constexpr int kKaraSumMin = 24;
constexpr int kKaraSumTerms = 41;
// The tree products of the cubic lifting: once the leaves are final, a completed node whose
// children both have degree kCubicWholeProduct or more is formed as one whole (Karatsuba)
// product when its coefficients above the step make more than half of the schoolbook
// product; otherwise those coefficients are formed one convolution each. Not yet swept:
// the value is the one the whole products were introduced with.
constexpr int kCubicWholeProduct = 128;
// Columns of A shifted together in the cubic lifting (its Taylor shift, and the blocks of
// the threaded set-up): the rows being added stay in cache. The workspace reserves
// shift_y_itch(dy) = 32*(dy + 1) words for a block, so the value cannot grow beyond 32
// (not swept).
constexpr int kCubicShiftBlock = 32;

// ---- Univariate factorisation -----------------------------------------------------------
// Measured with bench_factor_uni on products modulo a random monic f and on whole
// factorisations, p = 2^63 - 25 and 2^62 - 57 (wide), p = 1000003 and 2^31 - 1 (narrow).
// From this degree of the modulus on, products modulo f reduce through the Newton inverse
// of the reversed f (two products) instead of poldiv64s. Wide moduli: from 225 with the
// IFMA transform products (the two products of length n - 1 then take the transforms:
// 0.93 of poldiv64s at 225, 0.82 at 250, 0.51 at 500; 1.10 just below), from 550 with the
// scalar engine (Karatsuba products up to degree 1024). Narrow moduli: from 30 (0.92 of the
// division at 30, 0.72 at 110, level at 20), for both engines.
constexpr int kFactorNewtonWide = 225;
constexpr int kFactorNewtonWideScalar = 550;
constexpr int kFactorNewtonNarrow = 30;
// From this degree of f on (with the IFMA engine), the products modulo f and the Newton
// reduction take cyclic transforms of a fixed length, the transforms of f and of its inverse
// made once: a product of two residues, the quotient against the inverse, and q*f modulo
// x^N - 1 with N >= n + 1 only (its wrapped part is known from the dividend). Against the
// Newton reduction with polmul64s: 0.53 at 225, 0.57 at 400, 0.65 at 2000 (wide); 1.03 at
// 300, 0.73 at 400, 0.56 at 2000 (narrow); level just above a power of two (n = 520, 1030),
// where the route is not taken.
constexpr int kFactorCyclicWide = 225;
constexpr int kFactorCyclicNarrow = 400;
// Up to this degree of f, wide moduli reduce by the table of x^(n+i) mod f (n^2 words):
// 10-25 % faster products modulo f from degree 4 to 32; no gain for narrow moduli (measured
// before the transform products, which products of these sizes do not take).
constexpr int kFactorMatrixMax = 32;
// From this degree on, the distinct-degree factorisation takes baby steps and giant steps
// instead of the walk over x^(p^i). Whole factorisations of random inputs, four primes: from
// 70 to 95 the giant steps take 0.57-1.02 of the walk's time (0.7-0.8 in a third of them),
// from 45 to 65 0.59-1.44 (at 1000003 they win from 50, at 2^63 - 25 they lose to 65).
constexpr int kFactorBsgsMin = 70;
// From this factor degree on, the equal-degree splitting forms the norm of a draw by
// doubling.
constexpr int kFactorChainMin = 16;

// ---- Bivariate factorisation, lifting roads and other route choices ---------------------
// The factor tree of the series lifting (bfactor/lift.h): taken from (n + 1) * s words of
// the lifted rows and kTreeFactors local factors on (bench_factor_bivar, one run each).
constexpr int64_t kBfTreeFrom = 100000;
constexpr int kBfTreeFactors = 16;
// The blocks of the series lifting (bfactor/lift.cpp): steps per block of the Kronecker
// products of the old rows, and the words both sides of a factor must reach to take them
// (bench_factor_bivar at (n, d) = (4, 25), (4, 50), (2, 100), (8, 20)).
constexpr int kBfSeriesBlockSteps = 32;
constexpr int kBfSeriesBlockWords = 8;
// bdivexact divides through evaluations at points when (dy(a) - dy(b)) * dy(b) reaches this.
constexpr int kBfDivPointsMin = 64;
// The truncated products of the recombination take the Kronecker product when both factors
// have x-degree this or more, rows by rows below.
constexpr int kBfKroneckerMin = 16;
// The automatic choice of the cubic lifting against the series road (safe/lift.cpp): the
// workspace beyond which it is not taken (words: 512 MiB), the smallest dy, and the fit of
// the measured ratio series/cubic, log ratio = c0 + cn log n + cf log dfx + cy log(dy + 1)
// - cz log(dz + 1), taken when it predicts a gain of kAutoCubicGain.
constexpr int64_t kAutoCubicWords = (int64_t)1 << 26;
constexpr int kAutoCubicMinDy = 16;
constexpr double kAutoCubicFit0 = -0.914;
constexpr double kAutoCubicFitN = 0.288;
constexpr double kAutoCubicFitDfx = 0.130;
constexpr double kAutoCubicFitDy = 1.184;
constexpr double kAutoCubicFitDz = 0.829;
constexpr double kAutoCubicGain = 1.1;
// polroots64s tries every residue when p <= kRootsSearchAllMax or p <= kRootsSearchAllPerDegree
// times the degree, instead of splitting by gcds with x^((p-1)/2) - 1.
constexpr int64_t kRootsSearchAllMax = 4096;
constexpr int kRootsSearchAllPerDegree = 4;
// Powers modulo f (factor/modf.cpp): plain squarings and multiplications below this many
// bits of the exponent, windows of 3 bits from there and of 4 bits from kFactorPowWindow4Bits.
constexpr int kFactorPowPlainBits = 8;
constexpr int kFactorPowWindow4Bits = 32;
// The Taylor shift in y of the lifting kernels (lift/kernels/shift.cpp) takes blocks of this
// many columns from dx = kLiftShiftBlock on: shift_y_itch reserves 32*(dy + 1) words for one.
constexpr int kLiftShiftBlock = 32;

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
// Grains of the phases of the cubic lifting (items a thread claims at once): the pairs of
// points fed with a new row, the points whose root coefficient is read, the columns of
// lc^(n-1)*A, and the output rows of the interpolation (a block of rows per item). Set with
// the threaded lifting's phases; not swept.
constexpr int kCubicPairGrain = 2;
constexpr int kCubicPointGrain = 4;
constexpr int kCubicColumnGrain = 4;
constexpr int kCubicInterpRows = 16;

}  // namespace dz::thresholds
