// sweep_thresholds.cpp: measures the crossovers of src/internal/thresholds.h and rewrites
// them there, with the machine, the compiler and the date of the run under each section
// heading and one "// sweep:" line above each constant saying what the run found.
//
//   sweep_thresholds [--quick] [--only SECTION] [--write src/internal/thresholds.h]
//
// SECTION is one of dense (Karatsuba products), transform (transform products per engine,
// Newton division, half-gcd), lift (the lifting kernels), factor (univariate
// factorisation), bivar (the bivariate factorisation and the other route choices), threads
// (the threaded lifting). Without --write it prints what it finds. --quick takes three
// sweeps per value instead of seven, fewer candidates and shorter batches. A full run takes
// about three minutes on a 15-core EPYC, --quick under one.
//
// Every crossover is found the same way: at candidate lengths around the present value the
// route taken below the crossover and the route taken from it are timed alternately (the
// library's internal entry points, or the route forced), the best of a few batches each;
// the crossover is the first candidate from which the upper route wins there and at the
// next two. The value is the median of the sweeps. It replaces the present value only when
// it moves by more than an eighth (hysteresis) and a second measurement of the lengths in
// between, interleaved, confirms that the moved crossover takes the faster route there;
// otherwise the present value stays and the "// sweep:" line says why. Both routes give the
// same words, so only time is compared. Values of an engine this processor lacks are kept
// ("kept: engine not available on this machine"); values that are not crossovers or have
// no forced route are marked "fixed, not swept" with the reason.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "dizida2.h"
#include "factor/factor_internal.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "lift/kernels/products.h"
#include "poly/hgcd.h"
#include "poly/mul.h"
#include "poly/newton_div.h"
#include "poly/ntt.h"
#include "poly/ntt_avx2.h"
#include "poly/ntt_fixed.h"
#include "poly/ntt_ifma.h"

namespace t = dz::thresholds;

namespace {

const int64_t kWide = 9223372036854775783LL;  // 2^63 - 25
const int64_t kNarrow = 2147483647LL;         // 2^31 - 1
const int64_t kLift = 4611686018427387847LL;  // the lifting tool's default prime, near 2^62

bool quick = false;
int rounds() { return quick ? 3 : 7; }

double now_ns() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ns per call of f over one batch of at least 2 ms (1 ms quick), at least one call.
double batch(const std::function<void()> &f) {
    const double budget = quick ? 1e6 : 2e6, t0 = now_ns();
    int reps = 0;
    double el = 0;
    do {
        f();
        reps++;
        el = now_ns() - t0;
    } while (el < budget);
    return el / reps;
}

// The two routes timed alternately, the best of a few batches each.
void race(const std::function<void()> &lower, const std::function<void()> &upper, double &tl, double &tu) {
    tl = tu = 1e300;
    const int batches = quick ? 3 : 5;
    for (int b = 0; b < batches; b++) {
        tl = std::min(tl, batch(lower));
        tu = std::min(tu, batch(upper));
    }
}

std::vector<int64_t> residues(int n, int64_t p, uint64_t s) {
    std::vector<int64_t> v((size_t)std::max(n, 1));
    s = s * 0x9E3779B97F4A7C15ULL + 1;
    for (auto &x : v) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        x = (int64_t)((s >> 1) % (uint64_t)p);
    }
    return v;
}

// Candidates from v/span to v*span, `per` to the octave (geometric, rounded, distinct,
// at least lo), v itself among them.
std::vector<int> grid(int v, double span, int per, int lo = 2) {
    std::vector<int> c;
    const int k = (int)lround(log2(span) * per);
    for (int i = -k; i <= k; i++) {
        const int n = std::max(lo, (int)lround(v * pow(2.0, (double)i / per)));
        if (c.empty() || n > c.back()) c.push_back(n);
    }
    return c;
}

// One sweep: the lower and the upper route's times at each candidate (a candidate where
// `at` returns false is skipped: a route is not taken there).
typedef std::function<bool(int n, double &lower, double &upper)> Race;

struct Rows {
    std::vector<int> n;
    std::vector<double> ratio; // upper / lower
};

Rows sweep_once(const char *what, const std::vector<int> &cands, const Race &at) {
    Rows r;
    for (int n : cands) {
        double tl, tu;
        if (!at(n, tl, tu)) continue;
        r.n.push_back(n);
        r.ratio.push_back(tu / tl);
        fprintf(stderr, "  %-34s n = %8d  lower %12.0f ns  upper %12.0f ns  %.3f\n", what, n, tl, tu, tu / tl);
    }
    return r;
}

// The first candidate from which the upper route wins there and at the next two (or to the
// end); one beyond the last candidate when it never does.
int first_win(const Rows &r, int beyond) {
    for (size_t i = 0; i < r.n.size(); i++) {
        bool ok = true;
        for (size_t j = i; j < r.n.size() && j < i + 3; j++) ok = ok && r.ratio[j] < 1;
        if (ok) return r.n[i];
    }
    return beyond;
}

int median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string fmt_ratio(double x) {
    char b[16];
    snprintf(b, sizeof b, "%.2f", x);
    return b;
}

// The result for one constant: the value to write and the note of the "// sweep:" line.
struct Result {
    std::string name, value, note;
};

std::string str(int64_t v) { return std::to_string(v); }
std::string str_products(double v) {
    char b[32];
    snprintf(b, sizeof b, "%.1e", v);
    return b;
}

// Kept values and fixed ones.
Result kept(const char *name, int64_t v, const std::string &why) { return {name, str(v), "kept: " + why}; }
Result fixed(const char *name, const std::string &v, const std::string &why) {
    return {name, v, "fixed, not swept: " + why};
}

// The geometric mean over the lengths between the present value v and the found value c of
// the time of the route the found value takes there against the route the present value
// takes, interleaved, the median of `rounds` measurements at each length.
double confirm(const char *what, int v, int c, const Race &at) {
    const int lo = std::min(v, c), hi = std::max(v, c);
    std::vector<int> ns;
    for (int i = 0; i < 4; i++) ns.push_back(lo + (int)((int64_t)(hi - lo) * i / 4));
    double logsum = 0;
    int count = 0;
    for (int n : ns) {
        std::vector<double> q;
        for (int k = 0; k < rounds(); k++) {
            double tl, tu;
            if (!at(n, tl, tu)) break;
            // below v the present value takes the lower route; from c the found one the upper
            q.push_back(c < v ? tu / tl : tl / tu);
        }
        if (q.empty()) continue;
        std::sort(q.begin(), q.end());
        logsum += log(q[q.size() / 2]);
        count++;
        fprintf(stderr, "  confirm %-26s n = %8d  found/present %.3f\n", what, n, q[q.size() / 2]);
    }
    return count ? exp(logsum / count) : 1.0;
}

