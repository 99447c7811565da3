// bench_flint_poly_large.cpp: products, squares, division and gcds of dense polynomials at
// large degrees, timed against FLINT's nmod_poly in the same run (the two timed alternately,
// medians of the rounds), and the sweep that places the crossovers of the transform routes.
//
//   bench_flint_poly_large [table] [--ops=mul,sqr,div,gcd,gcdext] [--max=65536] [--csv=FILE]
//   bench_flint_poly_large sweep | sweep-div
//   bench_flint_poly_large engines
//
// table: one row per (operation, prime, degree) with ours, FLINT and the ratio ours/FLINT;
// division divides degree 2d by degree d; gcds take two random polynomials of degree d.
// sweep: the transform product and square against the column/Karatsuba routes around
// their crossovers (the shorter factor's length), and the column division against the
// Newton division (sweep-div), for the thresholds header.
// engines: the transform product of two polynomials of degree d on each engine forced
// (scalar, AVX2, and IFMA where the processor has it) against FLINT, in the same run.
#include <flint/nmod_poly.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dizida2.h"
#include "poly/hgcd.h"
#include "poly/newton_div.h"
#include "poly/ntt.h"

namespace {

typedef std::vector<int64_t> Vec;

const int64_t kPrimes[] = {9223372036854775783LL, 2147483647LL};
const char *kPrimeNames[] = {"2^63-25", "2^31-1"};
const int kDegrees[] = {8, 64, 256, 1024, 1025, 4096, 5000, 16384, 40000, 65536};

Vec random_poly(std::mt19937_64 &g, int d, int64_t p) {
    Vec A((size_t)d + 1);
    for (auto &x : A) x = (int64_t)(g() % (uint64_t)p);
    while (A[(size_t)d] == 0) A[(size_t)d] = (int64_t)(g() % (uint64_t)p);
    return A;
}

void to_flint(nmod_poly_t f, const Vec &A) {
    nmod_poly_fit_length(f, (slong)A.size());
    for (size_t i = 0; i < A.size(); i++) f->coeffs[i] = (mp_limb_t)A[i];
    f->length = (slong)A.size();
    _nmod_poly_normalise(f);
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per call of f, the median of rounds of enough calls to fill ~budget seconds.
struct Timer {
    std::vector<double> v;
    int reps = 1;
};
void time_round(Timer &t, const std::function<void()> &f) {
    const double t0 = now();
    for (int i = 0; i < t.reps; i++) f();
    t.v.push_back((now() - t0) / t.reps);
}
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times a and b alternately; returns their medians.
void race(const std::function<void()> &a, const std::function<void()> &b, double &ta, double &tb,
          double budget = 0.02, int rounds = 7) {
    Timer A, B;
    double t0 = now();
    a();
    const double one = now() - t0 + 1e-9;
    A.reps = B.reps = std::max(1, (int)(budget / one));
    for (int r = 0; r < rounds; r++) {
        time_round(A, a);
        time_round(B, b);
    }
    ta = median(A.v);
    tb = median(B.v);
}

const char *unit(double s, double &v) {
    if (s < 1e-3) {
        v = s * 1e6;
        return "us";
    }
    v = s * 1e3;
    return "ms";
}

std::string fmt(double s) {
    double v;
    const char *u = unit(s, v);
    char buf[32];
    snprintf(buf, sizeof buf, "%.3g %s", v, u);
    return buf;
}

// One table row: operation op at prime index pi, degree d.
void row(const std::string &op, int pi, int d, FILE *csv) {
    const int64_t p = kPrimes[pi];
    std::mt19937_64 g(1000 + d);
    const bool div = op == "div";
    const int dA = div ? 2 * d : d, dB = d;
    Vec A = random_poly(g, dA, p), B = random_poly(g, dB, p);
    const int m = std::max(dA, dB) + 1;
    Vec C((size_t)(dA + dB + 1)), X(A.size()), Y(B.size()), G((size_t)m), S((size_t)dB + 1), T((size_t)dA + 1),
        W((size_t)(m + dA + 1));
    nmod_poly_t fa, fb, fc, fd, fs, ft;
    nmod_poly_init(fa, (mp_limb_t)p);
    nmod_poly_init(fb, (mp_limb_t)p);
    nmod_poly_init(fc, (mp_limb_t)p);
    nmod_poly_init(fd, (mp_limb_t)p);
    nmod_poly_init(fs, (mp_limb_t)p);
    nmod_poly_init(ft, (mp_limb_t)p);
    to_flint(fa, A);
    to_flint(fb, B);
    std::function<void()> ours, theirs;
    if (op == "mul") {
        ours = [&] { polmul64s(A.data(), B.data(), C.data(), dA, dB, p); };
        theirs = [&] { nmod_poly_mul(fc, fa, fb); };
    } else if (op == "sqr") {
        ours = [&] { polsqr64s(A.data(), C.data(), dA, p); };
        theirs = [&] { nmod_poly_mul(fc, fa, fa); };
    } else if (div) {
        ours = [&] {
            memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
            poldiv64s(X.data(), B.data(), dA, dB, p);
        };
        theirs = [&] { nmod_poly_divrem(fc, fd, fa, fb); };
    } else if (op == "gcd") {
        ours = [&] {
            memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
            memcpy(Y.data(), B.data(), Y.size() * sizeof(int64_t));
            polgcd64s(X.data(), Y.data(), dA, dB, p);
        };
        theirs = [&] { nmod_poly_gcd(fc, fa, fb); };
    } else {
        ours = [&] {
            memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
            memcpy(Y.data(), B.data(), Y.size() * sizeof(int64_t));
            int dG, dS, dT;
            polgcdext64s(X.data(), Y.data(), dA, dB, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(), p);
        };
        theirs = [&] { nmod_poly_xgcd(fc, fs, ft, fa, fb); };
    }
    double to, tf;
    race(ours, theirs, to, tf);
    printf("| %-6s | %-7s | %6d | %10s | %10s | %5.2f |\n", op.c_str(), kPrimeNames[pi], d, fmt(to).c_str(),
           fmt(tf).c_str(), to / tf);
    fflush(stdout);
    if (csv) fprintf(csv, "%s,%s,%d,%.9g,%.9g\n", op.c_str(), kPrimeNames[pi], d, to, tf);
    nmod_poly_clear(fa);
    nmod_poly_clear(fb);
    nmod_poly_clear(fc);
    nmod_poly_clear(fd);
    nmod_poly_clear(fs);
    nmod_poly_clear(ft);
}

// The sweep: at each length, the public routine (whichever route it takes there) against
// the transform route called directly.
void sweep(bool products) {
    const int lens[] = {64, 96, 128, 160, 192, 256, 384, 512, 768, 1024, 1600, 2048};
    printf("| op  | prime   | length | polmul64s / polsqr64s | transform | ratio |\n|---|---|---|---|---|---|\n");
    for (int pi = 0; pi < 2 && products; pi++)
        for (int sq = 0; sq < 2; sq++)
            for (int n : lens) {
                const int64_t p = kPrimes[pi];
                std::mt19937_64 g(n);
                Vec A = random_poly(g, n - 1, p), B = random_poly(g, n - 1, p), C((size_t)2 * n);
                double ta, tb;
                if (sq)
                    race([&] { polsqr64s(A.data(), C.data(), n - 1, p); }, [&] { dz::ntt_sqr(A.data(), n, C.data(), p); },
                         ta, tb);
                else
                    race([&] { polmul64s(A.data(), B.data(), C.data(), n - 1, n - 1, p); },
                         [&] { dz::ntt_mul(A.data(), n, B.data(), n, C.data(), p); }, ta, tb);
                printf("| %s | %-7s | %6d | %10s | %10s | %5.2f |\n", sq ? "sqr" : "mul", kPrimeNames[pi], n,
                       fmt(ta).c_str(), fmt(tb).c_str(), ta / tb);
                fflush(stdout);
            }
    // Division of degree 2n - 2 by degree n - 1: poldiv64s against the Newton route.
    for (int pi = 0; pi < 2; pi++)
        for (int n : lens) {
            const int64_t p = kPrimes[pi];
            std::mt19937_64 g(n);
            Vec A = random_poly(g, 2 * n - 2, p), B = random_poly(g, n - 1, p), X(A.size());
            double ta, tb;
            race(
                [&] {
                    memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
                    poldiv64s(X.data(), B.data(), 2 * n - 2, n - 1, p);
                },
                [&] {
                    memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
                    dz::newton_divrem(X.data(), B.data(), 2 * n - 2, n - 1, p);
                },
                ta, tb);
            printf("| div | %-7s | %6d | %10s | %10s | %5.2f |\n", kPrimeNames[pi], n, fmt(ta).c_str(),
                   fmt(tb).c_str(), ta / tb);
            fflush(stdout);
        }
    // Gcds of two degree-n polynomials: the public routine against one half-gcd reduction
    // below degree n followed by the Euclidean loop (the route the crossover n would give).
    for (int ext = 0; ext < 2; ext++)
        for (int pi = 0; pi < 2; pi++)
            for (int n : {512, 1024, 1500, 2048, 3000, 4096, 6000, 8192, 12000, 16384}) {
                const int64_t p = kPrimes[pi];
                std::mt19937_64 g(n);
                Vec A = random_poly(g, n, p), B = random_poly(g, n - 1, p), X(A.size()), Y(B.size());
                Vec G((size_t)n + 1), S((size_t)n + 1), T((size_t)n + 1), W((size_t)(2 * n + 2));
                int dG, dS, dT;
                auto load = [&] {
                    memcpy(X.data(), A.data(), X.size() * sizeof(int64_t));
                    memcpy(Y.data(), B.data(), Y.size() * sizeof(int64_t));
                };
                double ta, tb;
                if (ext)
                    race(
                        [&] {
                            load();
                            polgcdext64s(X.data(), Y.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                                         W.data(), p);
                        },
                        [&] {
                            load();
                            dz::hgcd_gcdext(X.data(), Y.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                                            p, n - 1);
                        },
                        ta, tb, 0.05, 3);
                else
                    race(
                        [&] {
                            load();
                            polgcd64s(X.data(), Y.data(), n, n - 1, p);
                        },
                        [&] {
                            load();
                            dz::hgcd_gcd(X.data(), Y.data(), n, n - 1, p, n - 1);
                        },
                        ta, tb, 0.05, 3);
                printf("| %s | %-7s | %6d | %10s | %10s | %5.2f |\n", ext ? "gcdext" : "gcd", kPrimeNames[pi], n,
                       fmt(ta).c_str(), fmt(tb).c_str(), ta / tb);
                fflush(stdout);
            }
}

// The engines table: each transform engine forced, and FLINT, timed alternately.
void engine_table() {
    const bool ifma = dz::default_engine() == 1;
    printf("| prime   | degree | scalar | AVX2 | %sFLINT | scalar/FLINT | AVX2/FLINT | AVX2/scalar |\n"
           "|---|---|---|---|---|---|---|---|%s\n",
           ifma ? "IFMA | " : "", ifma ? "---|" : "");
    for (int pi = 0; pi < 2; pi++)
        for (int d : {1024, 4096, 16384, 65536}) {
            const int64_t p = kPrimes[pi];
            std::mt19937_64 g(2000 + d);
            Vec A = random_poly(g, d, p), B = random_poly(g, d, p), C((size_t)(2 * d + 1));
            nmod_poly_t fa, fb, fc;
            nmod_poly_init(fa, (mp_limb_t)p);
            nmod_poly_init(fb, (mp_limb_t)p);
            nmod_poly_init(fc, (mp_limb_t)p);
            to_flint(fa, A);
            to_flint(fb, B);
            auto eng = [&](int e) { return [&, e] { dz::ntt_mul_engine(A.data(), d + 1, B.data(), d + 1, C.data(), p, e); }; };
            double ts, tf, ta, tf2, ti = 0, tf3;
            race(eng(0), [&] { nmod_poly_mul(fc, fa, fb); }, ts, tf);
            race(eng(2), [&] { nmod_poly_mul(fc, fa, fb); }, ta, tf2);
            if (ifma) race(eng(1), [&] { nmod_poly_mul(fc, fa, fb); }, ti, tf3);
            tf = std::min(tf, tf2);
            printf("| %-7s | %6d | %10s | %10s | ", kPrimeNames[pi], d, fmt(ts).c_str(), fmt(ta).c_str());
            if (ifma) printf("%10s | ", fmt(ti).c_str());
            printf("%10s | %5.2f | %5.2f | %5.2f |\n", fmt(tf).c_str(), ts / tf, ta / tf, ta / ts);
            fflush(stdout);
            nmod_poly_clear(fa);
            nmod_poly_clear(fb);
            nmod_poly_clear(fc);
        }
}

} // namespace

int main(int argc, char **argv) {
    std::string ops = "mul,sqr,div,gcd,gcdext";
    int maxd = 65536;
    FILE *csv = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "sweep") || !strcmp(argv[i], "sweep-div")) {
            sweep(!strcmp(argv[i], "sweep"));
            return 0;
        }
        if (!strcmp(argv[i], "engines")) {
            engine_table();
            return 0;
        }
        if (!strncmp(argv[i], "--ops=", 6)) ops = argv[i] + 6;
        if (!strncmp(argv[i], "--max=", 6)) maxd = atoi(argv[i] + 6);
        if (!strncmp(argv[i], "--csv=", 6)) csv = fopen(argv[i] + 6, "w");
    }
    printf("| op | prime | degree | ours | FLINT | ours/FLINT |\n|---|---|---|---|---|---|\n");
    size_t s = 0;
    while (s <= ops.size()) {
        size_t e = ops.find(',', s);
        if (e == std::string::npos) e = ops.size();
        const std::string op = ops.substr(s, e - s);
        s = e + 1;
        for (int pi = 0; pi < 2; pi++)
            for (int d : kDegrees)
                if (d <= maxd) row(op, pi, d, csv);
    }
    if (csv) fclose(csv);
    return 0;
}
