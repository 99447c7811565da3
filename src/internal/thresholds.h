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
//   date:     2026-12-21 06:04 UTC
// Lengths count coefficients of the shorter factor: from these a product (a square)
// splits in halves, the 128-bit schoolbook loops (wide) or the vector ones of the
// narrow moduli below.
// sweep: Karatsuba split at n against the schoolbook loops; sweeps 38..91, median 45, upper/lower
//        1.02 at 41; kept (within an eighth)
constexpr int kKaraMulWide = 41;
// sweep: Karatsuba split at n against the schoolbook loops; sweeps 273..386, median 354,
//        upper/lower 1.00 at 325; kept (within an eighth)
constexpr int kKaraMulNarrow = 325;
// sweep: Karatsuba split at n against the schoolbook loops; sweeps 88..136, median 115, upper/lower
//        1.09 at 81; changed from 81, 0.92 of its time between
//        not kept: moved in one of two full runs (88, kept, in the other); polsqr64s new/old 0.96
//        at 85, 0.99-1.03 from 100 to 230
constexpr int kKaraSqrWide = 81;
// sweep: Karatsuba split at n against the schoolbook loops; sweeps 265..446, median 289,
//        upper/lower 0.98 at 289; kept (within an eighth)
constexpr int kKaraSqrNarrow = 289;

// ---- Transform products, Newton division, half-gcd ---------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:06 UTC
// Swept at p = 2^63 - 25 (wide) and p = 2^31 - 1 (narrow): the transforms with each engine
// forced (ntt_mul_engine) against the Karatsuba route, the Newton division against the
// column division and one half-gcd reduction against the Euclidean loop (both on the
// processor's engine: the values for the other engine were measured with
// bench_flint_poly_large on processors that run it, and are kept).

