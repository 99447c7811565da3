// lifting.h: dizida-lift's calls into the library: the problem generators and the two
// liftings, with the arrays laid out and sized as the routines expect them, and the
// factors brought back to powers of y. Callers check the problem first (check_problem):
// these functions assume that every precondition holds.
#ifndef DZ_TOOLS_LIFTING_H
#define DZ_TOOLS_LIFTING_H

#include <stdint.h>

#include <string>
#include <vector>

#include "problem.h"

namespace dzlift {

// The multiplier of the library's generator used by the tool, and the state it starts
// from for a given seed: 2*seed + 1, odd so that the generator has its full period.
constexpr uint64_t kGeneratorMult = 6364136223846793003ULL;
void seed_generator(uint64_t s);

// A random non-zero residue from the library's generator (1 when p = 2).
int64_t random_alpha(int64_t p);

// A random problem from createProblem (monic factors) or createProblem2 (random leading
// coefficients), drawn from the generator's current state: n factors of degrees dfx in x
// and dfy in y, images at alpha. createProblem2 needs n >= 2 and p > n*dfx.
Problem generate_problem(int n, int dfx, int dfy, int64_t alpha, int64_t p, bool lc_generator);

// One lifting of pr: the factors in powers of y, or why there are none.
struct LiftOutcome {
    bool ok = false;
    std::string failure;       // the library's own message when it gave up
    std::vector<Bivar> factors;
};

// Runs HenselLiftQuartic (then ExpandOutBivar on every factor) or allocateSpaceCubic and
// HenselLiftCubic (HenselLiftCubicThreads on up to `threads` threads when threads != 1:
// the same factors and messages). What the library prints while it runs is captured and returned as the
// failure text. seconds receives the wall-clock time of the lifting (for the quartic one,
// including the conversion of its factors to powers of y).
LiftOutcome lift_quartic(const Problem &pr, const Plan &pl, double &seconds);
LiftOutcome lift_cubic(const Problem &pr, const Plan &pl, double &seconds, int threads = 1);

} // namespace dzlift

#endif // DZ_TOOLS_LIFTING_H