// A crossover swept around its present value v: the median of the sweeps, kept within an
// eighth of v, taken when confirm() finds it 3% faster at least.
Result crossover(const char *name, int v, const std::vector<int> &cs, const Race &at, const std::string &how) {
    std::vector<int> found;
    const int beyond = (int)lround(cs.back() * 1.1) + 1;
    double ratio_at_v = 0;
    for (int i = 0; i < rounds(); i++) {
        const Rows r = sweep_once(name, cs, at);
        found.push_back(first_win(r, beyond));
        for (size_t j = 0; j < r.n.size(); j++)
            if (r.n[j] == v) ratio_at_v += r.ratio[j] / rounds();
    }
    const int c = median(found);
    std::sort(found.begin(), found.end());
    std::string note = how + "; sweeps " + str(found.front()) + ".." + str(found.back()) + ", median " + str(c);
    if (ratio_at_v > 0) note += ", upper/lower " + fmt_ratio(ratio_at_v) + " at " + str(v);
    if (c >= beyond) note += " (no win in range)";
    if (std::abs(c - v) * 8 <= v) return {name, str(v), note + "; kept (within an eighth)"};
    const double q = confirm(name, v, c, at);
    if (q < 0.97) return {name, str(c), note + "; changed from " + str(v) + ", " + fmt_ratio(q) + " of its time between"};
    return {name, str(v), note + "; kept, the move gave " + fmt_ratio(q) + " of its time between"};
}

// ---- dense --------------------------------------------------------------------------------

Result kara(const char *name, int64_t p, bool square, int v) {
    const int hi = 2 * v + 2;
    const std::vector<int64_t> A = residues(hi + 1, p, 1), B = residues(hi + 1, p, 2);
    std::vector<int64_t> C(2 * (size_t)hi + 2);
    Race at = [&](int n, double &tl, double &tu) {
        auto f = [&](int cut) {
            return [&, cut] {
                if (square)
                    dz::sqr_dense_at(A.data(), C.data(), n - 1, p, cut);
                else
                    dz::mul_dense_at(A.data(), B.data(), C.data(), n - 1, n - 1, p, cut);
            };
        };
        race(f(n + 1), f(n), tl, tu);
        return true;
    };
    return crossover(name, v, grid(v, 2, quick ? 4 : 8, 8), at, "Karatsuba split at n against the schoolbook loops");
}

std::vector<Result> dense() {
    return {kara("kKaraMulWide", kWide, false, t::kKaraMulWide), kara("kKaraMulNarrow", kNarrow, false, t::kKaraMulNarrow),
            kara("kKaraSqrWide", kWide, true, t::kKaraSqrWide), kara("kKaraSqrNarrow", kNarrow, true, t::kKaraSqrNarrow)};
}

// ---- transform ----------------------------------------------------------------------------

const char *engine_name(int e) { return e == 1 ? "IFMA" : e == 2 ? "AVX2" : "scalar"; }
bool engine_present(int e) { return e == 0 || (e == 1 ? dz::ntt52::available() : dz::ntt30::available()); }

Result ntt(const char *name, int64_t p, bool square, int engine, int v) {
    if (!engine_present(engine)) return kept(name, v, "engine not available on this machine");
    const int hi = 2 * v + 2;
    const std::vector<int64_t> A = residues(hi + 1, p, 3), B = residues(hi + 1, p, 4);
    std::vector<int64_t> C(2 * (size_t)hi + 2);
    const int kara = dz::is_narrow(p) ? (square ? t::kKaraSqrNarrow : t::kKaraMulNarrow)
                                      : (square ? t::kKaraSqrWide : t::kKaraMulWide);
    Race at = [&](int n, double &tl, double &tu) {
        if (square)
            race([&] { dz::sqr_dense_at(A.data(), C.data(), n - 1, p, kara); },
                 [&] { dz::ntt_sqr_engine(A.data(), n, C.data(), p, engine); }, tl, tu);
        else
            race([&] { dz::mul_dense_at(A.data(), B.data(), C.data(), n - 1, n - 1, p, kara); },
                 [&] { dz::ntt_mul_engine(A.data(), n, B.data(), n, C.data(), p, engine); }, tl, tu);
        return true;
    };
    return crossover(name, v, grid(v, 2, quick ? 4 : 8, 16), at,
                     std::string(engine_name(engine)) + " engine forced against the Karatsuba route");
}

Result newton_div(const char *name, int64_t p, int v) {
    const int hi = 2 * v + 2;
    const std::vector<int64_t> A = residues(2 * hi, p, 5), B0 = residues(hi + 1, p, 6);
    std::vector<int64_t> X(2 * (size_t)hi), B(B0);
    Race at = [&](int n, double &tl, double &tu) {
        B[(size_t)n - 1] = B[(size_t)n - 1] == 0 ? 1 : B[(size_t)n - 1];
        auto load = [&] { memcpy(X.data(), A.data(), (size_t)(2 * n - 1) * sizeof(int64_t)); };
        race(
            [&] {
                load();
                dz::div_columns(X.data(), B.data(), 2 * n - 2, n - 1, p);
            },
            [&] {
                load();
                dz::newton_divrem(X.data(), B.data(), 2 * n - 2, n - 1, p);
            },
            tl, tu);
        return true;
    };
    return crossover(name, v, grid(v, 2, quick ? 4 : 8, 16), at,
                     "Newton division against the column division, degree 2n - 2 by n - 1");
}

