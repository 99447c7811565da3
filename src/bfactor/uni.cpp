// uni.cpp: the univariate factorisation of the images: squarefree decomposition in
// characteristic p, distinct-degree and equal-degree splitting (random splitting from the
// factorisation's own generator).
#include <algorithm>

#include "bfactor/factor.h"
#include "dizida2.h"
#include "internal/kernels.h"

namespace dz {
namespace bf {

namespace {

Poly mulmod(const Poly &a, const Poly &b, const Poly &m, int64_t p) { return prem(pmul(a, b, p), m, p); }

Poly powmod(Poly a, uint64_t n, const Poly &m, int64_t p) {
    Poly r = {1};
    a = prem(a, m, p);
    for (; n; n >>= 1) {
        if (n & 1) r = mulmod(r, a, m, p);
        if (n > 1) a = mulmod(a, a, m, p);
    }
    return prem(r, m, p);
}

Poly psub(Poly a, const Poly &b, int64_t p) {
    if (a.size() < b.size()) a.resize(b.size(), 0);
    for (size_t i = 0; i < b.size(); i++) a[i] = sub_mod(a[i], b[i], p);
    trim(a);
    return a;
}

Poly pdiv(const Poly &a, const Poly &b, int64_t p) {
    Poly q;
    pdivexact(a, b, q, p);
    return q;
}

void squarefree(const Poly &f, int mult, int64_t p, std::vector<std::pair<Poly, int>> &out) {
    if (deg(f) < 1) return;
    Poly d = pderiv(f, p);
    if (d.empty()) {
        Poly r;
        for (size_t i = 0; i < f.size(); i += (size_t)p) r.push_back(f[i]);
        squarefree(r, mult * (int)p, p, out);
        return;
    }
    Poly c = pgcd(f, d, p), w = pdiv(f, c, p);
    int i = 1;
    while (deg(w) > 0) {
        Poly y = pgcd(w, c, p), z = pdiv(w, y, p);
        if (deg(z) > 0) out.push_back({z, i * mult});
        i++;
        w = y;
        c = pdiv(c, y, p);
    }
    if (deg(c) > 0) {
        Poly r;
        for (size_t k = 0; k < c.size(); k += (size_t)p) r.push_back(c[k]);
        squarefree(r, mult * (int)p, p, out);
    }
}

void equal_degree(const Poly &g, int d, Rand &rnd, int64_t p, std::vector<Poly> &out) {
    if (deg(g) <= d) {
        out.push_back(g);
        return;
    }
    while (true) {
        Poly a((size_t)deg(g));
        for (auto &v : a) v = rnd.below(p);
        trim(a);
        if (deg(a) < 1) continue;
        Poly b;
        if (p == 2) {
            Poly t = a;
            b = a;
            for (int i = 1; i < d; i++) {
                t = mulmod(t, t, g, p);
                b = psub(b, psub(Poly(), t, p), p);
            }
        } else {
            Poly t = a, acc = a;
            for (int i = 1; i < d; i++) {
                t = powmod(t, (uint64_t)p, g, p);
                acc = mulmod(acc, t, g, p);
            }
            b = psub(powmod(acc, (uint64_t)(p - 1) / 2, g, p), Poly{1}, p);
        }
        Poly h = pgcd(b, g, p);
        if (deg(h) > 0 && deg(h) < deg(g)) {
            equal_degree(h, d, rnd, p, out);
            equal_degree(pdiv(g, h, p), d, rnd, p, out);
            return;
        }
    }
}

void distinct_degree(Poly f, Rand &rnd, int64_t p, std::vector<Poly> &out) {
    Poly x = {0, 1}, h = x;
    for (int d = 1; 2 * d <= deg(f); d++) {
        h = powmod(h, (uint64_t)p, f, p);
        Poly g = pgcd(psub(h, x, p), f, p);
        if (deg(g) > 0) {
            equal_degree(g, d, rnd, p, out);
            f = pdiv(f, g, p);
            h = prem(h, f, p);
        }
    }
    if (deg(f) > 0) out.push_back(f);
}

} // namespace

std::vector<std::pair<Poly, int>> factor_univariate(const Poly &a, uint64_t seed, int64_t p, int64_t *lc) {
    *lc = a.back();
    Poly m = a;
    pmonic(m, p);
    std::vector<std::pair<Poly, int>> sq, out;
    squarefree(m, 1, p, sq);
    Rand rnd(seed + 0x9E37);
    for (auto &s : sq) {
        std::vector<Poly> irr;
        distinct_degree(s.first, rnd, p, irr);
        for (auto &g : irr) out.push_back({g, s.second});
    }
    std::sort(out.begin(), out.end(), [](const std::pair<Poly, int> &u, const std::pair<Poly, int> &v) {
        if (u.first.size() != v.first.size()) return u.first.size() < v.first.size();
        return u.first < v.first;
    });
    return out;
}

} // namespace bf
} // namespace dz
