// bench_flint_lift.cpp: the quartic Hensel lifting against FLINT's linear lifting
// (n_bpoly_mod_hlift, n_bpoly_mod_hlift2 for two factors) on the same createProblem
// problems, p = 2^62 - 57. Conversion, copies and zero-filling are outside the timed region.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <map>
#include <memory>
#include <tuple>

#include "flint_lift.h"

namespace {

const int64_t kP = dzbench::kLiftP;
const int64_t kAlpha = dzbench::kLiftAlpha;

// Both benchmarks fetch their input here from the same three range values, so a given shape is
// timed on the same problem.
const dzbench::LiftProblem &problem(int n, int dfx, int dfy) { return dzbench::cached_problem(n, dfx, dfy); }

void BM_HenselLiftQuartic(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    // L has room for n blocks of (dx + 1)(dy + 1) coefficients; with n = 2 and dx = dy = 20 that
    // is 2 * 441 = 882 entries.
    const int64_t fr = (int64_t)(q.dx + 1) * (q.dy + 1);
    std::vector<int64_t> L((size_t)q.n * fr), W((size_t)dzbench::quartic_workspace(q.n, q.dfx, q.dx, q.dy));
    // Once, untimed: the result agrees with FLINT's.
    {
        dzbench::FlintLift fl(q);
        fl.reset();
        int ok = fl.linear();
        HenselLiftQuartic(q.A.data(), q.dx, q.dy, q.F.data(), q.n, q.dfx, L.data(), q.alpha, W.data(), q.p);
        // An error set before the timing loop makes that loop run no iterations, so a wrong lift
        // is reported as an error instead of a time.
        if (ok != 1 || !dzbench::same_factors(q, L, fl)) state.SkipWithError("results differ from FLINT's");
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The vector starts zeroed for the check above, but each later lift would find the
        // previous result in L, so it is cleared with the clock stopped.
        memset(L.data(), 0, sizeof(int64_t) * L.size());
        state.ResumeTiming();
        int r = HenselLiftQuartic(q.A.data(), q.dx, q.dy, q.F.data(), q.n, q.dfx, L.data(), q.alpha, W.data(), q.p);
        benchmark::DoNotOptimize(r);
    }
}

void BM_FlintHlift(benchmark::State &state) {
    const dzbench::LiftProblem &q = problem((int)state.range(0), (int)state.range(1), (int)state.range(2));
    dzbench::FlintLift fl(q);
    for (auto _ : state) {
        state.PauseTiming();
        fl.reset();
        state.ResumeTiming();
        int r = fl.linear();
        benchmark::DoNotOptimize(r);
    }
}

void Shapes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy"});
    for (auto s : std::vector<std::vector<int64_t>>{
             {2, 10, 10}, {2, 50, 50}, {2, 100, 100}, {4, 10, 10}, {4, 25, 25}, {4, 50, 50}, {4, 100, 100}, {8, 10, 10}})
        b->Args(s);
    b->Unit(benchmark::kMillisecond);
    // CPU time is taken for the whole process, so work done on other threads is counted too.
    b->MeasureProcessCPUTime();
}

// Larger shapes, to see where the two cross (slow: registered only when DZ_BENCH_LARGE is
// set in the environment).
void LargeShapes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "dfx", "dfy"});
    for (auto s : std::vector<std::vector<int64_t>>{{2, 150, 150}, {2, 200, 200}, {2, 300, 300}, {4, 125, 125}, {4, 150, 150}})
        b->Args(s);
    b->Unit(benchmark::kMillisecond);
    b->MeasureProcessCPUTime();
    // A fixed count of one stops the library from calibrating iterations; the spread comes from
    // the three repetitions, of which only the aggregates are shown.
    b->Iterations(1);
    b->Repetitions(3);
    b->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_HenselLiftQuartic)->Apply(Shapes);
BENCHMARK(BM_FlintHlift)->Apply(Shapes);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // Only the presence of the variable counts, so DZ_BENCH_LARGE=0 registers these as well.
    // Registration has to come before RunSpecifiedBenchmarks.
    if (getenv("DZ_BENCH_LARGE") != nullptr) {
        benchmark::RegisterBenchmark("Large/BM_HenselLiftQuartic", BM_HenselLiftQuartic)->Apply(LargeShapes);
        benchmark::RegisterBenchmark("Large/BM_FlintHlift", BM_FlintHlift)->Apply(LargeShapes);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
