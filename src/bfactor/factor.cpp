// factor.cpp: the driver of the bivariate factorisation: the unit and the contents in x and
// in y, the squarefree split valid in characteristic p, the choice of an evaluation point
// for each squarefree piece, and the public entry points polfactorbivar64s and
// polfactorbivar64s_phases.
#include <algorithm>
#include <chrono>

#include "bfactor/factor.h"
#include "dizida2.h"
#include "internal/kernels.h"

namespace dz {
namespace bf {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A squarefree piece with its multiplicity, the variable in which it is factored (x, or y
// after a transposition) and the evaluation point of the other variable.
struct Piece {
    BPoly a;
    int mult;
    bool transposed;
    int64_t alpha;
};

// A good point for a in x: lc_x(a)(alpha) != 0 and a(x, alpha) squarefree.
bool good_point(const BPoly &a, int64_t alpha, int64_t p) {
    if (peval(bcol(a, a.dx), alpha, p) == 0) return false;
    Poly img = beval_y(a, alpha, p), d = pderiv(img, p);
    if (d.empty()) return false;
    return deg(pgcd(img, d, p)) == 0;
}

// Random draws (count of them), or every residue when exhaustive; -1 when none is good.
int64_t find_point(const BPoly &a, int count, bool exhaustive, Rand &rnd, int64_t p) {
    if (a.dy == 0) return good_point(a, 0, p) ? 0 : -1;
    if (!exhaustive) {
        for (int k = 0; k < count; k++) {
            int64_t al = rnd.below(p);
            if (good_point(a, al, p)) return al;
        }
        return -1;
    }
    // At most deg_y(lc) + deg_y(discriminant) residues are bad.
    int64_t bound = (int64_t)(2 * a.dx) * (int64_t)(a.dy + 1) + 2;
    int64_t n = std::min(p, bound), start = rnd.below(p);
    for (int64_t k = 0; k < n; k++) {
        int64_t al = (int64_t)(((unsigned __int128)start + (unsigned __int128)k) % (unsigned __int128)p);
        if (good_point(a, al, p)) return al;
    }
    return -1;
}

bool nonconstant(const BPoly &g) { return g.dx > 0 || g.dy > 0; }

bool split(const BPoly &a, int mult, Rand &rnd, int64_t p, std::vector<Piece> &out);

// a = g * h with g dividing a derivative of a (a = g^2 * h when that divides): the pieces
// of g and h (1 when they all have good points, 0 when one has none); -1 when both gcds
// with the derivatives are constant.
int split_by_gcd(const BPoly &a, int mult, Rand &rnd, int64_t p, std::vector<Piece> &out) {
    BPoly ax = bderiv_x(a, p), ay = bderiv_y(a, p);
    for (const BPoly *d : {&ax, &ay}) {
        if (d->zero()) continue;
        BPoly g, h;
        bool squared;
        if (!bsplit_gcd(a, *d, g, h, p, &squared, d == &ax)) continue;
        // Usually g = gcd(a, da) divides a twice (a = f^2 k gives g = f): then a = g^2 h', and
        // h' = a / g^2 is factored instead of a / g, which holds g once more. The division by
        // g^2 is tried first (its quotient is the smaller), then h / g.
        BPoly q;
        if (squared) {
            if (!split(g, 2 * mult, rnd, p, out)) return 0;
            return !nonconstant(h) || split(h, mult, rnd, p, out) ? 1 : 0;
        }
        if (g.dx <= h.dx && g.dy <= h.dy && bdivexact(h, g, q, p)) {
            if (!split(g, 2 * mult, rnd, p, out)) return 0;
            return !nonconstant(q) || split(q, mult, rnd, p, out) ? 1 : 0;
        }
        return split(g, mult, rnd, p, out) && split(h, mult, rnd, p, out) ? 1 : 0;
    }
    return -1;
}

// The squarefree split of a, primitive in x and in y and not constant: pieces whose
// factors, with multiplicities times mult, make a. False when a piece has no good point.
bool split(const BPoly &a, int mult, Rand &rnd, int64_t p, std::vector<Piece> &out) {
    // A few draws in x, then the gcds with the derivatives (cheap when a is squarefree: the
    // first good point of the gcd shows a constant image), a few draws in y, then more.
    BPoly at = btranspose(a);
    for (int count : {3, 9}) {
        int64_t al = find_point(a, count, false, rnd, p);
        if (al >= 0) {
            out.push_back({a, mult, false, al});
            return true;
        }
        if (count == 3) {
            int st = split_by_gcd(a, mult, rnd, p, out);
            if (st >= 0) return st == 1;
        }
        al = find_point(at, count, false, rnd, p);
        if (al >= 0) {
            out.push_back({at, mult, true, al});
            return true;
        }
    }
    // Both gcds are constant (or both derivatives vanish).
    int64_t al;
    BPoly ax = bderiv_x(a, p), ay = bderiv_y(a, p);
    if (ax.zero() && ay.zero()) {
        // a(x, y) = c(x^p, y^p) = c(x, y)^p over Z_p.
        BPoly c(a.dx / (int)p, a.dy / (int)p);
        for (int j = 0; j <= c.dy; j++)
            for (int i = 0; i <= c.dx; i++) c.at(i, j) = a.at(i * (int)p, j * (int)p);
        return split(c, mult * (int)p, rnd, p, out);
    }
    // a is squarefree: look for a point among all residues.
    if (!ax.zero() && (al = find_point(a, 0, true, rnd, p)) >= 0) {
        out.push_back({a, mult, false, al});
        return true;
    }
    if (!ay.zero() && (al = find_point(at, 0, true, rnd, p)) >= 0) {
        out.push_back({at, mult, true, al});
        return true;
    }
    return false;
}

// The irreducible factors of one piece.
std::vector<BPoly> factor_piece(const Piece &pc, uint64_t seed, Rand &rnd, int64_t p, Phases &ph) {
    BPoly b = bshift_y(pc.a, pc.alpha, p);
    double t0 = now();
    int64_t lc;
    auto uf = factor_univariate(brow(b, 0), seed, p, &lc);
    ph.univariate += now() - t0;
    std::vector<Poly> f;
    for (auto &u : uf) f.push_back(u.first);
    std::vector<BPoly> g = recombine(b, f, p, rnd, ph);
    for (auto &h : g) {
        h = bshift_y(h, pc.alpha == 0 ? 0 : p - pc.alpha, p);
        if (pc.transposed) h = btranspose(h);
        btrim(h);
        bnormalise(h, p);
    }
    return g;
}

void add_factor(std::vector<std::pair<BPoly, int>> &fs, BPoly g, int e, int64_t p) {
    btrim(g);
    bnormalise(g, p);
    for (auto &f : fs)
        if (f.first == g) {
            f.second += e;
            return;
        }
    fs.push_back({g, e});
}

// Factors in one variable (a column polynomial when in_y, a row one otherwise).
void add_univariate(std::vector<std::pair<BPoly, int>> &fs, const Poly &c, bool in_y, uint64_t seed, int64_t p) {
    if (deg(c) < 1) return;
    int64_t lc;
    for (auto &u : factor_univariate(c, seed, p, &lc)) {
        BPoly g = in_y ? BPoly(0, deg(u.first)) : BPoly(deg(u.first), 0);
        std::copy(u.first.begin(), u.first.end(), g.c.begin());
        add_factor(fs, g, u.second, p);
    }
}

} // namespace

// The whole factorisation; status 0, -1 for zero, -2 when a piece has no good point.
int factor_bivariate(const BPoly &A, uint64_t seed, int64_t p, int64_t &unit,
                     std::vector<std::pair<BPoly, int>> &fs, Phases &ph) {
    fs.clear();
    if (A.zero()) return -1;
    Rand rnd(seed ^ 0x243F6A8885A308D3ULL);
    unit = blead(A);
    BPoly a = A;
    bnormalise(a, p);
    double t0 = now();
    Poly cy = bcontent_y(a, p);
    a = bdiv_poly_y(a, cy, p);
    Poly cx = bcontent_x(a, p);
    a = bdiv_poly_x(a, cx, p);
    std::vector<Piece> pieces;
    bool ok = !nonconstant(a) || split(a, 1, rnd, p, pieces);
    ph.squarefree += now() - t0;
    if (!ok) return -2;
    add_univariate(fs, cy, true, seed, p);
    add_univariate(fs, cx, false, seed, p);
    for (const Piece &pc : pieces)
        for (BPoly &g : factor_piece(pc, seed, rnd, p, ph)) add_factor(fs, g, pc.mult, p);
    std::sort(fs.begin(), fs.end(), [](const std::pair<BPoly, int> &u, const std::pair<BPoly, int> &v) {
        return bless(u.first, v.first);
    });
    return 0;
}

} // namespace bf
} // namespace dz

