// bpoly.cpp: the univariate and bivariate helpers of the factorisation: products (bivariate
// ones by Kronecker substitution into the library's univariate product), exact divisions,
// contents, shifts and derivatives, the normalisation and order of factors, and the
// bivariate gcd (evaluation in y and interpolation, with a primitive remainder sequence
// where Z_p has too few points).
#include "bfactor/bpoly.h"
#include "bfactor/lift.h"

#include <algorithm>

#include "dizida2.h"
#include "internal/cpu.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {
namespace bf {

void trim(Poly &a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

Poly pmul(const Poly &a, const Poly &b, int64_t p) {
    if (a.empty() || b.empty()) return Poly();
    Poly c(a.size() + b.size() - 1);
    polmul64s(a.data(), b.data(), c.data(), deg(a), deg(b), p);
    trim(c);
    return c;
}

bool pdivexact(const Poly &a, const Poly &b, Poly &q, int64_t p) {
    q.clear();
    if (a.empty()) return true;
    if (deg(a) < deg(b)) return false;
    Poly w = a;
    int r = poldiv64s(w.data(), b.data(), deg(a), deg(b), p);
    for (int i = 0; i < deg(b) && i <= r; i++)
        if (w[(size_t)i] != 0) return false;
    q.assign(w.begin() + deg(b), w.end());
    trim(q);
    return true;
}

Poly prem(const Poly &a, const Poly &b, int64_t p) {
    if (deg(a) < deg(b)) return a;
    Poly w = a;
    poldiv64s(w.data(), b.data(), deg(a), deg(b), p);
    w.resize((size_t)deg(b));
    trim(w);
    return w;
}

void pmonic(Poly &a, int64_t p) {
    if (a.empty() || a.back() == 1) return;
    int64_t inv = modinv64s(a.back(), p);
    for (auto &v : a) v = mul_mod_hw(v, inv, p);
}

Poly pgcd(const Poly &a, const Poly &b, int64_t p) {
    if (a.empty()) {
        Poly g = b;
        pmonic(g, p);
        return g;
    }
    if (b.empty()) {
        Poly g = a;
        pmonic(g, p);
        return g;
    }
    Poly x = a, y = b;
    if (x.size() < y.size()) x.resize(y.size(), 0);
    int d = polgcd64s(x.data(), y.data(), deg(a), deg(b), p);
    x.resize((size_t)d + 1);
    pmonic(x, p);
    return x;
}

int64_t peval(const Poly &a, int64_t x, int64_t p) {
    int64_t v = 0;
    for (size_t i = a.size(); i-- > 0;) v = add_mod(mul_mod_hw(v, x, p), a[i], p);
    return v;
}

Poly pderiv(const Poly &a, int64_t p) {
    Poly d;
    for (size_t i = 1; i < a.size(); i++) d.push_back(mul_mod_hw(a[i], (int64_t)(i % (uint64_t)p), p));
    trim(d);
    return d;
}

void series_mul(const int64_t *a, int la, const int64_t *b, int lb, int64_t *c, int n, int64_t p) {
    Reciprocal1 r = recip1(p);
    for (int k = 0; k < n; k++) {
        CarryAcc acc;
        int lo = std::max(0, k - lb + 1), hi = std::min(k, la - 1);
        for (int i = lo; i <= hi; i++) acc.add(a[i], b[k - i]);
        c[k] = acc.reduce((uint64_t)p, r);
    }
}

void btrim(BPoly &a) {
    int dx = -1, dy = -1;
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++)
            if (a.at(i, j) != 0) {
                dx = std::max(dx, i);
                dy = std::max(dy, j);
            }
    if (dx == a.dx && dy == a.dy) return;
    BPoly t(dx, dy);
    if (dx < 0) {
        a = BPoly();
        return;
    }
    for (int j = 0; j <= dy; j++)
        for (int i = 0; i <= dx; i++) t.at(i, j) = a.at(i, j);
    a = std::move(t);
}

BPoly bfrom(const int64_t *A, int dx, int dy) {
    if (dx < 0 || dy < 0) return BPoly();
    BPoly a(dx, dy);
    std::copy(A, A + a.c.size(), a.c.begin());
    btrim(a);
    return a;
}

Poly bcol(const BPoly &a, int i) {
    Poly c((size_t)(a.dy + 1));
    for (int j = 0; j <= a.dy; j++) c[(size_t)j] = a.at(i, j);
    trim(c);
    return c;
}

Poly brow(const BPoly &a, int j) {
    Poly c(a.c.begin() + (size_t)j * (size_t)(a.dx + 1), a.c.begin() + (size_t)(j + 1) * (size_t)(a.dx + 1));
    trim(c);
    return c;
}

BPoly bmul(const BPoly &a, const BPoly &b, int64_t p) {
    if (a.zero() || b.zero()) return BPoly();
    int s = a.dx + b.dx + 1;
    auto pack = [s](const BPoly &u) {
        Poly t((size_t)u.dy * (size_t)s + (size_t)u.dx + 1, 0);
        for (int j = 0; j <= u.dy; j++)
            for (int i = 0; i <= u.dx; i++) t[(size_t)j * (size_t)s + (size_t)i] = u.at(i, j);
        return t;
    };
    Poly ta = pack(a), tb = pack(b), tc(ta.size() + tb.size() - 1, 0);
    polmul64s(ta.data(), tb.data(), tc.data(), deg(ta), deg(tb), p);
    BPoly c(a.dx + b.dx, a.dy + b.dy);
    for (int j = 0; j <= c.dy; j++)
        for (int i = 0; i <= c.dx; i++) {
            size_t t = (size_t)j * (size_t)s + (size_t)i;
            c.at(i, j) = t < tc.size() ? tc[t] : 0;
        }
    btrim(c);
    return c;
}

namespace {

// The interpolation at a fixed set of n distinct points as a matrix: entry (j, k) is the
// coefficient of y^j in the Lagrange polynomial of point k, so that each set of values
// costs one product by the matrix with unreduced sums (n^2 products, no reductions on the
// way) instead of the 2 n^2 reduced steps of Newton's divided differences.
struct Interpolator {
    int n = 0;
    int64_t p = 0;
    std::vector<int64_t> M;
    Interpolator(const std::vector<int64_t> &x, int64_t p_) : n((int)x.size()), p(p_), M((size_t)n * (size_t)n) {
        // The master polynomial prod (y - x_k), then each quotient by one factor, scaled by
        // the inverse of its value at its point.
        std::vector<int64_t> m((size_t)n + 1, 0), q((size_t)n);
        m[0] = 1 % p;
        for (int k = 0; k < n; k++) {
            int64_t xk = x[(size_t)k];
            uint64_t xq = fixed_companion(xk, p);
            for (int j = k + 1; j > 0; j--) m[(size_t)j] = sub_mod(m[(size_t)j - 1], mulmod_fixed(m[(size_t)j], xk, xq, p), p);
            m[0] = neg_mod(mulmod_fixed(m[0], xk, xq, p), p);
        }
        for (int k = 0; k < n; k++) {
            int64_t xk = x[(size_t)k];
            uint64_t xq = fixed_companion(xk, p);
            q[(size_t)n - 1] = m[(size_t)n];
            for (int j = n - 1; j > 0; j--) q[(size_t)j - 1] = add_mod(m[(size_t)j], mulmod_fixed(q[(size_t)j], xk, xq, p), p);
            int64_t den = 0;
            for (int j = n - 1; j >= 0; j--) den = add_mod(mulmod_fixed(den, xk, xq, p), q[(size_t)j], p);
            int64_t w = modinv64s(den, p);
            uint64_t wq = fixed_companion(w, p);
            for (int j = 0; j < n; j++) M[(size_t)j * (size_t)n + (size_t)k] = mulmod_fixed(q[(size_t)j], w, wq, p);
        }
    }
    template <class Acc>
    Poly apply_with(const std::vector<int64_t> &v) const {
        Reciprocal1 rc = recip1(p);
        Poly c((size_t)n);
        for (int j = 0; j < n; j++) {
            const int64_t *row = &M[(size_t)j * (size_t)n];
            Acc a, b;
            int k = 0;
            for (; k + 2 <= n; k += 2) {
                a.add(row[k], v[(size_t)k]);
                b.add(row[k + 1], v[(size_t)k + 1]);
            }
            if (k < n) a.add(row[k], v[(size_t)k]);
            a.merge(b);
            c[(size_t)j] = a.reduce((uint64_t)p, rc);
        }
        trim(c);
        return c;
    }
    // The polynomial of degree < n taking the values v at the points.
    Poly operator()(const std::vector<int64_t> &v) const {
        return p < ((int64_t)1 << 50) ? apply_with<ExactAcc128>(v) : apply_with<CarryAcc>(v);
    }
};

} // namespace

namespace {

// Exact division through the Kronecker substitution y -> x^(a.dx + 1) and the library's
// univariate division.
bool bdivexact_packed(const BPoly &a, const BPoly &b, BPoly &q, int64_t p) {
    int s = a.dx + 1;
    Poly ta((size_t)a.dy * (size_t)s + (size_t)a.dx + 1, 0), tb((size_t)b.dy * (size_t)s + (size_t)b.dx + 1, 0);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) ta[(size_t)j * (size_t)s + (size_t)i] = a.at(i, j);
    for (int j = 0; j <= b.dy; j++)
        for (int i = 0; i <= b.dx; i++) tb[(size_t)j * (size_t)s + (size_t)i] = b.at(i, j);
    trim(ta);
    trim(tb);
    Poly tq;
    if (!pdivexact(ta, tb, tq, p)) return false;
    BPoly r(a.dx - b.dx, a.dy - b.dy);
    for (size_t t = 0; t < tq.size(); t++) {
        if (tq[t] == 0) continue;
        int i = (int)(t % (size_t)s), j = (int)(t / (size_t)s);
        if (i > r.dx || j > r.dy) return false;
        r.at(i, j) = tq[t];
    }
    btrim(r);
    q = std::move(r);
    return true;
}

// Exact division by evaluation: the quotient's values at dy_a - dy_b + 1 points of y where
// lc_x(b) does not vanish, interpolated, then checked by one product. False when Z_p has
// too few such points (the caller divides another way) or the division is not exact.
bool bdivexact_points(const BPoly &a, const BPoly &b, BPoly &q, int64_t p, bool &enough) {
    int ey = a.dy - b.dy, ex = a.dx - b.dx;
    enough = p > 4 * (int64_t)(ey + b.dy + 2);
    if (!enough) return false;
    Poly lb = bcol(b, b.dx);
    std::vector<int64_t> xs;
    std::vector<Poly> vals;
    for (int64_t beta = 1; (int)xs.size() < ey + 1 && beta < p; beta++) {
        if (peval(lb, beta, p) == 0) continue;
        Poly r;
        if (!pdivexact(beval_y(a, beta, p), beval_y(b, beta, p), r, p) || deg(r) > ex) return false;
        r.resize((size_t)ex + 1, 0);
        xs.push_back(beta);
        vals.push_back(r);
    }
    BPoly h(ex, ey);
    std::vector<int64_t> v(xs.size());
    Interpolator interp(xs, p);
    for (int i = 0; i <= ex; i++) {
        for (size_t k = 0; k < xs.size(); k++) v[k] = vals[k][(size_t)i];
        Poly c = interp(v);
        for (size_t j = 0; j < c.size(); j++) h.at(i, (int)j) = c[j];
    }
    btrim(h);
    if (!(bmul(b, h, p) == a)) return false;
    q = std::move(h);
    return true;
}

} // namespace

