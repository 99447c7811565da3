// lift.cpp: the lifting of a local factorisation to power series in y (a chain of
// two-factor liftings, one power of y at a time) and the public entry point
// HenselLiftSeries64s for images of unequal degrees.
#include "bfactor/lift.h"

#include <algorithm>

#include "dizida2.h"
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
    static const bool avx2 = __builtin_cpu_supports("avx2");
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

} // namespace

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
    constexpr int kWide = 8, kBlock = 32;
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