// The Euclidean route at degree n is forced by an unnormalised top entry of A (degree n + 1
// declared, its top zero), which the half-gcd route is not taken for.
Result hgcd(const char *name, int64_t p, bool ext, int v) {
    const int hi = 2 * v + 2;
    const std::vector<int64_t> A0 = residues(hi + 2, p, 7), B0 = residues(hi + 1, p, 8);
    std::vector<int64_t> X(hi + 3), Y(hi + 2), G(hi + 3), S(hi + 3), T(hi + 3), W(2 * (size_t)hi + 8);
    Race at = [&](int n, double &tl, double &tu) {
        auto load = [&]() {
            memcpy(X.data(), A0.data(), (size_t)(n + 1) * sizeof(int64_t));
            memcpy(Y.data(), B0.data(), (size_t)n * sizeof(int64_t));
            if (X[(size_t)n] == 0) X[(size_t)n] = 1;
            if (Y[(size_t)n - 1] == 0) Y[(size_t)n - 1] = 1;
            X[(size_t)n + 1] = 0;
        };
        int dG, dS, dT;
        if (ext)
            race(
                [&] {
                    load();
                    polgcdext64s(X.data(), Y.data(), n + 1, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT,
                                 W.data(), p);
                },
                [&] {
                    load();
                    dz::hgcd_gcdext(X.data(), Y.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT, p,
                                    n - 1);
                },
                tl, tu);
        else
            race(
                [&] {
                    load();
                    polgcd64s(X.data(), Y.data(), n + 1, n - 1, p);
                },
                [&] {
                    load();
                    dz::hgcd_gcd(X.data(), Y.data(), n, n - 1, p, n - 1);
                },
                tl, tu);
        return true;
    };
    return crossover(name, v, grid(v, 2, quick ? 2 : 4, 64), at,
                     "one half-gcd reduction below n against the Euclidean loop");
}

std::vector<Result> transform() {
    std::vector<Result> r;
    const struct {
        const char *name;
        bool narrow, square;
        int engine, v;
    } rows[] = {
        {"kNttMulWide", false, false, 1, t::kNttMulWide},
        {"kNttMulNarrow", true, false, 1, t::kNttMulNarrow},
        {"kNttSqrWide", false, true, 1, t::kNttSqrWide},
        {"kNttSqrNarrow", true, true, 1, t::kNttSqrNarrow},
        {"kNttMulWideAvx2", false, false, 2, t::kNttMulWideAvx2},
        {"kNttMulNarrowAvx2", true, false, 2, t::kNttMulNarrowAvx2},
        {"kNttSqrWideAvx2", false, true, 2, t::kNttSqrWideAvx2},
        {"kNttSqrNarrowAvx2", true, true, 2, t::kNttSqrNarrowAvx2},
        {"kNttMulWideScalar", false, false, 0, t::kNttMulWideScalar},
        {"kNttMulNarrowScalar", true, false, 0, t::kNttMulNarrowScalar},
        {"kNttSqrWideScalar", false, true, 0, t::kNttSqrWideScalar},
        {"kNttSqrNarrowScalar", true, true, 0, t::kNttSqrNarrowScalar},
    };
    for (const auto &x : rows) r.push_back(ntt(x.name, x.narrow ? kNarrow : kWide, x.square, x.engine, x.v));
    // Newton division and the half-gcd take the products of polmul64s, on the processor's
    // engine: their values for the other engine are kept.
    const bool ifma = dz::ntt_vector_engine();
    const std::string other = "the products of these routes run on the processor's engine, which cannot be forced";
    if (ifma) {
        r.push_back(newton_div("kNewtonDivWide", kWide, t::kNewtonDivWide));
        r.push_back(newton_div("kNewtonDivNarrow", kNarrow, t::kNewtonDivNarrow));
        r.push_back(kept("kNewtonDivWideScalar", t::kNewtonDivWideScalar, other));
        r.push_back(kept("kNewtonDivNarrowScalar", t::kNewtonDivNarrowScalar, other));
        r.push_back(hgcd("kHgcdGcdWide", kWide, false, t::kHgcdGcdWide));
        r.push_back(hgcd("kHgcdGcdNarrow", kNarrow, false, t::kHgcdGcdNarrow));
        r.push_back(hgcd("kHgcdGcdExtWide", kWide, true, t::kHgcdGcdExtWide));
        r.push_back(hgcd("kHgcdGcdExtNarrow", kNarrow, true, t::kHgcdGcdExtNarrow));
        for (const char *n : {"kHgcdGcdWideScalar", "kHgcdGcdNarrowScalar", "kHgcdGcdExtWideScalar",
                              "kHgcdGcdExtNarrowScalar"}) {
            const int v = !strcmp(n, "kHgcdGcdWideScalar")     ? t::kHgcdGcdWideScalar
                          : !strcmp(n, "kHgcdGcdNarrowScalar") ? t::kHgcdGcdNarrowScalar
                          : !strcmp(n, "kHgcdGcdExtWideScalar") ? t::kHgcdGcdExtWideScalar
                                                                : t::kHgcdGcdExtNarrowScalar;
            r.push_back(kept(n, v, other));
        }
    } else {
        const std::string no = "engine not available on this machine";
        r.push_back(kept("kNewtonDivWide", t::kNewtonDivWide, no));
        r.push_back(kept("kNewtonDivNarrow", t::kNewtonDivNarrow, no));
        r.push_back(newton_div("kNewtonDivWideScalar", kWide, t::kNewtonDivWideScalar));
        r.push_back(newton_div("kNewtonDivNarrowScalar", kNarrow, t::kNewtonDivNarrowScalar));
        r.push_back(kept("kHgcdGcdWide", t::kHgcdGcdWide, no));
        r.push_back(kept("kHgcdGcdNarrow", t::kHgcdGcdNarrow, no));
        r.push_back(kept("kHgcdGcdExtWide", t::kHgcdGcdExtWide, no));
        r.push_back(kept("kHgcdGcdExtNarrow", t::kHgcdGcdExtNarrow, no));
        r.push_back(hgcd("kHgcdGcdWideScalar", kWide, false, t::kHgcdGcdWideScalar));
        r.push_back(hgcd("kHgcdGcdNarrowScalar", kNarrow, false, t::kHgcdGcdNarrowScalar));
        r.push_back(hgcd("kHgcdGcdExtWideScalar", kWide, true, t::kHgcdGcdExtWideScalar));
        r.push_back(hgcd("kHgcdGcdExtNarrowScalar", kNarrow, true, t::kHgcdGcdExtNarrowScalar));
    }
    r.push_back(fixed("kHgcdBase", str(t::kHgcdBase),
                      "the recursion's base has no forced route outside src/poly/hgcd.cpp; set with the half-gcd"));
    return r;
}

