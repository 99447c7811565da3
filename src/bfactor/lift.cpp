// lift.cpp: the lifting of a local factorisation to power series in y (a chain of
// two-factor liftings, one power of y at a time, or for large liftings the doubling of the
// precision through a balanced tree of two-factor splits; the evaluation at points is in
// lift_points.cpp) and the public entry point
// HenselLiftSeries64s for images of unequal degrees.
#include "bfactor/lift.h"

#include <algorithm>
#include <cstdlib>

#include "dizida2.h"
#include "internal/cpu.h"
#include "internal/kernels.h"

namespace dz {
namespace bf {

namespace {

// acc[a + b] += sum over m of X_m[a] * Y_m[b], reduced at the end into out (n words). The
// narrow form (p < 2^32) sums products below 2^64 in a plain 128-bit word.
template <bool Narrow>
void convolve_rows(const std::vector<const int64_t *> &X, int lx, const std::vector<const int64_t *> &Y, int ly,
                   int64_t *out, int n, int64_t p) {
    Reciprocal1 rc = recip1(p);
    std::vector<CarryAcc> acc(Narrow ? 0 : (size_t)n);
    std::vector<u128> nacc(Narrow ? (size_t)n : 0, 0);
    for (size_t m = 0; m < X.size(); m++) {
        const int64_t *x = X[m], *y = Y[m];
        for (int a = 0; a < lx; a++) {
            int64_t xa = x[a];
            if (xa == 0) continue;
            int hi = std::min(ly, n - a);
            if (Narrow) {
                u128 *t = nacc.data() + a;
                for (int b = 0; b < hi; b++) t[b] += (u128)((uint64_t)xa * (uint64_t)y[b]);
            } else {
                CarryAcc *t = acc.data() + a;
                for (int b = 0; b < hi; b++) t[b].add(xa, y[b]);
            }
        }
    }
    for (int c = 0; c < n; c++) {
        if (Narrow)
            out[c] = rec_reduce128((uint64_t)(nacc[(size_t)c] >> 64) % (uint64_t)p, (uint64_t)nacc[(size_t)c], rc);
        else
            out[c] = acc[(size_t)c].reduce((uint64_t)p, rc);
    }
}

// The same for p < 2^31 in one word per sum: products are below 2^62, and a sum that reaches
// 2^63 loses C, the largest multiple of p not above 2^63, so that it stays below 2^63. The
// inner loop is plain 32-by-32-bit products and word operations, which the compiler
// vectorises: once for the portable target and once for AVX2, chosen at run time.
inline void small_pass(uint64_t *t, const int64_t *y, uint64_t xa, int hi, uint64_t C) {
    for (int b = 0; b < hi; b++) {
        uint64_t v = t[b] + (uint64_t)(uint32_t)xa * (uint64_t)(uint32_t)y[b];
        t[b] = v - (((uint64_t)0 - (v >> 63)) & C);
    }
}

__attribute__((target("avx2"))) void small_pass_avx2(uint64_t *t, const int64_t *y, uint64_t xa, int hi, uint64_t C) {
    for (int b = 0; b < hi; b++) {
        uint64_t v = t[b] + (uint64_t)(uint32_t)xa * (uint64_t)(uint32_t)y[b];
        t[b] = v - (((uint64_t)0 - (v >> 63)) & C);
    }
}

void convolve_rows_small(const std::vector<const int64_t *> &X, int lx, const std::vector<const int64_t *> &Y,
                         int ly, int64_t *out, int n, int64_t p) {
    static const bool avx2 = dz::cpu::avx2();
    const uint64_t C = (((uint64_t)1 << 63) / (uint64_t)p) * (uint64_t)p;
    std::vector<uint64_t> acc((size_t)n, 0);
    for (size_t m = 0; m < X.size(); m++) {
        const int64_t *x = X[m], *y = Y[m];
        for (int a = 0; a < lx; a++) {
            uint64_t xa = (uint64_t)x[a];
            if (xa == 0) continue;
            int hi = std::min(ly, n - a);
            if (avx2 && hi >= 8)
                small_pass_avx2(acc.data() + a, y, xa, hi, C);
            else
                small_pass(acc.data() + a, y, xa, hi, C);
        }
    }
    for (int c = 0; c < n; c++) out[c] = (int64_t)(acc[(size_t)c] % (uint64_t)p);
}

// The kernel that suits p.
void convolve(const std::vector<const int64_t *> &X, int lx, const std::vector<const int64_t *> &Y, int ly,
              int64_t *out, int n, int64_t p) {
    if (p < ((int64_t)1 << 31))
        convolve_rows_small(X, lx, Y, ly, out, n, p);
    else if (p < ((int64_t)1 << 32))
        convolve_rows<true>(X, lx, Y, ly, out, n, p);
    else
        convolve_rows<false>(X, lx, Y, ly, out, n, p);
}

// The first n terms of the inverse of the series a (a[0] != 0).
Poly series_inverse(const Poly &a, int n, int64_t p) {
    Poly v((size_t)n, 0);
    int64_t i0 = modinv64s(a[0], p);
    Reciprocal1 rc = recip1(p);
    for (int k = 0; k < n; k++) {
        CarryAcc acc;
        for (int m = 1; m <= k && m < (int)a.size(); m++) acc.add(a[(size_t)m], v[(size_t)(k - m)]);
        int64_t s = k == 0 ? 1 : neg_mod(acc.reduce((uint64_t)p, rc), p);
        v[(size_t)k] = mul_mod_hw(s, i0, p);
    }
    return v;
}

// Truncated bivariate arithmetic for the tree: a polynomial in x whose coefficients are
// series mod y^K, stored x-major (the coefficient of x^a y^b at a * K + b).
using XS = std::vector<int64_t>;

// a * b (la and lb coefficients in x, the first lc of the product kept) mod y^K, by the
// Kronecker substitution y -> z, x -> z^(2K - 1) and one product of the library.
XS kmul(const int64_t *a, int la, const int64_t *b, int lb, int K, int lc, int64_t p) {
    XS c((size_t)lc * (size_t)K, 0);
    if (la <= 0 || lb <= 0 || lc <= 0) return c;
    la = std::min(la, lc);
    lb = std::min(lb, lc);
    const size_t W = 2 * (size_t)K - 1;
    Poly za(((size_t)la - 1) * W + (size_t)K, 0), zb(((size_t)lb - 1) * W + (size_t)K, 0);
    for (int i = 0; i < la; i++) std::copy(a + (size_t)i * K, a + (size_t)(i + 1) * K, za.begin() + (ptrdiff_t)(i * W));
    for (int i = 0; i < lb; i++) std::copy(b + (size_t)i * K, b + (size_t)(i + 1) * K, zb.begin() + (ptrdiff_t)(i * W));
    Poly zc(za.size() + zb.size() - 1, 0);
    polmul64s(za.data(), zb.data(), zc.data(), (int)za.size() - 1, (int)zb.size() - 1, p);
    for (int i = 0; i < lc; i++) {
        const size_t at = (size_t)i * W;
        for (int j = 0; j < K && at + (size_t)j < zc.size(); j++) c[(size_t)i * K + (size_t)j] = zc[at + (size_t)j];
    }
    return c;
}

// The same series in another precision (n coefficients in x; cut or padded with zeros).
XS relayout(const XS &a, int n, int K0, int K1) {
    XS b((size_t)n * (size_t)K1, 0);
    const int m = std::min(K0, K1);
    for (int i = 0; i < n; i++)
        std::copy(a.begin() + (ptrdiff_t)((size_t)i * K0), a.begin() + (ptrdiff_t)((size_t)i * K0 + m),
                  b.begin() + (ptrdiff_t)((size_t)i * K1));
    return b;
}

// The inverse of the reversal of the monic g (degree m) as a series in x, L terms, mod y^K.
XS rev_inverse(const XS &g, int m, int L, int K, int64_t p) {
    XS u((size_t)(m + 1) * K);
    for (int i = 0; i <= m; i++)
        std::copy(g.begin() + (ptrdiff_t)((size_t)(m - i) * K), g.begin() + (ptrdiff_t)((size_t)(m - i + 1) * K),
                  u.begin() + (ptrdiff_t)((size_t)i * K));
    XS v((size_t)K, 0);
    v[0] = 1;
    for (int l = 1; l < L;) {
        const int l2 = std::min(2 * l, L);
        XS e = kmul(u.data(), std::min(m + 1, l2), v.data(), l, K, l2, p);
        for (auto &w : e) w = neg_mod(w, p);
        e[0] = add_mod(e[0], 1, p);
        // 1 - u v vanishes below x^l: v += v * (1 - u v).
        XS t = kmul(v.data(), l, e.data() + (size_t)l * K, l2 - l, K, l2 - l, p);
        v.resize((size_t)l2 * K, 0);
        for (size_t w = 0; w < t.size(); w++) v[(size_t)l * K + w] = t[w];
        l = l2;
    }
    return v;
}

// a (la coefficients) mod the monic g (degree m), with gi the inverse of its reversal to at
// least la - m terms; m coefficients.
XS xrem(const XS &a, int la, const XS &g, int m, const XS &gi, int K, int64_t p) {
    if (la <= m) return relayout(a, m, K, K);
    const int nq = la - m;
    XS ra((size_t)nq * K);
    for (int i = 0; i < nq; i++)
        std::copy(a.begin() + (ptrdiff_t)((size_t)(la - 1 - i) * K), a.begin() + (ptrdiff_t)((size_t)(la - i) * K),
                  ra.begin() + (ptrdiff_t)((size_t)i * K));
    XS qr = kmul(ra.data(), nq, gi.data(), nq, K, nq, p);
    XS q((size_t)nq * K);
    for (int i = 0; i < nq; i++)
        std::copy(qr.begin() + (ptrdiff_t)((size_t)(nq - 1 - i) * K), qr.begin() + (ptrdiff_t)((size_t)(nq - i) * K),
                  q.begin() + (ptrdiff_t)((size_t)i * K));
    XS qg = kmul(q.data(), nq, g.data(), m + 1, K, m, p);
    XS r((size_t)m * K);
    for (size_t w = 0; w < r.size(); w++) r[w] = sub_mod(a[w], qg[w], p);
    return r;
}

} // namespace

bool SeriesLift::tree_init(const std::vector<Poly> &f) {
    tree.clear();
    K = 1;
    // Balanced by degree: the split of lo .. hi - 1 nearest to half the degree.
    struct Build {
        std::vector<Node> &t;
        const std::vector<int> &d;
        int go(int lo, int hi) {
            int id = (int)t.size();
            t.emplace_back();
            int sum = 0;
            for (int j = lo; j < hi; j++) sum += d[(size_t)j];
            t[(size_t)id].lo = lo;
            t[(size_t)id].hi = hi;
            t[(size_t)id].dg = sum;
            if (hi - lo == 1) return id;
            int best = lo + 1, acc = 0, bd = -1;
            for (int j = lo; j + 1 < hi; j++) {
                acc += d[(size_t)j];
                int dd = std::abs(2 * acc - sum);
                if (bd < 0 || dd < bd) {
                    bd = dd;
                    best = j + 1;
                }
            }
            int a = go(lo, best), b = go(best, hi);
            t[(size_t)id].kid[0] = a;
            t[(size_t)id].kid[1] = b;
            return id;
        }
    } bld{tree, d};
    bld.go(0, r);
    // Products bottom up (children come after their parent), cofactors from the images.
    for (int i = (int)tree.size() - 1; i >= 0; i--) {
        Node &nd = tree[(size_t)i];
        if (nd.kid[0] < 0) {
            nd.P = f[(size_t)nd.lo];
            continue;
        }
        const Poly &g = tree[(size_t)nd.kid[0]].P, &h = tree[(size_t)nd.kid[1]].P;
        nd.P = pmul(g, h, p);
        // S * g + T * h = 1: S = g^-1 mod h, T = (1 - S g) / h.
        Poly gm = prem(g, h, p);
        if (gm.empty()) return false;
        Poly gg(h.size()), s(h.size()), w((size_t)(deg(gm) + 2 * deg(h) + 3));
        int ds = polmodinv64s(gm.data(), h.data(), deg(gm), deg(h), gg.data(), s.data(), w.data(), p);
        if (ds < 0 || (ds == 0 && s[0] == 0)) return false;
        s.resize((size_t)ds + 1);
        Poly sg = pmul(s, g, p);
        for (auto &v : sg) v = neg_mod(v, p);
        sg[0] = add_mod(sg[0], 1, p);
        trim(sg);
        Poly t;
        if (!sg.empty() && !pdivexact(sg, h, t, p)) return false;
        s.resize((size_t)deg(h), 0);
        t.resize((size_t)deg(g), 0);
        nd.S = s;
        nd.T = t;
    }
    return true;
}

void SeriesLift::tree_extend(int s, const std::vector<int64_t> &M) {
    while (K < s) {
        const int K2 = std::min(2 * K, s), Kd = K2 - K;
        // The root: B / lc_x(B) mod y^K2.
        Node &root = tree[0];
        root.P.assign((size_t)(n + 1) * K2, 0);
        for (int k = 0; k < K2; k++)
            for (int a = 0; a <= n; a++) root.P[(size_t)a * K2 + (size_t)k] = M[(size_t)k * (size_t)(n + 1) + (size_t)a];
        // Top down: a node's product is already at K2, its children still at K.
        for (size_t i = 0; i < tree.size(); i++) {
            Node &nd = tree[i];
            if (nd.kid[0] < 0) continue;
            Node &G1 = tree[(size_t)nd.kid[0]], &H1 = tree[(size_t)nd.kid[1]];
            const int dg = G1.dg, dh = H1.dg, df = dg + dh;
            XS g = relayout(G1.P, dg + 1, K, K2), h = relayout(H1.P, dh + 1, K, K2);
            // e = (P - g h) / y^K mod y^Kd, below x^df.
            XS gh = kmul(g.data(), dg + 1, h.data(), dh + 1, K2, df, p);
            XS e((size_t)df * Kd);
            for (int a = 0; a < df; a++)
                for (int b = 0; b < Kd; b++)
                    e[(size_t)a * Kd + (size_t)b] =
                        sub_mod(nd.P[(size_t)a * K2 + (size_t)(K + b)], gh[(size_t)a * K2 + (size_t)(K + b)], p);
            XS gd = relayout(G1.P, dg + 1, K, Kd), hd = relayout(H1.P, dh + 1, K, Kd);
            XS sd = relayout(nd.S, dh, K, Kd), td = relayout(nd.T, dg, K, Kd);
            XS gi = rev_inverse(gd, dg, std::max(1, df - 1), Kd, p), hi = rev_inverse(hd, dh, std::max(1, df - 1), Kd, p);
            // The corrections: h += y^K (S e mod h), g += y^K (T e mod g).
            XS se = kmul(sd.data(), dh, e.data(), df, Kd, df + dh - 1, p);
            XS te = kmul(td.data(), dg, e.data(), df, Kd, df + dg - 1, p);
            XS ch = xrem(se, df + dh - 1, hd, dh, hi, Kd, p), cg = xrem(te, df + dg - 1, gd, dg, gi, Kd, p);
            for (int a = 0; a < dh; a++)
                for (int b = 0; b < Kd; b++) h[(size_t)a * K2 + (size_t)(K + b)] = ch[(size_t)a * Kd + (size_t)b];
            for (int a = 0; a < dg; a++)
                for (int b = 0; b < Kd; b++) g[(size_t)a * K2 + (size_t)(K + b)] = cg[(size_t)a * Kd + (size_t)b];
            // The cofactors: c = (S g + T h - 1) / y^K; S -= y^K (S c mod h), T -= y^K (T c mod g).
            XS S2 = relayout(nd.S, dh, K, K2), T2 = relayout(nd.T, dg, K, K2);
            XS sg = kmul(S2.data(), dh, g.data(), dg + 1, K2, df, p);
            XS th = kmul(T2.data(), dg, h.data(), dh + 1, K2, df, p);
            XS c((size_t)df * Kd);
            for (int a = 0; a < df; a++)
                for (int b = 0; b < Kd; b++)
                    c[(size_t)a * Kd + (size_t)b] =
                        add_mod(sg[(size_t)a * K2 + (size_t)(K + b)], th[(size_t)a * K2 + (size_t)(K + b)], p);
            XS sc = kmul(sd.data(), dh, c.data(), df, Kd, df + dh - 1, p);
            XS tc = kmul(td.data(), dg, c.data(), df, Kd, df + dg - 1, p);
            XS cs = xrem(sc, df + dh - 1, hd, dh, hi, Kd, p), ct = xrem(tc, df + dg - 1, gd, dg, gi, Kd, p);
            for (int a = 0; a < dh; a++)
                for (int b = 0; b < Kd; b++) S2[(size_t)a * K2 + (size_t)(K + b)] = neg_mod(cs[(size_t)a * Kd + (size_t)b], p);
            for (int a = 0; a < dg; a++)
                for (int b = 0; b < Kd; b++) T2[(size_t)a * K2 + (size_t)(K + b)] = neg_mod(ct[(size_t)a * Kd + (size_t)b], p);
            nd.S.swap(S2);
            nd.T.swap(T2);
            G1.P.swap(g);
            H1.P.swap(h);
        }
        K = K2;
    }
    // The leaves into the rows of the factors.
    for (const Node &nd : tree) {
        if (nd.kid[0] >= 0) continue;
        const int j = nd.lo, dj = d[(size_t)j];
        auto &v = j == r - 1 ? G[(size_t)j] : F[(size_t)j];
        v.assign((size_t)s * (size_t)(dj + 1), 0);
        for (int k = 0; k < s; k++)
            for (int a = 0; a <= dj; a++) v[(size_t)k * (size_t)(dj + 1) + (size_t)a] = nd.P[(size_t)a * K + (size_t)k];
    }
    sigma = s;
}

BPoly bmul_trunc(const BPoly &a, const BPoly &b, int s, int64_t p) {
    if (a.zero() || b.zero()) return BPoly();
    BPoly c(a.dx + b.dx, s - 1);
    std::vector<const int64_t *> X, Y;
    int w = c.dx + 1;
    for (int k = 0; k < s; k++) {
        X.clear();
        Y.clear();
        for (int m = std::max(0, k - b.dy); m <= std::min(k, a.dy); m++) {
            X.push_back(a.c.data() + (size_t)m * (size_t)(a.dx + 1));
            Y.push_back(b.c.data() + (size_t)(k - m) * (size_t)(b.dx + 1));
        }
        if (X.empty()) continue;
        convolve(X, a.dx + 1, Y, b.dx + 1, c.c.data() + (size_t)k * (size_t)w, w, p);
    }
    btrim(c);
    return c;
}

bool SeriesLift::init(const BPoly &B_, const std::vector<Poly> &f, int64_t p_) {
    p = p_;
    B = B_;
    r = (int)f.size();
    n = B.dx;
    sigma = 1;
    d.assign((size_t)r, 0);
    nj.assign((size_t)r, 0);
    for (int j = 0; j < r; j++) d[(size_t)j] = deg(f[(size_t)j]);
    for (int j = r - 1; j >= 0; j--) nj[(size_t)j] = d[(size_t)j] + (j + 1 < r ? nj[(size_t)j + 1] : 0);
    F.assign((size_t)r, {});
    G.assign((size_t)r, {});
    inv.assign((size_t)r, {});
    for (int j = 0; j < r; j++) F[(size_t)j] = f[(size_t)j];
    Poly tail = f[(size_t)r - 1];
    G[(size_t)r - 1] = tail;
    for (int j = r - 2; j >= 0; j--) {
        const Poly &fj = f[(size_t)j];
        Poly t = prem(tail, fj, p);
        if (deg(fj) >= 1) {
            if (t.empty()) return false;
            Poly gg(fj.size()), s(fj.size()), w((size_t)(deg(t) + 2 * deg(fj) + 3));
            int ds = polmodinv64s(t.data(), fj.data(), deg(t), deg(fj), gg.data(), s.data(), w.data(), p);
            if (ds < 0 || (ds == 0 && deg(fj) > 0 && s[0] == 0)) return false;
            s.resize((size_t)ds + 1);
            inv[(size_t)j] = s;
        }
        tail = pmul(fj, tail, p);
        G[(size_t)j] = tail;
        G[(size_t)j].resize((size_t)nj[(size_t)j] + 1, 0);
    }
    for (int j = 0; j < r; j++) F[(size_t)j].resize((size_t)d[(size_t)j] + 1, 0);
    G[(size_t)r - 1].resize((size_t)nj[(size_t)r - 1] + 1, 0);
    monicB.clear();
    return true;
}

const int64_t *SeriesLift::row(int j, int k) const {
    const auto &v = j == r - 1 ? G[(size_t)j] : F[(size_t)j];
    return v.data() + (size_t)k * (size_t)(d[(size_t)j] + 1);
}

bool SeriesLift::tree_pays(int s) const { return r >= kTreeFactors && (int64_t)(n + 1) * (int64_t)s >= kTreeFrom; }

void SeriesLift::extend(int s) {
    if (s <= sigma) return;
    // The rows of B / lc_x(B) up to y^(s-1).
    Poly l = bcol(B, n), li = series_inverse(l, s, p);
    std::vector<int64_t> M((size_t)s * (size_t)(n + 1), 0);
    {
        std::vector<const int64_t *> X, Y;
        for (int k = 0; k < s; k++) {
            X.clear();
            Y.clear();
            for (int m = 0; m <= std::min(k, B.dy); m++) {
                X.push_back(li.data() + (k - m));
                Y.push_back(B.c.data() + (size_t)m * (size_t)(n + 1));
            }
            convolve(X, 1, Y, n + 1, M.data() + (size_t)k * (size_t)(n + 1), n + 1, p);
        }
    }
    monicB = M;
    // The points (where p > n), then the tree, then the chain.
    if (!use_tree && !use_points && (route == 3 || (route == 0 && points_pay(s))) && points_available())
        use_points = points_init();
    if (use_points) {
        points_extend(s, M);
        return;
    }
    if (r >= 2 && !use_tree && (route == 2 || (route == 0 && tree_pays(s)))) {
        std::vector<Poly> f0((size_t)r);
        for (int j = 0; j < r; j++) f0[(size_t)j].assign(row(j, 0), row(j, 0) + d[(size_t)j] + 1);
        use_tree = tree_init(f0);
    }
    if (use_tree) {
        tree_extend(s, M);
        return;
    }
    for (int j = 0; j < r; j++) {
        auto &v = j == r - 1 ? G[(size_t)j] : F[(size_t)j];
        v.resize((size_t)s * (size_t)(d[(size_t)j] + 1), 0);
        G[(size_t)j].resize((size_t)s * (size_t)(nj[(size_t)j] + 1), 0);
    }
    if (r == 1) {
        std::copy(M.begin(), M.end(), G[0].begin());
        sigma = s;
        return;
    }
    std::vector<int64_t> e((size_t)n + 1), t((size_t)n + 1), t2((size_t)n + 1), w((size_t)2 * (size_t)n + 4);
    std::vector<const int64_t *> X, Y;
    // Blocks of steps [K, E) with E - K <= K: for the factors whose products are wide enough
    // (both sides at least kWide words), the sums over the pairs of rows below K of the steps
    // of the block are taken from one product of the Kronecker substitutions of rows 1 .. K - 1
    // (the library's transforms take it above their crossover); each step adds the pairs
    // with a row of the block itself (m or k - m at least K: about 2 (k - K) of the k - 1).
    // The sizes were measured at (n, d) = (4, 25), (4, 50), (2, 100), (8, 20): narrower
    // factors or shorter blocks lose to the rows-by-rows sums.
    constexpr int kWide = thresholds::kBfSeriesBlockWords, kBlock = thresholds::kBfSeriesBlockSteps;
    std::vector<std::vector<int64_t>> old((size_t)r);
    std::vector<char> wide((size_t)r, 0);
    for (int j = 0; j + 1 < r; j++) wide[(size_t)j] = d[(size_t)j] + 1 >= kWide && nj[(size_t)j + 1] + 1 >= kWide;
    int K = 0, E = 0;
    Poly pa, pb, pc;
    for (int k = sigma; k < s; k++) {
        if (k >= E) {
            K = k;
            E = k >= kBlock ? std::min(s, k + kBlock) : k + 1;
            for (int j = 0; K >= kBlock && j + 1 < r; j++) {
                if (!wide[(size_t)j]) continue;
                const int dj = d[(size_t)j], nn = nj[(size_t)j], n1 = nj[(size_t)j + 1], S = nn + 1;
                pa.assign((size_t)(K - 1) * (size_t)S, 0);
                pb.assign((size_t)(K - 1) * (size_t)S, 0);
                for (int m = 1; m < K; m++) {
                    const int64_t *fr = F[(size_t)j].data() + (size_t)m * (size_t)(dj + 1);
                    const int64_t *gr = G[(size_t)j + 1].data() + (size_t)m * (size_t)(n1 + 1);
                    std::copy(fr, fr + dj + 1, pa.begin() + (size_t)(m - 1) * (size_t)S);
                    std::copy(gr, gr + n1 + 1, pb.begin() + (size_t)(m - 1) * (size_t)S);
                }
                pc.assign(2 * pa.size() - 1, 0);
                polmul64s(pa.data(), pb.data(), pc.data(), (int)pa.size() - 1, (int)pb.size() - 1, p);
                // Row k of the product of the rows 1 .. K - 1 lies at (k - 2) * S.
                auto &o = old[(size_t)j];
                o.assign((size_t)(E - K) * (size_t)nn, 0);
                for (int q = K; q < E; q++) {
                    const size_t at = (size_t)(q - 2) * (size_t)S;
                    for (int c = 0; c < nn && at + (size_t)c < pc.size(); c++)
                        o[(size_t)(q - K) * (size_t)nn + (size_t)c] = pc[at + (size_t)c];
                }
            }
        }
        const bool blocked = K >= kBlock;
        std::copy(M.begin() + (size_t)k * (size_t)(n + 1), M.begin() + (size_t)(k + 1) * (size_t)(n + 1),
                  G[0].begin() + (size_t)k * (size_t)(n + 1));
        for (int j = 0; j + 1 < r; j++) {
            int dj = d[(size_t)j], nn = nj[(size_t)j], n1 = nj[(size_t)j + 1];
            const int64_t *Gj = G[(size_t)j].data() + (size_t)k * (size_t)(nn + 1);
            // e = G_j[k] - sum_{m=1}^{k-1} F_j[m] * G_{j+1}[k-m] (degree < n_j).
            X.clear();
            Y.clear();
            const bool part = blocked && wide[(size_t)j];
            for (int m = 1; m < k; m++) {
                if (part && m < K && k - m < K) continue; // in the block's product
                X.push_back(F[(size_t)j].data() + (size_t)m * (size_t)(dj + 1));
                Y.push_back(G[(size_t)j + 1].data() + (size_t)(k - m) * (size_t)(n1 + 1));
            }
            if (X.empty())
                std::fill(t.begin(), t.begin() + nn, 0);
            else
                convolve(X, dj + 1, Y, n1 + 1, t.data(), nn, p);
            if (part) {
                const int64_t *o = old[(size_t)j].data() + (size_t)(k - K) * (size_t)nn;
                for (int c = 0; c < nn; c++) t[(size_t)c] = add_mod(t[(size_t)c], o[c], p);
            }
            for (int c = 0; c < nn; c++) e[(size_t)c] = sub_mod(Gj[c], t[(size_t)c], p);
            int de = trim_degree(e.data(), nn - 1);
            auto &Fv = F[(size_t)j];
            int64_t *fk = Fv.data() + (size_t)k * (size_t)(dj + 1);
            int64_t *gk = G[(size_t)j + 1].data() + (size_t)k * (size_t)(n1 + 1);
            if (de < 0) continue;
            // F_j[k] = (e * inv_j) mod f_j.
            Poly em(e.begin(), e.begin() + de + 1), fj(Fv.begin(), Fv.begin() + dj + 1);
            Poly a = pmul(prem(em, fj, p), inv[(size_t)j], p);
            a = prem(a, fj, p);
            for (size_t c = 0; c < a.size(); c++) fk[c] = a[c];
            // G_{j+1}[k] = (e - F_j[k] * g_{j+1}) / f_j.
            Poly g1(G[(size_t)j + 1].begin(), G[(size_t)j + 1].begin() + n1 + 1);
            Poly u = pmul(a, g1, p);
            Poly rest = em;
            rest.resize(std::max(rest.size(), u.size()), 0);
            for (size_t c = 0; c < u.size(); c++) rest[c] = sub_mod(rest[c], u[c], p);
            trim(rest);
            Poly q;
            pdivexact(rest, fj, q, p);
            for (size_t c = 0; c < q.size() && (int)c <= n1; c++) gk[c] = q[c];
        }
    }
    sigma = s;
}

} // namespace bf
} // namespace dz

