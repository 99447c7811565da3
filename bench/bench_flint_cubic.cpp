// bench_flint_cubic.cpp: the cubic Hensel lifting against the quartic lifting and FLINT's
// two liftings (n_bpoly_mod_hlift_cubic and n_bpoly_mod_hlift; two factors through the
// hlift2 variants) on the same createProblem problems, p = 2^62 - 57; the cubic lifting on
// createProblem2 problems (leading coefficients that depend on y, which the quartic
// lifting does not take); and the growth of all four with the degree at n = 4.
// Conversion, copies, zero-filling and FLINT's evaluation set-up are outside the timed
// region.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <tuple>

#include "flint_lift.h"

namespace {

const int64_t kP = dzbench::kLiftP;
const int64_t kAlpha = dzbench::kLiftAlpha;

// (n, dfx, dfy). The prime and alpha are left out because they are the same for every problem
// here.
typedef std::tuple<int, int, int> Key;

const dzbench::LiftProblem &problem(int n, int dfx, int dfy) { return dzbench::cached_problem(n, dfx, dfy); }

// A createProblem2 problem of the same shape.
const dzbench::LiftProblem &problem2(int n, int dfx, int dfy) {
    // The map owns the problems for the life of the program, so a returned reference stays valid
    // while later shapes are added; CubicRun depends on that, as it keeps a reference.
    static std::map<Key, std::unique_ptr<dzbench::LiftProblem>> cache;
    auto &slot = cache[Key(n, dfx, dfy)];
    if (!slot) {
        dzbench::LiftProblem *q = new dzbench::LiftProblem;
        q->n = n, q->dfx = dfx, q->dfy = dfy, q->dx = n * dfx, q->dy = n * dfy, q->alpha = kAlpha, q->p = kP;
        q->A.assign((size_t)(q->dx + 1) * (q->dy + 1), 0);
        q->F.assign((size_t)n * (dfx + 1), 0);
        // dx is 64 bits wide here so that the workspace size below is computed in int64_t.
        const int64_t dx = q->dx, b = dx / 2;
        // An even dx may need the quadratic term: for dx = 20, b = 10 and the choice is between 46
        // and 1 + 2*10*11 = 221. An odd dx takes the linear term alone.
        const int64_t lag = dx % 2 == 0 ? std::max<int64_t>(2 * dx + 6, 1 + 2 * b * (b + 1)) : 2 * dx + 6;
        // For n = 2, dfx = dfy = 10 this is 1323 + 441 + 42 + 22 + 221 = 2049 words.
        std::vector<int64_t> W((size_t)(3 * (dx + 1) * (q->dy + 1) + (dx + 1) * (dx + 1) + 2 * (dx + 1) +
                                        n * (dfy + 1) + lag));
        // Both globals are set right before the call, so the start state is the same whichever
        // shapes were built earlier.
        seed = 4242;
        mult = 0x5851F42D4C957F2BULL;
        createProblem2(q->A.data(), q->F.data(), n, dfx, dfy, q->dx, q->dy, kAlpha, kP, W.data());
        slot.reset(q);
    }
    return *slot;
}

// FLINT's cubic lifting, with its evaluation set-up made once.
struct FlintCubic {
    // Built once from the degree and modulus of fl and reused by each run, which keeps this set-up
    // out of the timings. It is released by the destructor, so run must get a FlintLift of the
    // same shape as the one given to the constructor.
    nmod_eval_interp_t E;
    explicit FlintCubic(const dzbench::FlintLift &fl) {
        nmod_eval_interp_init(E);
        nmod_eval_interp_set_degree_modulus(E, fl.dx, fl.mod);
    }
    ~FlintCubic() { nmod_eval_interp_clear(E); }
    int run(dzbench::FlintLift &fl) {
        // Two factors go through the separate hlift2 entry point, which takes them as two
        // arguments instead of an array.
        if (fl.n == 2) return n_bpoly_mod_hlift2_cubic(fl.A, &fl.B[0], &fl.B[1], fl.alpha, fl.dx, fl.mod, E, fl.St);
        return n_bpoly_mod_hlift_cubic(fl.n, fl.A, fl.B.data(), fl.alpha, fl.dx, fl.mod, E, fl.St);
    }
};

// Buffers for one shape, allocated once and reused by all runs. q is held by reference and must
// outlive the struct; it is also declared first, since members are initialised in declaration
// order and the sizes can then be read from it.
struct CubicRun {
    const dzbench::LiftProblem &q;
    std::vector<int64_t> L, dLx, dLy, W;
    explicit CubicRun(const dzbench::LiftProblem &q_)
        : q(q_), L((size_t)q.n * 2 * (q.dx + 1) * (q.dy + 1)), dLx((size_t)q.n * (q.dy + 1)), dLy((size_t)q.n),
          W((size_t)allocateSpaceCubic(q.n, q.dx, q.dy, q.dfx)) {}
    // Only L is zeroed; dLx, dLy and W keep what the last run left. The benchmarks call this
    // before each run, outside the timed region.
    void clear() { memset(L.data(), 0, sizeof(int64_t) * L.size()); }
    int run() {
        return HenselLiftCubic(q.A.data(), q.dx, q.dy, dLx.data(), dLy.data(), q.F.data(), q.n, q.dfx, L.data(),
                               (uint64_t)q.alpha, W.data(), (uint64_t)q.p);
    }
    // Whether the factors equal FLINT's (both in powers of y).
    bool same_as(const dzbench::FlintLift &fl) const {
        // Each factor owns twice (dx+1)*(dy+1) words of L, and the comparison reads the first
        // half. With dx = dy = 20 a block is 882 words, so factor 1 has its coefficient of y^3 x^5
        // at 882 + 3*21 + 5 = 950. The loops run to dx and dy, beyond a factor's own degree, so
        // stray non-zero words there count as a difference.
        const int64_t block = 2 * (int64_t)(q.dx + 1) * (q.dy + 1);
        for (int i = 0; i < q.n; i++)
            for (int k = 0; k <= q.dy; k++)
                for (int j = 0; j <= q.dx; j++)
                    if (L[(size_t)(i * block + k * (q.dx + 1) + j)] != fl.coeff(i, k, j)) return false;
        return true;
    }
};

void BM_HenselLiftCubic(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    CubicRun c(q);
    {
        // The inner scope frees FLINT's data before timing starts. fc is declared after fl and is
        // therefore destroyed first.
        dzbench::FlintLift fl(q);
        fl.reset();
        FlintCubic fc(fl);
        int ok = fc.run(fl);
        c.clear();
        // The success codes differ: 0 for HenselLiftCubic, 1 for FLINT.
        if (c.run() != 0 || ok != 1 || !c.same_as(fl)) state.SkipWithError("results differ from FLINT's");
    }
    for (auto _ : state) {
        state.PauseTiming();
        c.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.run());
    }
}