bool bdivexact(const BPoly &a, const BPoly &b, BPoly &q, int64_t p) {
    q = BPoly();
    if (a.zero()) return true;
    if (b.dx > a.dx || b.dy > a.dy) return false;
    // Small quotients in y, or too few points: the packed division.
    if ((int64_t)(a.dy - b.dy) * (int64_t)b.dy >= thresholds::kBfDivPointsMin) {
        bool enough;
        if (bdivexact_points(a, b, q, p, enough)) return true;
        if (enough) return false;
    }
    return bdivexact_packed(a, b, q, p);
}

BPoly bderiv_x(const BPoly &a, int64_t p) {
    if (a.dx < 1) return BPoly();
    BPoly d(a.dx - 1, a.dy);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 1; i <= a.dx; i++) d.at(i - 1, j) = mul_mod_hw(a.at(i, j), (int64_t)((uint64_t)i % (uint64_t)p), p);
    btrim(d);
    return d;
}

BPoly btranspose(const BPoly &a) {
    BPoly t(a.dy, a.dx);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) t.at(j, i) = a.at(i, j);
    return t;
}

BPoly bderiv_y(const BPoly &a, int64_t p) { return btranspose(bderiv_x(btranspose(a), p)); }

namespace {

// t[i] += row[i] * b for residues below 2^31, one word per sum: products are below 2^62,
// and a sum that reaches 2^63 loses C (a multiple of p). Once for the portable target and
// once for AVX2, chosen at run time.
inline void row_pass(uint64_t *t, const int64_t *row, uint64_t b, int w, uint64_t C) {
    for (int i = 0; i < w; i++) {
        uint64_t u = t[i] + (uint64_t)(uint32_t)row[i] * (uint64_t)(uint32_t)b;
        t[i] = u - (((uint64_t)0 - (u >> 63)) & C);
    }
}

__attribute__((target("avx2"))) void row_pass_avx2(uint64_t *t, const int64_t *row, uint64_t b, int w, uint64_t C) {
    for (int i = 0; i < w; i++) {
        uint64_t u = t[i] + (uint64_t)(uint32_t)row[i] * (uint64_t)(uint32_t)b;
        t[i] = u - (((uint64_t)0 - (u >> 63)) & C);
    }
}

} // namespace

