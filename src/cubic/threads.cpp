// threads.cpp: HenselLiftCubicThreads, the cubic lifting with its independent work spread
// over a team of threads (the phases of cubic.cpp, run through a team instead of a loop),
// and the interpolation by blocks of output rows that both liftings use.
#include <sched.h>

#include <thread>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic/state.h"
#include "cubic/team.h"
#include "dizida2.h"
#include "internal/buffer.h"
#include "internal/dot.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {

namespace {

// Cores that this thread may run on (its affinity), or the processors online.
int usable_cores() {
#ifdef CPU_COUNT
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int c = CPU_COUNT(&set);
        if (c > 0) return c;
    }
#endif
    unsigned h = std::thread::hardware_concurrency();
    return h > 0 ? (int)h : 1;
}

// The threads that pay for a problem: one below about 1 ms of work, never so many that a
// thread gets fewer than a few points or about 1 ms of work, nor more than the usable cores. Without chooseTeam,
// exactly the threads asked for.
int threads_for(int threads, int n, int dx, int dy, int64_t dfx, bool chooseTeam) {
    if (threads <= 1 || n < 2 || dy < 0 || dfx < 0) return 1;
    if (!chooseTeam) return threads;
    const double pts = (double)(cubic_points_degree(dx) + 1);
    // Products of the tree extraction and of the interpolation for dz = dy (monic problems;
    // a leading coefficient in y only adds steps).
    const double steps = (double)dy + 1;
    const double products = pts * ((double)n * steps * steps / 2 + pts * steps);
    if (products < thresholds::kCubicThreadsMinProducts) return 1;
    int t = threads;
    const int byPoints = (int)(pts / thresholds::kCubicPointsPerThread);
    if (t > byPoints) t = byPoints;
    const double byWork = products / thresholds::kCubicProductsPerThread;
    if (t > byWork) t = byWork < 1 ? 1 : (int)byWork;
    const int c = usable_cores();
    if (t > c) t = c;
    return t < 1 ? 1 : t;
}

} // namespace

void cubic_interp_rows(const CubicState &S, const int64_t *sums, const int64_t *diffs, int64_t *interp, int lo,
                       int hi) {
    const int b = S.m / 2;
    const int64_t *T = S.R.lagTable;
    const int64_t *even = T + 1, *odd = T + 1 + (int64_t)b * (b + 1);
    int r = lo;
    if (r == 0 && r < hi) interp[r++] = mul_mod_hw(T[0], sums[0], S.P);
    if (sum_fits_128(b + 1, S.P)) { // short rows: plain 128-bit sums
        for (; r < hi; r++)
            interp[r] = r % 2 == 0 ? dot_exact(even + (int64_t)(r / 2 - 1) * (b + 1), sums, b, S.p, S.pinv)
                                   : dot_exact(odd + (int64_t)((r - 1) / 2) * (b + 1), diffs, b, S.p, S.pinv);
        return;
    }
#ifdef DZ_DOT_IFMA
    // The same residues on the 52-bit multiply-adds, from rows long enough to pay for
    // their final combination.
    if (b + 1 >= thresholds::kCubicInterpIfmaTerms && have_ifma()) {
        const int64_t w104 = dot52_weight(S.p, S.pinv);
        for (; r < hi; r++)
            interp[r] = r % 2 == 0 ? dot52(even + (int64_t)(r / 2 - 1) * (b + 1), sums, b, S.p, S.pinv, w104)
                                   : dot52(odd + (int64_t)((r - 1) / 2) * (b + 1), diffs, b, S.p, S.pinv, w104);
        return;
    }
#endif
    for (; r < hi; r++)
        interp[r] = r % 2 == 0 ? dot_carry(even + (int64_t)(r / 2 - 1) * (b + 1), sums, b, S.p, S.pinv)
                               : dot_carry(odd + (int64_t)((r - 1) / 2) * (b + 1), diffs, b, S.p, S.pinv);
}

int hensel_lift_cubic_threads(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F,
                              int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p, int threads,
                              bool chooseTeam, CubicStats *stats) {
    const int t = threads_for(threads, n, dx, dy, dfx, chooseTeam);
    if (t <= 1) return hensel_lift_cubic(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, stats);
    CubicState S;
    cubic_bind(S, A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p);
    ThreadTeam team(t, t <= usable_cores());
    PhaseRunner run(&team);
    // The sums and differences of the interpolation, then every worker's scratch: the
    // propagation's n words, or a block of columns of A for its shift.
    const int64_t half = cubic_points_degree(dx) / 2 + 1;
    S.workerWords = max_words(shift_y_itch(dy), n);
    Buffer<int64_t> words(2 * half + S.workerWords * team.size()); // released on every return
    S.sums = words.get();
    S.diffs = words.get() + half;
    S.workerArea = words.get() + 2 * half;
    return cubic_lift(S, run, stats);
}

} // namespace dz

extern "C" {

int HenselLiftCubicThreads(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy, const int64_t *F, int n,
                           int dfx, int64_t *L, uint64_t alpha, int64_t *W, uint64_t p, int threads) {
    return dz::hensel_lift_cubic_threads(A, dx, dy, dLx, dLy, F, n, dfx, L, alpha, W, p, threads, true, nullptr);
}

} // extern "C"
