// bench_flint_cubic_threads.cpp: HenselLiftCubicThreads with 1, 2, 4 and 8 threads against
// HenselLiftCubic and FLINT's single-threaded cubic lifting (n_bpoly_mod_hlift_cubic; two
// factors: hlift2_cubic) on the same createProblem problems, p = 2^62 - 57. Wall-clock time
// (real time, since the threads share the work), medians of the repetitions; every threaded
// result is checked word for word against HenselLiftCubic's before timing.
#include <benchmark/benchmark.h>

#include "flint_lift.h"

namespace {

struct FlintCubic {
    // Depends only on the degree and modulus of fl, so one set-up serves all iterations and stays
    // outside the timed region.
    nmod_eval_interp_t E;
    explicit FlintCubic(const dzbench::FlintLift &fl) {
        nmod_eval_interp_init(E);
        nmod_eval_interp_set_degree_modulus(E, fl.dx, fl.mod);
    }
    ~FlintCubic() { nmod_eval_interp_clear(E); }
    int run(dzbench::FlintLift &fl) {
        if (fl.n == 2) return n_bpoly_mod_hlift2_cubic(fl.A, &fl.B[0], &fl.B[1], fl.alpha, fl.dx, fl.mod, E, fl.St);
        return n_bpoly_mod_hlift_cubic(fl.n, fl.A, fl.B.data(), fl.alpha, fl.dx, fl.mod, E, fl.St);
    }
};

// Buffers for one shape, used by the serial and the threaded lifting alike; the size of W does not
// depend on the thread count. q is a reference to a problem that must outlive this struct.
struct Run {
    const dzbench::LiftProblem &q;
    std::vector<int64_t> L, dLx, dLy, W;
    explicit Run(const dzbench::LiftProblem &q_)
        : q(q_), L((size_t)q.n * 2 * (q.dx + 1) * (q.dy + 1)), dLx((size_t)q.n * (q.dy + 1)), dLy((size_t)q.n),
          W((size_t)allocateSpaceCubic(q.n, q.dx, q.dy, q.dfx)) {}
    // dLx, dLy and W are not reset, only L.
    void clear() { memset(L.data(), 0, sizeof(int64_t) * L.size()); }
    int run(int threads) {
        // 0 is not a thread count but selects the serial function; 1 still goes through the
        // threaded one, so the pair shows the cost of the threaded path itself.
        if (threads == 0)
            return HenselLiftCubic(q.A.data(), q.dx, q.dy, dLx.data(), dLy.data(), q.F.data(), q.n, q.dfx, L.data(),
                                   (uint64_t)q.alpha, W.data(), (uint64_t)q.p);
        return HenselLiftCubicThreads(q.A.data(), q.dx, q.dy, dLx.data(), dLy.data(), q.F.data(), q.n, q.dfx,
                                      L.data(), (uint64_t)q.alpha, W.data(), (uint64_t)q.p, threads);
    }
};

// range(3): 0 = HenselLiftCubic, t >= 1 = HenselLiftCubicThreads with t threads.
void BM_Cubic(benchmark::State &state) {
    const dzbench::LiftProblem &q =
        dzbench::cached_problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    const int threads = (int)state.range(3);
    // Separate buffers, so both results exist side by side for the comparison; c is then reused
    // for timing.
    Run one(q), c(q);
    one.clear();
    c.clear();
    // Vector equality covers all of L, including the second half of each factor's block, and both
    // leading coefficient arrays. For threads = 0 it compares two serial runs.
    if (one.run(0) != 0 || c.run(threads) != 0 || one.L != c.L || one.dLx != c.dLx || one.dLy != c.dLy)
        state.SkipWithError("the threaded lifting differs");
    for (auto _ : state) {
        state.PauseTiming();
        c.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.run(threads));
    }
}

void BM_FlintCubic(benchmark::State &state) {
    const dzbench::LiftProblem &q =
        dzbench::cached_problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    dzbench::FlintLift fl(q);
    // Declared after fl, whose degree and modulus it reads.
    FlintCubic fc(fl);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a fresh state, prepared with the clock stopped.
        fl.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fc.run(fl));
    }
}

const std::vector<std::vector<int64_t>> kShapes = {{4, 25, 25}, {4, 50, 50}, {4, 100, 100},
                                                   {8, 20, 20}, {2, 100, 100}};

void Ours(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy", "threads"});
    // Five shapes times five settings give 25 runs, the serial one first for each shape.
    for (const auto &s : kShapes)
        for (int t : {0, 1, 2, 4, 8}) b->Args({s[0], s[1], s[2], t});
    b->Unit(benchmark::kMillisecond);
    // Wall-clock time also decides how many iterations are run; the main thread's CPU time would
    // miss the work done by other threads.
    b->UseRealTime();
}

void Flint(benchmark::internal::Benchmark *b) {
    // No thread argument, as BM_FlintCubic reads only three ranges.
    b->ArgNames({"n", "dfx", "dfy"});
    for (const auto &s : kShapes) b->Args(s);
    b->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}

// The growth plot's threaded series (bench/plot_lifting.sh): n = 4, eight threads.
void Growth(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy", "threads"});
    // dfx = dfy = d, so dx = dy = 4d, from 100 up to 800.
    for (int d : {25, 50, 100, 200}) b->Args({4, d, d, 8});
    b->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}

} // namespace

// Apply runs its function during static initialisation, so kShapes has to be defined earlier in
// this source file.
BENCHMARK(BM_FlintCubic)->Apply(Flint);
BENCHMARK(BM_Cubic)->Apply(Ours);
BENCHMARK(BM_Cubic)->Name("BM_Growth_HenselLiftCubicThreads")->Apply(Growth);

BENCHMARK_MAIN();