Poly beval_y(const BPoly &a, int64_t beta, int64_t p) {
    // sum_j row_j * beta^j, the products of each column summed unreduced: in one word for
    // p < 2^31 (row_pass; C is the largest multiple of p not above 2^63), in two below 2^50,
    // in three above.
    Reciprocal1 rc = recip1(p);
    int w = a.dx + 1;
    Poly v((size_t)w);
    int64_t pw = 1 % p;
    if (p < ((int64_t)1 << 31)) {
        const uint64_t C = (((uint64_t)1 << 63) / (uint64_t)p) * (uint64_t)p;
        std::vector<uint64_t> acc((size_t)w, 0);
        static const bool avx2 = dz::cpu::avx2();
        for (int j = 0; j <= a.dy; j++) {
            const int64_t *row = a.c.data() + (size_t)j * (size_t)w;
            if (avx2)
                row_pass_avx2(acc.data(), row, (uint64_t)pw, w, C);
            else
                row_pass(acc.data(), row, (uint64_t)pw, w, C);
            pw = mul_mod_hw(pw, beta, p);
        }
        for (int i = 0; i < w; i++) v[(size_t)i] = rec_reduce64(acc[(size_t)i], rc);
    } else if (p < ((int64_t)1 << 50)) {
        std::vector<u128> acc((size_t)w, 0);
        for (int j = 0; j <= a.dy; j++) {
            const int64_t *row = a.c.data() + (size_t)j * (size_t)w;
            for (int i = 0; i < w; i++) acc[(size_t)i] += (u128)(uint64_t)row[i] * (uint64_t)pw;
            pw = mul_mod_hw(pw, beta, p);
        }
        for (int i = 0; i < w; i++)
            v[(size_t)i] = rec_reduce128_any((uint64_t)(acc[(size_t)i] >> 64), (uint64_t)acc[(size_t)i], rc);
    } else {
        std::vector<CarryAcc> acc((size_t)w);
        for (int j = 0; j <= a.dy; j++) {
            const int64_t *row = a.c.data() + (size_t)j * (size_t)w;
            for (int i = 0; i < w; i++) acc[(size_t)i].add(row[i], pw);
            pw = mul_mod_hw(pw, beta, p);
        }
        for (int i = 0; i < w; i++) v[(size_t)i] = acc[(size_t)i].reduce((uint64_t)p, rc);
    }
    trim(v);
    return v;
}

