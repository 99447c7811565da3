// ddf_bsgs.cpp: distinct-degree factorisation by baby steps and giant steps, for large
// degrees. With l about sqrt(n/2), the baby steps b_i = x^(p^i) (i = 0 .. l) and the giant
// steps G_j = x^(p^(l j)) are all made by Brent-Kung composition (with x^p, then with b_l).
// An irreducible factor of degree d divides G_j - b_i exactly when d divides lj - i, so the
// product I_j = prod_{i<l} (G_j - b_i) collects, once the lower degrees are split off, the
// factors of degrees l(j-1)+1 .. lj; gcd(f*, I_j) takes them all at once and gcds with the
// single G_j - b_i sort them by degree. The walk stops once the part f* left has degree
// below twice the next degree to look at (it is then irreducible), and the arithmetic moves
// to f* when it has lost a third of the modulus' degree. The first baby steps take a gcd each,
// as in the plain walk, so that small factors leave early; when much is left after them, the
// other baby steps go without gcds (one gcd of the modulus' degree each saved) and the first
// giant step collects the degrees up to l.
#include <math.h>

#include "factor/factor_internal.h"

namespace dz::factor {

namespace {

// Steps of the walk made with a small composition table before it grows.
constexpr int kSmallSteps = 4;
// Baby steps that take a gcd each before the walk may stop, and the degree left (in units of
// l) from which it stops there.
constexpr int kWalkSteps = 4;
constexpr int kWalkLeft = 4;

// Table size for `count` compositions modulo a degree-n modulus: m mulmods to build the table
// against about count*n/m in the Horner steps.
int table_size(int n, int count) {
    int m = (int)ceil(sqrt((double)n * (count > 1 ? count : 1)));
    return m < 1 ? 1 : (m > n ? n : m);
}

struct Bsgs {
    int64_t p;
    Buf f;       // f*, monic, degree n
    int n = 0;
    Buf mf;      // modulus of M, a multiple of f*, degree nm
    int nm = 0;
    ModF M;
    int l = 1;
    Buf B;       // b_0 .. b_l, stride nm
    Compose CG;  // composition with b_l
    bool have_giant = false;
    Buf Gj, I, t, G, q;

    Compose CB;  // composition with b_1 = x^p
    bool have_baby = false;

    Bsgs(const int64_t *A, int dA, const int64_t *h, int64_t mod) : p(mod) {
        f = copy(A, dA);
        n = nm = dA;
        mf = copy(A, dA);
        M.init(mf.a, nm, p);
        l = (int)ceil(sqrt(dA / 2.0));
        if (l < 1) l = 1;
        B.reset((int64_t)(l + 1) * nm);
        if (nm > 1) B[1] = 1; else B[0] = sub_mod(0, A[0], p); // b_0 = x mod f
        memcpy(B.a + nm, h, (size_t)nm * sizeof(int64_t));
        I.reset(nm);
        t.reset(nm + 1);
    }

    // b_i = b_(i-1) o b_1, for i >= 2. The table starts small (products of small factors
    // are done after a few steps) and grows to its full size from step kSmallSteps on.
    void baby(int i) {
        const int want = table_size(nm, i <= kSmallSteps ? kSmallSteps - 1 : l - i + 1);
        if (!have_baby) {
            CB.init(M, b(1), want);
            have_baby = true;
        } else if (want > CB.m) {
            CB.grow(want);
        }
        CB.apply(b(i - 1), b(i));
    }

    // gcd(f*, b_i - x): the factors of degree i once the lower degrees are gone; in G.
    int walk_gcd(int i) { return gcd(f.a, n, t.a, diff_mod_f(b(i), b(0)), G, p); }

    // f* = f* / G (degree dg).
    void remove(int dg) {
        n = divexact(f.a, n, G.a, dg, q, p);
        f = std::move(q);
    }

    int64_t *b(int i) { return B.a + (int64_t)i * nm; }

    // t = (X - Y) mod f*, degree returned.
    int diff_mod_f(const int64_t *X, const int64_t *Y) {
        for (int k = 0; k < nm; k++) t[k] = sub_mod(X[k], Y[k], p);
        int d = trim_degree(t.a, nm - 1);
        if (d >= n) d = poldiv64s(t.a, f.a, d, n, p);
        return d;
    }

    // gcd(f*, I_j): the product of the factors of degrees l(j-1)+1 .. lj; degree returned, in G.
    int coarse() {
        memset(I.a, 0, (size_t)nm * sizeof(int64_t));
        I[0] = 1;
        for (int i = 0; i < l; i++) {
            for (int k = 0; k < nm; k++) t[k] = sub_mod(Gj[k], b(i)[k], p);
            M.mul(I.a, t.a, I.a);
        }
        memcpy(t.a, I.a, (size_t)nm * sizeof(int64_t));
        int d = trim_degree(t.a, nm - 1);
        if (d >= n) d = poldiv64s(t.a, f.a, d, n, p);
        return gcd(f.a, n, t.a, d, G, p);
    }

