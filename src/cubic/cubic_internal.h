// cubic_internal.h: the pieces of the cubic lifting shared by its source files: the twenty
// regions of the workspace, the tree shape, the bump growth with a bound, the tree
// operations with the end of the series area, and the finishing.
#ifndef DZ_CUBIC_INTERNAL_H
#define DZ_CUBIC_INTERNAL_H

#include <stdint.h>

#include <memory>

#include "dizida2.h"

namespace dz {

// The regions of the lifting workspace, in the order in which they are laid out.
struct CubicRegions {
    int m = 0;        // the interpolation degree: dx rounded up to even
    int treeSize = 0; // nodes per point tree
    int64_t *normF, *lcA, *lcShift, *lcPow, *lcPowShift, *cofactors, *ck, *Q, *aShift, *U;
    int64_t *points, *pointValues, *lagTable, *interp, *powers, *S, *capacities, *nodeDegs;
    int64_t *seriesArea, *scratch;
    int64_t seriesWords = 0; // length of seriesArea
    int64_t uOffset = 0, scratchOffset = 0; // word offsets of U and of scratch in W
};

// Nodes of one point tree for n leaves: 1 + n + ceil2(n) + ... over the terms above 1.
int64_t cubic_tree_size(int n);

// Lays the regions out from W[0] on; dz = dy + deg(lc^(n-1)) sizes the series area. With W
// null only the offsets are filled in.
void cubic_carve(CubicRegions &R, int64_t *W, int n, int dx, int dy, int dfx, int dz);

// extendSpace with the end of the bump area (null: unchecked); debug builds assert that a
// growth stays inside it.
int64_t *extend_space(int64_t *V, int64_t **cursor, int64_t *cap, int64_t need, int64_t dV, int lg,
                      const int64_t *end);

// FastEval and getCoeff3 with the end of the series area, as the lifting runs them. A node
// that must grow receives 2^(log2N(need) + 1) words, the rule of the exported routines, or
// with tight the smallest power of two above need, the rule of the lifting (the same
// capacities for a series that grows one degree at a time; see allocateSpaceCubic for the
// bound that the tight rule keeps).
void fast_eval(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs,
               const int64_t *L, const int64_t *powers, int k, int n, int treeSize, const int *degRow,
               const int *degY, int dfx, int dx, int dy, uint64_t p, const Reciprocal1 &pr, const int64_t *end,
               bool tight = false);
int64_t get_coeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs, int n,
                   int k, uint64_t p, const int64_t *end);
// The same with the reciprocal of p made by the caller.
int64_t get_coeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs, int n,
                   int k, uint64_t p, const Reciprocal1 &pr, const int64_t *end, bool tight = false);

// The correction propagation of one point tree after the leaves received coefficient k.
// delta: n words of scratch.
void propagate(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs, int n, int k,
               uint64_t p, const Reciprocal1 &pr, int64_t *delta, const int64_t *end, bool tight = false);

// The finishing of a successful lifting: its inputs and where its buffers lie.
struct FinishArgs {
    int64_t *L;          // the lifted factors, factor blocks of 2*(dx+1)*(dy+1) words
    int64_t *dLx, *dLy;  // outputs
    const int64_t *F;    // the images as given (stride dfx+1)
    int *degY;           // y-degree of every lifted factor; overwritten
    int64_t *R;          // lc^(n-1) in the shifted variable, degree dL
    int dL;
    int64_t *C;          // content buffer, 2*dy+1 words
    int64_t *column;     // column buffer, 2*dy+1 words (may be scratch)
    int64_t *scratch;    // scratch of Content and of the shift back
    int64_t *pack;       // (dfx+1)*(dy+1) words for a factor packed for its shift back
    int n, dx, dy, dfx;
    uint64_t alpha, p;
};

// Removes the contents and the surplus leading coefficient, shifts back, records the
// degrees and scales each factor to its image. Returns 0, or -1 (with a message, dLx and
// dLy unwritten) when a factor comes out with a y-degree outside 0..dy.
int finish_factors(const FinishArgs &a);

// Fast paths of the set-up (same words as the exported routines, see eea.cpp, interp.cpp):
// MultiEEA and generateGcdexS in one pass (MultiEEA's return value), and the folded
// interpolation table of the symmetric points for p > d >= 4 (the first 1 + d(d+2)/2 words
// of LagInterpSetup's table; the rest of the (d+1)^2 words is scratch).
int multi_eea_with_s(const int64_t *F, int d, int n, int64_t *Q, int dE, int64_t *S, int *dS, int64_t *W, int64_t p);
void lag_interp_setup_symmetric(int64_t *L, int d, int64_t *W, uint64_t p);