Poly beval_x(const BPoly &a, int64_t beta, int64_t p) {
    Poly v((size_t)(a.dy + 1), 0);
    for (int j = 0; j <= a.dy; j++) {
        int64_t s = 0;
        for (int i = a.dx; i >= 0; i--) s = add_mod(mul_mod_hw(s, beta, p), a.at(i, j), p);
        v[(size_t)j] = s;
    }
    trim(v);
    return v;
}

BPoly bshift_y(const BPoly &a, int64_t alpha, int64_t p) {
    BPoly b = a;
    if (alpha == 0 || a.dy < 1) return b;
    int w = a.dx + 1, n = a.dy;
    if (p > n) {
        // Taylor's formula: the coefficient of y^k is (1/k!) sum_{j >= k} (j! a_j) *
        // alpha^(j-k) / (j-k)!, one product of rows (the rows j! a_j reversed, against the
        // row of alpha^m / m!) instead of the Horner steps' n^2 / 2 rows of reductions.
        std::vector<int64_t> fact((size_t)n + 1), ifact((size_t)n + 1);
        fact[0] = 1;
        for (int j = 1; j <= n; j++) fact[(size_t)j] = mul_mod_hw(fact[(size_t)j - 1], j, p);
        ifact[(size_t)n] = modinv64s(fact[(size_t)n], p);
        for (int j = n; j > 0; j--) ifact[(size_t)j - 1] = mul_mod_hw(ifact[(size_t)j], j, p);
        BPoly rv(a.dx, n), wv(0, n);
        for (int j = 0; j <= n; j++) {
            int64_t f = fact[(size_t)j];
            uint64_t fq = fixed_companion(f, p);
            const int64_t *src = a.c.data() + (size_t)j * (size_t)w;
            int64_t *dst = rv.c.data() + (size_t)(n - j) * (size_t)w;
            for (int i = 0; i < w; i++) dst[i] = mulmod_fixed(src[i], f, fq, p);
        }
        int64_t pw = 1;
        for (int m = 0; m <= n; m++) {
            wv.c[(size_t)m] = mul_mod_hw(pw, ifact[(size_t)m], p);
            pw = mul_mod_hw(pw, alpha, p);
        }
        BPoly c = bmul_trunc(wv, rv, n + 1, p);
        std::fill(b.c.begin(), b.c.end(), 0);
        for (int k = 0; k <= n; k++) {
            int row = n - k;
            if (row > c.dy) continue;
            int64_t f = ifact[(size_t)k];
            uint64_t fq = fixed_companion(f, p);
            for (int i = 0; i <= std::min(c.dx, a.dx); i++) b.at(i, k) = mulmod_fixed(c.at(i, row), f, fq, p);
        }
        return b;
    }
    // Horner in y on whole rows: b = (...(a_dy*(y + alpha) + a_{dy-1})*(y + alpha) ...).
    uint64_t aq = fixed_companion(alpha, p);
    for (int k = a.dy - 1; k >= 0; k--)
        for (int j = k; j < a.dy; j++)
            for (int i = 0; i < w; i++) {
                int64_t &t = b.c[(size_t)j * (size_t)w + (size_t)i];
                t = add_mod(t, mulmod_fixed(b.c[(size_t)(j + 1) * (size_t)w + (size_t)i], alpha, aq, p), p);
            }
    return b;
}