// ---- lift ---------------------------------------------------------------------------------

// Four terms of h words against h words (one block): the block splits at h or not.
Result sum_min() {
    const int v = t::kKaraSumMin, hi = 2 * v + 2;
    const Reciprocal1 r = recip1(kLift);
    const std::vector<int64_t> A = residues(4 * hi, kLift, 9), B = residues(4 * hi, kLift, 10);
    std::vector<int64_t> C(2 * (size_t)hi + 2);
    Race at = [&](int h, double &tl, double &tu) {
        dz::ProductTerm T[4];
        for (int i = 0; i < 4; i++) T[i] = {A.data() + i * h, B.data() + i * h, h - 1, h - 1};
        auto f = [&](int cut) {
            return [&, cut] { dz::product_sum_acc_at(T, 4, C.data(), 2 * h - 2, kLift, r, cut, 1); };
        };
        race(f(h + 1), f(h), tl, tu);
        return true;
    };
    return crossover("kKaraSumMin", v, grid(v, 2, quick ? 4 : 8, 6), at, "four terms of h by h words, split at h or not");
}

// Four terms of h words against rows of 4h words: the Karatsuba sums or the direct ones.
Result sum_terms(int kmin) {
    const int v = t::kKaraSumTerms, hi = 2 * v + 2;
    const Reciprocal1 r = recip1(kLift);
    const std::vector<int64_t> A = residues(4 * hi, kLift, 11), B = residues(16 * hi, kLift, 12);
    std::vector<int64_t> C(5 * (size_t)hi + 2);
    Race at = [&](int h, double &tl, double &tu) {
        dz::ProductTerm T[4];
        for (int i = 0; i < 4; i++) T[i] = {A.data() + i * h, B.data() + i * 4 * h, h - 1, 4 * h - 1};
        auto f = [&](int route) {
            return [&, route] { dz::product_sum_acc_at(T, 4, C.data(), 5 * h - 2, kLift, r, kmin, route); };
        };
        race(f(1 << 30), f(h), tl, tu);
        return true;
    };
    return crossover("kKaraSumTerms", v, grid(v, 2, quick ? 4 : 8, 6), at,
                     "four terms of h by 4h words, the Karatsuba sums or the direct ones");
}

std::vector<Result> lift() {
    std::vector<Result> r;
    r.push_back(sum_min());
    r.push_back(sum_terms(t::kKaraSumMin));
    r.push_back(kept("kCubicWholeProduct", t::kCubicWholeProduct,
                     "the tree products of the cubic lifting have no forced route outside src/cubic; the value the "
                     "whole products were introduced with"));
    r.push_back(fixed("kCubicShiftBlock", str(t::kCubicShiftBlock),
                      "a workspace bound (shift_y_itch reserves 32*(dy + 1) words)"));
    const std::string ifma = "the IFMA kernels of the cubic lifting have no forced route outside src/cubic; "
                             "measured with bench_flint_cubic";
    for (auto [name, v] : {std::pair<const char *, int64_t>{"kCubicWholeProductIfma", t::kCubicWholeProductIfma},
                           {"kCubicInterpIfmaTerms", t::kCubicInterpIfmaTerms},
                           {"kCubicTreeIfmaTerms", t::kCubicTreeIfmaTerms},
                           {"kCubicProductIfmaTerms", t::kCubicProductIfmaTerms},
                           {"kCubicEvalIfmaTerms", t::kCubicEvalIfmaTerms},
                           {"kCubicEvalBlockTerms", t::kCubicEvalBlockTerms}})
        r.push_back(kept(name, v, ifma));
    return r;
}

// ---- factor -------------------------------------------------------------------------------

using dz::factor::ModF;

// A random monic f of degree n.
std::vector<int64_t> monic(int n, int64_t p, uint64_t s) {
    std::vector<int64_t> f = residues(n + 1, p, s);
    f[(size_t)n] = 1;
    return f;
}

// Sets up M (initialised on f) for the route asked, as ModF::init does for its own: 0 the
// division, 1 the table of x^(n+i) mod f, 2 the Newton reduction with polmul64s, 3 the
// Newton reduction with the cyclic products. False when the route cannot be taken.
bool force(ModF &M, int route) {
    const int n = M.n;
    const int64_t p = M.p;
    M.matrix = M.newton = M.cyclic = false;
    M.cp1.reset();
    M.cp2.reset();
    if (route == 1) {
        if (n < 2) return false;
        M.RT.reset((int64_t)n * (n - 1));
        std::vector<int64_t> row((size_t)n);
        for (int i = 0; i < n; i++) row[(size_t)i] = dz::neg_mod(M.f[i], p);
        for (int i = 0; i < n - 1; i++) {
            for (int j = 0; j < n; j++) M.RT[(int64_t)j * (n - 1) + i] = row[(size_t)j];
            M.mulx(row.data());
        }
        M.matrix = true;
        return true;
    }
    if (route == 0) return true;
    M.frev.reset(n + 1);
    for (int i = 0; i <= n; i++) M.frev[i] = M.f[n - i];
    M.finv.reset(n);
    dz::series_inverse(M.frev.a, n + 1, M.finv.a, n - 1, p);
    M.w2.reset(2 * (int64_t)n + 2);
    M.newton = true;
    if (route == 2) return true;
    int64_t N1 = 16, N2 = 16;
    while (N1 < 2 * (int64_t)n - 1) N1 *= 2;
    while (N2 < (int64_t)n + 1) N2 *= 2;
    if (!(2 * (int64_t)n - 1 > N1 / 2 + N1 / 32 && dz::CyclicProducts::usable(p, N1) &&
          dz::CyclicProducts::usable(p, N2)))
        return false;
    M.cp1.reset(new dz::CyclicProducts(p, N1));
    M.cp2.reset(new dz::CyclicProducts(p, N2));
    M.FinvT.reset(M.cp1->words());
    M.FT.reset(M.cp2->words());
    M.cp1->transform(M.finv.a, dz::trim_degree(M.finv.a, n - 2) + 1, reinterpret_cast<uint64_t *>(M.FinvT.a));
    M.cp2->transform(M.f, n + 1, reinterpret_cast<uint64_t *>(M.FT.a));
    M.cyclic = true;
    return true;
}