// Shorter factor length (coefficients) from which polmul64s takes the transform product,
// and length from which polsqr64s takes the transform square: with the AVX-512 IFMA engine,
// with the AVX2 engine (processors with AVX2 but without IFMA) and with the scalar engine
// (processors without either).
// sweep: IFMA engine forced against the Karatsuba route; sweeps 205..205, median 205, upper/lower
//        0.76 at 224; kept (within an eighth)
constexpr int kNttMulWide = 224;
// sweep: IFMA engine forced against the Karatsuba route; sweeps 480..622, median 523, upper/lower
//        0.97 at 480; kept (within an eighth)
constexpr int kNttMulNarrow = 480;
// sweep: IFMA engine forced against the Karatsuba route; sweeps 202..220, median 220, upper/lower
//        0.81 at 240; kept (within an eighth)
constexpr int kNttSqrWide = 240;
// sweep: IFMA engine forced against the Karatsuba route; sweeps 404..440, median 404, upper/lower
//        0.80 at 480; changed from 480, 0.96 of its time between
//        kept after polsqr64s new/old 0.87-0.92 at lengths 430-460, 1.02-1.05 at 404, in two checks
constexpr int kNttSqrNarrow = 404;
// sweep: AVX2 engine forced against the Karatsuba route; sweeps 244..266, median 244, upper/lower
//        0.69 at 448; changed from 448, 0.88 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttMulWideAvx2 = 244;
// sweep: AVX2 engine forced against the Karatsuba route; sweeps 830..905, median 905, upper/lower
//        0.77 at 1280; changed from 1280, 0.80 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttMulNarrowAvx2 = 905;
// sweep: AVX2 engine forced against the Karatsuba route; sweeps 279..395, median 279, upper/lower
//        0.67 at 512; changed from 512, 0.90 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttSqrWideAvx2 = 279;
// sweep: AVX2 engine forced against the Karatsuba route; sweeps 512..558, median 512, upper/lower
//        0.61 at 1024; changed from 1024, 0.86 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttSqrNarrowAvx2 = 512;
// sweep: scalar engine forced against the Karatsuba route; sweeps 1024..1117, median 1024,
//        upper/lower 0.95 at 1024; kept (within an eighth)
constexpr int kNttMulWideScalar = 1024;
// sweep: scalar engine forced against the Karatsuba route; sweeps 4539..4950, median 4539,
//        upper/lower 0.96 at 7000; changed from 7000, 0.93 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttMulNarrowScalar = 4539;
// sweep: scalar engine forced against the Karatsuba route; sweeps 1009..1696, median 1100,
//        upper/lower 1.00 at 1100; kept (within an eighth)
constexpr int kNttSqrWideScalar = 1100;
// sweep: scalar engine forced against the Karatsuba route; sweeps 2475..2475, median 2475,
//        upper/lower 1.01 at 3500; changed from 3500, 0.96 of its time between
//        moved in both full runs; the library takes this engine only on other processors, so the
//        forced engine's confirmation is the check
constexpr int kNttSqrNarrowScalar = 2475;
// poldiv64s divides by Newton iteration when both the quotient's length and the divisor's
// degree reach this (with the IFMA products; the Scalar values for the scalar engine).
// sweep: Newton division against the column division, degree 2n - 2 by n - 1; sweeps 480..679,
//        median 480, upper/lower 1.04 at 480; kept (within an eighth)
constexpr int kNewtonDivWide = 480;
// sweep: Newton division against the column division, degree 2n - 2 by n - 1; sweeps 195..212,
//        median 212, upper/lower 1.09 at 150; changed from 150, 0.96 of its time between
//        not kept: poldiv64s new/old level (1.02 at 150, 0.92-0.98 at 170, 0.95-1.02 at 190,
//        0.99-1.02 at 210 in three checks)
constexpr int kNewtonDivNarrow = 150;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kNewtonDivWideScalar = 1600;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kNewtonDivNarrowScalar = 160;
// polgcd64s and polgcdext64s (and so polmodinv64s) take the half-gcd route when both
// degrees reach these (the sweep compares one half-gcd reduction below degree n against
// the Euclidean loop); the half-gcd recursion steps plainly below kHgcdBase. The narrow
// Euclidean loop (vector kernel) stays ahead much longer. The scalar-engine value of
// kHgcdGcdNarrowScalar is extrapolated from the rows up to degree 16384.
// sweep: one half-gcd reduction below n against the Euclidean loop; sweeps 3200..3200, median 3200,
//        upper/lower 0.99 at 3200; kept (within an eighth)
constexpr int kHgcdGcdWide = 3200;
// sweep: one half-gcd reduction below n against the Euclidean loop; sweeps 11773..14000, median
//        11773, upper/lower 0.90 at 14000; kept, the move gave 1.00 of its time between
constexpr int kHgcdGcdNarrow = 14000;
// sweep: one half-gcd reduction below n against the Euclidean loop; sweeps 832..990, median 990,
//        upper/lower 1.14 at 700; kept, the move gave 1.02 of its time between
constexpr int kHgcdGcdExtWide = 700;
// sweep: one half-gcd reduction below n against the Euclidean loop; sweeps 3200..4525, median 3200,
//        upper/lower 0.97 at 3200; kept (within an eighth)
constexpr int kHgcdGcdExtNarrow = 3200;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kHgcdGcdWideScalar = 10000;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kHgcdGcdNarrowScalar = 32768;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kHgcdGcdExtWideScalar = 1500;
// sweep: kept: the products of these routes run on the processor's engine, which cannot be forced
constexpr int kHgcdGcdExtNarrowScalar = 7000;
// sweep: fixed, not swept: the recursion's base has no forced route outside src/poly/hgcd.cpp; set
//        with the half-gcd
constexpr int kHgcdBase = 128;

