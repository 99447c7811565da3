// recombine.cpp: from lifted local factors to the true factors of B. Many local factors go
// through the logarithmic derivatives (linear algebra on the series B * dF_i/dx / F_i at a
// few values of x, whose kernel is spanned by the indicator vectors of the true factors);
// few local factors, and every case the linear algebra cannot settle, through Zassenhaus
// subsets with a cheap test on the coefficient of x^0 before the exact division.
#include <algorithm>
#include <chrono>

#include "bfactor/factor.h"
#include "bfactor/lift.h"
#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {
namespace bf {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sums of products for the kernels below: one 128-bit word below 2^50 (sums of up to 2^28
// products cannot overflow it), the three-word accumulator above.
constexpr int64_t kExactBelow = (int64_t)1 << 50;

// sum_{e < n} a[e] * b[e], two chains.
template <class Acc>
inline int64_t dot(const int64_t *a, const int64_t *b, int n, int64_t p, const Reciprocal1 &rc) {
    Acc x, y;
    int e = 0;
    for (; e + 2 <= n; e += 2) {
        x.add(a[e], b[e]);
        y.add(a[e + 1], b[e + 1]);
    }
    if (e < n) x.add(a[e], b[e]);
    x.merge(y);
    return x.reduce((uint64_t)p, rc);
}

// sum_{e < n} a[e] * b[-e] (b walks downward), two chains.
template <class Acc>
inline int64_t dot_rev2(const int64_t *a, const int64_t *b, int n, int64_t p, const Reciprocal1 &rc) {
    Acc x, y;
    int e = 0;
    for (; e + 2 <= n; e += 2) {
        x.add(a[e], b[-e]);
        y.add(a[e + 1], b[-e - 1]);
    }
    if (e < n) x.add(a[e], b[-e]);
    x.merge(y);
    return x.reduce((uint64_t)p, rc);
}

// The values at one point x0 of the rows of a local factor and of its derivative in x (pw
// the powers of x0, dpw the derivatives e * x0^(e-1)), h = (dF/dx)/F mod y^s, and the
// coefficients of y^(dy+1) ... y^(s-1) of b * h into out.
template <class Acc>
void logderivative_rows(const SeriesLift &S, int i, int s, const int64_t *pw, const int64_t *dpw,
                        const std::vector<int64_t> &b, int dy, int64_t *fv, int64_t *h, int64_t *dv, int64_t *out,
                        int64_t p) {
    Reciprocal1 rc = recip1(p);
    int w = S.d[(size_t)i] + 1;
    for (int k = 0; k < s; k++) {
        const int64_t *rw = S.row(i, k);
        fv[k] = dot<Acc>(rw, pw, w, p, rc);
        dv[k] = dot<Acc>(rw + 1, dpw + 1, w - 1, p, rc);
    }
    int64_t inv0 = modinv64s(fv[0], p);
    uint64_t inv0q = fixed_companion(inv0, p);
    h[0] = mulmod_fixed(dv[0], inv0, inv0q, p);
    for (int k = 1; k < s; k++)
        h[k] = mulmod_fixed(sub_mod(dv[k], dot_rev2<Acc>(fv + 1, h + k - 1, k, p, rc), p), inv0, inv0q, p);
    int lb = (int)b.size();
    for (int k = dy + 1; k < s; k++) {
        int n = std::min(lb, k + 1);
        out[k - dy - 1] = dot_rev2<Acc>(b.data(), h + k, n, p, rc);
    }
}

// a(x0, y) for the polynomial a, with the powers pw of x0.
template <class Acc>
std::vector<int64_t> eval_x_rows(const BPoly &a, const int64_t *pw, int64_t p) {
    Reciprocal1 rc = recip1(p);
    std::vector<int64_t> v((size_t)(a.dy + 1));
    for (int j = 0; j <= a.dy; j++) v[(size_t)j] = dot<Acc>(&a.c[(size_t)j * (size_t)(a.dx + 1)], pw, a.dx + 1, p, rc);
    return v;
}

// c = a * b mod y^n (a, b series of at least n terms).
template <class Acc>
void series_mul_trunc(const int64_t *a, const int64_t *b, int64_t *c, int n, int64_t p) {
    Reciprocal1 rc = recip1(p);
    for (int k = 0; k < n; k++) c[k] = dot_rev2<Acc>(a, b + k, k + 1, p, rc);
}

// a(x1, y1): the rows against the powers of x1, then Horner in y.
int64_t bvalue(const BPoly &a, int64_t x1, int64_t y1, int64_t p) {
    std::vector<int64_t> pw((size_t)a.dx + 1);
    pw[0] = 1 % p;
    for (int e = 1; e <= a.dx; e++) pw[(size_t)e] = mul_mod_hw(pw[(size_t)e - 1], x1, p);
    std::vector<int64_t> rows = p >= kExactBelow ? eval_x_rows<CarryAcc>(a, pw.data(), p) : eval_x_rows<ExactAcc128>(a, pw.data(), p);
    int64_t v = 0;
    for (size_t j = rows.size(); j-- > 0;) v = add_mod(mul_mod_hw(v, y1, p), rows[j], p);
    return v;
}

// The state of one recombination: the lifted factors, what is left of B, the factors found.
struct Recombiner {
    int64_t p;
    SeriesLift S;
    BPoly rest;               // B divided by the factors found so far
    std::vector<int> left;    // indices of the local factors not yet used
    std::vector<BPoly> found; // true factors found
    Rand *rnd;
    RecombineOptions opt;
    // The values F_i(x0, y) mod y^sigma of the local factors (indexed by their position in
    // index) at the first points of the linear algebra, for the degree estimates.
    std::vector<int64_t> est_points;
    std::vector<std::vector<std::vector<int64_t>>> est_values;

    // a * b mod y^s.
    BPoly product_mod(const BPoly &a, const BPoly &b, int s) const;
    // lc_x(rest) * prod_{i in T} F_i mod y^s (s = rest.dy + 1 by default), primitive in x.
    BPoly candidate(const std::vector<int> &T, int s = -1) const;
    // The degree in y of lc_x(rest) * prod_{i in T} F_i mod y^(rest.dy + 1) at two values of
    // x: a lower bound of the degree of the bivariate truncation, almost always equal.
    int degree_estimate(const std::vector<int> &T) const;
    // Candidates of the parts at precision s (or the estimated degrees when s < 0), checked
    // by one exact product against rest.
    bool settle(const std::vector<std::vector<int>> &parts, bool estimated);
    // Divides rest by the candidate of T when it is a factor; true then.
    bool try_subset(const std::vector<int> &T);
    // The cheap necessary test: the x^0 coefficient of lc * prod F_i has degree <= rest.dy
    // up to the precision.
    bool passes_constant_test(const std::vector<int> &T) const;
    void zassenhaus();
    // One attempt of the linear algebra at the current precision; true when it settled all.
    bool logderivative();
    void take_rest();
};

BPoly Recombiner::product_mod(const BPoly &a, const BPoly &b, int s) const {
    // Rows by rows (the pairs of rows below s, each a product of rows) or the Kronecker
    // product of the whole, then truncated, whichever costs less by the weights of
    // internal/thresholds.h.
    int ra = a.dy + 1, rb = b.dy + 1;
    int64_t pairs = 0;
    for (int k = 0; k < std::min(s, ra + rb - 1); k++) pairs += std::min(k, ra - 1) - std::max(0, k - rb + 1) + 1;
    int64_t weight = p < ((int64_t)1 << 31) ? thresholds::kRecombKroneckerWeightNarrow
                                            : thresholds::kRecombKroneckerWeight;
    int64_t rows_cost = (int64_t)(a.dx + 1) * (int64_t)(b.dx + 1) * pairs;
    int64_t kron_cost = weight * (int64_t)(a.dx + b.dx + 1) * (int64_t)(ra + rb - 1);
    if (rows_cost <= kron_cost) return bmul_trunc(a, b, s, p);
    BPoly c = bmul(a, b, p);
    if (c.dy < s) return c;
    BPoly t(c.dx, s - 1);
    std::copy(c.c.begin(), c.c.begin() + (long)t.c.size(), t.c.begin());
    btrim(t);
    return t;
}

BPoly Recombiner::candidate(const std::vector<int> &T, int s) const {
    if (s < 0) s = rest.dy + 1;
    // The product of the local factors of T, truncated to s rows, then times lc_x(rest):
    // the two of least degree in x are multiplied until one product is left.
    std::vector<BPoly> level;
    for (int i : T) {
        int di = S.d[(size_t)i];
        BPoly f(di, std::min(s, S.sigma) - 1);
        for (int k = 0; k <= f.dy; k++) std::copy(S.row(i, k), S.row(i, k) + di + 1, &f.at(0, k));
        level.push_back(std::move(f));
    }
    auto larger = [](const BPoly &u, const BPoly &v) { return u.dx > v.dx; };
    while (level.size() > 1) {
        std::sort(level.begin(), level.end(), larger);
        BPoly u = std::move(level.back());
        level.pop_back();
        level.back() = product_mod(level.back(), u, s);
    }
    BPoly acc = std::move(level[0]);
    Poly l = bcol(rest, rest.dx);
    BPoly lc(0, deg(l));
    std::copy(l.begin(), l.end(), lc.c.begin());
    acc = bmul_trunc(acc, lc, s, p);
    return bprimitive_x(acc, p);
}

int Recombiner::degree_estimate(const std::vector<int> &T) const {
    int s = rest.dy + 1, e = 0;
    Poly l = bcol(rest, rest.dx);
    std::vector<int64_t> acc((size_t)s, 0), nxt((size_t)s);
    bool wide = p >= kExactBelow;
    for (size_t pt = 0; pt < est_points.size(); pt++) {
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t j = 0; j < l.size() && (int)j < s; j++) acc[j] = l[j];
        for (int i : T) {
            const int64_t *f = est_values[pt][(size_t)i].data();
            if (wide)
                series_mul_trunc<CarryAcc>(acc.data(), f, nxt.data(), s, p);
            else
                series_mul_trunc<ExactAcc128>(acc.data(), f, nxt.data(), s, p);
            acc.swap(nxt);
        }
        e = std::max(e, trim_degree(acc.data(), s - 1));
    }
    return e;
}

bool Recombiner::settle(const std::vector<std::vector<int>> &parts, bool estimated) {
    std::vector<BPoly> cand;
    int sx = 0, sy = 0;
    for (size_t k = 0; k < parts.size(); k++) {
        int s = estimated ? degree_estimate(parts[k]) + 1 : -1;
        cand.push_back(candidate(parts[k], s));
        if (cand.back().dx < 1) return false;
        sx += cand.back().dx;
        sy += cand.back().dy;
        if (sx > rest.dx || sy > rest.dy) return false;
    }
    if (sx != rest.dx || sy != rest.dy) return false;
    // The values at a random point first (cheap, and a wrong candidate almost never passes),
    // then the exact product, by a balanced tree.
    int64_t x1 = rnd->below(p), y1 = rnd->below(p), lhs = blead(rest), rhs = bvalue(rest, x1, y1, p);
    for (const BPoly &g : cand) {
        lhs = mul_mod_hw(lhs, bvalue(g, x1, y1, p), p);
        rhs = mul_mod_hw(rhs, blead(g), p);
    }
    if (opt.point_check && lhs != rhs) return false;
    std::vector<BPoly> level = cand;
    while (level.size() > 1) {
        std::vector<BPoly> next;
        for (size_t k = 0; k + 1 < level.size(); k += 2) next.push_back(bmul(level[k], level[k + 1], p));
        if (level.size() % 2) next.push_back(std::move(level.back()));
        level = std::move(next);
    }
    BPoly a = rest, prod = std::move(level[0]);
    bnormalise(a, p);
    bnormalise(prod, p);
    if (!(a == prod)) return false;
    for (auto &g : cand) found.push_back(g);
    left.clear();
    rest = BPoly();
    return true;
}

bool Recombiner::try_subset(const std::vector<int> &T) {
    BPoly g = candidate(T), q;
    if (g.zero() || g.dx < 1 || !bdivexact(rest, g, q, p)) return false;
    found.push_back(g);
    rest = std::move(q);
    std::vector<int> nl;
    for (int i : left)
        if (std::find(T.begin(), T.end(), i) == T.end()) nl.push_back(i);
    left = nl;
    return true;
}

bool Recombiner::passes_constant_test(const std::vector<int> &T) const {
    int s = S.sigma;
    if (s <= rest.dy + 1) return true;
    Poly l = bcol(rest, rest.dx);
    std::vector<int64_t> acc((size_t)s, 0), nxt((size_t)s), f((size_t)s);
    for (size_t j = 0; j < l.size() && (int)j < s; j++) acc[j] = l[j];
    for (int i : T) {
        for (int k = 0; k < s; k++) f[(size_t)k] = S.row(i, k)[0];
        series_mul(acc.data(), s, f.data(), s, nxt.data(), s, p);
        acc.swap(nxt);
    }
    for (int k = rest.dy + 1; k < s; k++)
        if (acc[(size_t)k] != 0) return false;
    return true;
}

void Recombiner::zassenhaus() {
    for (int size = 1; 2 * size <= (int)left.size(); size++) {
        bool again = true;
        while (again) {
            again = false;
            int m = (int)left.size();
            if (2 * size > m) break;
            std::vector<int> idx((size_t)size);
            for (int k = 0; k < size; k++) idx[(size_t)k] = k;
            while (true) {
                std::vector<int> T;
                for (int k : idx) T.push_back(left[(size_t)k]);
                if (passes_constant_test(T) && try_subset(T)) {
                    again = true;
                    break;
                }
                // Next combination of size elements of 0 .. m-1.
                int k = size - 1;
                while (k >= 0 && idx[(size_t)k] == m - size + k) k--;
                if (k < 0) break;
                idx[(size_t)k]++;
                for (int t = k + 1; t < size; t++) idx[(size_t)t] = idx[(size_t)t - 1] + 1;
            }
        }
    }
    take_rest();
}

void Recombiner::take_rest() {
    if (!left.empty() && rest.dx >= 1) found.push_back(rest);
    left.clear();
    rest = BPoly();
}

// A matrix in reduced row echelon form, kept up to date as rows come in.
struct Echelon {
    int n;
    int64_t p;
    std::vector<std::vector<int64_t>> R; // the reduced rows, ordered by pivot
    std::vector<int> piv;                // the pivot column of each row