using dz::bf::BPoly;
using dz::bf::Poly;

int HenselLiftSeries64s(const int64_t *A, int dx, int dy, const int64_t *F, const int *D, int r, int sigma,
                        int64_t alpha, int64_t *L, int64_t p) {
    if (!A || !F || !D || !L || r < 1 || sigma < 1 || dx < 1 || dy < 0 || p < 2 || alpha < 0 || alpha >= p)
        return -2;
    int sum = 0;
    std::vector<Poly> f((size_t)r);
    const int64_t *q = F;
    for (int i = 0; i < r; i++) {
        if (D[i] < 1) return -2;
        sum += D[i];
        if (sum > dx) return -2;
        f[(size_t)i].assign(q, q + D[i] + 1);
        if (f[(size_t)i].back() != 1) return -2;
        for (int64_t v : f[(size_t)i])
            if (v < 0 || v >= p) return -2;
        q += D[i] + 1;
    }
    if (sum != dx) return -2;
    BPoly a(dx, dy);
    for (size_t i = 0; i < a.c.size(); i++) {
        if (A[i] < 0 || A[i] >= p) return -2;
        a.c[i] = A[i];
    }
    BPoly b = dz::bf::bshift_y(a, alpha, p);
    int64_t l0 = b.at(dx, 0);
    if (l0 == 0) return -2;
    // The images must multiply to A(x, alpha) / lc.
    Poly prod = {1};
    for (const auto &fi : f) prod = dz::bf::pmul(prod, fi, p);
    Poly img = dz::bf::brow(b, 0);
    dz::bf::pmonic(img, p);
    if (prod != img) return -2;
    dz::bf::SeriesLift S;
    if (!S.init(b, f, p)) return -1;
    S.extend(sigma);
    int64_t *out = L;
    for (int i = 0; i < r; i++)
        for (int k = 0; k < sigma; k++) {
            const int64_t *rw = S.row(i, k);
            std::copy(rw, rw + D[i] + 1, out);
            out += D[i] + 1;
        }
    return 0;
}