// Products modulo a random monic f of degree n (two primes of the kind, summed), the lower
// route against the upper one at each n (route numbers of force(); a route of -1 skips n).
Result modf_route(const char *name, bool narrow, const std::function<int(int)> &lower,
                  const std::function<int(int)> &upper, int v, const std::vector<int> &cands, bool max_value,
                  const std::string &how) {
    const int64_t ps[2] = {narrow ? kNarrow : kWide, narrow ? 1000003 : 4611686018427387847LL};
    Race at = [&](int n, double &tl, double &tu) {
        tl = tu = 0;
        if (lower(n) < 0 || upper(n) < 0) return false;
        for (int64_t p : ps) {
            const std::vector<int64_t> f = monic(n, p, 13 + n), a = residues(n, p, 14), b = residues(n, p, 15);
            std::vector<int64_t> c((size_t)n);
            ModF L, U;
            L.init(f.data(), n, p);
            U.init(f.data(), n, p);
            if (!force(L, lower(n)) || !force(U, upper(n))) return false;
            double l, u;
            race([&] { L.mul(a.data(), b.data(), c.data()); }, [&] { U.mul(a.data(), b.data(), c.data()); }, l, u);
            tl += l;
            tu += u;
        }
        return true;
    };
    if (!max_value) return crossover(name, v, cands, at, how);
    // The table is taken up to v: its crossover is v + 1, the upper route the division.
    Result r = crossover(name, v + 1, cands, at, how);
    r.value = str(atoi(r.value.c_str()) - 1);
    return r;
}

// Whether the cyclic products apply at degree n modulo p (ModF::init's test).
bool cyclic_applies(int n, int64_t p) {
    int64_t N1 = 16, N2 = 16;
    while (N1 < 2 * (int64_t)n - 1) N1 *= 2;
    while (N2 < (int64_t)n + 1) N2 *= 2;
    return 2 * (int64_t)n - 1 > N1 / 2 + N1 / 32 && dz::CyclicProducts::usable(p, N1) && dz::CyclicProducts::usable(p, N2);
}

// The Newton reduction as the library takes it at n (the cyclic products from their present
// crossover on, where they apply; from any n when that crossover is not above the Newton
// one, as the two then start together) against the division; the cyclic products against
// the plain Newton reduction, from the Newton crossover on (below it the library does not
// take them, whatever their crossover).
Result factor_newton(const char *name, bool narrow, int v, int cyc) {
    const int64_t p = narrow ? kNarrow : kWide;
    const bool vec = dz::ntt_vector_engine();
    if (cyc <= v) cyc = 0;
    auto upper = [=](int n) { return vec && n >= cyc && cyclic_applies(n, p) ? 3 : 2; };
    return modf_route(name, narrow, [](int) { return 0; }, upper, v, grid(v, 2, quick ? 4 : 8, 4), false,
                      "products mod f, the Newton reduction (" +
                          (cyc == 0 ? std::string("with the cyclic products") : "cyclic from " + str(cyc)) +
                          ") against the division");
}

Result factor_cyclic(const char *name, bool narrow, int v, int newton) {
    const int64_t p = narrow ? kNarrow : kWide;
    std::vector<int> cands;
    for (int n : grid(v, 2, quick ? 4 : 8))
        if (n >= newton && cyclic_applies(n, p)) cands.push_back(n);
    Result r = modf_route(name, narrow, [](int) { return 2; }, [](int) { return 3; }, v, cands, false,
                          "products mod f, the cyclic products against the plain Newton reduction, from " +
                              str(newton) + " (the Newton crossover) on");
    if (!cands.empty() && r.value == str(cands.front()) && cands.front() < v)
        r.note += " (the cyclic products may win below " + str(cands.front()) + ": only the Newton crossover moves them)";
    return r;
}

// The distinct-degree factorisation of random monic polynomials of degree n (four primes,
// two inputs each, summed): the walk (ddf below kFactorBsgsMin) against the baby steps and
// giant steps (ddf_bsgs). The walk has no entry point of its own, so only lengths below the
// present value are reachable.
Result bsgs() {
    const int v = t::kFactorBsgsMin;
    const int64_t ps[4] = {1000003, kNarrow, kLift, kWide};
    Race at = [&](int n, double &tl, double &tu) {
        if (n >= v) return false;
        tl = tu = 0;
        for (int64_t p : ps)
            for (int s = 0; s < 2; s++) {
                const std::vector<int64_t> f = monic(n, p, 100 * s + n);
                double l, u;
                race(
                    [&] {
                        dz::factor::FactorList L(n + 1);
                        dz::factor::ddf(f.data(), n, L, p, nullptr);
                    },
                    [&] {
                        dz::factor::FactorList L(n + 1);
                        ModF M;
                        M.init(f.data(), n, p);
                        dz::factor::Buf h(n);
                        M.x_pow((uint64_t)p, h.a);
                        dz::factor::ddf_bsgs(f.data(), n, h.a, &L, p);
                    },
                    l, u);
                tl += l;
                tu += u;
            }
        return true;
    };
    std::vector<int> cands = grid(v, 2, quick ? 4 : 8, 8);
    std::vector<int> below;
    for (int n : cands)
        if (n < v) below.push_back(n);
    // From the first candidate below v from which the giant steps win to v (three in a row
    // or all the remaining ones); v itself when they do not win just below it.
    std::vector<int> found;
    for (int i = 0; i < rounds(); i++) {
        const Rows r = sweep_once("kFactorBsgsMin", below, at);
        int c = v;
        for (size_t j = r.n.size(); j-- > 0;) {
            if (r.ratio[j] >= 1) break;
            c = r.n[j];
        }
        found.push_back(c);
    }
    const int c = median(found);
    std::sort(found.begin(), found.end());
    std::string note = "the walk against the giant steps, below " + str(v) + " only (the walk has no forced route "
                       "above); sweeps " + str(found.front()) + ".." + str(found.back()) + ", median " + str(c);
    if (std::abs(c - v) * 8 <= v) return {"kFactorBsgsMin", str(v), note + "; kept"};
    const double q = confirm("kFactorBsgsMin", v, c, at);
    if (q < 0.97) return {"kFactorBsgsMin", str(c), note + "; changed from " + str(v) + ", " + fmt_ratio(q) + " between"};
    return {"kFactorBsgsMin", str(v), note + "; kept, the move gave " + fmt_ratio(q) + " between"};
}

