// bench_factor_uni.cpp: the complete univariate factorisation polfactor64s against FLINT's
// nmod_poly_factor and NTL's CanZass (zz_pX), on random monic polynomials and on products of
// many small factors (degrees 1 to 4), for degrees 20 .. 2000 and four primes. NTL takes
// p < 2^60: where the others use 2^62 - 57 or 2^63 - 25, it runs with 2^60 - 93.
//
// Names: BM_<impl>/<kind>/<degree>/<prime index>, kind 0 random, 1 products; the prime
// index points into kPrimes. Degrees 1000 and 2000 run a single iteration.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dizida2.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif
#ifdef DZ_HAVE_NTL
#include <NTL/lzz_pXFactoring.h>
#endif

namespace {

const int64_t kPrimes[] = {1000003, 2147483647LL, 4611686018427387847LL, 9223372036854775783LL};
const int64_t kNtlLarge = 1152921504606846883LL; // 2^60 - 93

int64_t mulm(int64_t a, int64_t b, int64_t p) {
    return (int64_t)((unsigned __int128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}

std::vector<int64_t> mul(const std::vector<int64_t> &a, const std::vector<int64_t> &b, int64_t p) {
    std::vector<int64_t> c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) c[i + j] = (int64_t)(((unsigned __int128)c[i + j] + mulm(a[i], b[j], p)) % (uint64_t)p);
    return c;
}

// The test polynomial: monic, degree d; kind 0 random, kind 1 a product of random monic
// factors of degrees 1 to 4.
std::vector<int64_t> problem(int kind, int d, int64_t p) {
    std::mt19937_64 g(1000 * (uint64_t)d + (uint64_t)kind);
    if (kind == 0) {
        std::vector<int64_t> a((size_t)d + 1);
        for (auto &x : a) x = (int64_t)(g() % (uint64_t)p);
        a[(size_t)d] = 1;
        return a;
    }
    std::vector<int64_t> a{1};
    int left = d;
    while (left > 0) {
        int k = 1 + (int)(g() % 4);
        if (k > left) k = left;
        std::vector<int64_t> f((size_t)k + 1);
        for (auto &x : f) x = (int64_t)(g() % (uint64_t)p);
        f[(size_t)k] = 1;
        a = mul(a, f, p);
        left -= k;
    }
    return a;
}

void setup(benchmark::State &st, int &kind, int &d, int64_t &p) {
    kind = (int)st.range(0);
    d = (int)st.range(1);
    p = kPrimes[st.range(2)];
}

void BM_dizida(benchmark::State &st) {
    int kind, d;
    int64_t p;
    setup(st, kind, d, p);
    std::vector<int64_t> A = problem(kind, d, p), F(2 * (size_t)d);
    std::vector<int> D((size_t)d), E((size_t)d);
    int64_t c;
    int r = 0;
    for (auto _ : st) r = polfactor64s(A.data(), d, &c, F.data(), D.data(), E.data(), 1, p);
    st.counters["factors"] = r;
}

#ifdef DZ_HAVE_FLINT
void BM_flint(benchmark::State &st) {
    int kind, d;
    int64_t p;
    setup(st, kind, d, p);
    std::vector<int64_t> A = problem(kind, d, p);
    nmod_poly_t a;
    nmod_poly_init(a, (mp_limb_t)p);
    for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(a, i, (mp_limb_t)A[(size_t)i]);
    slong r = 0;
    for (auto _ : st) {
        nmod_poly_factor_t fac;
        nmod_poly_factor_init(fac);
        nmod_poly_factor(fac, a);
        r = fac->num;
        nmod_poly_factor_clear(fac);
    }
    nmod_poly_clear(a);
    st.counters["factors"] = (double)r;
}
#endif

#ifdef DZ_HAVE_NTL
void BM_ntl(benchmark::State &st) {
    int kind, d;
    int64_t p;
    setup(st, kind, d, p);
    if (p > kNtlLarge) p = kNtlLarge;
    std::vector<int64_t> A = problem(kind, d, p);
    NTL::zz_p::init(p);
    NTL::zz_pX a;
    for (int i = 0; i <= d; i++) NTL::SetCoeff(a, i, NTL::zz_p(A[(size_t)i]));
    long r = 0;
    for (auto _ : st) {
        NTL::vec_pair_zz_pX_long fac;
        NTL::CanZass(fac, a);
        r = fac.length();
    }
    st.counters["factors"] = (double)r;
}
#endif

// One iteration for the large degrees, a fixed minimum time otherwise.
void register_all() {
    auto reg = [](const char *name, void (*fn)(benchmark::State &)) {
        for (int kind : {0, 1})
            for (int d : {20, 50, 200, 1000, 2000})
                for (int pi = 0; pi < 4; pi++) {
                    auto *b = benchmark::RegisterBenchmark(name, fn)->Args({kind, d, pi})->Unit(benchmark::kMillisecond);
                    if (d >= 1000) b->Iterations(1);
                }
    };
    reg("BM_dizida", BM_dizida);
#ifdef DZ_HAVE_FLINT
    reg("BM_flint", BM_flint);
#endif
#ifdef DZ_HAVE_NTL
    reg("BM_ntl", BM_ntl);
#endif
}

} // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
