// verify.h: the tool's fast verification of lifted factors. The values at y = alpha are
// checked with the tool's own arithmetic; the product of the factors is formed with the
// library's bivariate product (evaluation at symmetric points in x and interpolation, no
// part of either lifting), or, where that route does not apply (p too small for its points,
// or its Lagrange table too large, or where the cost model finds it faster), by a balanced
// tree of the library's univariate products, each product after its own Kronecker
// substitution y = x^K (K one more than the sum of its operands' x-degrees; equal factors are
// squared). Both routes are exact.
//
// problem.h keeps verify_factors, the schoolbook reference that shares no code with the
// library: the tests check this verification against it. product_route and
// fast_verify_work (verify_cost.cpp) call no library routine: the checks of problem.cpp use
// them, and a program that links only the reader and the checks needs no library.
#ifndef DZ_TOOLS_VERIFY_H
#define DZ_TOOLS_VERIFY_H

#include <string>
#include <vector>

#include "problem.h"

namespace dzlift {

// How the product of the factors is formed.
enum class ProductRoute {
    Interpolation, // the library's product of n factors (polmulbivarN64s)
    Kronecker,     // a univariate product tree, each product after its own y = x^K
};

// The route taken for n factors whose degrees add up to dx in x and dy in y, modulo p: the
// one estimated faster by the cost model of verify_cost.cpp (the transform products make the
// Kronecker tree the faster one for most large products); Kronecker substitution also when p <= d (d = dx rounded up to even: the
// points would not be distinct) or d > kMaxInterpolationDegree (the (d+1)^2-word table).
ProductRoute product_route(int64_t p, int dx, int dy, int n);
constexpr int kMaxInterpolationDegree = 4096;

// The estimated work of verify_factors_fast for n factors of degree dfx in x and fdy in y,
// along the route it takes, in the units of product_work (its estimated seconds times
// kProductWorkPerSecond).
double fast_verify_work(int64_t p, int n, int dfx, int fdy);

// Checks lifted factors against the problem: each factor at y = alpha is its image, and the
// product of the factors is A. Returns "" when both hold, else what failed (the same texts as
// verify_factors). route, when given, receives the route of the product. Allocation failures
// throw std::bad_alloc.
std::string verify_factors_fast(const Problem &pr, const std::vector<Bivar> &factors, ProductRoute *route = nullptr);

// The product of the factors (trimmed), along the route given. Exposed for the tests.
Bivar product_of(const std::vector<Bivar> &factors, int64_t p, ProductRoute route);

} // namespace dzlift

#endif // DZ_TOOLS_VERIFY_H