// ---- Lifting kernels, interpolation and tree products -------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:06 UTC
// The Karatsuba sums of the row products: blocks split in halves from kKaraSumMin words, and
// terms whose first operands reach kKaraSumTerms words take the Karatsuba route at all.
// sweep: four terms of h by h words, split at h or not; sweeps 34..48, median 40, upper/lower 1.06
//        at 24; changed from 24, 0.94 of its time between
//        not kept: moved in one of two full runs; with kKaraSumTerms 75 the liftings new/old
//        0.98-1.05 (quartic and cubic, (4, 10) to (4, 30))
constexpr int kKaraSumMin = 24;
// sweep: four terms of h by 4h words, the Karatsuba sums or the direct ones; sweeps 75..82, median
//        75, upper/lower 1.09 at 41; changed from 41, 0.91 of its time between
//        not kept: moved in one of two full runs; see kKaraSumMin
constexpr int kKaraSumTerms = 41;
// The tree products of the cubic lifting: once the leaves are final, a completed node whose
// children both have degree kCubicWholeProduct or more is formed as one whole (Karatsuba)
// product when its coefficients above the step make more than half of the schoolbook
// product; otherwise those coefficients are formed one convolution each. Not yet swept:
// the value is the one the whole products were introduced with.
// sweep: kept: the tree products of the cubic lifting have no forced route outside src/cubic; the
//        value the whole products were introduced with
constexpr int kCubicWholeProduct = 128;
// The same with the convolutions on the 52-bit multiply-adds: the convolutions beat the
// whole products at every size measured (children of degree 200 at (4, 100, 100): 0.95 of
// the time of the lifting; 400 at (4, 200, 200): level or better).
constexpr int kCubicWholeProductIfma = 512;
// Before either: a completed node whose children both have degree kCubicCyclicProduct or more
// and whose coefficients above the step make more than half of the schoolbook product is
// formed through one cyclic product on the vector engine (length the power of two above the
// product's), when the engine holds p.
// sweep: 64, 128 and 200 level (0.90-0.92 of the time at lc(y) (4, 50, 50), children 400 at
//        the root; 0.97-1.0 at (2, 100, 100)); monic (4, 50, 50) and (8, 20, 20) level
constexpr int kCubicCyclicProduct = 128;
// Columns of A shifted together in the cubic lifting (its Taylor shift, and the blocks of
// the threaded set-up): the rows being added stay in cache. The workspace reserves
// shift_y_itch(dy) = 32*(dy + 1) words for a block, so the value cannot grow beyond 32
// (not swept).
// sweep: fixed, not swept: a workspace bound (shift_y_itch reserves 32*(dy + 1) words)
constexpr int kCubicShiftBlock = 32;
// From this degree of lc^(n-1) on, the cubic lifting's set-up multiplies the columns of A by
// it through one transform of lc^(n-1) and a cyclic product per column (IFMA engine)
// instead of polmul64s per column.
constexpr int kCubicLcCyclicMin = 32;
// Terms of a row of the cubic lifting's interpolation from which its dot products run on
// the 52-bit multiply-adds (AVX-512 IFMA, when the processor has them; 0.92 of the
// lifting's time at (4, 10, 10), rows of 21 terms). Rows whose sum cannot reach 2^128 (up
// to 16 terms for p < 2^62) are plain 128-bit sums before this. These IFMA crossovers were
// measured by hand with the lifting (not swept).
constexpr int kCubicInterpIfmaTerms = 8;
// Terms of a convolution of the cubic lifting's point trees from which it runs on the
// multiply-adds (below, up to 16 products for p < 2^62, the plain 128-bit sum is faster:
// 0.98 of the lifting's time at (4, 10, 10) and (8, 10, 10) against 8), and the degree
// plus one of the children of a completed node from which eight coefficients are formed
// at once.
constexpr int kCubicTreeIfmaTerms = 17;
constexpr int kCubicProductIfmaTerms = 8;
// Words of a factor's row from which FastEval's even and odd parts run on the multiply-adds
// (0.97 of the lifting's time at (4, 100, 100); rows of 21 and 26 words were slower).
constexpr int kCubicEvalIfmaTerms = 48;
// Words of the factors' rows (dfx + 1) from which the lifting evaluates its leaves by blocks
// of eight pairs of points, a lane each (no sums across lanes).
constexpr int kCubicEvalBlockTerms = 8;

