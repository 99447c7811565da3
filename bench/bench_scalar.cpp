// bench_scalar.cpp: reduction of products modulo p, by the one-word reciprocal (mulrec64,
// and the inline kernel with a pre-shifted fixed operand) against hardware division
// (mul64s), over a vector of 4096 random operand pairs.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dizida2.h"
#include "internal/kernels.h"

namespace {

const int kN = 4096;

struct Operands {
    std::vector<int64_t> a, b, out;
    int64_t p;
    explicit Operands(int64_t p_) : a(kN), b(kN), out(kN), p(p_) {
        std::mt19937_64 g(99);
        for (int i = 0; i < kN; ++i) {
            a[i] = (int64_t)(g() % (uint64_t)p);
            b[i] = (int64_t)(g() % (uint64_t)p);
        }
    }
};

int64_t modulus(const benchmark::State &st) {
    return st.range(0) == 63 ? 9223372036854775783LL /* 2^63 - 25 */ : 2147483647LL /* 2^31 - 1 */;
}

void BM_mul64s(benchmark::State &st) {
    Operands o(modulus(st));
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) o.out[i] = mul64s(o.a[i], o.b[i], o.p);
        benchmark::DoNotOptimize(o.out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

void BM_mulrec64(benchmark::State &st) {
    Operands o(modulus(st));
    const Reciprocal1 r = recip1(o.p);
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) o.out[i] = mulrec64(o.a[i], o.b[i], r);
        benchmark::DoNotOptimize(o.out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

// The way the polynomial loops reduce: one operand fixed and shifted once, kernel inlined.
void BM_mulrec_shifted(benchmark::State &st) {
    Operands o(modulus(st));
    const Reciprocal1 r = recip1(o.p);
    const uint64_t bs = dz::rec_shift(o.b[0], r);
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) o.out[i] = dz::mulrec_shifted(o.a[i], bs, r);
        benchmark::DoNotOptimize(o.out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

// Hardware division with the same fixed operand, inlined, as the peer of the kernel above.
void BM_mul_mod_hw_fixed(benchmark::State &st) {
    Operands o(modulus(st));
    const int64_t b = o.b[0];
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) o.out[i] = dz::mul_mod_hw(o.a[i], b, o.p);
        benchmark::DoNotOptimize(o.out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

} // namespace

BENCHMARK(BM_mul64s)->Arg(63)->Arg(31);
BENCHMARK(BM_mulrec64)->Arg(63)->Arg(31);
BENCHMARK(BM_mul_mod_hw_fixed)->Arg(63)->Arg(31);
BENCHMARK(BM_mulrec_shifted)->Arg(63)->Arg(31);

BENCHMARK_MAIN();
