// bench_flint_roots.cpp: the root finder polroots64s against FLINT's nmod_poly_roots on
// products of distinct linear factors, and polpowmod64s against nmod_poly_powmod_ui_binexp
// (a random A of degree dF - 1 to the power p - 1 modulo a random monic F), p = 2^63 - 25.
// polroots64s prints its progress lines on standard output; while it runs, standard output
// goes to /dev/null so that the benchmark's own report stays readable.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>

#include "dizida2.h"

namespace {

// Residues stay below 2^63, so the sum of two of them fits in uint64_t though not always in
// int64_t.
const int64_t P = 9223372036854775783LL; // 2^63 - 25

// Sends standard output to /dev/null for the lifetime of the object.
struct QuietStdout {
    int saved;
    QuietStdout() {
        // Text already buffered is flushed first, or it would follow the descriptor to /dev/null
        // and be lost. The duplicate in saved keeps the real output reachable.
        fflush(stdout);
        saved = dup(1);
        int nul = open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        close(nul);
    }
    ~QuietStdout() {
        // Whatever is still buffered has to go to /dev/null before descriptor 1 is restored, or it
        // would appear in the report.
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// The product is formed in 128 bits, since two operands below P can need up to 126.
int64_t mulm(int64_t a, int64_t b) {
    return (int64_t)((unsigned __int128)(uint64_t)a * (uint64_t)b % (uint64_t)P);
}

struct Product {
    std::vector<int64_t> f, roots; // f monic, roots sorted
};

// The monic product of d distinct linear factors x - r with random non-zero r.
Product product(int d, uint64_t s) {
    std::mt19937_64 g(s);
    std::set<int64_t> rs;
    while ((int)rs.size() < d) rs.insert(1 + (int64_t)(g() % (uint64_t)(P - 1)));
    Product pr;
    // The set iterates in increasing order and holds no duplicates, which gives the sorted,
    // distinct roots that the check relies on.
    pr.roots.assign(rs.begin(), rs.end());
    pr.f = {1};
    // Multiplies by x - r, lowest coefficient first: each old coefficient moves up one place and
    // is also added in place times P - r. Roots 2 and 3 take {1} to {P - 2, 1} and then to {6, P -
    // 5, 1}.
    for (int64_t r : pr.roots) {
        std::vector<int64_t> nf(pr.f.size() + 1, 0);
        for (size_t j = 0; j < pr.f.size(); j++) {
            nf[j + 1] = (int64_t)(((uint64_t)nf[j + 1] + (uint64_t)pr.f[j]) % (uint64_t)P);
            nf[j] = (int64_t)(((uint64_t)nf[j] + (uint64_t)mulm(P - r, pr.f[j])) % (uint64_t)P);
        }
        pr.f = nf;
    }
    return pr;
}

void to_flint(nmod_poly_t a, const std::vector<int64_t> &v) {
    for (size_t i = 0; i < v.size(); i++) nmod_poly_set_coeff_ui(a, (slong)i, (mp_limb_t)v[i]);
}

void BM_polroots64s(benchmark::State &st) {
    const int d = (int)st.range(0);
    // BM_flint_roots uses the same seed, 100 + d, so both root finders get the same polynomial.
    Product pr = product(d, 100 + d);
    std::vector<int64_t> F(pr.f.size()), R((size_t)d), W((size_t)(3 * d));
    {
        // The object lives to the end of this block, so both the check and the timed loop run
        // silenced, and output is back before the function returns.
        QuietStdout q;
        F = pr.f;
        int k = polroots64s(F.data(), d, R.data(), W.data(), P);
        std::vector<int64_t> got(R.begin(), R.begin() + k);
        // The finder's roots are sorted before the comparison, so the order in which it returns
        // them doesn't matter.
        std::sort(got.begin(), got.end());
        if (got != pr.roots) st.SkipWithError("wrong roots");
        for (auto _ : st) {
            st.PauseTiming();
            // F is restored from pr.f before every call, with the clock stopped, so each call
            // starts from the full product.
            F = pr.f;
            st.ResumeTiming();
            benchmark::DoNotOptimize(polroots64s(F.data(), d, R.data(), W.data(), P));
        }
    }
}

void BM_flint_roots(benchmark::State &st) {
    const int d = (int)st.range(0);
    Product pr = product(d, 100 + d);
    nmod_poly_t f;
    nmod_poly_init(f, (mp_limb_t)P);
    to_flint(f, pr.f);
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    nmod_poly_roots(fac, f, 0);
    // The product has d distinct roots, so any other count is an error. Only the number is
    // compared here, not the values.
    if (fac->num != d) st.SkipWithError("wrong number of roots");
    for (auto _ : st) {
        nmod_poly_roots(fac, f, 0);
        benchmark::DoNotOptimize(fac->num);
    }
    nmod_poly_factor_clear(fac);
    nmod_poly_clear(f);
}

struct PowInput {
    std::vector<int64_t> A, F; // deg A = dF - 1, F monic
};

PowInput pow_input(int d) {
    std::mt19937_64 g(7 + d);
    PowInput in;
    in.A.resize((size_t)d);
    in.F.resize((size_t)d + 1);
    for (auto &x : in.A) x = (int64_t)(g() % (uint64_t)P);
    for (auto &x : in.F) x = (int64_t)(g() % (uint64_t)P);
    // Forces the degree of A to be exactly d - 1, the value passed to polpowmod64s.
    if (in.A[d - 1] == 0) in.A[d - 1] = 1;
    in.F[d] = 1;
    return in;
}

void BM_polpowmod64s(benchmark::State &st) {
    const int d = (int)st.range(0);
    PowInput in = pow_input(d);
    // W has the length of a product of two residues of degree d - 1, that is 2(d - 1) + 1
    // coefficients: 19 for d = 10.
    std::vector<int64_t> R((size_t)d), W((size_t)(2 * d - 1));
    // Once, untimed: the same power as FLINT's.
    {
        int dr = polpowmod64s(in.A.data(), P - 1, in.F.data(), d - 1, d, R.data(), W.data(), P);
        nmod_poly_t a, f, r;
        nmod_poly_init(a, (mp_limb_t)P);
        nmod_poly_init(f, (mp_limb_t)P);
        nmod_poly_init(r, (mp_limb_t)P);
        to_flint(a, in.A);
        to_flint(f, in.F);
        nmod_poly_powmod_ui_binexp(r, a, (mp_limb_t)(P - 1), f);
        // The degrees are compared first, so the loop reads R only up to a degree both sides agree
        // on, and it stops at the first difference.
        bool ok = nmod_poly_degree(r) == dr;
        for (int i = 0; ok && i <= dr; i++) ok = nmod_poly_get_coeff_ui(r, i) == (mp_limb_t)R[i];
        if (!ok) st.SkipWithError("power differs from FLINT's");
        nmod_poly_clear(a);
        nmod_poly_clear(f);
        nmod_poly_clear(r);
    }
    // A and F are passed again without a refresh, so the loop depends on polpowmod64s leaving both
    // unchanged.
    for (auto _ : st)
        benchmark::DoNotOptimize(polpowmod64s(in.A.data(), P - 1, in.F.data(), d - 1, d, R.data(), W.data(), P));
}

void BM_flint_powmod_ui_binexp(benchmark::State &st) {
    const int d = (int)st.range(0);
    // pow_input seeds from d alone, so this is the same A and F that BM_polpowmod64s raises and
    // reduces by.
    PowInput in = pow_input(d);
    nmod_poly_t a, f, r;
    nmod_poly_init(a, (mp_limb_t)P);
    nmod_poly_init(f, (mp_limb_t)P);
    nmod_poly_init(r, (mp_limb_t)P);
    to_flint(a, in.A);
    to_flint(f, in.F);
    for (auto _ : st) {
        nmod_poly_powmod_ui_binexp(r, a, (mp_limb_t)(P - 1), f);
        benchmark::DoNotOptimize(r->coeffs);
    }
    nmod_poly_clear(a);
    nmod_poly_clear(f);
    nmod_poly_clear(r);
}

} // namespace

// The argument is the number of roots here and the degree of F in the power benchmarks. Each pair
// must keep the same list for its rows to be comparable.
BENCHMARK(BM_polroots64s)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flint_roots)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_polpowmod64s)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_flint_powmod_ui_binexp)->Arg(10)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