// ---- Univariate factorisation -----------------------------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:07 UTC
// Measured with bench_factor_uni on products modulo a random monic f and on whole
// factorisations, p = 2^63 - 25 and 2^62 - 57 (wide), p = 1000003 and 2^31 - 1 (narrow).
// From this degree of the modulus on, products modulo f reduce through the Newton inverse
// of the reversed f (two products) instead of poldiv64s. Wide moduli: from 146 with the
// IFMA engine, with the cyclic products below from there too (the Newton reduction with
// polmul64s alone took 0.93 of poldiv64s at 225, 0.82 at 250, 0.51 at 500, 1.10 just below:
// the former value, 225, was measured so), from 550 with the
// scalar engine (Karatsuba products up to degree 1024). Narrow moduli: from 30 (0.92 of the
// division at 30, 0.72 at 110, level at 20), for both engines.
// sweep: products mod f, the Newton reduction (with the cyclic products) against the division;
//        sweeps 146..159, median 146, upper/lower 0.52 at 225; changed from 225, 0.71 of its time
//        between
//        kept after polfactor64s new/old 0.57-0.85 at degrees 160-220 (2^63 - 25, 2^62 - 57; two
//        checks), 0.83-1.09 at 140, 0.97-1.01 at 300
constexpr int kFactorNewtonWide = 146;
// sweep: kept: the products of the Newton reduction run on the processor's engine, which cannot be
//        forced
constexpr int kFactorNewtonWideScalar = 550;
// sweep: products mod f, the Newton reduction (cyclic from 400) against the division; sweeps
//        21..33, median 23, upper/lower 0.94 at 30; changed from 30, 0.95 of its time between
//        not kept: moved in one of two full runs; polfactor64s new/old 0.95-1.05 at degrees 22-30
constexpr int kFactorNewtonNarrow = 30;
// From this degree of f on (with the IFMA engine), the products modulo f and the Newton
// reduction take cyclic transforms of a fixed length, the transforms of f and of its inverse
// made once: a product of two residues, the quotient against the inverse, and q*f modulo
// x^N - 1 with N >= n + 1 only (its wrapped part is known from the dividend). Against the
// Newton reduction with polmul64s: 0.53 at 225, 0.57 at 400, 0.65 at 2000 (wide); 1.03 at
// 300, 0.73 at 400, 0.56 at 2000 (narrow); level just above a power of two (n = 520, 1030),
// where the route is not taken. The wide value follows kFactorNewtonWide (below it the
// route is not taken): from 146 the cyclic products take 0.60 of the plain Newton reduction's
// time up to 225.
// sweep: products mod f, the cyclic products against the plain Newton reduction, from 146 (the
//        Newton crossover) on; sweeps 146..146, median 146, upper/lower 0.56 at 225; changed from
//        225, 0.60 of its time between (the cyclic products may win below 146: only the Newton
//        crossover moves them)
//        kept with kFactorNewtonWide (the two start together)
constexpr int kFactorCyclicWide = 146;
// sweep: products mod f, the cyclic products against the plain Newton reduction, from 23 (the
//        Newton crossover) on; sweeps 336..367, median 336, upper/lower 0.81 at 400; changed from
//        400, 0.95 of its time between
//        not kept: moved in one of two full runs (367, kept, in the other); polfactor64s new/old
//        1.00 at 340, 0.87-0.94 at 370
constexpr int kFactorCyclicNarrow = 400;
// Up to this degree of f, wide moduli reduce by the table of x^(n+i) mod f (n^2 words):
// 10-25 % faster products modulo f from degree 4 to 32; no gain for narrow moduli (measured
// before the transform products, which products of these sizes do not take).
// sweep: products mod f (wide moduli), the division against the table of x^(n+i) mod f; sweeps
//        33..66, median 47, upper/lower 1.04 at 33; changed from 33, 0.96 of its time between
//        not kept: moved in one of two full runs (36, kept, in the other); polfactor64s new/old
//        0.89-0.97 or 1.10-1.18 at degrees 36-46 by the order of the runs
constexpr int kFactorMatrixMax = 32;
// From this degree on, the distinct-degree factorisation takes baby steps and giant steps
// instead of the walk over x^(p^i). Whole factorisations of random inputs, four primes: from
// 70 to 95 the giant steps take 0.57-1.02 of the walk's time (0.7-0.8 in a third of them),
// from 45 to 65 0.59-1.44 (at 1000003 they win from 50, at 2^63 - 25 they lose to 65).
// sweep: the walk against the giant steps, below 70 only (the walk has no forced route above);
//        sweeps 45..64, median 59; kept, the move gave 0.97 between
constexpr int kFactorBsgsMin = 70;
// From this factor degree on, the equal-degree splitting forms the norm of a draw by
// doubling.
// sweep: kept: the equal-degree splitting has no forced route outside src/factor/edf.cpp
constexpr int kFactorChainMin = 16;

