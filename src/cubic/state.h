// state.h: the state of one cubic lifting and its phases (set-up, seeding, one lifting
// step, the end), shared by the single-threaded and the threaded lifting, and the team
// that runs the parallel parts of a phase (one thread: a plain loop).
#ifndef DZ_CUBIC_STATE_H
#define DZ_CUBIC_STATE_H

#include <stdint.h>

#include "cubic/cubic_internal.h"
#include "dizida2.h"
#include "internal/buffer.h"

namespace dz {

class ThreadTeam; // team.h

// Runs the items 0 .. count-1 of a phase, each once, as fn(item, worker) with worker in
// 0 .. workers()-1 naming the thread (for its own scratch). Without a team: in order, on
// the calling thread. Items of one call must be independent of each other.
class PhaseRunner {
  public:
    explicit PhaseRunner(ThreadTeam *team = nullptr) : team_(team) {}
    int workers() const;
    // No more phases that need the team: its threads may leave (the rest runs serially).
    void release();
    template <class Fn>
    void each(int64_t count, int64_t grain, Fn &&fn) {
        if (team_ == nullptr) {
            for (int64_t i = 0; i < count; i++) fn(i, 0);
            return;
        }
        run_on_team(count, grain, &call<Fn>, &fn);
    }

  private:
    template <class Fn>
    static void call(void *f, int64_t item, int worker) {
        (*static_cast<Fn *>(f))(item, worker);
    }
    void run_on_team(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx);
    ThreadTeam *team_;
};

// One lifting: its arguments, the regions of W, the memory it owns (released by the
// destructor) and the values that the steps carry from one to the next.
struct CubicState {
    // The call.
    const int64_t *A = nullptr;
    int dx = 0, dy = 0;
    int64_t *dLx = nullptr, *dLy = nullptr;
    const int64_t *F = nullptr;
    int n = 0, dfx = 0;
    int64_t *L = nullptr;
    uint64_t alpha = 0;
    int64_t *work = nullptr; // W
    uint64_t p = 0;
    int64_t P = 0; // p as a signed word
    Reciprocal1 pinv;

    CubicRegions R;
    int m = 0, ts = 0;        // interpolation degree, nodes per point tree
    int dlc = 0, dL = 0;      // degrees of lc and of lc^(n-1)
    int dz = 0;               // dy + dL: the number of steps
    int D = 0;                // degree of the product of the images
    int64_t npts = 0;         // m + 1 points
    int64_t row = 0, block = 0; // words of a row of A, of a factor block
    int64_t slice = 0;        // words of the series area that each point grows into

    // Owned (the buffers below): four int arrays of n entries, and one table of npts*ts node
    // pointers followed by npts cursors (point j grows its nodes from cursors[j]).
    int *degY = nullptr, *degLead = nullptr, *degRow = nullptr, *dS = nullptr;
    int64_t **nodes = nullptr, **cursors = nullptr;
    // Owned, only when lc^(n-1) is not 1: lc^(n-1)*A in the shifted variable, row k (dx + 1
    // words) at k*(dx + 1) for k = 0 .. dz, then per worker a column buffer of dy + dz + 2
    // words.
    int64_t *lcA_rows = nullptr;
    // The memory behind the arrays above, released with the state.
    Buffer<int> degYMem, degLeadMem, degRowMem, dSMem;
    Buffer<int64_t *> nodesMem;
    Buffer<int64_t> lcARowsMem;

    // Set by the threaded lifting (its own allocation, null otherwise): the sums and
    // differences of the interpolation (m/2 + 1 words each), and for every worker
    // workerWords words of scratch (the propagation's n words, a block of the shift).
    int64_t *sums = nullptr, *diffs = nullptr, *workerArea = nullptr;
    int64_t workerWords = 0;

