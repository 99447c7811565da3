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
// Measured with bench_flint_poly_large (its sweep rows) against the Karatsuba and column
// routes, at p = 2^63 - 25 (wide) and p = 2^31 - 1 (narrow).

// Shorter factor length (coefficients) from which polmul64s takes the transform product,
// and length from which polsqr64s takes the transform square: with the AVX-512 IFMA engine,
// with the AVX2 engine (processors with AVX2 but without IFMA; measured by forcing it, the
// engine against the Karatsuba and column routes of polmul64s/polsqr64s) and with the
// scalar engine (processors without either).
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
// The same with the convolutions on the 52-bit multiply-adds: the convolutions beat the
// whole products at every size measured (children of degree 200 at (4, 100, 100): 0.95 of
// the time of the lifting; 400 at (4, 200, 200): level or better).
constexpr int kCubicWholeProductIfma = 512;
// Columns of A shifted together in the cubic lifting (its Taylor shift, and the blocks of
// the threaded set-up): the rows being added stay in cache. The workspace reserves
// shift_y_itch(dy) = 32*(dy + 1) words for a block, so the value cannot grow beyond 32
// (not swept).
constexpr int kCubicShiftBlock = 32;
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