Poly bcontent_y(const BPoly &a, int64_t p) {
    Poly g;
    for (int i = 0; i <= a.dx; i++) {
        g = pgcd(g, bcol(a, i), p);
        if (g.size() == 1) break;
    }
    return g;
}

Poly bcontent_x(const BPoly &a, int64_t p) {
    Poly g;
    for (int j = 0; j <= a.dy; j++) {
        g = pgcd(g, brow(a, j), p);
        if (g.size() == 1) break;
    }
    return g;
}

BPoly bdiv_poly_y(const BPoly &a, const Poly &c, int64_t p) {
    if (c.size() <= 1) {
        BPoly b = a;
        if (c.size() == 1 && c[0] != 1) {
            int64_t inv = modinv64s(c[0], p);
            for (auto &v : b.c) v = mul_mod_hw(v, inv, p);
        }
        return b;
    }
    BPoly b(a.dx, a.dy - deg(c));
    for (int i = 0; i <= a.dx; i++) {
        Poly q;
        pdivexact(bcol(a, i), c, q, p);
        for (size_t j = 0; j < q.size(); j++) b.at(i, (int)j) = q[j];
    }
    btrim(b);
    return b;
}

BPoly bdiv_poly_x(const BPoly &a, const Poly &c, int64_t p) {
    return btranspose(bdiv_poly_y(btranspose(a), c, p));
}

