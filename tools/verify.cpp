// verify.cpp: the verification of lifted factors by a fast exact product (the library's
// bivariate product by evaluation and interpolation, or Kronecker substitution and a tree
// of univariate products). The cost models that choose the route are in verify_cost.cpp.
#include "verify.h"

#include <dizida2.h>
#include <algorithm>
#include <utility>

namespace dzlift {

namespace {

int even_up(int d) { return d % 2 == 0 ? d : d + 1; }

// The product by evaluation at the d + 1 symmetric points and interpolation.
Bivar product_interpolation(const std::vector<Bivar> &fs, int sx, int sy, int64_t p) {
    const int n = (int)fs.size();
    const int64_t d = even_up(sx), m = sy + 1;
    const int64_t words = m + (d + 1) + (d + 1) * (d + 1) + (d + 1) * m + (int64_t)n * m + (d + 1) +
                          std::max<int64_t>(2 * d + 6, 1 + d * (d + 2) / 2);
    std::vector<int64_t> W((size_t)words, 0);
    std::vector<int64_t *> F((size_t)n);
    std::vector<int> dFx((size_t)n), dFy((size_t)n);
    for (int j = 0; j < n; ++j) {
        F[(size_t)j] = const_cast<int64_t *>(fs[(size_t)j].c.data());
        dFx[(size_t)j] = fs[(size_t)j].dx;
        dFy[(size_t)j] = fs[(size_t)j].dy;
    }
    Bivar c;
    c.dx = sx;
    c.dy = sy;
    c.c.assign((size_t)(sx + 1) * (size_t)m, 0);
    polmulbivarN64s(F.data(), c.c.data(), dFx.data(), dFy.data(), sx, sy, n, p, W.data());
    trim(c);
    return c;
}

// f(x, x^K), trimmed (f non-zero, K > deg_x f).
Poly kronecker(const Bivar &f, int64_t K) {
    Poly g((size_t)(K * f.dy + f.dx + 1), 0);
    for (int j = 0; j <= f.dy; ++j)
        for (int i = 0; i <= f.dx; ++i) g[(size_t)(K * j + i)] = f.at(i, j);
    trim(g);
    return g;
}

// The product of the factors after y = x^K, K = sx + 1 (the product has x-degree sx, so no
// two of its coefficients share a power of x), by a balanced tree of univariate products.
Bivar product_kronecker(const std::vector<Bivar> &fs, int sx, int sy, int64_t p) {
    const int64_t K = (int64_t)sx + 1;
    std::vector<Poly> level;
    level.reserve(fs.size());
    for (const Bivar &f : fs) level.push_back(kronecker(f, K));
    while (level.size() > 1) {
        std::vector<Poly> next;
        next.reserve((level.size() + 1) / 2);
        for (size_t k = 0; k + 1 < level.size(); k += 2) {
            const Poly &a = level[k], &b = level[k + 1];
            Poly c(a.size() + b.size() - 1, 0);
            int dc = polmul64s(a.data(), b.data(), c.data(), deg(a), deg(b), p);
            c.resize((size_t)(dc + 1));
            next.push_back(std::move(c));
        }
        if (level.size() % 2) next.push_back(std::move(level.back()));
        level.swap(next);
    }
    const Poly &g = level[0];
    Bivar c;
    c.dx = sx;
    c.dy = sy;
    c.c.assign((size_t)(sx + 1) * (size_t)(sy + 1), 0);
    for (size_t k = 0; k < g.size(); ++k) {
        const int64_t j = (int64_t)k / K, i = (int64_t)k % K;
        if (j <= sy) c.c[(size_t)(j * (sx + 1) + i)] = g[k];
    }
    trim(c);
    return c;
}

} // namespace

Bivar product_of(const std::vector<Bivar> &factors, int64_t p, ProductRoute route) {
    int sx = 0, sy = 0;
    for (const Bivar &f : factors) {
        if (f.zero()) return Bivar();
        sx += f.dx;
        sy += f.dy;
    }
    if (factors.empty()) {
        Bivar one;
        one.dx = one.dy = 0;
        one.c.assign(1, 1 % p);
        return one;
    }
    if (route == ProductRoute::Interpolation && p > even_up(sx)) return product_interpolation(factors, sx, sy, p);
    return product_kronecker(factors, sx, sy, p);
}

std::string verify_factors_fast(const Problem &pr, const std::vector<Bivar> &factors, ProductRoute *route) {
    const int64_t p = pr.p;
    int64_t sx = 0, sy = 0;
    const std::string why = check_factor_images(pr, factors, sx, sy);
    if (!why.empty()) return why;
    const ProductRoute r = product_route(p, (int)sx, (int)sy, (int)factors.size());
    if (route) *route = r;
    Bivar prod = product_of(factors, p, r);
    Bivar a = pr.A;
    trim(a);
    if (!same(prod, a)) return "the product of the factors is not A";
    return "";
}

} // namespace dzlift