std::vector<Result> factor() {
    std::vector<Result> r;
    const bool ifma = dz::ntt_vector_engine();
    const int per = quick ? 4 : 8;
    int newton_wide = t::kFactorNewtonWide;
    if (ifma) {
        r.push_back(factor_newton("kFactorNewtonWide", false, t::kFactorNewtonWide, t::kFactorCyclicWide));
        newton_wide = atoi(r.back().value.c_str());
        r.push_back(kept("kFactorNewtonWideScalar", t::kFactorNewtonWideScalar,
                         "the products of the Newton reduction run on the processor's engine, which cannot be forced"));
    } else {
        r.push_back(kept("kFactorNewtonWide", t::kFactorNewtonWide, "engine not available on this machine"));
        r.push_back(factor_newton("kFactorNewtonWideScalar", false, t::kFactorNewtonWideScalar, 1 << 30));
    }
    r.push_back(factor_newton("kFactorNewtonNarrow", true, t::kFactorNewtonNarrow, ifma ? t::kFactorCyclicNarrow : 1 << 30));
    const int newton_narrow = atoi(r.back().value.c_str());
    if (ifma) {
        // from the Newton crossovers just found (a cyclic crossover below them is not taken)
        r.push_back(factor_cyclic("kFactorCyclicWide", false, t::kFactorCyclicWide, newton_wide));
        r.push_back(factor_cyclic("kFactorCyclicNarrow", true, t::kFactorCyclicNarrow, newton_narrow));
    } else {
        r.push_back(kept("kFactorCyclicWide", t::kFactorCyclicWide, "engine not available on this machine"));
        r.push_back(kept("kFactorCyclicNarrow", t::kFactorCyclicNarrow, "engine not available on this machine"));
    }
    r.push_back(modf_route("kFactorMatrixMax", false, [](int) { return 1; }, [](int) { return 0; }, t::kFactorMatrixMax,
                           grid(t::kFactorMatrixMax + 1, 2, per, 3), true,
                           "products mod f (wide moduli), the division against the table of x^(n+i) mod f"));
    r.push_back(bsgs());
    r.push_back(kept("kFactorChainMin", t::kFactorChainMin,
                     "the equal-degree splitting has no forced route outside src/factor/edf.cpp"));
    return r;
}

// ---- bivar --------------------------------------------------------------------------------

std::vector<Result> bivar() {
    const std::string bf = "measured with bench_factor_bivar; the sweep makes no bivariate problems yet";
    return {
        kept("kBfTreeFrom", t::kBfTreeFrom, bf),
        kept("kBfTreeFactors", t::kBfTreeFactors, bf),
        kept("kBfSeriesBlockSteps", t::kBfSeriesBlockSteps, bf),
        kept("kBfSeriesBlockWords", t::kBfSeriesBlockWords, bf),
        kept("kBfDivPointsMin", t::kBfDivPointsMin, bf),
        fixed("kAutoCubicWords", "(int64_t)1 << 26", "a memory limit, not a crossover"),
        kept("kAutoCubicMinDy", t::kAutoCubicMinDy, "part of the fit below (bench_flint_lift rows)"),
        fixed("kAutoCubicFit0", "-0.914", "a fit of the measured ratio series/cubic over createProblem2 problems"),
        fixed("kAutoCubicFitN", "0.288", "the same fit"),
        fixed("kAutoCubicFitDfx", "0.130", "the same fit"),
        fixed("kAutoCubicFitDy", "1.184", "the same fit"),
        fixed("kAutoCubicFitDz", "0.829", "the same fit"),
        fixed("kAutoCubicGain", "1.1", "the gain the fit must predict"),
        kept("kRootsSearchAllMax", t::kRootsSearchAllMax, "the root search has no forced route outside src/safe/roots.cpp"),
        kept("kRootsSearchAllPerDegree", t::kRootsSearchAllPerDegree, "the same"),
        kept("kFactorPowPlainBits", t::kFactorPowPlainBits, "windows of the powers modulo f, not a crossover of lengths"),
        kept("kFactorPowWindow4Bits", t::kFactorPowWindow4Bits, "the same"),
        fixed("kLiftShiftBlock", str(t::kLiftShiftBlock), "a workspace bound (shift_y_itch reserves 32*(dy + 1) words)"),
    };
}

// ---- threads ------------------------------------------------------------------------------

// The products threads_for estimates for n factors of degrees (d, d).
double cubic_products(int n, int d) {
    const int dx = n * d, dy = n * d;
    const double pts = (double)(dz::cubic_points_degree(dx) + 1), steps = (double)dy + 1;
    return pts * ((double)n * steps * steps / 2 + pts * steps);
}