BPoly bprimitive_x(const BPoly &a, int64_t p) { return bdiv_poly_y(a, bcontent_y(a, p), p); }

int64_t blead(const BPoly &a) {
    for (int j = a.dy; j >= 0; j--)
        if (a.at(a.dx, j) != 0) return a.at(a.dx, j);
    return 0;
}

void bnormalise(BPoly &a, int64_t p) {
    int64_t l = blead(a);
    if (l == 0 || l == 1) return;
    int64_t inv = modinv64s(l, p);
    for (auto &v : a.c) v = mul_mod_hw(v, inv, p);
}

bool bless(const BPoly &a, const BPoly &b) {
    if (a.dx != b.dx) return a.dx < b.dx;
    if (a.dy != b.dy) return a.dy < b.dy;
    return a.c < b.c;
}

namespace {

// A polynomial in y alone as a bivariate one.
BPoly ypoly(const Poly &c) {
    BPoly u(0, deg(c));
    std::copy(c.begin(), c.end(), u.c.begin());
    return u;
}

// t - s for frames of any sizes.
BPoly bsub(const BPoly &t, const BPoly &s, int64_t p) {
    BPoly d(std::max(t.dx, s.dx), std::max(t.dy, s.dy));
    for (int j = 0; j <= t.dy; j++)
        for (int i = 0; i <= t.dx; i++) d.at(i, j) = t.at(i, j);
    for (int j = 0; j <= s.dy; j++)
        for (int i = 0; i <= s.dx; i++) d.at(i, j) = sub_mod(d.at(i, j), s.at(i, j), p);
    btrim(d);
    return d;
}

// The primitive pseudo-remainder sequence: gcd of a and b, both primitive in x, dx >= 1.
BPoly gcd_prs(BPoly a, BPoly b, int64_t p) {
    if (a.dx < b.dx) std::swap(a, b);
    while (true) {
        // r = a reduced by b, each step lc(b)*r - lc(r)*x^k*b, made primitive.
        BPoly lb = ypoly(bcol(b, b.dx)), r = a;
        while (!r.zero() && r.dx >= b.dx) {
            BPoly lr = ypoly(bcol(r, r.dx)), blr = bmul(b, lr, p);
            int sh = r.dx - b.dx;
            BPoly s(sh + b.dx, blr.dy);
            for (int j = 0; j <= blr.dy; j++)
                for (int i = 0; i <= blr.dx; i++) s.at(i + sh, j) = blr.at(i, j);
            BPoly d = bsub(bmul(r, lb, p), s, p);
            r = d.zero() ? d : bprimitive_x(d, p);
        }
        if (r.zero()) return b;
        if (r.dx == 0) {
            BPoly one(0, 0);
            one.at(0, 0) = 1;
            return one;
        }
        a = std::move(b);
        b = std::move(r);
    }
}

// a / b from the values ia[k] = a(x, xs[k]) at points already made (a is evaluated at
// further points only when they are too few): the quotient's values where lc_x(b) does not
// vanish, interpolated, then checked by one product. 1 when b divides a (the quotient in q),
// 0 when it does not, -1 when Z_p has too few points. With root, b = root^2 (its values are
// the squares of those of root, which is smaller).
int divexact_images(const BPoly &a, const BPoly &b, const std::vector<int64_t> &xs, const std::vector<Poly> &ia,
                    BPoly &q, int64_t p, const BPoly *root) {
    int ey = a.dy - b.dy, ex = a.dx - b.dx;
    if (ey < 0 || ex < 0) return 0;
    Poly lb = bcol(b, b.dx);
    std::vector<int64_t> pts;
    std::vector<Poly> vals;
    auto take = [&](int64_t beta, const Poly &av) {
        Poly r;
        Poly bv = root ? beval_y(*root, beta, p) : beval_y(b, beta, p);
        if (root) bv = pmul(bv, bv, p);
        if (!pdivexact(av, bv, r, p) || deg(r) > ex) return false;
        r.resize((size_t)ex + 1, 0);
        pts.push_back(beta);
        vals.push_back(std::move(r));
        return true;
    };
    for (size_t k = 0; k < xs.size() && (int)pts.size() < ey + 1; k++) {
        if (peval(lb, xs[k], p) == 0) continue;
        if (!take(xs[k], ia[k])) return 0;
    }
    for (int64_t beta = 1; (int)pts.size() < ey + 1 && beta < p; beta++) {
        if (peval(lb, beta, p) == 0 || std::find(xs.begin(), xs.end(), beta) != xs.end()) continue;
        if (!take(beta, beval_y(a, beta, p))) return 0;
    }
    if ((int)pts.size() < ey + 1) return -1;
    BPoly h(ex, ey);
    std::vector<int64_t> v(pts.size());
    Interpolator interp(pts, p);
    for (int i = 0; i <= ex; i++) {
        for (size_t k = 0; k < pts.size(); k++) v[k] = vals[k][(size_t)i];
        Poly c = interp(v);
        for (size_t j = 0; j < c.size(); j++) h.at(i, (int)j) = c[j];
    }
    btrim(h);
    if (!(bmul(b, h, p) == a)) return 0;
    q = std::move(h);
    return 1;
}

// a / b exactly, from the values of a at the points xs when Z_p has enough of them.
bool divexact_reusing(const BPoly &a, const BPoly &b, const std::vector<int64_t> &xs, const std::vector<Poly> &ia,
                      BPoly &q, int64_t p, const BPoly *root = nullptr) {
    if (b.dx > a.dx || b.dy > a.dy) return false;
    int st = divexact_images(a, b, xs, ia, q, p, root);
    return st < 0 ? bdivexact(a, b, q, p) : st == 1;
}

// Points of y at which both leading coefficients are nonzero, the gcd images and their
// interpolation; returns false when Z_p runs out of points or the result does not divide.
// With qa, the division of b is not checked (the result is then a divisor of a that
// divides b at the points, which is all a squarefree split needs) and a / g goes to *qa.
// With sq as well, a / g^2 is tried first (*sq tells which went to *qa): the quotient by the
// square is smaller, and the squarefree split wants it. With cb, b * cb = da/dx (cb a
// polynomial in y), and the images of b come from the derivatives of those of a.
bool gcd_modular(const BPoly &a, const BPoly &b, BPoly &g, int64_t p, BPoly *qa = nullptr, bool *sq = nullptr,
                 const Poly *cb = nullptr) {
    Poly la = bcol(a, a.dx), lb = bcol(b, b.dx), gam = pgcd(la, lb, p);
    int D = deg(gam) + std::min(a.dy, b.dy);
    if (p < 4 * (int64_t)(D + 1) + 16) return false;
    Rand rnd(0x5eed + (uint64_t)D);
    std::vector<int64_t> xs, gs;
    std::vector<Poly> imgs, ias; // the monic gcd images, the images of a
    int e = std::min(a.dx, b.dx) + 1;
    for (int tries = 0; tries < 4 * (D + 1) + 64; tries++) {
        int64_t beta = rnd.below(p);
        if (peval(la, beta, p) == 0 || peval(lb, beta, p) == 0) continue;
        if (cb && peval(*cb, beta, p) == 0) continue;
        if (std::find(xs.begin(), xs.end(), beta) != xs.end()) continue;
        Poly ia = beval_y(a, beta, p);
        Poly h = pgcd(ia, cb ? pderiv(ia, p) : beval_y(b, beta, p), p);
        if (deg(h) > e) continue;
        if (deg(h) < e) {
            e = deg(h);
            xs.clear();
            gs.clear();
            imgs.clear();
            ias.clear();
        }
        xs.push_back(beta);
        gs.push_back(peval(gam, beta, p));
        imgs.push_back(h);
        ias.push_back(std::move(ia));
        if (e == 0) {
            // A constant gcd at one good point: the primitive inputs are coprime.
            g = BPoly(0, 0);
            g.at(0, 0) = 1;
            return true;
        }
        // The monic images interpolate g / lc_x(g), a polynomial when lc_x(g) is constant;
        // scaled by gam (which lc_x(g) divides) they interpolate gam * g / lc_x(g), of
        // degree at most D. Attempts at 8, 12, 16, 24, 32, ... points take an interpolant
        // (monic, then scaled) only when it leaves a point of slack (tested on one column
        // first); at D + 1 points the scaled one is taken.
        int n = (int)xs.size(), m = n % 3 == 0 ? n / 3 : n;
        bool full = n == D + 1, checkpoint = n >= 8 && (m & (m - 1)) == 0 && n < D + 1;
        if (!full && !checkpoint) continue;
        Interpolator interp(xs, p);
        std::vector<int64_t> v(xs.size());
        bool done = false;
        for (int scaled = full ? 1 : 0; scaled < 2 && !done; scaled++) {
            auto column = [&](int i) {
                for (size_t k = 0; k < xs.size(); k++)
                    v[k] = scaled ? mul_mod_hw(imgs[k][(size_t)i], gs[k], p) : imgs[k][(size_t)i];
                return interp(v);
            };
            if (!full && deg(column(0)) > n - 2) continue;
            BPoly H(e, n - 1);
            bool slack = true;
            for (int i = 0; i <= e && slack; i++) {
                Poly c = column(i);
                slack = full || deg(c) <= n - 2;
                for (size_t j = 0; j < c.size(); j++) H.at(i, (int)j) = c[j];
            }
            if (!slack) continue;
            btrim(H);
            H = bprimitive_x(H, p);
            BPoly q, r;
            if (qa && sq) {
                BPoly H2 = bmul(H, H, p);
                if (divexact_reusing(a, H2, xs, ias, q, p, &H)) {
                    g = H;
                    *qa = std::move(q);
                    *sq = true;
                    return true;
                }
            }
            if (divexact_reusing(a, H, xs, ias, q, p) && (qa || bdivexact(b, H, r, p))) {
                g = H;
                if (qa) *qa = std::move(q);
                return true;
            }
        }
        if (!full) continue;
        xs.clear();
        gs.clear();
        imgs.clear();
        ias.clear();
    }
    return false;
}

} // namespace

