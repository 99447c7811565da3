// bench_flint_poly.cpp: products, squares, division and gcds of dense polynomials, timed
// against FLINT's nmod_poly in the same run; prints the ratio ours/FLINT per row (medians
// over the repetitions).
//
//   bench_flint_poly [--benchmark_repetitions=N] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <flint/nmod_poly.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "dizida2.h"

namespace {

// Both moduli fit in int64_t. Row.pi indexes this array and kPrimeNames alike, so the two must
// keep the same order.
const int64_t kPrimes[] = {2147483647LL, 9223372036854775783LL};
const char *kPrimeNames[] = {"2^31-1", "2^63-25"};
const int kDegrees[] = {8, 16, 32, 64, 128, 256, 512, 1024};
// The position is the operation code that both switches below test, with gcdext (4) taking their
// default branch.
const char *kOps[] = {"mul", "sqr", "div", "gcd", "gcdext"};

// Coefficients lie in [0, p), lowest degree first. The leading one is redrawn until it is
// non-zero, so the degree is exactly d.
std::vector<int64_t> random_poly(std::mt19937_64 &g, int d, int64_t p) {
    std::vector<int64_t> A((size_t)d + 1);
    for (auto &x : A) x = (int64_t)(g() % (uint64_t)p);
    while (A[(size_t)d] == 0) A[(size_t)d] = (int64_t)(g() % (uint64_t)p);
    return A;
}

void to_flint(nmod_poly_t f, const std::vector<int64_t> &A) {
    // Writing coeffs directly needs the space allocated first and the length set afterwards;
    // normalising then drops any leading zeros.
    nmod_poly_fit_length(f, (slong)A.size());
    for (size_t i = 0; i < A.size(); i++) f->coeffs[i] = (mp_limb_t)A[i];
    f->length = (slong)A.size();
    _nmod_poly_normalise(f);
}

// One (operation, prime, degree) row: the inputs, made once.
struct Row {
    int op, pi, d;
    std::vector<int64_t> A, B;
};

void run_ours(benchmark::State &st, const Row *r) {
    const int64_t p = kPrimes[r->pi];
    const int d = r->d;
    // Division takes a dividend of degree 2d, so for d = 64 X holds 129 coefficients and Y 65. The
    // buffers are allocated once, before the clock starts.
    const int dA = r->op == 2 ? 2 * d : d, dB = d;
    std::vector<int64_t> C((size_t)(dA + dB + 1)), X(r->A.size()), Y(r->B.size());
    const int m = (dA > dB ? dA : dB) + 1;
    std::vector<int64_t> G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1), W((size_t)(m + dA + 1));
    for (auto _ : st) {
        switch (r->op) {
        case 0:
            benchmark::DoNotOptimize(polmul64s(r->A.data(), r->B.data(), C.data(), dA, dB, p));
            break;
        case 1:
            benchmark::DoNotOptimize(polsqr64s(r->A.data(), C.data(), dA, p));
            break;
        case 2:
            // The division works on a copy, so the row's A stays as made for the next iteration
            // and for run_flint. The copy is inside the timed loop and counts towards our time.
            memcpy(X.data(), r->A.data(), X.size() * sizeof(int64_t));
            benchmark::DoNotOptimize(poldiv64s(X.data(), r->B.data(), dA, dB, p));
            break;
        case 3:
            memcpy(X.data(), r->A.data(), X.size() * sizeof(int64_t));
            memcpy(Y.data(), r->B.data(), Y.size() * sizeof(int64_t));
            benchmark::DoNotOptimize(polgcd64s(X.data(), Y.data(), dA, dB, p));
            break;
        default: {
            memcpy(X.data(), r->A.data(), X.size() * sizeof(int64_t));
            memcpy(Y.data(), r->B.data(), Y.size() * sizeof(int64_t));
            int dG, dS, dT;
            polgcdext64s(X.data(), Y.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), p);
            benchmark::DoNotOptimize(dG);
        }
        }
        // This makes the compiler assume that memory is read here, so it can't drop the stores
        // into the result buffers.
        benchmark::ClobberMemory();
    }
}