    Echelon(int n_, int64_t p_) : n(n_), p(p_) {}
    int rank() const { return (int)R.size(); }
    // v -= f * u on the columns from c on.
    void axpy(std::vector<int64_t> &v, int64_t f, const std::vector<int64_t> &u, int c) const {
        uint64_t fq = fixed_companion(f, p);
        for (int k = c; k < n; k++)
            if (u[(size_t)k]) v[(size_t)k] = sub_mod(v[(size_t)k], mulmod_fixed(u[(size_t)k], f, fq, p), p);
    }
    // Adds a row; true when it raised the rank.
    bool add(std::vector<int64_t> v) {
        for (size_t k = 0; k < R.size(); k++) {
            int64_t f = v[(size_t)piv[k]];
            if (f) axpy(v, f, R[k], piv[k]);
        }
        int c = 0;
        while (c < n && v[(size_t)c] == 0) c++;
        if (c == n) return false;
        int64_t inv = modinv64s(v[(size_t)c], p);
        uint64_t iq = fixed_companion(inv, p);
        for (int k = c; k < n; k++) v[(size_t)k] = mulmod_fixed(v[(size_t)k], inv, iq, p);
        for (auto &u : R) {
            int64_t f = u[(size_t)c];
            if (f) axpy(u, f, v, c);
        }
        size_t at = 0;
        while (at < piv.size() && piv[at] < c) at++;
        R.insert(R.begin() + (long)at, std::move(v));
        piv.insert(piv.begin() + (long)at, c);
        return true;
    }
    // The partition of 0 .. n-1 whose indicator vectors span the kernel, when the kernel's
    // reduced echelon basis consists of 0/1 vectors with disjoint supports covering every
    // column (the form the indicator vectors of the true factors give); empty otherwise.
    std::vector<std::vector<int>> kernel_partition() const {
        std::vector<char> isp((size_t)n, 0);
        for (int c : piv) isp[(size_t)c] = 1;
        Echelon K(n, p);
        for (int f = 0; f < n; f++) {
            if (isp[(size_t)f]) continue;
            std::vector<int64_t> v((size_t)n, 0);
            v[(size_t)f] = 1;
            for (size_t k = 0; k < piv.size(); k++) v[(size_t)piv[k]] = neg_mod(R[k][(size_t)f], p);
            K.add(std::move(v));
        }
        std::vector<std::vector<int>> parts((size_t)K.rank());
        std::vector<char> seen((size_t)n, 0);
        for (size_t k = 0; k < K.R.size(); k++)
            for (int c = 0; c < n; c++) {
                int64_t v = K.R[k][(size_t)c];
                if (v == 0) continue;
                if (v != 1 || seen[(size_t)c]) return {};
                seen[(size_t)c] = 1;
                parts[k].push_back(c);
            }
        for (int c = 0; c < n; c++)
            if (!seen[(size_t)c]) return {};
        return parts;
    }
};

bool Recombiner::logderivative() {
    int r = (int)left.size(), s = S.sigma, dy = rest.dy, t = s - dy - 1;
    if (t < 1) return false;
    // Points are added until the kernel takes the form of a partition (the kernel always
    // contains the indicator vectors of the true factors, so it shrinks towards them) and the
    // partition checks; the precision is raised when new points stop raising the rank.
    int budget = (r + 8 + t - 1) / t + 4, stall_limit = p < 1024 ? 3 : 2, stall = 0;
    bool wide = p >= kExactBelow, small = p <= 4 * (int64_t)budget + 16;
    Poly img = brow(rest, 0);
    int maxd = rest.dx;
    std::vector<int64_t> pw((size_t)maxd + 1), dpw((size_t)maxd + 1), fv((size_t)s), h((size_t)s), dv((size_t)s);
    std::vector<int64_t> top((size_t)t);
    std::vector<std::vector<int64_t>> rows((size_t)t, std::vector<int64_t>((size_t)r));
    Echelon E(r, p);
    {
        // Equations for free: the coefficient of x^(d_i - 1) of F_i, times lc_x(B), summed over
        // the local factors of a true factor G, is (lc_x(B) / lc_x(G)) times the coefficient of
        // x^(deg G - 1) of G, a polynomial of degree at most deg_y B. So its coefficients of
        // y^(dy+1) ... y^(s-1) give t rows, as many as a point, from the lifted rows alone.
        Poly l = bcol(rest, rest.dx);
        Reciprocal1 rc = recip1(p);
        std::vector<int64_t> tr((size_t)s);
        for (int c = 0; c < r; c++) {
            int i = left[(size_t)c], di = S.d[(size_t)i];
            for (int k = 0; k < s; k++) tr[(size_t)k] = S.row(i, k)[di - 1];
            for (int k = dy + 1; k < s; k++) {
                CarryAcc acc;
                for (int j = 0; j < (int)l.size() && j <= k; j++) acc.add(l[(size_t)j], tr[(size_t)(k - j)]);
                rows[(size_t)(k - dy - 1)][(size_t)c] = acc.reduce((uint64_t)p, rc);
            }
        }
        for (int k = 0; k < t; k++) E.add(rows[(size_t)k]);
    }
    std::vector<int64_t> xs;
    int ne = p > ((int64_t)1 << 24) ? 1 : 2; // points whose values the degree estimates keep
    est_points.clear();
    est_values.clear();
    for (int tries = 0; tries < 4 * budget + 16 && (int)xs.size() < budget; tries++) {
        if (small && tries >= p) break;
        int64_t x0 = small ? (int64_t)tries % p : rnd->below(p);
        if (peval(img, x0, p) == 0 || std::find(xs.begin(), xs.end(), x0) != xs.end()) continue;
        xs.push_back(x0);
        pw[0] = 1 % p;
        dpw[0] = 0;
        for (int e = 1; e <= maxd; e++) {
            pw[(size_t)e] = mul_mod_hw(pw[(size_t)e - 1], x0, p);
            dpw[(size_t)e] = mul_mod_hw(pw[(size_t)e - 1], (int64_t)((uint64_t)e % (uint64_t)p), p);
        }
        std::vector<int64_t> b = wide ? eval_x_rows<CarryAcc>(rest, pw.data(), p) : eval_x_rows<ExactAcc128>(rest, pw.data(), p);
        bool keep = (int)est_points.size() < ne;
        if (keep) {
            est_points.push_back(x0);
            est_values.emplace_back((size_t)S.r);
        }
        for (int c = 0; c < r; c++) {
            int i = left[(size_t)c];
            if (wide)
                logderivative_rows<CarryAcc>(S, i, s, pw.data(), dpw.data(), b, dy, fv.data(), h.data(), dv.data(),
                                             top.data(), p);
            else
                logderivative_rows<ExactAcc128>(S, i, s, pw.data(), dpw.data(), b, dy, fv.data(), h.data(), dv.data(),
                                                top.data(), p);
            for (int k = 0; k < t; k++) rows[(size_t)k][(size_t)c] = top[(size_t)k];
            if (keep) est_values.back()[(size_t)i] = fv;
        }
        bool gained = false;
        for (int k = 0; k < t; k++) gained = E.add(rows[(size_t)k]) || gained;
        if (!gained) {
            if (++stall >= stall_limit) break;
            continue;
        }
        stall = 0;
        std::vector<std::vector<int>> parts = E.kernel_partition();
        if (parts.empty()) continue;
        if (parts.size() == 1) {
            take_rest();
            return true;
        }
        // Each part gives a candidate; together they must multiply to rest (up to a
        // constant: rest and the candidates are primitive), which one product checks
        // exactly. The candidates are first made only to the degree in y their values at
        // the kept points show, then, if that does not check, to the full precision.
        for (auto &pt : parts)
            for (int &c : pt) c = left[(size_t)c];
        if ((opt.estimates && settle(parts, true)) || settle(parts, false)) return true;
    }
    return false;
}

} // namespace

