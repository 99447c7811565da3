// lifting.cpp: the generators and the two liftings called with arrays of exactly the
// layout and size they take, and the capture of what the library prints while it runs.
#include "lifting.h"

#include <dizida2.h>
#include <stdio.h>
#include <stdlib.h>
#include <stddef.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace dzlift {

namespace {

std::string clean(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char &c : s)
        if (c == '\n') c = ' ';
    return s;
}

// While a lifting runs, standard output goes to a temporary file, so that the library's
// messages can be reported as the reason for a failure instead of mixing with the tool's
// output. A fatal stop inside the library (exit status 1, "out of memory") still shows its
// message: the exit handler copies the captured text to standard error, so that standard
// output stays valid input (the tool builds it in memory and has written none of it yet).
struct Capture {
    int saved = -1;
    FILE *file = nullptr;
    static Capture *active;

    bool start() {
        fflush(stdout);
        file = tmpfile();
        if (!file) return false;
        saved = dup(1);
        if (saved < 0 || dup2(fileno(file), 1) < 0) {
            if (saved >= 0) close(saved);
            fclose(file);
            file = nullptr;
            saved = -1;
            return false;
        }
        active = this;
        return true;
    }

    std::string stop() {
        std::string text;
        if (!file) return text;
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
        active = nullptr;
        rewind(file);
        char buf[4096];
        size_t k;
        while ((k = fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, k);
        fclose(file);
        file = nullptr;
        return text;
    }

    static void at_exit() {
        if (active) {
            std::string t = active->stop();
            fprintf(stderr, "\ndizida-lift: the library stopped: %s\n", clean(t).c_str());
            fflush(stderr);
        }
    }
};

Capture *Capture::active = nullptr;

void install_exit_handler() {
    static bool done = false;
    if (!done) {
        atexit(Capture::at_exit);
        done = true;
    }
}

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A's words in the library's layout, with x-bound dx and y-bound dy.
std::vector<int64_t> dense(const Bivar &b, int dx, int dy) {
    std::vector<int64_t> w((size_t)(dx + 1) * (size_t)(dy + 1), 0);
    for (int j = 0; j <= b.dy; ++j)
        for (int i = 0; i <= b.dx; ++i) w[(size_t)j * (size_t)(dx + 1) + (size_t)i] = b.at(i, j);
    return w;
}

std::vector<int64_t> images(const Problem &pr, int dfx) {
    std::vector<int64_t> w(pr.F.size() * (size_t)(dfx + 1), 0);
    for (size_t j = 0; j < pr.F.size(); ++j)
        for (size_t i = 0; i < pr.F[j].size(); ++i) w[j * (size_t)(dfx + 1) + i] = pr.F[j][i];
    return w;
}

Bivar block(const int64_t *w, int dx, int dy) {
    Bivar b;
    b.dx = dx;
    b.dy = dy;
    b.c.assign(w, w + (size_t)(dx + 1) * (size_t)(dy + 1));
    trim(b);
    return b;
}

} // namespace

void seed_generator(uint64_t s) {
    seed = 2 * s + 1;
    mult = kGeneratorMult;
}

int64_t random_alpha(int64_t p) { return p == 2 ? 1 : 1 + rand64s(p - 1); }

Problem generate_problem(int n, int dfx, int dfy, int64_t alpha, int64_t p, bool lc_generator) {
    const int dx = n * dfx, dy = n * dfy;
    std::vector<int64_t> A((size_t)(dx + 1) * (size_t)(dy + 1), 0), F((size_t)n * (size_t)(dfx + 1), 0);
    if (lc_generator) {
        const int64_t b = dx / 2;
        const int64_t interp = std::max<int64_t>(2 * (int64_t)dx + 6, dx % 2 == 0 ? 1 + 2 * b * (b + 1) : 0) + b + 1;
        const int64_t words = 3 * (int64_t)(dx + 1) * (dy + 1) + (int64_t)(dx + 1) * (dx + 1) + 2 * (int64_t)(dx + 1) +
                              (int64_t)n * (dfy + 1) + interp;
        std::vector<int64_t> W((size_t)words, 0);
        createProblem2(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p, W.data());
    } else {
        createProblem(A.data(), F.data(), n, dfx, dfy, dx, dy, alpha, p);
    }
    Problem pr;
    pr.p = p;
    pr.alpha = alpha;
    pr.A = block(A.data(), dx, dy);
    for (int j = 0; j < n; ++j) {
        Poly f(F.begin() + (ptrdiff_t)j * (dfx + 1), F.begin() + (ptrdiff_t)(j + 1) * (dfx + 1));
        trim(f);
        pr.F.push_back(std::move(f));
    }
    return pr;
}

