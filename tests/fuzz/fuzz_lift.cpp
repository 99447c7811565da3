// fuzz_lift.cpp: libFuzzer target for small lifting problems through dizida-lift's checks
// into both liftings.
//
// The input bytes describe a problem that has a factorisation: either one of the library's
// generators (monic factors, or random leading coefficients), or factors written out here
// with their coefficients taken from the input. Whatever the tool's checks accept must lift:
// each lifting that the checks allow succeeds, its factors pass the tool's independent
// verification, and when both liftings run they give the same factors.
//
// Layout of an input (missing bytes read as 0):
//   byte 0      bit 0: factors written out (else a generator); bit 1: random leading
//               coefficients (generator lc; written-out factors: lc in x depends on y)
//   byte 1      the prime, an index into kPrimes
//   byte 2      n = 1 + b % 4
//   byte 3      dfx: 1 + b % 12 for b < 192, else 24 + b % 64 (at most 256 / n), so that the
//               product kernels' Karatsuba sums and the blocked shift (dx >= 32) are reached
//   byte 4      dfy = b % 6
//   bytes 5-8   seed of the generator (little-endian)
//   bytes 9-16  alpha (little-endian, reduced modulo p)
//   bytes 17-   written-out factors: their coefficients, one byte each, in order (factor by
//               factor, row y^j by row, x^0 first), then a generator of this file seeded by
//               the seed once the bytes run out
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "lifting.h"
#include "problem.h"

namespace {

const int64_t kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 31, 101, 257, 65537, 1000003, 2147483647,
                           4611686018427387847LL, 9223372036854775783LL};
const int kNumPrimes = (int)(sizeof kPrimes / sizeof kPrimes[0]);

struct Bytes {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : (at++, 0); }
    uint64_t word(int k) {
        uint64_t w = 0;
        for (int i = 0; i < k; ++i) w |= (uint64_t)byte() << (8 * i);
        return w;
    }
};

struct Shape {
    bool written = false, lc = false;
    int64_t p = 2;
    int n = 1, dfx = 1, dfy = 0;
    uint64_t seed = 0;
    int64_t alpha = 0;
};

Shape read_shape(Bytes &in) {
    Shape s;
    const uint8_t mode = in.byte();
    s.written = mode & 1;
    s.lc = mode & 2;
    s.p = kPrimes[in.byte() % kNumPrimes];
    s.n = 1 + in.byte() % 4;
    const uint8_t b = in.byte();
    s.dfx = b < 192 ? 1 + b % 12 : 24 + b % 64;
    if (s.dfx > 256 / s.n) s.dfx = 256 / s.n;
    s.dfy = in.byte() % 6;
    s.seed = in.word(4);
    s.alpha = (int64_t)(in.word(8) % (uint64_t)s.p);
    return s;
}

// Coefficients for written-out factors: the input's bytes, then splitmix64 from the seed.
struct Coeffs {
    Bytes &in;
    uint64_t state;
    int64_t next(int64_t p) {
        if (in.at < in.size) return (int64_t)(in.byte() % (uint64_t)p);
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return (int64_t)((z ^ (z >> 31)) % (uint64_t)p);
    }
};

// n factors of degree dfx in x and at most dfy in y; monic in x unless s.lc, when the leading
// coefficient in x is a polynomial in y like the others. A is their product, F their images.
dzlift::Problem written_problem(const Shape &s, Bytes &in) {
    Coeffs co{in, s.seed};
    dzlift::Problem pr;
    pr.p = s.p;
    pr.alpha = s.alpha;
    std::vector<dzlift::Bivar> f((size_t)s.n);
    for (dzlift::Bivar &b : f) {
        b.dx = s.dfx;
        b.dy = s.dfy;
        b.c.assign((size_t)(s.dfx + 1) * (s.dfy + 1), 0);
        for (int j = 0; j <= s.dfy; ++j)
            for (int i = 0; i <= s.dfx; ++i)
                if (i < s.dfx || s.lc) b.c[(size_t)j * (s.dfx + 1) + i] = co.next(s.p);
        if (!s.lc) b.c[(size_t)s.dfx] = 1;
        dzlift::trim(b);
    }
    pr.A = f[0];
    for (int j = 1; j < s.n; ++j) pr.A = dzlift::bivar_mul(pr.A, f[(size_t)j], s.p);
    for (const dzlift::Bivar &b : f) pr.F.push_back(dzlift::eval_y(b, s.alpha, s.p));
    return pr;
}

[[noreturn]] void fail(const std::string &what, const Shape &s) {
    fprintf(stderr, "fuzz_lift: %s\n  %s, generator %s: p = %lld, n = %d, dfx = %d, dfy = %d, seed = %llu, alpha = %lld\n",
            what.c_str(), s.written ? "written-out factors" : "generated problem", s.lc ? "lc" : "monic",
            (long long)s.p, s.n, s.dfx, s.dfy, (unsigned long long)s.seed, (long long)s.alpha);
    abort();
}

// One lifting the checks allow: it succeeds and its factors verify.
dzlift::LiftOutcome lift_one(const dzlift::Problem &pr, const dzlift::Plan &pl, bool quartic, const Shape &s) {
    double secs = 0;
    dzlift::LiftOutcome out = quartic ? dzlift::lift_quartic(pr, pl, secs) : dzlift::lift_cubic(pr, pl, secs);
    const std::string name = quartic ? "quartic" : "cubic";
    if (!out.ok) fail(name + " lifting failed: " + out.failure, s);
    const std::string v = dzlift::verify_factors(pr, out.factors);
    if (!v.empty()) fail(name + " factors do not verify: " + v, s);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Bytes in{data, size};
    const Shape s = read_shape(in);
    dzlift::Problem pr;
    if (s.written) {
        pr = written_problem(s, in);
    } else {
        // createProblem2 interpolates at n*dfx + 1 points and needs two factors at least.
        if (s.lc && (s.n < 2 || s.p <= (int64_t)s.n * s.dfx)) return 0;
        dzlift::seed_generator(s.seed);
        pr = dzlift::generate_problem(s.n, s.dfx, s.dfy, s.alpha, s.p, s.lc);
    }
    dzlift::Plan pl = dzlift::check_problem(pr);
    if (!pl.ok) return 0;
    std::vector<dzlift::LiftOutcome> runs;
    if (pl.quartic) runs.push_back(lift_one(pr, pl, true, s));
    if (pl.cubic) runs.push_back(lift_one(pr, pl, false, s));
    if (runs.size() == 2) {
        for (size_t j = 0; j < runs[0].factors.size(); ++j)
            if (!dzlift::same(runs[0].factors[j], runs[1].factors[j]))
                fail("the liftings disagree on factor " + std::to_string(j + 1), s);
    }
    return 0;
}