bool bsplit_gcd(const BPoly &a, const BPoly &d, BPoly &g, BPoly &h, int64_t p, bool *squared, bool d_is_dx) {
    Poly c = bcontent_y(d, p);
    BPoly pd = bdiv_poly_y(d, c, p);
    if (pd.dx == 0) return false;
    auto proper = [](const BPoly &u) { return u.dx > 0 || u.dy > 0; };
    bool sq = false;
    if (squared) *squared = false;
    if (gcd_modular(a, pd, g, p, &h, squared ? &sq : nullptr, d_is_dx ? &c : nullptr)) {
        if (!proper(g)) return false; // coprime
        if (sq) {
            *squared = true;
            return true;
        }
        if (proper(h)) return true;
    }
    g = gcd_prs(a, pd, p);
    return proper(g) && bdivexact(a, g, h, p) && proper(h);
}

BPoly bgcd(const BPoly &a, const BPoly &b, int64_t p) {
    Poly ca = bcontent_y(a, p), cb = bcontent_y(b, p), c = pgcd(ca, cb, p);
    BPoly pa = bdiv_poly_y(a, ca, p), pb = bdiv_poly_y(b, cb, p);
    BPoly g;
    if (pa.dx == 0 || pb.dx == 0) {
        g = BPoly(0, 0);
        g.at(0, 0) = 1;
    } else if (!gcd_modular(pa, pb, g, p)) {
        g = gcd_prs(pa, pb, p);
    }
    BPoly cc(0, deg(c));
    for (size_t j = 0; j < c.size(); j++) cc.at(0, (int)j) = c[j];
    g = bmul(g, cc, p);
    bnormalise(g, p);
    return g;
}

} // namespace bf
} // namespace dz