std::vector<BPoly> recombine(const BPoly &B, const std::vector<Poly> &f, int64_t p, Rand &rnd, Phases &ph,
                             const RecombineOptions &opt) {
    if (f.size() <= 1) return {B};
    Recombiner R;
    R.p = p;
    R.opt = opt;
    R.rest = B;
    R.rnd = &rnd;
    for (int i = 0; i < (int)f.size(); i++) R.left.push_back(i);
    double t0 = now();
    if (!R.S.init(B, f, p)) return {B}; // the images of a squarefree image are coprime
    int r = (int)f.size();
    bool linear = opt.route == 0 ? r > 4 : opt.route == 1;
    int sigma = B.dy + 1 + (opt.extra > 0 ? opt.extra : linear ? 4 : 1);
    R.S.extend(sigma);
    double t1 = now(), relift = 0;
    ph.lifting += t1 - t0;
    ph.local_factors = std::max(ph.local_factors, r);
    if (linear) {
        // Raise the precision until the linear algebra settles, up to about 4 deg_y B.
        while (!R.logderivative()) {
            int next = R.S.sigma + std::max(4, (R.S.sigma - B.dy) * 2);
            if (next > 4 * B.dy + 16) break;
            double a = now();
            R.S.extend(next);
            relift += now() - a;
        }
    }
    if (!R.left.empty()) R.zassenhaus();
    ph.lifted_precision = std::max(ph.lifted_precision, R.S.sigma);
    ph.lifting += relift;
    ph.recombination += now() - t1 - relift;
    return R.found;
}

} // namespace bf
} // namespace dz
