// sweep_thresholds.cpp: measures the crossovers of the products (Karatsuba against the
// schoolbook loops, for products and squares, narrow and wide moduli) and of the Karatsuba
// sums of the lifting kernels, and writes them into the two sections of
// src/internal/thresholds.h that hold them, with the machine, the compiler and the date of
// the run. The other sections of the file are left as they are.
//
//   sweep_thresholds                 prints the values it finds
//   sweep_thresholds --write PATH    also rewrites the two sections of PATH
//
// Every crossover is found the same way: at each candidate length n, the routine with its
// crossover at n (one split at n, the halves below it on the direct loops) is timed against
// the routine with its crossover above n (the direct loops at n). The crossover is the
// first candidate from which the split wins at that length and at the next two; the value
// written is the median of five such sweeps, as the machine may be shared. Both routes give
// the same words, so only time is compared.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dizida2.h"
#include "internal/kernels.h"
#include "lift/kernels/products.h"
#include "poly/mul.h"

namespace {

const int64_t kWide = 9223372036854775783LL;  // 2^63 - 25
const int64_t kNarrow = 2147483647LL;         // 2^31 - 1
const int64_t kLift = 4611686018427387847LL;  // the lifting tool's default prime, near 2^62

// The best of five batches of calls, each batch at least 2 ms, in ns per call.
double time_of(const std::function<void()> &f) {
    using clk = std::chrono::steady_clock;
    double best = 1e300;
    for (int b = 0; b < 5; b++) {
        int reps = 0;
        const auto t0 = clk::now();
        double el = 0;
        do {
            f();
            reps++;
            el = std::chrono::duration<double, std::nano>(clk::now() - t0).count();
        } while (el < 2e6);
        best = std::min(best, el / reps);
    }
    return best;
}

std::vector<int64_t> residues(int n, int64_t p, uint64_t s) {
    std::vector<int64_t> v((size_t)n);
    for (auto &x : v) {
        s = s * dz::kGeneratorMult + 1442695040888963407ULL;
        x = (int64_t)((s >> 1) % (uint64_t)p);
    }
    return v;
}

// Candidate lengths from lo to hi, growing by about an eighth.
std::vector<int> candidates(int lo, int hi) {
    std::vector<int> c;
    for (int n = lo; n <= hi; n += std::max(2, n / 8)) c.push_back(n);
    return c;
}

// The first candidate n from which split(n) < direct(n) holds three times in a row; one
// beyond the last candidate when the split never wins so long.
int crossover(const char *what, const std::vector<int> &ns, const std::function<double(int, bool)> &t) {
    int run = 0, first = ns.back() + 1;
    for (size_t i = 0; i < ns.size(); i++) {
        const double d = t(ns[i], false), s = t(ns[i], true);
        fprintf(stderr, "  %-28s n = %4d  direct %10.0f ns  split %10.0f ns  %.3f\n", what, ns[i], d, s, s / d);
        if (s < d) {
            if (run++ == 0) first = ns[i];
            if (run == 3) return first;
        } else {
            run = 0;
            first = ns.back() + 1;
        }
    }
    return run > 0 ? first : ns.back() + 1;
}

int mul_crossover(int64_t p, bool square, int hi) {
    const std::vector<int64_t> A = residues(hi + 1, p, 1), B = residues(hi + 1, p, 2);
    std::vector<int64_t> C(2 * (size_t)hi + 2);
    auto t = [&](int n, bool split) {
        const int cut = split ? n : n + 1;
        if (square) return time_of([&] { dz::sqr_dense_at(A.data(), C.data(), n - 1, p, cut); });
        return time_of([&] { dz::mul_dense_at(A.data(), B.data(), C.data(), n - 1, n - 1, p, cut); });
    };
    char what[64];
    snprintf(what, sizeof what, "%s %s", square ? "square" : "product", dz::is_narrow(p) ? "narrow" : "wide");
    return crossover(what, candidates(16, hi), t);
}

// Four terms of h words against h words (one block): the block splits at h or not.
int sum_min_crossover(int hi) {
    const Reciprocal1 r = recip1(kLift);
    const std::vector<int64_t> A = residues(4 * hi, kLift, 3), B = residues(4 * hi, kLift, 4);
    std::vector<int64_t> C(2 * (size_t)hi + 2);
    auto t = [&](int h, bool split) {
        dz::ProductTerm T[4];
        for (int i = 0; i < 4; i++) T[i] = {A.data() + i * h, B.data() + i * h, h - 1, h - 1};
        return time_of([&] { dz::product_sum_acc_at(T, 4, C.data(), 2 * h - 2, kLift, r, split ? h : h + 1, 1); });
    };
    return crossover("lifting sum, block split", candidates(8, hi), t);
}

// Four terms of h words against rows of 4h words: the Karatsuba sums or the direct ones.
int sum_terms_crossover(int kmin, int hi) {
    const Reciprocal1 r = recip1(kLift);
    const std::vector<int64_t> A = residues(4 * hi, kLift, 5), B = residues(16 * hi, kLift, 6);
    std::vector<int64_t> C(5 * (size_t)hi + 2);
    auto t = [&](int h, bool split) {
        dz::ProductTerm T[4];
        for (int i = 0; i < 4; i++) T[i] = {A.data() + i * h, B.data() + i * 4 * h, h - 1, 4 * h - 1};
        return time_of([&] {
            dz::product_sum_acc_at(T, 4, C.data(), 5 * h - 2, kLift, r, kmin, split ? h : 1 << 30);
        });
    };
    return crossover("lifting sum, route", candidates(8, hi), t);
}

int median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
    o << "// Written by bench/sweep_thresholds:\n"
      << "//   machine:  " << first_line("/proc/cpuinfo", "model name") << "\n"
      << "//   compiler: " << compiler() << "\n"
      << "//   date:     " << date << "\n";
    return o.str();
}