// HenselLiftCubicThreads on one thread against two, on createProblem problems of four
// factors of degrees (d, d): two threads are taken from 2*kCubicProductsPerThread products
// on, so the crossover of the products halved is the value.
Result products_per_thread() {
    const int n = 4;
    const double v = t::kCubicProductsPerThread;
    std::vector<int> ds;
    for (int d = 8; d <= 64; d += d < 16 ? 2 : d < 40 ? 4 : 8) ds.push_back(d);
    // teams(d, a, b): the lifting at (4, d, d) on a threads against b threads
    auto teams = [&](int d, int ta, int tb, double &tl, double &tu) {
        const int dfx = d, dfy = d, dx = n * dfx, dy = n * dfy;
        std::vector<int64_t> A((size_t)(dx + 1) * (dy + 1)), F((size_t)n * (dfx + 1));
        const int64_t alpha = 1234567891011LL;
        // the generator state is advanced until the images are coprime
        for (uint64_t s = 12345;; s += 2) {
            seed = s;
            mult = 0x5851F42D4C957F2BULL;
            createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, kLift);
            std::vector<int64_t> Q((size_t)dfx * n * (n - 1) / 2 + n), W((size_t)(4LL * n * dfx + dfx + 5));
            if (MultiEEA(F.data(), dfx, n, Q.data(), W.data(), kLift) == 0) break;
        }
        std::vector<int64_t> W((size_t)allocateSpaceCubic(n, dx, dy, dfx)), L((size_t)n * 2 * (dx + 1) * (dy + 1));
        std::vector<int64_t> Lx((size_t)n * (dy + 1)), Ly((size_t)n);
        auto run = [&](int threads) {
            return [&, threads] {
                std::fill(L.begin(), L.end(), 0);
                dz::hensel_lift_cubic_threads(A.data(), dx, dy, Lx.data(), Ly.data(), F.data(), n, dfx, L.data(), alpha,
                                              W.data(), (uint64_t)kLift, threads, false, nullptr);
            };
        };
        race(run(ta), run(tb), tl, tu);
    };
    Race at = [&](int d, double &tl, double &tu) {
        teams(d, 1, 2, tl, tu);
        return true;
    };
    std::vector<int> found;
    for (int i = 0; i < rounds(); i++) found.push_back(first_win(sweep_once("kCubicProductsPerThread (d)", ds, at), 1000));
    const int d = median(found);
    std::sort(found.begin(), found.end());
    // the problem size from which the present value takes two threads
    int vd = ds.back();
    for (int x : ds)
        if (cubic_products(n, x) / 2 >= v) {
            vd = x;
            break;
        }
    std::string note = "one thread against two at (4, d, d), p = 2^62 - 57; two win from d = " + str(found.front()) +
                       ".." + str(found.back()) + ", median " + str(d);
    if (d >= 1000) return {"kCubicProductsPerThread", str_products(v), note + " (none in range); kept"};
    // two significant digits
    const double c0 = cubic_products(n, d) / 2, e = pow(10.0, floor(log10(c0)) - 1), c = round(c0 / e) * e;
    note += ", " + str_products(2 * c) + " products (the present value takes two from d = " + str(vd) + ")";
    const size_t iv = std::find(ds.begin(), ds.end(), vd) - ds.begin(), id = std::find(ds.begin(), ds.end(), d) - ds.begin();
    if ((iv > id ? iv - id : id - iv) <= 1) return {"kCubicProductsPerThread", str_products(v), note + "; kept"};
    // The threads threads_for gives with a value w when 8 are asked (15 or more usable cores).
    auto team = [&](int x, double w) {
        const double pts = (double)(dz::cubic_points_degree(n * x) + 1), pr = cubic_products(n, x);
        if (pr < t::kCubicThreadsMinProducts) return 1;
        int k = 8;
        k = std::min(k, (int)(pts / t::kCubicPointsPerThread));
        if (k > pr / w) k = pr / w < 1 ? 1 : (int)(pr / w);
        return std::max(k, 1);
    };
    Race moved = [&](int x, double &tl, double &tu) {
        teams(x, team(x, v), team(x, c), tl, tu);
        return true;
    };
    // the teams the two values give, from the smaller crossover to twice the larger
    // (confirm's found/present is upper/lower when its second length is the smaller)
    const double q = confirm("kCubicProductsPerThread", 2 * std::max(vd, d), std::min(vd, d), moved);
    if (q < 0.97)
        return {"kCubicProductsPerThread", str_products(c),
                note + "; changed from " + str_products(v) + ", " + fmt_ratio(q) + " of its time between"};
    return {"kCubicProductsPerThread", str_products(v), note + "; kept, the move gave " + fmt_ratio(q) + " between"};
}

std::vector<Result> threads() {
    std::vector<Result> r;
    const std::string spin = "the barrier's waiting (latency against a core kept busy), not a crossover of sizes";
    r.push_back(fixed("kTeamSpins", str(t::kTeamSpins), spin));
    r.push_back(fixed("kTeamYields", str(t::kTeamYields), spin));
    r.push_back(fixed("kTeamNapMicroseconds", str(t::kTeamNapMicroseconds), spin));
    r.push_back(fixed("kCubicThreadsMinProducts", str_products(t::kCubicThreadsMinProducts),
                      "below 2*kCubicProductsPerThread one thread is taken anyway; a floor for other estimates"));
    r.push_back(kept("kCubicPointsPerThread", t::kCubicPointsPerThread,
                     "binds only for few points and much work per point, which createProblem problems do not make"));
    r.push_back(products_per_thread());
    const std::string grain = "items a thread claims at once, set with the threaded lifting's phases";
    r.push_back(fixed("kCubicPairGrain", str(t::kCubicPairGrain), grain));
    r.push_back(fixed("kCubicPointGrain", str(t::kCubicPointGrain), grain));
    r.push_back(fixed("kCubicColumnGrain", str(t::kCubicColumnGrain), grain));
    r.push_back(fixed("kCubicInterpRows", str(t::kCubicInterpRows), grain));
    r.push_back(fixed("kCubicSolveRows", str(t::kCubicSolveRows), grain));
    r.push_back(fixed("kCubicThreadInterpRows", str(t::kCubicThreadInterpRows), grain));
    r.push_back(fixed("kCubicSolveMatrixWords", "16.0 * 1024 * 1024", "a memory limit, not a crossover"));
    const std::string serial = "measured with a driver of whole liftings, per factor against Dionvar; no forced "
                               "route in the sweep yet";
    r.push_back(fixed("kCubicSerialSolveWordsTwo", "0", serial));
    r.push_back(fixed("kCubicSerialSolveWords", "131072.0", serial));
    r.push_back(fixed("kCubicSerialSolveWordsLc", "262144.0", serial));
    return r;
}

// ---- bivariate factorisation: recombination and the lifting by points ----------------------

std::vector<Result> bfrecomb() {
    const std::string bf = "measured with bench_factor_bivar; the sweep makes no bivariate problems yet";
    return {kept("kRecombKroneckerWeightNarrow", t::kRecombKroneckerWeightNarrow, bf),
            kept("kRecombKroneckerWeight", t::kRecombKroneckerWeight, bf)};
}

std::vector<Result> bflift() {
    const std::string bf = "measured with bench_factor_bivar; the sweep makes no bivariate problems yet";
    return {fixed("kPointsCostNarrow", "1.2", "a weight of the cost model fitted to forced-route liftings; " + bf),
            fixed("kPointsCostWide", "1.4", "the same fit"),
            fixed("kPointsMaxWords", "16.0 * 1024 * 1024", "a memory limit, not a crossover"),
            kept("kPointsBlock", t::kPointsBlock, bf)};
}

// ---- writing ------------------------------------------------------------------------------