void BM_HenselLiftCubicGeneral(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem2((int)state.range(0), (int)state.range(1), (int)state.range(2));
    CubicRun c(q);
    c.clear();
    // With no FLINT result to compare against, only the return code is checked before timing.
    if (c.run() != 0) state.SkipWithError("lifting failed");
    for (auto _ : state) {
        state.PauseTiming();
        c.clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(c.run());
    }
}

void BM_HenselLiftQuartic(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    const int64_t fr = (int64_t)(q.dx + 1) * (q.dy + 1);
    // One block of (dx+1)*(dy+1) words per factor, half of what the cubic lifting is given.
    std::vector<int64_t> L((size_t)q.n * fr), W((size_t)dzbench::quartic_workspace(q.n, q.dfx, q.dx, q.dy));
    for (auto _ : state) {
        state.PauseTiming();
        memset(L.data(), 0, sizeof(int64_t) * L.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            HenselLiftQuartic(q.A.data(), q.dx, q.dy, q.F.data(), q.n, q.dfx, L.data(), q.alpha, W.data(), q.p));
    }
}

void BM_FlintHliftCubic(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    dzbench::FlintLift fl(q);
    // Constructed before the loop so that the evaluation set-up is not timed.
    FlintCubic fc(fl);
    for (auto _ : state) {
        state.PauseTiming();
        // A run works on the state held in fl, so that state is renewed before every pass, with
        // the clock stopped.
        fl.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fc.run(fl));
    }
}

void BM_FlintHlift(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    dzbench::FlintLift fl(q);
    for (auto _ : state) {
        state.PauseTiming();
        fl.reset();
        state.ResumeTiming();
        // The non-cubic FLINT lifting; it takes no evaluation set-up, so no FlintCubic is needed.
        benchmark::DoNotOptimize(fl.linear());
    }
}

const std::vector<std::vector<int64_t>> kShapes = {{2, 10, 10}, {2, 50, 50}, {2, 100, 100}, {4, 10, 10},
                                                   {4, 25, 25}, {4, 50, 50}, {8, 10, 10},   {8, 20, 20}};
// The growth with the degree at n = 4 ((4, 25, 25) and (4, 50, 50) are in both lists).
const std::vector<std::vector<int64_t>> kGrowth = {{4, 100, 100}, {4, 200, 200}};

void Shapes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy"});
    for (const auto &s : kShapes) b->Args(s);
    b->Unit(benchmark::kMillisecond);
    // Counts CPU time of the whole process, not just of the main thread.
    b->MeasureProcessCPUTime();
}

void Growth(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy"});
    for (const auto &s : kGrowth) b->Args(s);
    b->Unit(benchmark::kMillisecond);
    b->MeasureProcessCPUTime();
    // One lifting per shape, as these are large: at n = 4 and dfx = dfy = 200, dx = dy = 800 and
    // the cubic L alone holds 4*2*801*801 = 5132808 words, about 41 MB.
    b->Iterations(1);
}

} // namespace

// Apply calls Shapes or Growth at once, during static initialisation, so kShapes and kGrowth must
// be defined above these lines in the same source file.
BENCHMARK(BM_HenselLiftCubic)->Apply(Shapes);
BENCHMARK(BM_FlintHliftCubic)->Apply(Shapes);
BENCHMARK(BM_HenselLiftQuartic)->Apply(Shapes);
BENCHMARK(BM_FlintHlift)->Apply(Shapes);
BENCHMARK(BM_HenselLiftCubicGeneral)->Apply(Shapes);
// The new name separates the growth series from the shape series of the same function, so a filter
// can select either one.
BENCHMARK(BM_HenselLiftCubic)->Name("BM_Growth_HenselLiftCubic")->Apply(Growth);
BENCHMARK(BM_FlintHliftCubic)->Name("BM_Growth_FlintHliftCubic")->Apply(Growth);
BENCHMARK(BM_HenselLiftQuartic)->Name("BM_Growth_HenselLiftQuartic")->Apply(Growth);
BENCHMARK(BM_FlintHlift)->Name("BM_Growth_FlintHlift")->Apply(Growth);

BENCHMARK_MAIN();
