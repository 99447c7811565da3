// bench_wide.cpp: the two-word reciprocal against the long division, for products modulo
// a 128-bit divisor (mulrec128 / mulmod128) and for 256-by-128-bit division (rec256 /
// div256), over 1024 random operands below a fixed divisor.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dizida2.h"

namespace {

// Times four loops over the same kind of data: each benchmark builds its own Operands outside the
// timed loop, then runs one routine over kN entries per iteration. The generator seed is fixed, so
// equal divisor sizes give equal inputs and the long-division and reciprocal rows can be compared
// directly. Rates are reported per single operation.
typedef unsigned __int128 u128;
const int kN = 1024;

struct Operands {
    uint64_t D[2];
    std::vector<uint64_t> a, b, x, out;
    // bits: the size of the divisor (65 to 128).
    explicit Operands(int bits) : a(2 * kN), b(2 * kN), x(4 * kN), out(4 * kN) {
        std::mt19937_64 g(7);
        D[0] = g();
        // Setting the top bit before the shift fixes the exact size: for bits = 100 the shift is
        // 28, leaving a 36-bit high word. A size of 64 would shift by 64, which is undefined.
        D[1] = (g() | (1ULL << 63)) >> (128 - bits);
        u128 d = ((u128)D[1] << 64) | D[0];
        for (int i = 0; i < kN; ++i) {
            u128 s = (((u128)g() << 64) | g()) % d, t = (((u128)g() << 64) | g()) % d;
            // The upper half of each dividend is reduced below d, so its quotient fits in 128
            // bits.
            u128 h = (((u128)g() << 64) | g()) % d;
            a[2 * i] = (uint64_t)s, a[2 * i + 1] = (uint64_t)(s >> 64);
            b[2 * i] = (uint64_t)t, b[2 * i + 1] = (uint64_t)(t >> 64);
            x[4 * i] = g(), x[4 * i + 1] = g();
            x[4 * i + 2] = (uint64_t)h, x[4 * i + 3] = (uint64_t)(h >> 64);
        }
    }
};

void BM_mulmod128(benchmark::State &st) {
    Operands o((int)st.range(0));
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) mulmod128(&o.out[2 * i], &o.a[2 * i], &o.b[2 * i], o.D);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

void BM_mulrec128(benchmark::State &st) {
    Operands o((int)st.range(0));
    // Computed once outside the loop, so the timings exclude the cost of the reciprocal.
    const Reciprocal2 r = recip2(o.D);
    for (auto _ : st) {
        for (int i = 0; i < kN; ++i) mulrec128(&o.out[2 * i], &o.a[2 * i], &o.b[2 * i], r);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

void BM_div256(benchmark::State &st) {
    Operands o((int)st.range(0));
    for (auto _ : st) {
        // The division takes its dividend from out, so every pass reloads it; this copy is timed
        // here and in BM_rec256 alike.
        std::copy(o.x.begin(), o.x.end(), o.out.begin());
        for (int i = 0; i < kN; ++i) div256(&o.out[4 * i], o.D);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

void BM_rec256(benchmark::State &st) {
    Operands o((int)st.range(0));
    const Reciprocal2 r = recip2(o.D);
    for (auto _ : st) {
        std::copy(o.x.begin(), o.x.end(), o.out.begin());
        for (int i = 0; i < kN; ++i) rec256(&o.out[4 * i], r);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kN);
}

} // namespace

BENCHMARK(BM_mulmod128)->Arg(128)->Arg(100);
BENCHMARK(BM_mulrec128)->Arg(128)->Arg(100);
BENCHMARK(BM_div256)->Arg(128)->Arg(100);
BENCHMARK(BM_rec256)->Arg(128)->Arg(100);

BENCHMARK_MAIN();