    // Splits g = G (degree dg, a product of factors of degrees lo .. lj, lo > l(j-1)) by
    // degree into L, in increasing degree, and removes it from f*.
    void fine(int j, int dg, int lo, FactorList &L) {
        remove(dg);
        Buf g = std::move(G);
        for (int i = l * j - lo; dg > 0; i--) {
            const int deg = l * j - i;
            // What is left has factors of degree deg and above only.
            if (i == 0 || dg == deg) {
                L.push(std::move(g), dg, deg);
                return;
            }
            if (dg < 2 * deg) {
                L.push(std::move(g), dg, dg);
                return;
            }
            // gcd(g, (G_j - b_i) mod g): the factors of degree exactly deg
            for (int k = 0; k < nm; k++) t[k] = sub_mod(Gj[k], b(i)[k], p);
            int d = trim_degree(t.a, nm - 1);
            if (d >= dg) d = poldiv64s(t.a, g.a, d, dg, p);
            Buf c;
            const int dc = gcd(g.a, dg, t.a, d, c, p);
            if (dc > 0) {
                Buf r;
                dg = divexact(g.a, dg, c.a, dc, r, p);
                g = std::move(r);
                L.push(std::move(c), dc, deg);
            }
        }
    }

    // Moves the arithmetic to f* when it is much smaller than the modulus.
    void maybe_shrink() {
        if (n < 1 || 3 * n > 2 * nm) return;
        Buf nb((int64_t)(l + 1) * n);
        for (int i = 0; i <= l; i++) reduce_into(b(i), nb.a + (int64_t)i * n);
        Buf ng(n);
        if (Gj.a != nullptr) reduce_into(Gj.a, ng.a);
        B = std::move(nb);
        Gj = std::move(ng);
        mf = copy(f.a, n);
        nm = n;
        M.init(mf.a, nm, p);
        I.reset(nm);
        t.reset(nm + 1);
        have_giant = false;
        have_baby = false;
    }

    // R (n words) = X (nm words) mod f*.
    void reduce_into(const int64_t *X, int64_t *R) {
        Buf w = copy(X, nm - 1, nm);
        int d = trim_degree(w.a, nm - 1);
        if (d >= n) d = poldiv64s(w.a, f.a, d, n, p);
        for (int k = 0; k < n; k++) R[k] = k <= d ? w[k] : 0;
    }

    void next_giant(int remaining) {
        if (!have_giant) {
            CG.init(M, b(l), table_size(nm, remaining));
            have_giant = true;
        }
        CG.apply(Gj.a, Gj.a);
    }
};

} // namespace

// The first kWalkSteps baby steps double as the step-by-step walk (so that products of small
// factors finish early). When much is left after them, the remaining baby steps go without
// gcds and the giant steps start from the first one (degrees kWalkSteps + 1 .. l split as
// the giant steps' degrees do); otherwise the walk goes on over the degrees up to l.
int ddf_bsgs(const int64_t *A, int dA, const int64_t *h, FactorList *L, int64_t p) {
    Bsgs s(A, dA, h, p);
    bool done = false;
    int j0 = 2, walked = s.l;
    for (int i = 1; i <= s.l && !done; i++) {
        if (i > walked) {
            if (i > 1) s.baby(i);
            continue;
        }
        if (2 * i > s.n) {
            done = true;
            break;
        }
        if (i > 1) s.baby(i);
        const int dg = s.walk_gcd(i);
        if (dg > 0) {
            if (L == nullptr) return dg < s.n ? 1 : 0;
            s.remove(dg);
            L->push(std::move(s.G), dg, i);
            s.maybe_shrink();
        }
        if (i == kWalkSteps && i < s.l && s.n >= kWalkLeft * s.l) {
            walked = i;
            j0 = 1;
        }
    }
    if (!done) {
        s.Gj = copy(s.b(s.l), s.nm - 1, s.nm);
        for (int j = j0;; j++) {
            const int lo = j == 1 ? walked + 1 : s.l * (j - 1) + 1;
            if (2 * lo > s.n) break;
            if (j > 1) s.next_giant((s.n / 2 - lo) / s.l + 1);
            const int dg = s.coarse();
            if (dg <= 0) continue;
            if (L == nullptr) return dg < s.n ? 1 : 0;
            s.fine(j, dg, lo, *L);
            s.maybe_shrink();
        }
    }
    if (L != nullptr && s.n > 0) L->push(std::move(s.f), s.n, s.n);
    return 0;
}

} // namespace dz::factor
