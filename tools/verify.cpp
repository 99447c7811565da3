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

// a*b (both non-zero and trimmed) after y = x^K, K = deg_x a + deg_x b + 1: the product has
// that x-degree less one, so no two of its coefficients share a power of x. Each product of
// the tree takes its own K, so that the small products near the leaves carry no more zeros
// than the top one. Equal factors are squared.
Bivar mul_kronecker(const Bivar &a, const Bivar &b, int64_t p) {
    const int64_t K = (int64_t)a.dx + b.dx + 1;
    const Poly ka = kronecker(a, K);
    Poly kc;
    int dc;
    if (same(a, b)) {
        kc.assign(2 * ka.size() - 1, 0);
        dc = polsqr64s(ka.data(), kc.data(), deg(ka), p);
    } else {
        const Poly kb = kronecker(b, K);
        kc.assign(ka.size() + kb.size() - 1, 0);
        dc = polmul64s(ka.data(), kb.data(), kc.data(), deg(ka), deg(kb), p);
    }
    Bivar c;
    c.dx = a.dx + b.dx;
    c.dy = a.dy + b.dy;
    c.c.assign((size_t)(c.dx + 1) * (size_t)(c.dy + 1), 0);
    for (int64_t k = 0; k <= dc; ++k) c.c[(size_t)((k / K) * (c.dx + 1) + k % K)] = kc[(size_t)k];
    trim(c);
    return c;
}

// The product of the factors by a balanced tree of products after Kronecker substitution.
Bivar product_kronecker(const std::vector<Bivar> &fs, int64_t p) {
    std::vector<Bivar> level = fs;
    for (Bivar &f : level) trim(f);
    while (level.size() > 1) {
        std::vector<Bivar> next;
        next.reserve((level.size() + 1) / 2);
        for (size_t k = 0; k + 1 < level.size(); k += 2) next.push_back(mul_kronecker(level[k], level[k + 1], p));
        if (level.size() % 2) next.push_back(std::move(level.back()));
        level.swap(next);
    }
    return level[0];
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
    return product_kronecker(factors, p);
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