// ---- Bivariate factorisation, lifting roads and other route choices ---------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:07 UTC
// The factor tree of the series lifting (bfactor/lift.h): taken from (n + 1) * s words of
// the lifted rows and kTreeFactors local factors on (bench_factor_bivar, one run each).
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int64_t kBfTreeFrom = 100000;
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kBfTreeFactors = 16;
// The blocks of the series lifting (bfactor/lift.cpp): steps per block of the Kronecker
// products of the old rows, and the words both sides of a factor must reach to take them
// (bench_factor_bivar at (n, d) = (4, 25), (4, 50), (2, 100), (8, 20)).
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kBfSeriesBlockSteps = 32;
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kBfSeriesBlockWords = 8;
// bdivexact divides through evaluations at points when (dy(a) - dy(b)) * dy(b) reaches this.
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kBfDivPointsMin = 64;
// The automatic choice of the cubic lifting against the series road (safe/lift.cpp): the
// workspace beyond which it is not taken (words: 512 MiB), the smallest dy, and the fit of
// the measured ratio series/cubic, log ratio = c0 + cn log n + cf log dfx + cy log(dy + 1)
// - cz log(dz + 1), taken when it predicts a gain of kAutoCubicGain.
// sweep: fixed, not swept: a memory limit, not a crossover
constexpr int64_t kAutoCubicWords = (int64_t)1 << 26;
// sweep: kept: part of the fit below (bench_flint_lift rows)
constexpr int kAutoCubicMinDy = 16;
// sweep: fixed, not swept: a fit of the measured ratio series/cubic over createProblem2 problems
constexpr double kAutoCubicFit0 = -0.914;
// sweep: fixed, not swept: the same fit
constexpr double kAutoCubicFitN = 0.288;
// sweep: fixed, not swept: the same fit
constexpr double kAutoCubicFitDfx = 0.130;
// sweep: fixed, not swept: the same fit
constexpr double kAutoCubicFitDy = 1.184;
// sweep: fixed, not swept: the same fit
constexpr double kAutoCubicFitDz = 0.829;
// sweep: fixed, not swept: the gain the fit must predict
constexpr double kAutoCubicGain = 1.1;
// polroots64s tries every residue when p <= kRootsSearchAllMax or p <= kRootsSearchAllPerDegree
// times the degree, instead of splitting by gcds with x^((p-1)/2) - 1.
// sweep: kept: the root search has no forced route outside src/safe/roots.cpp
constexpr int64_t kRootsSearchAllMax = 4096;
// sweep: kept: the same
constexpr int kRootsSearchAllPerDegree = 4;
// Powers modulo f (factor/modf.cpp): plain squarings and multiplications below this many
// bits of the exponent, windows of 3 bits from there and of 4 bits from kFactorPowWindow4Bits.
// sweep: kept: windows of the powers modulo f, not a crossover of lengths
constexpr int kFactorPowPlainBits = 8;
// sweep: kept: the same
constexpr int kFactorPowWindow4Bits = 32;
// The Taylor shift in y of the lifting kernels (lift/kernels/shift.cpp) takes blocks of this
// many columns from dx = kLiftShiftBlock on: shift_y_itch reserves 32*(dy + 1) words for one.
// sweep: fixed, not swept: a workspace bound (shift_y_itch reserves 32*(dy + 1) words)
constexpr int kLiftShiftBlock = 32;