std::string first_line(const char *path, const char *key) {
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, strlen(key), key) == 0) {
            const size_t c = line.find(':');
            size_t b = c == std::string::npos ? 0 : c + 1;
            while (b < line.size() && line[b] == ' ') b++;
            return line.substr(b);
        }
    return "unknown";
}

std::string compiler() {
#if defined(__clang__)
    return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
    return std::string("gcc ") + __VERSION__;
#else
    return "unknown";
#endif
}

std::string provenance() {
    char date[32];
    const time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", gmtime(&now));
    std::ostringstream o;
    o << "// Written by bench/sweep_thresholds" << (quick ? " --quick" : "") << ":\n"
      << "//   machine:  " << first_line("/proc/cpuinfo", "model name") << "\n"
      << "//   compiler: " << compiler() << "\n"
      << "//   date:     " << date << "\n";
    return o.str();
}

// Lines of text (each with its newline).
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    size_t a = 0;
    while (a < text.size()) {
        size_t b = text.find('\n', a);
        if (b == std::string::npos) b = text.size() - 1;
        v.push_back(text.substr(a, b + 1 - a));
        a = b + 1;
    }
    return v;
}

// Wraps a note into "// sweep: ..." comment lines of at most 100 columns.
std::vector<std::string> note_lines(const std::string &note) {
    std::vector<std::string> out;
    std::string cur = "// sweep:";
    std::istringstream in(note);
    std::string w;
    while (in >> w) {
        if (cur.size() + 1 + w.size() > 100) {
            out.push_back(cur + "\n");
            cur = "//       ";
        }
        cur += " " + w;
    }
    out.push_back(cur + "\n");
    return out;
}

// Rewrites, in the section whose heading starts with `heading`, the provenance block after
// the heading and, for each result, the value of its constant and the "// sweep:" lines
// above it. False when the heading or a constant is missing.
bool rewrite(std::vector<std::string> &L, const std::string &heading, const std::vector<Result> &rs) {
    size_t h = 0;
    while (h < L.size() && L[h].compare(0, heading.size(), heading) != 0) h++;
    if (h == L.size()) {
        fprintf(stderr, "missing section: %s\n", heading.c_str());
        return false;
    }
    // the provenance block: "// Written by bench/sweep_thresholds" and the three lines after
    if (h + 1 < L.size() && L[h + 1].rfind("// Written by bench/sweep_thresholds", 0) == 0)
        L.erase(L.begin() + (long)h + 1, L.begin() + (long)h + 5);
    const std::vector<std::string> prov = lines_of(provenance());
    L.insert(L.begin() + (long)h + 1, prov.begin(), prov.end());
    size_t end = h + 1;
    while (end < L.size() && L[end].rfind("// ---- ", 0) != 0 && L[end].rfind("}  // namespace", 0) != 0) end++;
    bool ok = true;
    for (const Result &r : rs) {
        size_t i = h + 1;
        for (; i < end; i++) {
            const size_t k = L[i].find(" " + r.name + " = ");
            if (L[i].rfind("constexpr ", 0) == 0 && k != std::string::npos) break;
        }
        if (i == end) {
            fprintf(stderr, "missing constant %s in %s\n", r.name.c_str(), heading.c_str());
            ok = false;
            continue;
        }
        const size_t eq = L[i].find(" = ") + 3;
        L[i] = L[i].substr(0, eq) + r.value + ";\n";
        // the "// sweep:" block above the constant, with its continuation lines
        size_t top = i;
        while (top > h + 1 && L[top - 1].rfind("//        ", 0) == 0) top--;
        if (top > h + 1 && L[top - 1].rfind("// sweep:", 0) == 0)
            top--;
        else
            top = i;
        const std::vector<std::string> nl = note_lines(r.note);
        L.erase(L.begin() + (long)top, L.begin() + (long)i);
        L.insert(L.begin() + (long)top, nl.begin(), nl.end());
        end += nl.size() - (i - top);
    }
    return ok;
}

struct Section {
    const char *key, *heading;
    std::vector<Result> (*run)();
};

} // namespace

int main(int argc, char **argv) {
    const char *out = nullptr, *only = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--write") && i + 1 < argc)
            out = argv[++i];
        else if (!strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!strcmp(argv[i], "--quick"))
            quick = true;
        else {
            fprintf(stderr, "usage: sweep_thresholds [--quick] [--only dense|transform|lift|factor|bivar|threads|bfrecomb|bflift] "
                            "[--write src/internal/thresholds.h]\n");
            return 2;
        }
    }
    const Section sections[] = {
        {"dense", "// ---- Products and division of dense univariate polynomials", dense},
        {"transform", "// ---- Transform products, Newton division, half-gcd", transform},
        {"lift", "// ---- Lifting kernels, interpolation and tree products", lift},
        {"factor", "// ---- Univariate factorisation", factor},
        {"bivar", "// ---- Bivariate factorisation, lifting roads and other route choices", bivar},
        {"threads", "// ---- Threaded lifting", threads},
        {"bfrecomb", "// ---- Bivariate factorisation recombination", bfrecomb},
        {"bflift", "// ---- Bivariate factorisation lifting", bflift},
    };
    bool known = only == nullptr;
    for (const Section &s : sections) known = known || !strcmp(only, s.key);
    if (!known) {
        fprintf(stderr, "unknown section %s\n", only);
        return 2;
    }
    std::vector<std::string> L;
    if (out) {
        std::ifstream in(out);
        std::stringstream all;
        all << in.rdbuf();
        L = lines_of(all.str());
        if (L.empty()) {
            fprintf(stderr, "%s: cannot read\n", out);
            return 1;
        }
    }
    bool ok = true;
    for (const Section &s : sections) {
        if (only && strcmp(only, s.key)) continue;
        const double t0 = now_ns();
        fprintf(stderr, "== %s\n", s.key);
        const std::vector<Result> rs = s.run();
        printf("%s (%.0f s)\n", s.heading + 8, (now_ns() - t0) * 1e-9);
        for (const Result &r : rs) printf("  %-26s = %-12s %s\n", r.name.c_str(), r.value.c_str(), r.note.c_str());
        fflush(stdout);
        if (out) ok = rewrite(L, s.heading, rs) && ok;
    }
    if (!out) return 0;
    std::ofstream f(out);
    for (const std::string &l : L) f << l;
    return ok ? 0 : 1;
}
