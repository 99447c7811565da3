// bench_flint_bivar.cpp: the bivariate product polmulbivar64s against a schoolbook product
// (one reduction per output word) and against FLINT's dense bivariate product
// (n_bpoly_mod_mul) and its sparse two-variable product (nmod_mpoly_mul), for square
// operands of degree n in each variable, p = 2^63 - 25.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <flint/nmod_mpoly.h>
#include <flint/n_poly.h>

#include "dizida2.h"
#include "internal/kernels.h"

namespace {

// Just below 2^63, so a residue in [0, P) still fits a non-negative int64_t and the casts to
// uint64_t and mp_limb_t keep its value.
const int64_t P = 9223372036854775783LL; // 2^63 - 25

// Rows of n + 1 words, one per power of one variable. The seed s alone fixes the draw for a given
// n, so the benchmarks that pass seeds 1 and 2 all multiply the same pair of operands.
std::vector<int64_t> random_square(int n, uint64_t s) {
    std::mt19937_64 g(s);
    std::vector<int64_t> A((size_t)(n + 1) * (n + 1));
    for (auto &w : A) w = (int64_t)(g() % (uint64_t)P);
    return A;
}

// Words of scratch for polmulbivar64s, from the degree bounds of the product (not of the operands)
// and nimg. d is dCx rounded up to even. For dCx = dCy = 20 and nimg = 2: 21 + 21 + 441 + 441 + 42
// + 21 + 221 = 1208.
size_t product_ws(int dCx, int dCy, int nimg) {
    size_t d = (size_t)((dCx & 1) ? dCx + 1 : dCx), m = (size_t)dCy + 1;
    // The larger of a linear and a quadratic bound: at d = 4 they are 14 and 13, from d = 6 on (18
    // against 25) the quadratic one wins.
    size_t iw = 2 * d + 6 > 1 + d * (d + 2) / 2 ? 2 * d + 6 : 1 + d * (d + 2) / 2;
    return m + (d + 1) + (d + 1) * (d + 1) + (d + 1) * m + (size_t)nimg * m + (d + 1) + iw;
}

// C = A*B, all bounds n (C: 2n), each output word one sum of products reduced once.
void schoolbook(const int64_t *A, const int64_t *B, int64_t *C, int n, int64_t p) {
    const int w = n + 1, wc = 2 * n + 1;
    for (int J = 0; J <= 2 * n; J++)
        for (int I = 0; I <= 2 * n; I++) {
            dz::WideAcc acc;
            // The bounds keep both j and J - j in 0..n, so neither operand is read outside its
            // rows. For n = 10 and J = 13, j runs from 3 to 10 while J - j runs from 10 down to 3;
            // the loop over i does the same within a row.
            for (int j = J - n > 0 ? J - n : 0; j <= (J < n ? J : n); j++)
                for (int i = I - n > 0 ? I - n : 0; i <= (I < n ? I : n); i++) {
                    acc.add(A[j * w + i], B[(J - j) * w + I - i]);
                    // Folding after each term keeps the accumulator in hand however long the sum
                    // gets; the full reduction is left to the single reduce below.
                    acc.fold((uint64_t)p);
                }
            C[J * wc + I] = acc.reduce((uint64_t)p);
        }
}

// Declared here because the check below converts its operands before the definition appears.
void to_bpoly(n_bpoly_t R, const std::vector<int64_t> &A, int n);

// The product agrees with FLINT's, word for word, before anything is timed.
bool agrees_with_flint(const std::vector<int64_t> &A, const std::vector<int64_t> &B, const std::vector<int64_t> &C,
                       int n) {
    nmod_t mod;
    nmod_init(&mod, (mp_limb_t)P);
    n_bpoly_t a, b, c;
    n_bpoly_init(a);
    n_bpoly_init(b);
    n_bpoly_init(c);
    to_bpoly(a, A, n);
    to_bpoly(b, B, n);
    n_bpoly_mod_mul(c, a, b, mod);
    bool ok = true;
    // A mismatch clears ok instead of returning, so the three FLINT polynomials are still released
    // below. Once ok is false, && skips the remaining lookups.
    for (int j = 0; j <= 2 * n; j++)
        for (int i = 0; i <= 2 * n; i++)
            ok = ok && n_bpoly_get_coeff(c, j, i) == (mp_limb_t)C[(size_t)j * (2 * n + 1) + i];
    n_bpoly_clear(a);
    n_bpoly_clear(b);
    n_bpoly_clear(c);
    return ok;
}

void BM_polmulbivar64s(benchmark::State &st) {
    const int n = (int)st.range(0);
    std::vector<int64_t> A = random_square(n, 1), B = random_square(n, 2), C((size_t)(2 * n + 1) * (2 * n + 1));
    // The product has degree 2n in each variable, hence the bounds 2n; the last argument is nimg =
    // 2.
    std::vector<int64_t> W(product_ws(2 * n, 2 * n, 2));
    polmulbivar64s(A.data(), B.data(), C.data(), n, n, n, n, 2 * n, 2 * n, P, W.data());
    // An error raised before the loop makes the loop body run zero times, so a wrong product
    // yields no timing.
    if (!agrees_with_flint(A, B, C, n)) st.SkipWithError("product differs from FLINT's");
    for (auto _ : st) {
        polmulbivar64s(A.data(), B.data(), C.data(), n, n, n, n, 2 * n, 2 * n, P, W.data());
        benchmark::DoNotOptimize(C.data());
    }
}

void BM_schoolbook(benchmark::State &st) {
    const int n = (int)st.range(0);
    std::vector<int64_t> A = random_square(n, 1), B = random_square(n, 2), C((size_t)(2 * n + 1) * (2 * n + 1));
    for (auto _ : st) {
        schoolbook(A.data(), B.data(), C.data(), n, P);
        benchmark::DoNotOptimize(C.data());
    }
}

// Row j becomes the outer coefficient j and column i the inner one, the layout that
// agrees_with_flint relies on when it reads the product back. R must be initialised by the caller.
void to_bpoly(n_bpoly_t R, const std::vector<int64_t> &A, int n) {
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) n_bpoly_set_coeff(R, j, i, (mp_limb_t)A[(size_t)j * (n + 1) + i]);
}

