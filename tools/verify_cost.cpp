// verify_cost.cpp: the cost models of the two routes of the fast verification and the
// choice between them. Plain arithmetic, no library call: the checks of problem.cpp use it
// without linking the library.
#include <math.h>

#include "verify.h"

namespace dzlift {

namespace {

int even_up(int d) { return d % 2 == 0 ? d : d + 1; }

// Estimated seconds of the two routes for n factors of degrees adding up to dx and dy
// (measured: the Lagrange table costs about 20 ns a word, the rest of the interpolation
// route about 0.7 ns a coefficient product, Karatsuba about 4.5 ns per (length)^1.585 unit,
// the whole tree about 2.5 times its top product).
double interpolation_seconds(int dx, int dy, int n) {
    const double d = even_up(dx), fx = (double)dx / n + 1, fy = (double)dy / n + 1;
    const double rest = (d + 1) * n * fx * fy + (d + 1) * (dy + 1.0) * fy * n / 2 + (dy + 1.0) * (d + 1) * (d + 1) / 2;
    return 20e-9 * (d + 1) * (d + 1) + 0.7e-9 * rest;
}

double kronecker_seconds(int dx, int dy) {
    const double L = ((double)dx + 1) * ((double)dy + 1);
    return 2.5 * 4.5e-9 * pow(L / 2 + 1, 1.585);
}

} // namespace

ProductRoute product_route(int64_t p, int dx, int dy, int n) {
    const int d = even_up(dx);
    if (p <= d || d > kMaxInterpolationDegree) return ProductRoute::Kronecker;
    return interpolation_seconds(dx, dy, n) <= kronecker_seconds(dx, dy) ? ProductRoute::Interpolation
                                                                          : ProductRoute::Kronecker;
}

double fast_verify_work(int64_t p, int n, int dfx, int fdy) {
    const int dx = n * dfx, dy = n * fdy;
    const double s = product_route(p, dx, dy, n) == ProductRoute::Interpolation ? interpolation_seconds(dx, dy, n)
                                                                                 : kronecker_seconds(dx, dy);
    return s * kProductWorkPerSecond;
}

} // namespace dzlift