using dz::bf::BPoly;

namespace {

int write_out(int st, int64_t u, const std::vector<std::pair<BPoly, int>> &fs, int dx, int dy, int64_t *unit,
              int64_t *F, int *DX, int *DY, int *E) {
    if (st < 0) return st;
    *unit = u;
    size_t off = 0;
    for (size_t k = 0; k < fs.size(); k++) {
        const BPoly &g = fs[k].first;
        (void)dx;
        (void)dy;
        std::copy(g.c.begin(), g.c.end(), F + off);
        off += g.c.size();
        DX[k] = g.dx;
        DY[k] = g.dy;
        E[k] = fs[k].second;
    }
    return (int)fs.size();
}

bool valid(const int64_t *A, int dx, int dy, int64_t p) {
    if (!A || p < 2 || dx < -1 || dy < -1 || (dx < 0) != (dy < 0)) return false;
    if (dx >= 0 && (int64_t)(dx + 1) * (int64_t)(dy + 1) > ((int64_t)1 << 31)) return false;
    for (int64_t i = 0; dx >= 0 && i < (int64_t)(dx + 1) * (int64_t)(dy + 1); i++)
        if (A[i] < 0 || A[i] >= p) return false;
    return true;
}

} // namespace

int polfactorbivar64s_phases(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int *DX, int *DY,
                             int *E, double *T, uint64_t seed, int64_t p) {
    if (!valid(A, dx, dy, p) || !unit || !F || !DX || !DY || !E) return -3;
    BPoly a = dz::bf::bfrom(A, dx, dy);
    int64_t u = 0;
    std::vector<std::pair<BPoly, int>> fs;
    dz::bf::Phases ph;
    int st = dz::bf::factor_bivariate(a, seed, p, u, fs, ph);
    if (T) {
        T[0] = ph.squarefree;
        T[1] = ph.univariate;
        T[2] = ph.lifting;
        T[3] = ph.recombination;
        T[4] = ph.local_factors;
        T[5] = ph.lifted_precision;
    }
    return write_out(st, u, fs, dx, dy, unit, F, DX, DY, E);
}

int polfactorbivar64s(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int *DX, int *DY, int *E,
                      uint64_t seed, int64_t p) {
    return polfactorbivar64s_phases(A, dx, dy, unit, F, DX, DY, E, nullptr, seed, p);
}
