// bfactor_support.h: the test side of the bivariate factorisation: plain bivariate products,
// random factors of the shapes the tests need, and the FLINT oracles (univariate factors of
// an image, the bivariate factorisation) in the library's dense layout.
#ifndef DZ_TESTS_BFACTOR_SUPPORT_H
#define DZ_TESTS_BFACTOR_SUPPORT_H

#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/modarith.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_mpoly.h>
#include <flint/nmod_mpoly_factor.h>
#include <flint/nmod_poly.h>
#endif

namespace bft {

using dztest::addm;
using dztest::invm;
using dztest::mulm;
using dztest::powm;
using dztest::subm;

// Dense bivariate: dy + 1 rows of dx + 1 words, x^i*y^j at j*(dx+1) + i; zero is (-1, -1).
struct BP {
    int dx = -1, dy = -1;
    std::vector<int64_t> c;
    BP() = default;
    BP(int x, int y) : dx(x), dy(y), c((size_t)(x + 1) * (size_t)(y + 1), 0) {}
    int64_t &at(int i, int j) { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    int64_t at(int i, int j) const { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    bool operator==(const BP &o) const { return dx == o.dx && dy == o.dy && c == o.c; }
    bool operator<(const BP &o) const {
        if (dx != o.dx) return dx < o.dx;
        if (dy != o.dy) return dy < o.dy;
        return c < o.c;
    }
};

inline void trim(BP &a) {
    int dx = -1, dy = -1;
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++)
            if (a.at(i, j)) dx = std::max(dx, i), dy = std::max(dy, j);
    if (dx < 0) {
        a = BP();
        return;
    }
    BP t(dx, dy);
    for (int j = 0; j <= dy; j++)
        for (int i = 0; i <= dx; i++) t.at(i, j) = a.at(i, j);
    a = t;
}

inline BP mul(const BP &a, const BP &b, int64_t p) {
    if (a.dx < 0 || b.dx < 0) return BP();
    BP c(a.dx + b.dx, a.dy + b.dy);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) {
            int64_t u = a.at(i, j);
            if (!u) continue;
            for (int l = 0; l <= b.dy; l++)
                for (int k = 0; k <= b.dx; k++) c.at(i + k, j + l) = addm(c.at(i + k, j + l), mulm(u, b.at(k, l), p), p);
        }
    trim(c);
    return c;
}

// The lex-leading coefficient (x > y) made 1.
inline void normalise(BP &a, int64_t p) {
    if (a.dx < 0) return;
    int64_t l = 0;
    for (int j = a.dy; j >= 0 && !l; j--) l = a.at(a.dx, j);
    int64_t inv = invm(l, p);
    for (auto &v : a.c) v = mulm(v, inv, p);
}

// A random dense factor of degrees (dx, dy); lc_y: the leading coefficient in x depends on
// y (otherwise it is the constant 1); sparse: about a third of the words are zero. The
// factor is trimmed and keeps degree dx in x.
inline BP random_factor(dztest::Rng &g, int dx, int dy, bool lc_y, bool sparse, int64_t p) {
    BP a(dx, dy);
    for (int j = 0; j <= dy; j++)
        for (int i = 0; i <= dx; i++) a.at(i, j) = (sparse && g.below(3) == 0) ? 0 : g.below(p);
    for (int j = 0; j <= dy; j++) a.at(dx, j) = lc_y ? g.below(p) : 0;
    if (!lc_y) a.at(dx, 0) = 1;
    if (a.at(dx, dy) == 0 && a.at(dx, 0) == 0) a.at(dx, 0) = 1;
    if (dy > 0 && dx > 0 && a.at(0, dy) == 0) a.at(0, dy) = 1; // keeps deg_y
    trim(a);
    return a;
}

#ifdef DZ_HAVE_FLINT
// The monic irreducible factors of a univariate f (low to high) with multiplicities.
inline std::vector<std::pair<std::vector<int64_t>, int>> flint_factor_uni(const std::vector<int64_t> &f, int64_t p) {
    nmod_poly_t a;
    nmod_poly_init(a, (mp_limb_t)p);
    for (size_t i = 0; i < f.size(); i++) nmod_poly_set_coeff_ui(a, (slong)i, (mp_limb_t)f[i]);
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    nmod_poly_factor(fac, a);
    std::vector<std::pair<std::vector<int64_t>, int>> out;
    for (slong k = 0; k < fac->num; k++) {
        std::vector<int64_t> g((size_t)nmod_poly_degree(fac->p + k) + 1);
        for (size_t i = 0; i < g.size(); i++) g[i] = (int64_t)nmod_poly_get_coeff_ui(fac->p + k, (slong)i);
        out.push_back({g, (int)fac->exp[k]});
    }
    nmod_poly_factor_clear(fac);
    nmod_poly_clear(a);
    return out;
}

// The factorisation of A by nmod_mpoly_factor: the unit and the sorted list of (factor,
// multiplicity), each factor normalised. Returns false when FLINT reports a failure.
inline bool flint_factor_bivar(const BP &A, int64_t p, int64_t &unit, std::vector<std::pair<BP, int>> &out) {
    nmod_mpoly_ctx_t ctx;
    nmod_mpoly_ctx_init(ctx, 2, ORD_LEX, (mp_limb_t)p);
    nmod_mpoly_t a;
    nmod_mpoly_init(a, ctx);
    for (int j = 0; j <= A.dy; j++)
        for (int i = 0; i <= A.dx; i++)
            if (A.at(i, j)) {
                ulong e[2] = {(ulong)i, (ulong)j};
                nmod_mpoly_set_coeff_ui_ui(a, (ulong)A.at(i, j), e, ctx);
            }
    nmod_mpoly_factor_t f;
    nmod_mpoly_factor_init(f, ctx);
    int ok = nmod_mpoly_factor(f, a, ctx);
    out.clear();
    unit = (int64_t)f->constant;
    for (slong k = 0; ok && k < f->num; k++) {
        nmod_mpoly_struct *g = f->poly + k;
        int dx = 0, dy = 0;
        slong len = nmod_mpoly_length(g, ctx);
        std::vector<std::pair<std::pair<int, int>, int64_t>> terms;
        for (slong t = 0; t < len; t++) {
            ulong e[2];
            nmod_mpoly_get_term_exp_ui(e, g, t, ctx);
            terms.push_back({{(int)e[0], (int)e[1]}, (int64_t)nmod_mpoly_get_term_coeff_ui(g, t, ctx)});
            dx = std::max(dx, (int)e[0]);
            dy = std::max(dy, (int)e[1]);
        }
        BP b(dx, dy);
        for (auto &t : terms) b.at(t.first.first, t.first.second) = t.second;
        int64_t l = 0;
        for (int j = b.dy; j >= 0 && !l; j--) l = b.at(b.dx, j);
        if (l != 1) {
            unit = mulm(unit, powm(l, fmpz_get_si(f->exp + k), p), p);
            normalise(b, p);
        }
        out.push_back({b, (int)fmpz_get_si(f->exp + k)});
    }
    std::sort(out.begin(), out.end());
    nmod_mpoly_factor_clear(f, ctx);
    nmod_mpoly_clear(a, ctx);
    nmod_mpoly_ctx_clear(ctx);
    return ok != 0;
}
#endif

} // namespace bft

#endif // DZ_TESTS_BFACTOR_SUPPORT_H