LiftOutcome lift_quartic(const Problem &pr, const Plan &pl, double &seconds) {
    install_exit_handler();
    const int n = pl.n, dfx = pl.dfx, dx = pl.dx, dy = pl.dy;
    std::vector<int64_t> A = dense(pr.A, dx, dy), F = images(pr, dfx);
    const size_t blk = (size_t)(dx + 1) * (size_t)(dy + 1);
    std::vector<int64_t> L((size_t)n * blk, 0);
    const int64_t words = std::max({4 * (int64_t)n * dfx + dfx + 5, 4 * (int64_t)n * (dfx + 1), 32 * (int64_t)(dy + 1),
                                    2 * (int64_t)(dfx + 1) + 4 * ((int64_t)n * dfx + 1) + 4 * (int64_t)(dx + 1)});
    std::vector<int64_t> W((size_t)words, 0);
    Capture cap;
    bool capturing = cap.start();
    double t0 = now();
    int rc = HenselLiftQuartic(A.data(), dx, dy, F.data(), n, dfx, L.data(), pr.alpha, W.data(), pr.p);
    if (rc == 0)
        for (int j = 0; j < n; ++j) ExpandOutBivar(L.data() + (size_t)j * blk, dx, dy, pr.alpha, pr.p);
    seconds = now() - t0;
    std::string said = capturing ? cap.stop() : std::string();
    LiftOutcome out;
    if (rc != 0) {
        out.failure = "HenselLiftQuartic returned " + std::to_string(rc) + (said.empty() ? "" : ": " + clean(said));
        return out;
    }
    for (int j = 0; j < n; ++j) out.factors.push_back(block(L.data() + (size_t)j * blk, dx, dy));
    out.ok = true;
    if (!said.empty()) out.failure = clean(said);
    return out;
}

LiftOutcome lift_cubic(const Problem &pr, const Plan &pl, double &seconds, int threads) {
    install_exit_handler();
    const int n = pl.n, dfx = pl.dfx, dx = pl.dx, dy = pl.dy;
    std::vector<int64_t> A = dense(pr.A, dx, dy), F = images(pr, dfx);
    const size_t blk = 2 * (size_t)(dx + 1) * (size_t)(dy + 1);
    std::vector<int64_t> L((size_t)n * blk, 0), dLx((size_t)n * (size_t)(dy + 1), -1), dLy((size_t)n, -1);
    // The shift of lc^(n-1) takes 32*(deg + 1) words of scratch, which the size returned by
    // allocateSpaceCubic does not always leave; they are added on top.
    const int64_t dL = (int64_t)(n - 1) * pl.dlc;
    const int64_t words = allocateSpaceCubic(n, dx, dy, dfx) + 32 * (dL + 1);
    std::vector<int64_t> W((size_t)words, 0);
    Capture cap;
    bool capturing = cap.start();
    double t0 = now();
    const char *routine = threads == 1 ? "HenselLiftCubic" : "HenselLiftCubicThreads";
    int rc = threads == 1 ? HenselLiftCubic(A.data(), dx, dy, dLx.data(), dLy.data(), F.data(), n, dfx, L.data(),
                                            (uint64_t)pr.alpha, W.data(), (uint64_t)pr.p)
                          : HenselLiftCubicThreads(A.data(), dx, dy, dLx.data(), dLy.data(), F.data(), n, dfx,
                                                   L.data(), (uint64_t)pr.alpha, W.data(), (uint64_t)pr.p, threads);
    seconds = now() - t0;
    std::string said = capturing ? cap.stop() : std::string();
    LiftOutcome out;
    if (rc != 0) {
        out.failure = std::string(routine) + " returned " + std::to_string(rc) + (said.empty() ? "" : ": " + clean(said));
        return out;
    }
    for (int j = 0; j < n; ++j) {
        int64_t d = dLy[(size_t)j];
        if (d < 0 || d > dy) {
            out.failure = std::string(routine) + " gave factor " + std::to_string(j + 1) + " the y-degree " + std::to_string(d);
            return out;
        }
        // All dy + 1 rows are read, so that a stray word above the reported degree shows in
        // the verification.
        out.factors.push_back(block(L.data() + (size_t)j * blk, dx, dy));
    }
    out.ok = true;
    if (!said.empty()) out.failure = clean(said);
    return out;
}

} // namespace dzlift