// ---- Threaded lifting ---------------------------------------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:07 UTC

// The barrier of the threaded cubic lifting: checks with a pause between them, then yields
// of the core, then naps (a waiting thread on an oversubscribed host must not keep its
// core). Spins cost well under a microsecond each; a phase of the lifting lasts from
// microseconds to milliseconds.
// sweep: fixed, not swept: the barrier's waiting (latency against a core kept busy), not a
//        crossover of sizes
constexpr int kTeamSpins = 4000;
// sweep: fixed, not swept: the barrier's waiting (latency against a core kept busy), not a
//        crossover of sizes
constexpr int kTeamYields = 200;
// sweep: fixed, not swept: the barrier's waiting (latency against a core kept busy), not a
//        crossover of sizes
constexpr int kTeamNapMicroseconds = 50;
// Below this estimate of the lifting's products (about one nanosecond each: 1 ms of
// work), HenselLiftCubicThreads runs on one thread; see docs/cubic.md.
// sweep: fixed, not swept: below 2*kCubicProductsPerThread one thread is taken anyway; a floor for
//        other estimates
constexpr double kCubicThreadsMinProducts = 1.0e+06;
// Items of work (points) per thread below which an extra thread is not started.
// sweep: kept: binds only for few points and much work per point, which createProblem problems do
//        not make
constexpr int kCubicPointsPerThread = 8;
// Grains of the phases of the cubic lifting (items a thread claims at once): the pairs of
// points fed with a new row, the points whose root coefficient is read, the columns of
// lc^(n-1)*A, and the output rows of the interpolation (a block of rows per item). Set with
// the threaded lifting's phases; not swept.
// sweep: fixed, not swept: items a thread claims at once, set with the threaded lifting's phases
constexpr int kCubicPairGrain = 2;
// sweep: fixed, not swept: items a thread claims at once, set with the threaded lifting's phases
constexpr int kCubicPointGrain = 4;
// sweep: fixed, not swept: items a thread claims at once, set with the threaded lifting's phases
constexpr int kCubicColumnGrain = 4;
// sweep: fixed, not swept: items a thread claims at once, set with the threaded lifting's phases
constexpr int kCubicInterpRows = 16;
// The per-factor Diophantine solve of the threaded lifting (src/cubic/dioph.cpp): rows of a
// factor's matrix per item of the solve phase, and the largest matrices (n*dfx*dx words in
// all) made; larger problems solve with Dionvar.
constexpr int kCubicSolveRows = 8;
// Output rows of the interpolation per item in the threaded lifting (smaller items than
// kCubicInterpRows even out the ends of the phase: 0.91-0.96 of the time with 16 rows, best
// of five runs of (4, 100, 100), (4, 50, 50) and (8, 20, 20) on 8 threads).
constexpr int kCubicThreadInterpRows = 4;
// Estimated products per thread below which an extra thread does not pay. It was 3e6 (about
// 3 ms of work: at (4, 25, 25), 3e6 products, 8 threads were slower than one) while the
// calling thread started the team one by one (about 0.2 ms for 7); since worker 1 starts
// them during the set-up: bench_flint_cubic_threads, three runs against the former limit,
// (8, 20, 20) asked for 8 threads runs on 8 instead of 6 in 0.93 of the time (3.28-3.50 ms
// against 3.54-3.78) and (4, 25, 25) on 2 or 3 instead of 1 in 0.9-1.05 of it; a driver
// gave 0.6-0.65 of one thread at (8, 10, 10) and (2, 50, 50) on 2 threads.
constexpr double kCubicProductsPerThread = 1.0e+06;
constexpr double kCubicSolveMatrixWords = 16.0 * 1024 * 1024;
// The largest matrices of the per-factor solve (n*dfx*dx words in all) that the
// single-threaded lifting (src/cubic/dioph.cpp) makes, for
// two factors (none), and for more on monic problems and when lc^(n-1) has positive degree
// (more steps solve); beyond them it solves with Dionvar. Whole liftings, per factor against
// Dionvar in the same process (medians of 7-400 interleaved runs, the primality test
// included): 0.93-0.97 from (4, 10, 10) to (4, 50, 50) and (8, 20, 20) (lc(y): 0.92-0.96),
// 1.0 at (4, 100, 100) (160000 words); for n = 2, where Dionvar is one division, 1.075 at
// (2, 10, 10), 1.01 at (2, 50, 50), 1.09 at (2, 100, 100).
constexpr double kCubicSerialSolveWordsTwo = 0;
constexpr double kCubicSerialSolveWords = 131072.0;
constexpr double kCubicSerialSolveWordsLc = 262144.0;

