// ddf.cpp: distinct-degree factorisation of a monic squarefree polynomial, and the
// irreducibility test built on the same walk.
//
// The walk computes g_i = x^(p^i) mod f by composing with h = x^p (the Frobenius map is a
// ring morphism, so x^(p^i) = x^(p^(i-1)) o h), and takes gcd(f*, g_i - x) where f* is the part
// not yet split off; it stops once 2i exceeds deg f*, which is then irreducible. When f* has
// lost a third of its degree, the work moves to arithmetic modulo f*.
#include <math.h>

#include "factor/factor_internal.h"

namespace dz::factor {

namespace {

// From this degree on, the baby-step giant-step route replaces the walk.
constexpr int kBsgsMin = 100;
// Steps of the walk made with a small composition table before it grows.
constexpr int kSmallSteps = 4;

// The state of the walk: the part f* not yet split off, the modulus of the arithmetic (f*
// itself or a multiple of it), x^p and x^(p^i) modulo that modulus, the composition table
// of x^p.
struct Walk {
    int64_t p;
    Buf f;      // f*, monic, degree n
    int n = 0;
    Buf mf;     // the modulus of M, a multiple of f*
    ModF M;
    Compose C;
    bool have_table = false;
    Buf h, g, t, G;

    Walk(const int64_t *A, int dA, const int64_t *H, int64_t mod) : p(mod) {
        f = copy(A, dA);
        n = dA;
        mf = copy(A, dA);
        M.init(mf.a, n, p);
        h = copy(H, n - 1, n);
        g = copy(h.a, n - 1, n);
    }

    // g = x^(p^i) for the next i (i >= 2). The table of powers of h starts small, for the
    // products of small factors that are done after a few steps, and grows from step
    // kSmallSteps on to about n/2 powers (about n/4 compositions follow).
    void step(int i) {
        const int want = i <= kSmallSteps ? (int)ceil(sqrt(3.0 * M.n)) : (M.n + 1) / 2;
        if (!have_table) {
            C.init(M, h.a, want);
            have_table = true;
        } else if (want > C.m) {
            C.grow(want);
        }
        C.apply(g.a, g.a);
    }

    // gcd(f*, g - x); returns its degree, the gcd in G.
    int split_degree() {
        t = copy(g.a, M.n - 1, M.n + 1);
        if (M.n > 1) t[1] = sub_mod(t[1], 1, p);
        int dt = trim_degree(t.a, M.n - 1);
        if (dt >= n) dt = poldiv64s(t.a, f.a, dt, n, p);
        return gcd(f.a, n, t.a, dt, G, p);
    }

    // a mod f*, as n words.
    Buf reduced(const Buf &a) {
        int d = trim_degree(a.a, M.n - 1);
        Buf b = copy(a.a, d, M.n);
        if (d >= n) d = poldiv64s(b.a, f.a, d, n, p);
        Buf c = copy(b.a, d, n);
        return c;
    }

    // f* = f* / G (degree dG); the arithmetic moves to f* once it has lost a third of the
    // modulus' degree.
    void remove(int dG) {
        Buf q;
        n = divexact(f.a, n, G.a, dG, q, p);
        f = std::move(q);
        if (n < 1 || 3 * n > 2 * M.n) return;
        h = reduced(h);
        g = reduced(g);
        mf = copy(f.a, n);
        M.init(mf.a, n, p);
        have_table = false;
    }
};

} // namespace

// x^p mod A (dA words).
Buf frobenius_x(const int64_t *A, int dA, int64_t p) {
    ModF M;
    M.init(A, dA, p);
    Buf h(dA);
    M.x_pow((uint64_t)p, h.a);
    return h;
}

void ddf(const int64_t *A, int dA, FactorList &L, int64_t p, Buf *Hout) {
    Buf h = frobenius_x(A, dA, p);
    if (Hout != nullptr) *Hout = copy(h.a, dA - 1, dA);
    if (dA >= kBsgsMin) {
        ddf_bsgs(A, dA, h.a, &L, p);
        return;
    }
    Walk w(A, dA, h.a, p);
    for (int i = 1; 2 * i <= w.n; i++) {
        if (i > 1) w.step(i);
        const int dG = w.split_degree();
        if (dG > 0) {
            w.remove(dG);
            L.push(std::move(w.G), dG, i);
        }
    }
    if (w.n > 0) L.push(std::move(w.f), w.n, w.n);
}

bool irreducible(const int64_t *A, int dA, int64_t p) {
    if (dA == 1) return true;
    Buf D(dA), G;
    const int dD = derivative(A, dA, D.a, p);
    if (dD < 0 || gcd(A, dA, D.a, dD, G, p) > 0) return false;
    Buf h = frobenius_x(A, dA, p);
    if (dA >= kBsgsMin) return ddf_bsgs(A, dA, h.a, nullptr, p) == 0;
    Walk w(A, dA, h.a, p);
    for (int i = 1; 2 * i <= w.n; i++) {
        if (i > 1) w.step(i);
        if (w.split_degree() > 0) return false;
    }
    return true;
}

} // namespace dz::factor
