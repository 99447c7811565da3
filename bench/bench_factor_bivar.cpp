// bench_factor_bivar.cpp: the bivariate factorisation polfactorbivar64s against FLINT's
// nmod_mpoly_factor on the same polynomials: products of n random dense factors whose
// degrees in x and y are drawn in [3d/4, d], every other one with a leading coefficient in
// x that depends on y (LcY) or all monic in x (Monic), at p = 1000003, 2^31 - 1 and
// 2^62 - 57. The Repeated runs square the first factor of the LcY products. Conversion into FLINT's format is outside the timed region.
#include <benchmark/benchmark.h>

#include <flint/nmod_mpoly.h>
#include <flint/nmod_mpoly_factor.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "dizida2.h"

namespace {

using u128 = unsigned __int128;

struct Bivar {
    int dx = 0, dy = 0;
    std::vector<int64_t> c;
};

Bivar mul(const Bivar &a, const Bivar &b, int64_t p) {
    Bivar r;
    r.dx = a.dx + b.dx;
    r.dy = a.dy + b.dy;
    std::vector<int64_t *> fs;
    std::vector<int64_t> fa = a.c, fb = b.c;
    r.c.assign((size_t)(r.dx + 1) * (size_t)(r.dy + 1), 0);
    // Plain product (set-up only).
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) {
            int64_t u = a.c[(size_t)j * (size_t)(a.dx + 1) + (size_t)i];
            if (!u) continue;
            for (int l = 0; l <= b.dy; l++)
                for (int k = 0; k <= b.dx; k++) {
                    int64_t &t = r.c[(size_t)(j + l) * (size_t)(r.dx + 1) + (size_t)(i + k)];
                    t = (int64_t)(((u128)(uint64_t)u * (uint64_t)b.c[(size_t)l * (size_t)(b.dx + 1) + (size_t)k] + (uint64_t)t) % (uint64_t)p);
                }
        }
    return r;
}

// kind 0: every factor monic in x; 1: every other factor with a leading coefficient in x
// that depends on y; 2: as 1 with the first factor squared.
const Bivar &problem(int n, int d, int64_t p, int kind) {
    static std::map<std::tuple<int, int, int64_t, int>, Bivar> cache;
    bool repeated = kind == 2;
    auto key = std::make_tuple(n, d, p, kind);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::mt19937_64 g(1000 * (uint64_t)n + (uint64_t)d);
    Bivar A;
    A.c = {1};
    Bivar first;
    for (int k = 0; k < n; k++) {
        Bivar f;
        f.dx = (int)(3 * d / 4 + g() % (uint64_t)(d - 3 * d / 4 + 1));
        f.dy = (int)(3 * d / 4 + g() % (uint64_t)(d - 3 * d / 4 + 1));
        f.c.resize((size_t)(f.dx + 1) * (size_t)(f.dy + 1));
        for (auto &v : f.c) v = (int64_t)(g() % (uint64_t)p);
        if (kind == 0 || k % 2 == 0)
            for (int j = 1; j <= f.dy; j++) f.c[(size_t)j * (size_t)(f.dx + 1) + (size_t)f.dx] = 0;
        f.c[(size_t)f.dx] = 1;
        A = mul(A, f, p);
        if (k == 0) first = f;
    }
    if (repeated) A = mul(A, first, p);
    return cache[key] = A;
}

void run_ours(benchmark::State &st, int64_t p, int kind) {
    int n = (int)st.range(0), d = (int)st.range(1);
    const Bivar &A = problem(n, d, p, kind);
    std::vector<int64_t> F((size_t)(A.dx + 1) * (size_t)(A.dy + 1) + (size_t)(A.dx + A.dy));
    std::vector<int> DX((size_t)(A.dx + A.dy)), DY(DX.size()), E(DX.size());
    double T[6] = {0}, S[4] = {0};
    int64_t unit;
    int r = 0;
    for (auto _ : st) {
        r = polfactorbivar64s_phases(A.c.data(), A.dx, A.dy, &unit, F.data(), DX.data(), DY.data(), E.data(), T, 1, p);
        for (int k = 0; k < 4; k++) S[k] += T[k];
    }
    double it = (double)st.iterations();
    st.counters["factors"] = r;
    st.counters["local"] = T[4];
    st.counters["sqf_ms"] = 1e3 * S[0] / it;
    st.counters["uni_ms"] = 1e3 * S[1] / it;
    st.counters["lift_ms"] = 1e3 * S[2] / it;
    st.counters["recomb_ms"] = 1e3 * S[3] / it;
}

void run_flint(benchmark::State &st, int64_t p, int kind) {
    int n = (int)st.range(0), d = (int)st.range(1);
    const Bivar &A = problem(n, d, p, kind);
    nmod_mpoly_ctx_t ctx;
    nmod_mpoly_ctx_init(ctx, 2, ORD_LEX, (mp_limb_t)p);
    nmod_mpoly_t a;
    nmod_mpoly_init(a, ctx);
    for (int j = 0; j <= A.dy; j++)
        for (int i = 0; i <= A.dx; i++) {
            int64_t v = A.c[(size_t)j * (size_t)(A.dx + 1) + (size_t)i];
            if (!v) continue;
            ulong e[2] = {(ulong)i, (ulong)j};
            nmod_mpoly_set_coeff_ui_ui(a, (ulong)v, e, ctx);
        }
    slong r = 0;
    for (auto _ : st) {
        nmod_mpoly_factor_t f;
        nmod_mpoly_factor_init(f, ctx);
        nmod_mpoly_factor(f, a, ctx);
        r = f->num;
        nmod_mpoly_factor_clear(f, ctx);
    }
    st.counters["factors"] = (double)r;
    nmod_mpoly_clear(a, ctx);
    nmod_mpoly_ctx_clear(ctx);
}

const int64_t kPrimes[] = {1000003, 2147483647LL, 4611686018427387847LL};

void shapes(benchmark::internal::Benchmark *b) {
    for (auto nd : std::vector<std::pair<int, int>>{{2, 10}, {4, 10}, {2, 50}, {4, 25}, {8, 20}, {4, 50}, {2, 100}})
        b->Args({nd.first, nd.second});
    b->Unit(benchmark::kMillisecond)->MinTime(0.2);
}

void register_all() {
    for (int64_t p : kPrimes)
        for (int kind : {0, 1, 2}) {
            const char *names[] = {"Monic", "LcY", "Repeated"};
            std::string tag = std::string(names[kind]) + "/p=" + std::to_string(p);
            benchmark::RegisterBenchmark(("Ours/" + tag).c_str(), run_ours, p, kind)->Apply(shapes);
            benchmark::RegisterBenchmark(("Flint/" + tag).c_str(), run_flint, p, kind)->Apply(shapes);
        }
}

} // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