// Once the leaves of a point tree are final (after step k): every inner node becomes the
// full product of its children, its coefficients above k formed at once instead of one per
// step (the same values).
// Products on the transforms are made by engines of one length each, which every point
// repeats level by level: the caller keeps a CyclicCache per worker for the phase (nothing
// outlives the lifting); a null cache makes one for the call.
class CyclicProducts;
struct CyclicCache {
    struct Slot {
        uint64_t p = 0;
        int64_t len = 0;
        std::unique_ptr<CyclicProducts> cp;
    };
    Slot slots[4];
    int next = 0;
    CyclicProducts *get(uint64_t p, int64_t len);
    CyclicCache();
    ~CyclicCache();
};
void complete_products(int64_t **nodes, int64_t *nodeDegs, int n, int k, uint64_t p, const Reciprocal1 &pr,
                       CyclicCache *cache);

// What one lifting used, for the tests: the words of the series area and of the bump area
// actually carved.
struct CubicStats {
    int64_t seriesWords = 0;
    int64_t seriesUsed = 0;
    int dz = 0;
    int64_t factorSolves = 0, dionvarSolves = 0; // steps solved per factor (dioph.cpp), by Dionvar
    // In: the most checking steps in one batch (checks.cpp); 0 or 1 checks one step at a
    // time, negative keeps the lifting's own choice. Out: the batches run.
    int checkColumns = -1;
    int64_t checkBatches = 0;
};

// HenselLiftCubic, reporting its use of the series area into *stats (may be null).
int hensel_lift_cubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                      int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p,
                      CubicStats *stats);

// A(x, y) <- A(x, y + alpha) in place (rows of dx + 1 words), the words of shift_y, with the
// additions on AVX2 when the processor has it. W: 32*(dy+1) words when dx >= 32 (null: the
// columns are shifted in place).
void cubic_shift_y(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p);
// The same words for a residue alpha != 0 with ainv = alpha^-1 given, the scalings through
// companions from the reciprocal (finish.cpp); W as for shift_y.
void cubic_shift_rec(int64_t *A, int dx, int dy, int64_t alpha, int64_t ainv, int64_t *W, int64_t p);

struct CubicState;  // state.h
class PhaseRunner;  // state.h

// The per-factor Diophantine solve (dioph.cpp). The set-up makes, when the solution of a
// step is certain to be unique (p prime, every image of degree dfx, dx = n*dfx, every
// cofactor invertible modulo its image), the matrices M_i with u_i = M_i*e, the factors
// through the runner; returns whether it did (otherwise every step uses Dionvar). Memory:
// n*dfx*dx words, plus n*((n+5)*dfx + 8) for the set-up, owned by the state.
bool cubic_solve_matrix_setup(CubicState &S, PhaseRunner &run);
// U (cleared by the caller) from the step's error ck: the rows of the M_i through the
// runner when they are set up and ck has degree below dx, else Dionvar (the same words).
void cubic_solve(CubicState &S, PhaseRunner &run);

// The checking steps in batches (checks.cpp). Once the trees are complete, the steps whose
// error and lc_k are zero change nothing but k: cubic_check_columns gives the steps from k
// on that a batch may check (0: none; at least 2 otherwise), within the scratch of W, and
// cubic_check_batch checks up to B of them at once (the interpolation rows through the
// runner), returning how many from k on passed: fewer than B when step k + (that count) is
// not a check (its error or its lc_k is non-zero). The lifting resumes its ordinary steps
// there, from the state that they would have left.
int cubic_check_columns(const CubicState &S, int k);
int cubic_check_batch(CubicState &S, int k, int B, PhaseRunner &run);

// HenselLiftCubicThreads with its choice of team size exposed: with chooseTeam (the exported
// routine) the team is limited by the size of the problem and the usable cores; without,
// it has exactly `threads` threads (the tests run teams larger than the machine).
int hensel_lift_cubic_threads(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                              int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p, int threads,
                              bool chooseTeam, CubicStats *stats);

} // namespace dz

#endif // DZ_CUBIC_INTERNAL_H
