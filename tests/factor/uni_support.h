// uni_support.h: helpers of the univariate factorisation tests: a factor list type, the
// library's result unpacked into it, FLINT's factorisation as the oracle, plain products to
// build inputs with known factors.
#ifndef DZ_TESTS_FACTOR_UNI_SUPPORT_H
#define DZ_TESTS_FACTOR_UNI_SUPPORT_H

#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "dizida2.h"
#include "support/modarith.h"
#include "support/random.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif

namespace unitest {

using Poly = std::vector<int64_t>;

// One monic factor and its multiplicity.
struct Fac {
    Poly f;
    int e;
    bool operator==(const Fac &o) const { return f == o.f && e == o.e; }
};

// The canonical order: degree, then coefficients from x^(d-1) down.
inline bool canonical_less(const Poly &a, const Poly &b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = a.size() - 1; i-- > 0;)
        if (a[i] != b[i]) return (uint64_t)a[i] < (uint64_t)b[i];
    return false;
}

inline void sort_canonical(std::vector<Fac> &L) {
    std::sort(L.begin(), L.end(), [](const Fac &a, const Fac &b) {
        if (a.f != b.f) return canonical_less(a.f, b.f);
        return a.e < b.e;
    });
}

inline int degree(const Poly &a) {
    int d = (int)a.size() - 1;
    while (d >= 0 && a[(size_t)d] == 0) d--;
    return d;
}

inline Poly mul(const Poly &a, const Poly &b, int64_t p) {
    if (a.empty() || b.empty()) return {};
    Poly c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++)
            c[i + j] = dztest::addm(c[i + j], dztest::mulm(a[i], b[j], p), p);
    return c;
}

// Unpacks a list in the library's layout (r entries, F/D/E).
inline std::vector<Fac> unpack(int r, const int64_t *F, const int *D, const int *E) {
    std::vector<Fac> L;
    size_t off = 0;
    for (int i = 0; i < r; i++) {
        L.push_back({Poly(F + off, F + off + D[i] + 1), E ? E[i] : 0});
        off += (size_t)D[i] + 1;
    }
    return L;
}

// The library's factorisation: the leading coefficient and the list (in the order returned).
struct Result {
    int r = 0;
    int64_t c = 0;
    std::vector<Fac> L;
};

inline Result ours(const Poly &A, int64_t p, uint64_t seed = 1) {
    const int dA = (int)A.size() - 1;
    const int n = dA > 0 ? dA : 1;
    std::vector<int64_t> F(2 * (size_t)n, -7);
    std::vector<int> D((size_t)n, -7), E((size_t)n, -7);
    Result res;
    res.r = polfactor64s(A.empty() ? nullptr : A.data(), dA, &res.c, F.data(), D.data(), E.data(), seed, p);
    if (res.r > 0) res.L = unpack(res.r, F.data(), D.data(), E.data());
    return res;
}

// A with its factors multiplied back: c * prod f_i^e_i.
inline Poly expand(const Result &R, int64_t p) {
    Poly a{R.c};
    for (const Fac &f : R.L)
        for (int k = 0; k < f.e; k++) a = mul(a, f.f, p);
    return a;
}

#ifdef DZ_HAVE_FLINT
struct FPoly {
    nmod_poly_t x;
    FPoly(const Poly &a, int64_t p) {
        nmod_poly_init(x, (mp_limb_t)p);
        for (size_t i = 0; i < a.size(); i++) nmod_poly_set_coeff_ui(x, (slong)i, (mp_limb_t)a[i]);
    }
    ~FPoly() { nmod_poly_clear(x); }
};

inline Poly from_flint(const nmod_poly_t a) {
    Poly r((size_t)nmod_poly_length(a));
    for (size_t i = 0; i < r.size(); i++) r[i] = (int64_t)nmod_poly_get_coeff_ui(a, (slong)i);
    return r;
}

// FLINT's factorisation, sorted canonically; the leading coefficient in c.
inline std::vector<Fac> flint_factor(const Poly &A, int64_t p, int64_t &c) {
    FPoly a(A, p);
    nmod_poly_factor_t fac;
    nmod_poly_factor_init(fac);
    c = (int64_t)nmod_poly_factor(fac, a.x);
    std::vector<Fac> L;
    for (slong i = 0; i < fac->num; i++) L.push_back({from_flint(fac->p + i), (int)fac->exp[i]});
    nmod_poly_factor_clear(fac);
    sort_canonical(L);
    return L;
}

inline bool flint_irreducible(const Poly &A, int64_t p) {
    FPoly a(A, p);
    return nmod_poly_is_irreducible(a.x) != 0;
}
#endif

// A random monic polynomial of degree d.
inline Poly random_monic(dztest::Rng &g, int d, int64_t p) {
    Poly a = g.vec(d + 1, p);
    a[(size_t)d] = 1;
    return a;
}

} // namespace unitest

#endif // DZ_TESTS_FACTOR_UNI_SUPPORT_H
