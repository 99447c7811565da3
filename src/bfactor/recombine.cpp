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

namespace dz {
namespace bf {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The state of one recombination: the lifted factors, what is left of B, the factors found.
struct Recombiner {
    int64_t p;
    SeriesLift S;
    BPoly rest;               // B divided by the factors found so far
    std::vector<int> left;    // indices of the local factors not yet used
    std::vector<BPoly> found; // true factors found
    Rand *rnd;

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
    // Short factors: rows by rows; long ones: the Kronecker product, then truncated.
    if (std::min(a.dx, b.dx) < thresholds::kBfKroneckerMin) return bmul_trunc(a, b, s, p);
    BPoly c = bmul(a, b, p);
    if (c.dy < s) return c;
    BPoly t(c.dx, s - 1);
    std::copy(c.c.begin(), c.c.begin() + (long)t.c.size(), t.c.begin());
    btrim(t);
    return t;
}

BPoly Recombiner::candidate(const std::vector<int> &T, int s) const {
    if (s < 0) s = rest.dy + 1;
    // The product of the local factors of T, truncated to s rows, then times lc_x(rest).
    // A balanced product tree: neighbours are multiplied until one product is left.
    std::vector<BPoly> level;
    for (int i : T) {
        int di = S.d[(size_t)i];
        BPoly f(di, std::min(s, S.sigma) - 1);
        for (int k = 0; k <= f.dy; k++) std::copy(S.row(i, k), S.row(i, k) + di + 1, &f.at(0, k));
        level.push_back(std::move(f));
    }
    while (level.size() > 1) {
        std::vector<BPoly> next;
        for (size_t k = 0; k + 1 < level.size(); k += 2) next.push_back(product_mod(level[k], level[k + 1], s));
        if (level.size() % 2) next.push_back(std::move(level.back()));
        level = std::move(next);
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
    Poly l = bcol(rest, rest.dx), img = brow(rest, 0);
    std::vector<int64_t> acc((size_t)s), nxt((size_t)s), f((size_t)s);
    for (int t = 0; t < 2; t++) {
        int64_t x0 = rnd->below(p);
        std::fill(acc.begin(), acc.end(), 0);
        for (size_t j = 0; j < l.size() && (int)j < s; j++) acc[j] = l[j];
        for (int i : T) {
            int di = S.d[(size_t)i];
            for (int k = 0; k < s; k++) {
                const int64_t *rw = S.row(i, k);
                int64_t v = 0;
                for (int c = di; c >= 0; c--) v = add_mod(mul_mod_hw(v, x0, p), rw[c], p);
                f[(size_t)k] = v;
            }
            series_mul(acc.data(), s, f.data(), s, nxt.data(), s, p);
            acc.swap(nxt);
        }
        e = std::max(e, trim_degree(acc.data(), s - 1));
    }
    return e;
}

bool Recombiner::settle(const std::vector<std::vector<int>> &parts, bool estimated) {
    std::vector<BPoly> cand;
    BPoly prod;
    for (size_t k = 0; k < parts.size(); k++) {
        int s = estimated ? degree_estimate(parts[k]) + 1 : -1;
        cand.push_back(candidate(parts[k], s));
        if (cand.back().dx < 1) return false;
        prod = k == 0 ? cand.back() : bmul(prod, cand.back(), p);
        if (prod.dx > rest.dx || prod.dy > rest.dy) return false;
    }
    BPoly a = rest;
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

// Reduced row echelon form of the rows x cols matrix M (row-major), in place; returns the
// pivot column of each nonzero row.
std::vector<int> rref(std::vector<int64_t> &M, int rows, int cols, int64_t p) {
    std::vector<int> piv;
    int r = 0;
    for (int c = 0; c < cols && r < rows; c++) {
        int s = r;
        while (s < rows && M[(size_t)s * (size_t)cols + (size_t)c] == 0) s++;
        if (s == rows) continue;
        for (int k = 0; k < cols; k++) std::swap(M[(size_t)s * (size_t)cols + (size_t)k], M[(size_t)r * (size_t)cols + (size_t)k]);
        int64_t *R = &M[(size_t)r * (size_t)cols];
        int64_t inv = modinv64s(R[c], p);
        for (int k = c; k < cols; k++) R[k] = mul_mod_hw(R[k], inv, p);
        for (int o = 0; o < rows; o++) {
            if (o == r) continue;
            int64_t *O = &M[(size_t)o * (size_t)cols];
            int64_t f = O[c];
            if (f == 0) continue;
            for (int k = c; k < cols; k++) O[k] = sub_mod(O[k], mul_mod_hw(f, R[k], p), p);
        }
        piv.push_back(c);
        r++;
    }
    return piv;
}

bool Recombiner::logderivative() {
    int r = (int)left.size(), s = S.sigma, dy = rest.dy, t = s - dy - 1;
    if (t < 1) return false;
    int want = (r + 8 + t - 1) / t;
    // Points x0 at which no local factor vanishes at y = 0.
    Poly img = brow(rest, 0);
    std::vector<int64_t> xs;
    for (int tries = 0; tries < 4 * want + 16 && (int)xs.size() < want; tries++) {
        int64_t x0 = p <= 4 * (int64_t)want + 16 ? (int64_t)tries % p : rnd->below(p);
        if (tries >= p && p <= 4 * (int64_t)want + 16) break;
        if (peval(img, x0, p) == 0 || std::find(xs.begin(), xs.end(), x0) != xs.end()) continue;
        xs.push_back(x0);
    }
    if (xs.empty()) return false;
    int rows = (int)xs.size() * t;
    std::vector<int64_t> M((size_t)rows * (size_t)r, 0);
    std::vector<int64_t> b((size_t)s), fv((size_t)s), dv((size_t)s), w((size_t)s), q((size_t)s);
    for (size_t pi = 0; pi < xs.size(); pi++) {
        int64_t x0 = xs[pi];
        Poly bx = beval_x(rest, x0, p);
        std::fill(b.begin(), b.end(), 0);
        for (size_t j = 0; j < bx.size() && (int)j < s; j++) b[j] = bx[j];
        for (int c = 0; c < r; c++) {
            int i = left[(size_t)c], di = S.d[(size_t)i];
            for (int k = 0; k < s; k++) {
                const int64_t *rw = S.row(i, k);
                int64_t v = 0, dv_ = 0;
                for (int e = di; e >= 0; e--) {
                    dv_ = add_mod(mul_mod_hw(dv_, x0, p), v, p);
                    v = add_mod(mul_mod_hw(v, x0, p), rw[e], p);
                }
                fv[(size_t)k] = v;
                dv[(size_t)k] = dv_;
            }
            // q = b * dv / fv mod y^s.
            series_mul(b.data(), s, dv.data(), s, w.data(), s, p);
            int64_t inv0 = modinv64s(fv[0], p);
            Reciprocal1 rc = recip1(p);
            for (int k = 0; k < s; k++) {
                CarryAcc acc;
                for (int m = 1; m <= k; m++) acc.add(fv[(size_t)m], q[(size_t)(k - m)]);
                q[(size_t)k] = mul_mod_hw(sub_mod(w[(size_t)k], acc.reduce((uint64_t)p, rc), p), inv0, p);
            }
            for (int k = 0; k < t; k++) M[((size_t)pi * (size_t)t + (size_t)k) * (size_t)r + (size_t)c] = q[(size_t)(dy + 1 + k)];
        }
    }
    std::vector<int> piv = rref(M, rows, r, p);
    // The kernel: one vector per free column.
    std::vector<char> isp((size_t)r, 0);
    for (int c : piv) isp[(size_t)c] = 1;
    std::vector<int64_t> K;
    int dim = 0;
    for (int f = 0; f < r; f++) {
        if (isp[(size_t)f]) continue;
        std::vector<int64_t> v((size_t)r, 0);
        v[(size_t)f] = 1;
        for (size_t k = 0; k < piv.size(); k++) v[(size_t)piv[k]] = neg_mod(M[k * (size_t)r + (size_t)f], p);
        K.insert(K.end(), v.begin(), v.end());
        dim++;
    }
    if (dim == 0) return false;
    rref(K, dim, r, p);
    std::vector<int> owner((size_t)r, -1);
    for (int k = 0; k < dim; k++)
        for (int c = 0; c < r; c++) {
            int64_t v = K[(size_t)k * (size_t)r + (size_t)c];
            if (v == 0) continue;
            if (v != 1 || owner[(size_t)c] >= 0) return false;
            owner[(size_t)c] = k;
        }
    for (int c = 0; c < r; c++)
        if (owner[(size_t)c] < 0) return false;
    if (dim == 1) {
        take_rest();
        return true;
    }
    // Each part gives a candidate; together they must multiply to rest (up to a constant:
    // rest and the candidates are primitive), which one product checks exactly. The
    // candidates are first made only to the degree in y their values at two points of x
    // show, then, if that does not check, to the full precision.
    std::vector<std::vector<int>> parts((size_t)dim);
    for (int c = 0; c < r; c++) parts[(size_t)owner[(size_t)c]].push_back(left[(size_t)c]);
    return settle(parts, true) || settle(parts, false);
}

} // namespace

std::vector<BPoly> recombine(const BPoly &B, const std::vector<Poly> &f, int64_t p, Rand &rnd, Phases &ph) {
    if (f.size() <= 1) return {B};
    Recombiner R;
    R.p = p;
    R.rest = B;
    R.rnd = &rnd;
    for (int i = 0; i < (int)f.size(); i++) R.left.push_back(i);
    double t0 = now();
    if (!R.S.init(B, f, p)) return {B}; // the images of a squarefree image are coprime
    int r = (int)f.size();
    bool linear = r > 4;
    int sigma = B.dy + (linear ? 5 : 2);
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