// Replaces the lines after the section heading that starts with `heading` up to the next
// heading ("// ---- ") with `body`.
bool replace_section(std::string &text, const std::string &heading, const std::string &body) {
    const size_t h = text.find(heading);
    if (h == std::string::npos) return false;
    const size_t start = text.find('\n', h) + 1;
    size_t end = text.find("\n// ---- ", start);
    if (end == std::string::npos) return false;
    text.replace(start, end + 1 - start, body + "\n");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const char *out = argc == 3 && strcmp(argv[1], "--write") == 0 ? argv[2] : nullptr;
    if (argc != 1 && out == nullptr) {
        fprintf(stderr, "usage: sweep_thresholds [--write src/internal/thresholds.h]\n");
        return 2;
    }
    const int rounds = 5;
    std::vector<int> v[6];
    for (int i = 0; i < rounds; i++) {
        v[0].push_back(mul_crossover(kWide, false, 256));
        v[1].push_back(mul_crossover(kNarrow, false, 768));
        v[2].push_back(mul_crossover(kWide, true, 256));
        v[3].push_back(mul_crossover(kNarrow, true, 768));
        v[4].push_back(sum_min_crossover(128));
    }
    const int kmin = median(v[4]);
    for (int i = 0; i < rounds; i++) v[5].push_back(sum_terms_crossover(kmin, 160));
    const int mw = median(v[0]), mn = median(v[1]), sw = median(v[2]), sn = median(v[3]), kterms = median(v[5]);
    std::ostringstream poly, lift;
    poly << provenance()
         << "// Lengths count coefficients of the shorter factor: from these a product (a square)\n"
         << "// splits in halves, the 128-bit schoolbook loops (wide) or the vector ones of the\n"
         << "// narrow moduli below.\n"
         << "constexpr int kKaraMulWide = " << mw << ";\n"
         << "constexpr int kKaraMulNarrow = " << mn << ";\n"
         << "constexpr int kKaraSqrWide = " << sw << ";\n"
         << "constexpr int kKaraSqrNarrow = " << sn << ";\n";
    lift << provenance()
         << "// The Karatsuba sums of the row products: blocks split in halves from kKaraSumMin words, and\n"
         << "// terms whose first operands reach kKaraSumTerms words take the Karatsuba route at all.\n"
         << "constexpr int kKaraSumMin = " << kmin << ";\n"
         << "constexpr int kKaraSumTerms = " << kterms << ";\n";
    printf("%s\n%s", poly.str().c_str(), lift.str().c_str());
    if (out == nullptr) return 0;
    std::ifstream in(out);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    if (!replace_section(text, "// ---- Products and division of dense univariate polynomials", poly.str()) ||
        !replace_section(text, "// ---- Lifting kernels, interpolation and tree products", lift.str())) {
        fprintf(stderr, "%s: the section headings are missing\n", out);
        return 1;
    }
    std::ofstream(out) << text;
    return 0;
}
