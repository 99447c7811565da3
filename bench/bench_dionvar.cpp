// bench_dionvar.cpp: the Diophantine solve of the liftings alone, on the tables of n random
// coprime factors of degree d and a right-hand side of degree n*d - 1 (dE = n*d, as in the
// cubic lifting of factors of x-degree d), for the modulus of the lifting benchmarks
// (2^62 - 57) and for a narrow one (2^31 - 1).
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "dizida2.h"
#include "lift/tables.h"

namespace {

uint64_t next(uint64_t &s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

struct Tables {
    int n, d, dE;
    int64_t p;
    std::vector<int64_t> F, Q, S, E, W, U;
    std::vector<int> dS;
};

Tables make(int n, int d, int64_t p) {
    Tables t;
    t.n = n, t.d = d, t.dE = n * d, t.p = p;
    uint64_t s = 0x9e3779b97f4a7c15ull ^ (uint64_t)(n * 1000 + d);
    t.Q.resize((size_t)(d * n * (n - 1) / 2 + n));
    t.S.resize((size_t)n * (t.dE + 1));
    t.dS.resize((size_t)n);
    std::vector<int64_t> W((size_t)(4 * n * (d + 1) + d + 5 + 4 * n * (d + 1)));
    for (;;) {
        t.F.assign((size_t)n * (d + 1), 0);
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < d; j++) t.F[(size_t)i * (d + 1) + j] = (int64_t)(next(s) % (uint64_t)p);
            t.F[(size_t)i * (d + 1) + d] = 1 + (int64_t)(next(s) % (uint64_t)(p - 1));
        }
        if (MultiEEA(t.F.data(), d, n, t.Q.data(), W.data(), p) == 0) break;
    }
    generateGcdexS(t.F.data(), n, d, t.Q.data(), t.dE, t.S.data(), t.dS.data(), W.data(), p);
    t.E.assign((size_t)t.dE + 1, 0);
    for (int j = 0; j < n * d; j++) t.E[(size_t)j] = (int64_t)(next(s) % (uint64_t)p);
    t.W.resize((size_t)(2 * (d + 1) + 4 * (n * d + 1) + 4 * (t.dE + 1)));
    t.U.resize((size_t)n * (d + 1));
    return t;
}

void BM_Dionvar(benchmark::State &state) {
    const int64_t p = state.range(2) == 0 ? (int64_t)((1ull << 62) - 57) : (int64_t)((1ull << 31) - 1);
    Tables t = make((int)state.range(0), (int)state.range(1), p);
    int64_t ops = 0;
    for (auto _ : state) {
        Dionvar(t.F.data(), t.n, t.d, t.E.data(), t.dE, t.Q.data(), t.S.data(), t.dS.data(), t.W.data(),
                t.U.data(), t.p, &ops);
        benchmark::DoNotOptimize(t.U.data());
    }
    benchmark::DoNotOptimize(ops);
}

void Shapes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"n", "d", "narrow"});
    for (int narrow = 0; narrow <= 1; narrow++)
        for (auto s : std::vector<std::vector<int64_t>>{
                 {2, 10}, {2, 50}, {2, 100}, {4, 10}, {4, 25}, {4, 50}, {4, 100}, {8, 10}, {8, 20}})
            b->Args({s[0], s[1], narrow});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Dionvar)->Apply(Shapes);

// DZ_DIONVAR_FIXED="n,d,narrow,calls" runs that many solves of one shape and nothing else,
// for instruction and cycle counts (perf stat) that do not depend on the timing loop.
// DZ_LIFT_FIXED="c|q,n,dfx,dfy,calls": that many cubic (c) or quartic (q) liftings of the
// createProblem problem of the FLINT benchmarks (seed 12345, the same alpha and p), for the
// share of the solve in the liftings.
int lift_fixed(const char *arg) {
    char kind = 0;
    int n = 0, dfx = 0, dfy = 0;
    long calls = 0;
    if (sscanf(arg, "%c,%d,%d,%d,%ld", &kind, &n, &dfx, &dfy, &calls) != 5 || n < 2) return 2;
    const int64_t p = 4611686018427387847LL, alpha = 1234567891011LL;
    const int dx = n * dfx, dy = n * dfy;
    std::vector<int64_t> A((size_t)(dx + 1) * (dy + 1)), F((size_t)n * (dfx + 1));
    for (uint64_t s = 12345;; s += 2) {
        seed = s;
        mult = 0x5851F42D4C957F2BULL;
        createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p);
        std::vector<int64_t> Q((size_t)dfx * n * (n - 1) / 2 + n), W((size_t)(4LL * n * dfx + dfx + 5));
        if (MultiEEA(F.data(), dfx, n, Q.data(), W.data(), p) == 0) break;
    }
    uint64_t check = 0;
    if (kind == 'c') {
        std::vector<int64_t> L((size_t)n * 2 * (dx + 1) * (dy + 1)), dLx((size_t)n * (dy + 1)), dLy((size_t)n);
        std::vector<int64_t> W((size_t)allocateSpaceCubic(n, dx, dy, dfx));
        for (long c = 0; c < calls; c++) {
            memset(L.data(), 0, sizeof(int64_t) * L.size());
            check += HenselLiftCubic(A.data(), dx, dy, dLx.data(), dLy.data(), F.data(), n, dfx, L.data(),
                                     (uint64_t)alpha, W.data(), (uint64_t)p);
        }
        for (int64_t v : L) check = check * 31 + (uint64_t)v;
    } else {
        std::vector<int64_t> L((size_t)n * (dx + 1) * (dy + 1));
        std::vector<int64_t> W((size_t)allocateSpaceQuartic(n, dx, dy, dfx));
        for (long c = 0; c < calls; c++) {
            memset(L.data(), 0, sizeof(int64_t) * L.size());
            check += HenselLiftQuartic(A.data(), dx, dy, F.data(), n, dfx, L.data(), alpha, W.data(), p);
        }
        for (int64_t v : L) check = check * 31 + (uint64_t)v;
    }
    printf("%llu\n", (unsigned long long)check);
    return 0;
}

int main(int argc, char **argv) {
    if (const char *lift = getenv("DZ_LIFT_FIXED")) return lift_fixed(lift);
    if (const char *fixed = getenv("DZ_DIONVAR_FIXED")) {
        int n = 0, d = 0, narrow = 0;
        long calls = 0;
        if (sscanf(fixed, "%d,%d,%d,%ld", &n, &d, &narrow, &calls) != 4 || n < 1 || d < 1) return 2;
        const int64_t p = narrow == 0 ? (int64_t)((1ull << 62) - 57) : (int64_t)((1ull << 31) - 1);
        Tables t = make(n, d, p);
        int64_t ops = 0;
        for (long c = 0; c < calls; c++)
            Dionvar(t.F.data(), t.n, t.d, t.E.data(), t.dE, t.Q.data(), t.S.data(), t.dS.data(), t.W.data(),
                    t.U.data(), t.p, &ops);
        printf("%lld\n", (long long)(ops + t.U[0]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