    // Owned, only when the per-factor solve applies (dioph.cpp; on one thread only while the
    // matrices are small): for every factor i the dfx by dx matrix M_i (row r of x^k*C_i
    // mod f_i over k) at i*dfx*dx, then the set-up's scratch per worker. Null: every step
    // solves with Dionvar.
    int64_t *solveMatrix = nullptr;
    Buffer<int64_t> solveMem;
    // The largest matrices (n*dfx*dx words) the set-up makes; below 0: the default of the
    // runner (dioph.cpp: a cache-sized limit on one thread, a larger one on a team).
    double solveMatrixWords = -1;

    bool evalBlocks = false; // FastEval by blocks of eight pairs (cubic_eval_blocks)
    int sumDeg = 0;        // sum of the factors' y-degrees
    bool complete = false; // the leaves are final and the trees hold whole products
    int64_t lck = 0;       // lc_k of the current step
    int pvStep = -1;       // the step whose root coefficients pointValues already holds
    int64_t factorSolves = 0, dionvarSolves = 0; // steps solved per factor, by Dionvar
    int checkColumns = 16;      // the most checking steps in one batch (checks.cpp); <= 1: none
    int64_t checkBatches = 0;   // batches run

    CubicState() = default;
    CubicState(const CubicState &) = delete;
    CubicState &operator=(const CubicState &) = delete;

    // Start and end of the part of the series area of point j.
    int64_t *slice_start(int64_t j) const { return R.seriesArea + npts * ts + j * slice; }
    const int64_t *slice_end(int64_t j) const { return slice_start(j) + slice; }
};

// The arguments of a call into a fresh state.
void cubic_bind(CubicState &S, const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p);

// What a step did.
enum class StepResult { next, stop, fail };

// Everything before the seeding: the checks (n, A zero, p > m, coprimality, with their
// messages), the carving of W, lc and its powers, the scaled images, the cofactors, the
// points and tables, and the shift of A (its column blocks through the runner). Returns 0
// or -1.
int cubic_setup(CubicState &S, PhaseRunner &run);
// Rows 0 into the leaves, and coefficient 0 of every inner node.
void cubic_seed(CubicState &S, PhaseRunner &run);
// Step k: the coefficient of y^k of the product, the error, the new rows, the trees.
StepResult cubic_step(CubicState &S, int k, PhaseRunner &run);
// After the last step: the check of the degrees and the finishing. Returns 0 or -1.
int cubic_end(CubicState &S, CubicStats *stats);

// The whole lifting through one runner: what HenselLiftCubic and its threaded form share.
int cubic_lift(CubicState &S, PhaseRunner &run, CubicStats *stats);

// Row k of every factor into the leaves of the points of pair g: x = 0 for g = 0 (the
// non-zero constant terms), x = g and x = -g for g >= 1 (the factors with degY = k), each
// point growing from its own cursor. FastEval's values.
void fast_eval_pair(CubicState &S, int g, int k);
// Whether the leaves are evaluated by blocks of eight pairs of points on IFMA multiply-adds
// (the powers of g^2 then held by columns: row i of the region, (g^2)^i for g = 1 .. m/2).
bool cubic_eval_blocks(int m, int dfx);
// The items of the evaluation of row k into the leaves: pair 0 (x = 0), then every pair g,
// or every block of eight pairs (evalBlocks). fast_eval_item evaluates one and gives the
// points it wrote, j0 .. j1.
int64_t cubic_eval_items(const CubicState &S);
void fast_eval_item(CubicState &S, int64_t item, int k, int64_t &j0, int64_t &j1);

// The coefficients interp[lo .. hi-1] of the interpolation of the root values pv
// (LagInterpEval's words), from the sums sd = (V0, V1 + V2, V3 + V4, ...) and differences
// (V0, V1 - V2, ...), b + 1 words each (b = m/2).
void cubic_interp_rows(const CubicState &S, const int64_t *sums, const int64_t *diffs, int64_t *interp, int lo,
                       int hi);

} // namespace dz

#endif // DZ_CUBIC_STATE_H