// ---- Bivariate factorisation recombination ----------------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:49 UTC

// The choice between rows by rows and the Kronecker product in the recombination's
// products truncated in y: a word of output of a product of the library (polmul64s, about
// 35-55 ns a word at 10^4 words, measured) costs about as much as this many products of
// words summed rows by rows (vectorised for p < 2^31, three-word sums above 2^32).
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kRecombKroneckerWeightNarrow = 128;
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kRecombKroneckerWeight = 48;

// ---- Bivariate factorisation lifting ------------------------------------------------------
// Written by bench/sweep_thresholds:
//   machine:  AMD EPYC
//   compiler: gcc 12.2.0
//   date:     2026-12-21 06:49 UTC

// SeriesLift's route 0 takes the evaluation at points (route 3) when its estimated products,
// (sum over the levels i >= 1 of D_i) s^2 / 2 + 2 n^2 s (D_i the prefix sums of the degrees
// in increasing order), times kPointsCost{Narrow,Wide} are fewer than the chain's
// s^2 (n^2 - sum d_i^2) / 4, and its series at the points, (2r - 1) s n words, are at most
// kPointsMaxWords. Measured (lifting alone, forced routes, min of 5-7 runs, pinned to one
// core) on products of 2 to 30 factors of degrees 2 to 100 at p = 1000003 and 2^62 - 57: the
// time ratio points / chain was 0.65-2.1 times the ratio of the estimates for p < 2^31 and
// 0.66-2.6 above (more at the large shapes, where the points win by far anyway); the chain
// is faster only with many linear factors at small sizes, e.g. (n, d) = (20, 2), (30, 2).
// sweep: fixed, not swept: a weight of the cost model fitted to forced-route liftings; measured
//        with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr double kPointsCostNarrow = 1.2;
// sweep: fixed, not swept: the same fit
constexpr double kPointsCostWide = 1.4;
// sweep: fixed, not swept: a memory limit, not a crossover
constexpr double kPointsMaxWords = 16.0 * 1024 * 1024;
// The steps of route 3 go in blocks of this many (from step kPointsBlock on; shorter blocks
// below): the sums over the rows below the block are taken for all its steps at its start.
// sweep: kept: measured with bench_factor_bivar; the sweep makes no bivariate problems yet
constexpr int kPointsBlock = 16;

}  // namespace dz::thresholds