void BM_flint_n_bpoly_mod_mul(benchmark::State &st) {
    const int n = (int)st.range(0);
    nmod_t mod;
    nmod_init(&mod, (mp_limb_t)P);
    n_bpoly_t A, B, C;
    n_bpoly_init(A);
    n_bpoly_init(B);
    n_bpoly_init(C);
    // The operands are converted before the loop, and C outlives the iterations so that its
    // storage can be reused.
    to_bpoly(A, random_square(n, 1), n);
    to_bpoly(B, random_square(n, 2), n);
    for (auto _ : st) {
        n_bpoly_mod_mul(C, A, B, mod);
        benchmark::DoNotOptimize(C->coeffs);
    }
    n_bpoly_clear(A);
    n_bpoly_clear(B);
    n_bpoly_clear(C);
}

void BM_flint_nmod_mpoly_mul(benchmark::State &st) {
    const int n = (int)st.range(0);
    nmod_mpoly_ctx_t ctx;
    nmod_mpoly_ctx_init(ctx, 2, ORD_LEX, (mp_limb_t)P);
    nmod_mpoly_t A, B, C;
    nmod_mpoly_init(A, ctx);
    nmod_mpoly_init(B, ctx);
    nmod_mpoly_init(C, ctx);
    std::vector<int64_t> a = random_square(n, 1), b = random_square(n, 2);
    for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++) {
            // The row index goes to the first variable, the leading one under ORD_LEX. Setting
            // coefficients by exponent keeps the polynomials in canonical form, so no sorting step
            // is needed before the product.
            ulong e[2] = {(ulong)j, (ulong)i};
            nmod_mpoly_set_coeff_ui_ui(A, (ulong)a[(size_t)j * (n + 1) + i], e, ctx);
            nmod_mpoly_set_coeff_ui_ui(B, (ulong)b[(size_t)j * (n + 1) + i], e, ctx);
        }
    for (auto _ : st) {
        nmod_mpoly_mul(C, A, B, ctx);
        benchmark::DoNotOptimize(C->coeffs);
    }
    nmod_mpoly_clear(A, ctx);
    nmod_mpoly_clear(B, ctx);
    nmod_mpoly_clear(C, ctx);
    nmod_mpoly_ctx_clear(ctx);
}

// Continues a chain that already ends in "->", so it must start with a bare method name.
#define SIZES Arg(10)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_polmulbivar64s)->SIZES;
BENCHMARK(BM_schoolbook)->SIZES;
BENCHMARK(BM_flint_n_bpoly_mod_mul)->SIZES;
BENCHMARK(BM_flint_nmod_mpoly_mul)->SIZES;

} // namespace

BENCHMARK_MAIN();