void run_flint(benchmark::State &st, const Row *r) {
    const mp_limb_t p = (mp_limb_t)kPrimes[r->pi];
    nmod_poly_t a, b, c, q, s, t;
    // Each nmod_poly_t is an array of one struct and decays to a pointer in the braced list, so
    // the loop initialises the variables themselves, not copies.
    for (auto *f : {a, b, c, q, s, t}) nmod_poly_init(f, p);
    to_flint(a, r->A);
    to_flint(b, r->B);
    for (auto _ : st) {
        switch (r->op) {
        case 0: nmod_poly_mul(c, a, b); break;
        case 1: nmod_poly_mul(c, a, a); break;
        case 2: nmod_poly_divrem(q, c, a, b); break;
        case 3: nmod_poly_gcd(c, a, b); break;
        default: nmod_poly_xgcd(c, s, t, a, b);
        }
        benchmark::ClobberMemory();
    }
    for (auto *f : {a, b, c, q, s, t}) nmod_poly_clear(f);
}

// Keeps the median (or the single) time of every run and prints the ratio table last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Time per benchmark name. The benchmarks are registered without arguments, so the function
    // name is the whole string built by key().
    std::map<std::string, double> ns;
    double hz = 0;
    bool ReportContext(const Context &ctx) override {
        hz = ctx.cpu_info.cycles_per_second;
        return ConsoleReporter::ReportContext(ctx);
    }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            // With five repetitions the mean, the deviation and the single runs are all passed
            // over and only the median is stored; with one repetition the plain run is. Each name
            // thus ends up with one time.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
            ns[name] = r.GetAdjustedRealTime(); // time unit: ns
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Builds names such as mul/2^31-1/64/ours. Registration and the lookups after the run both use it,
// so they can't drift apart.
std::string key(int op, int pi, int d, const char *who) {
    return std::string(kOps[op]) + "/" + kPrimeNames[pi] + "/" + std::to_string(d) + "/" + who;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> args(argv, argv + argc);
    bool reps = false;
    // Comparing 23 characters covers the option name without its value, so any count given by the
    // user turns the defaults off.
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--benchmark_repetitions", 23) == 0) reps = true;
    static char rep5[] = "--benchmark_repetitions=5";
    static char aggr[] = "--benchmark_report_aggregates_only=true";
    if (!reps) {
        args.push_back(rep5);
        args.push_back(aggr);
    }
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());

    static std::vector<Row> rows;
    rows.reserve(5 * 2 * 8);
    for (int op = 0; op < 5; op++)
        for (int pi = 0; pi < 2; pi++)
            for (int d : kDegrees) {
                // The seed depends only on the row, so every run gets the same inputs: d = 8, pi =
                // 1, op = 2 gives 8000024 + 17 + 2 = 8000043.
                std::mt19937_64 g(1000003u * (unsigned)d + 17u * (unsigned)pi + (unsigned)op);
                Row r{op, pi, d, random_poly(g, op == 2 ? 2 * d : d, kPrimes[pi]), random_poly(g, d, kPrimes[pi])};
                rows.push_back(r);
            }
    // The benchmarks keep pointers into rows, so registration waits until the vector is full; a
    // later reallocation would leave them dangling.
    for (const Row &r : rows) {
        benchmark::RegisterBenchmark(key(r.op, r.pi, r.d, "ours").c_str(), run_ours, &r);
        benchmark::RegisterBenchmark(key(r.op, r.pi, r.d, "flint").c_str(), run_flint, &r);
    }
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    printf("\n| operation | p | degree | ours (ns) | FLINT (ns) | ours/FLINT |\n|---|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        auto o = rep.ns.find(key(r.op, r.pi, r.d, "ours")), f = rep.ns.find(key(r.op, r.pi, r.d, "flint"));
        // A row excluded by --benchmark_filter has no stored time and is left out of the table.
        if (o == rep.ns.end() || f == rep.ns.end()) continue;
        printf("| %s | %s | %d | %.0f | %.0f | %.2f |\n", kOps[r.op], kPrimeNames[r.pi], r.d, o->second, f->second,
               o->second / f->second);
    }
    for (int pi = 0; pi < 2; pi++) {
        auto o = rep.ns.find(key(0, pi, 64, "ours"));
        if (o == rep.ns.end() || rep.hz <= 0) continue;
        // Two polynomials of degree 64 need 65 * 65 = 4225 coefficient products. A time of 4225 ns
        // at 3000 MHz would print as 1.00 ns and 3.00 cycles.
        printf("polmul64s degree 64, p = %s: %.2f ns, %.2f cycles per coefficient product (at %.0f MHz)\n",
               kPrimeNames[pi], o->second / (65.0 * 65.0), o->second * 1e-9 * rep.hz / (65.0 * 65.0), rep.hz / 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
