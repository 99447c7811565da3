// verify_cost.cpp: the cost models of the two routes of the fast verification and the
// choice between them. Plain arithmetic, no library call: the checks of problem.cpp use it
// without linking the library.
#include <math.h>

#include "verify.h"

namespace dzlift {

namespace {

int even_up(int d) { return d % 2 == 0 ? d : d + 1; }

// Estimated seconds of the two routes for n factors of degrees adding up to dx and dy.
// Measured (p = 2^62 - 57): the Lagrange table costs about 20 ns a word, the rest of the
// interpolation route about 0.7 ns a coefficient product.
double interpolation_seconds(int dx, int dy, int n) {
    const double d = even_up(dx), fx = (double)dx / n + 1, fy = (double)dy / n + 1;
    const double rest = (d + 1) * n * fx * fy + (d + 1) * (dy + 1.0) * fy * n / 2 + (dy + 1.0) * (d + 1) * (d + 1) / 2;
    return 20e-9 * (d + 1) * (d + 1) + 0.7e-9 * rest;
}

// One univariate product of two factors of la and lb coefficients: Karatsuba (about 4.5 ns
// per (shorter length)^1.585 unit, times the number of pieces of the longer) below the
// library's transform crossover (224 coefficients of the shorter factor), else the transform
// product: about 15 us of set-up and 3 ns per N log2 N (N = la + lb, the packing and
// unpacking included), growing as the cube root of N from 2^18 on, where the transforms
// leave the caches (2 x 1500 x 1500: 2.1 s).
double univariate_product_seconds(double la, double lb) {
    const double s = la < lb ? la : lb, l = la < lb ? lb : la;
    if (s < 224) return 4.5e-9 * (l / s) * pow(s, 1.585);
    const double N = la + lb, out_of_cache = N > 262144 ? cbrt(N / 262144) : 1;
    return 15e-6 + 3e-9 * N * log2(N) * out_of_cache;
}

// The tree of product_kronecker on n factors of average degrees dx/n and dy/n: at each level,
// pairs of products of g factors, each after y = x^K with K = 2*g*dx/n + 1. The tool verifies
// once a run, and the first transform products of a process cost about 0.6 ms more (their
// buffers are fresh memory): 4 x 25 x 25 takes 1.6 ms there against 0.7 ms when repeated.
double kronecker_seconds(int dx, int dy, int n) {
    const double fx = (double)dx / n, fy = (double)dy / n;
    double s = 0;
    bool transforms = false;
    for (int m = n; m > 1; m = (m + 1) / 2) {
        const double g = (double)n / m, K = 2 * g * fx + 1, len = K * g * fy + g * fx + 1;
        s += (m / 2) * univariate_product_seconds(len, len);
        transforms = transforms || len >= 224;
    }
    return s + (transforms ? 0.6e-3 : 0);
}

// The largest product (coefficients, (dx + 1)(dy + 1)) taken by Kronecker substitution when
// the other route applies: its transforms peak at about 110 bytes a coefficient of the
// product (1 GB at 3000 x 3000), against a few words a coefficient for the interpolation
// route. Above it the interpolation route is taken (and the checks refuse the problems it
// would take too long on); there the cubic lifting takes longer still.
constexpr double kMaxKroneckerCoefficients = 4194304;

} // namespace

ProductRoute product_route(int64_t p, int dx, int dy, int n) {
    const int d = even_up(dx);
    if (p <= d || d > kMaxInterpolationDegree) return ProductRoute::Kronecker;
    if (((double)dx + 1) * ((double)dy + 1) > kMaxKroneckerCoefficients) return ProductRoute::Interpolation;
    return interpolation_seconds(dx, dy, n) <= kronecker_seconds(dx, dy, n) ? ProductRoute::Interpolation
                                                                             : ProductRoute::Kronecker;
}

double fast_verify_work(int64_t p, int n, int dfx, int fdy) {
    const int dx = n * dfx, dy = n * fdy;
    const double s = product_route(p, dx, dy, n) == ProductRoute::Interpolation ? interpolation_seconds(dx, dy, n)
                                                                                 : kronecker_seconds(dx, dy, n);
    return s * kProductWorkPerSecond;
}

} // namespace dzlift
