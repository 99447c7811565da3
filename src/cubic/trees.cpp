// trees.cpp: the point trees of the cubic lifting. At every point x = 0, 1, -1, 2, -2, ...
// the factors are held as truncated power series in y (the leaves) under a binary product
// tree. FastEval writes a new row of every factor into the leaves, getCoeff3 computes one
// new coefficient of every inner node, and the propagation adds the effect of the new leaf
// coefficients to the inner nodes.
#include "cubic/cubic_internal.h"
#include "cubic/itch.h"
#include "cubic/state.h"
#include "dizida2.h"
#include "internal/dot.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "lift/kernels/products.h"
#include "poly/ntt_fixed.h"

#include <memory>

namespace dz {

namespace {

// Grows a node so that it can hold index need; the common case, room enough, stays inline.
// A node that must move receives 2^(log2N(need) + 1) words (the rule of the exported
// routines), or, when tight, the smallest power of two above need (the lifting's rule: the
// two agree whenever need is a power of two, that is for a series that grows one degree at
// a time, and the tight one keeps a series that jumps within the series area).
inline int64_t *grow(int64_t *V, int64_t **cursor, int64_t *cap, int64_t need, int64_t dV, const int64_t *end,
                     bool tight) {
    if (*cap > need) return V;
    return extend_space(V, cursor, cap, need, dV, tight ? log2N(need + 1) : log2N(need) + 1, end);
}


// The tree convolutions, (sum_{i=lo}^{hi} A[i]*B[k - i]) mod p, the value of convol_rec:
// on the 52-bit multiply-adds when the processor has them and the sum is long enough.
struct TreeConvol {
    uint64_t p;
    const Reciprocal1 &pr;
    bool wide = false; // the IFMA form
    int64_t w104 = 0;
    TreeConvol(uint64_t p_, const Reciprocal1 &pr_) : p(p_), pr(pr_) {
#ifdef DZ_DOT_IFMA
        if (have_ifma()) {
            wide = true;
            w104 = dot52_weight(p, pr);
        }
#endif
    }
    inline int64_t operator()(const int64_t *A, const int64_t *B, int64_t lo, int64_t hi, int64_t k) const {
#ifdef DZ_DOT_IFMA
        if (wide && hi - lo + 1 >= thresholds::kCubicTreeIfmaTerms)
            return dot52_rev(A + lo, B + (k - lo), (int)(hi - lo), p, pr, w104);
#endif
        return convol_rec(A, B, lo, hi, k, (int64_t)p, pr);
    }
};

// Even and odd parts of row r (degree d) at g^2: E = sum r_2i w_i, O = sum r_(2i+1) w_i.
template <bool Fold>
inline void even_odd(const int64_t *r, int d, const int64_t *w, uint64_t p, const Reciprocal1 &pr, int64_t &E,
                     int64_t &O) {
    WideAcc e, o;
    e.l = (uint64_t)r[0];
    o.l = d >= 1 ? (uint64_t)r[1] : 0;
    // Two products may enter an accumulator between folds (its high word stays below 2^64
    // when it starts below p); the residues are those of a fold after every product.
    int t = 2;
    for (; t + 2 < d; t += 4) {
        e.add(r[t], w[t / 2]);
        o.add(r[t + 1], w[t / 2]);
        e.add(r[t + 2], w[t / 2 + 1]);
        o.add(r[t + 3], w[t / 2 + 1]);
        if (Fold) {
            e.fold(p);
            o.fold(p);
        }
    }
    for (; t < d; t += 2) {
        e.add(r[t], w[t / 2]);
        o.add(r[t + 1], w[t / 2]);
        if (Fold) {
            e.fold(p);
            o.fold(p);
        }
    }
    if (t == d) e.add(r[t], w[t / 2]);
    E = e.reduce_rec(p, pr);
    O = o.reduce_rec(p, pr);
}

// The even and odd parts of a row (even_odd's residues), on the multiply-adds for rows
// long enough to pay for their final combination.
inline void row_parts(const int64_t *r, int d, const int64_t *w, uint64_t p, const Reciprocal1 &pr, int64_t &E,
                      int64_t &O) {
#ifdef DZ_DOT_IFMA
    if (d + 1 >= thresholds::kCubicEvalIfmaTerms && have_ifma()) {
        dot52_even_odd(r, d, w, p, pr, dot52_weight(p, pr), E, O);
        return;
    }
#endif
    if (p < kExactSumBound)
        even_odd<false>(r, d, w, p, pr, E, O);
    else
        even_odd<true>(r, d, w, p, pr, E, O);
}

} // namespace

void fast_eval(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs,
               const int64_t *L, const int64_t *powers, int k, int n, int treeSize, const int *degRow,
               const int *degY, int dfx, int dx, int dy, uint64_t p, const Reciprocal1 &pr, const int64_t *end,
               bool tight) {
    if (n <= 0) return;
    const int64_t block = 2 * (int64_t)(dx + 1) * (dy + 1);
    // The point x = 0 takes the constant terms.
    for (int j = 0; j < n; j++) {
        int64_t c = L[j * block + (int64_t)k * (dx + 1)];
        if (c == 0) continue;
        nodes[j] = grow(nodes[j], cursor, &capacities[j], k, nodeDegs[j], end, tight);
        nodeDegs[j] = k;
        nodes[j][k] = c;
    }
    const int m = (int)cubic_points_degree(dx);
    if (m <= 1) return;
    for (int g = 1; g <= m / 2; g++) {
        const int64_t *w = powers + (int64_t)(g - 1) * (dfx + 1);
        const int64_t bp = (int64_t)(2 * g - 1) * treeSize, bm = (int64_t)(2 * g) * treeSize;
        for (int j = 0; j < n; j++) {
            if (degY[j] != k) continue;
            int64_t ip = bp + j, im = bm + j;
            nodes[ip] = grow(nodes[ip], cursor, &capacities[ip], k, nodeDegs[ip], end, tight);
            nodes[im] = grow(nodes[im], cursor, &capacities[im], k, nodeDegs[im], end, tight);
            nodeDegs[ip] = k;
            nodeDegs[im] = k;
            const int64_t *r = L + j * block + (int64_t)k * (dx + 1);
            int64_t E, O;
            row_parts(r, degRow[j], w, p, pr, E, O);
            int64_t s = mulrec(O, g, pr);
            nodes[ip][k] = add_mod(E, s, (int64_t)p);
            nodes[im][k] = sub_mod(E, s, (int64_t)p);
        }
    }
}

void fast_eval_pair(CubicState &S, int g, int k) {
    const int n = S.n;
    const int64_t ts = S.ts;
    int64_t *caps = S.R.capacities, *degs = S.R.nodeDegs;
    if (g == 0) {
        const int64_t *end = S.slice_end(0);
        for (int j = 0; j < n; j++) {
            int64_t c = S.L[j * S.block + (int64_t)k * S.row];
            if (c == 0) continue;
            S.nodes[j] = grow(S.nodes[j], &S.cursors[0], &caps[j], k, degs[j], end, true);
            degs[j] = k;
            S.nodes[j][k] = c;
        }
        return;
    }
    const int64_t *w = S.R.powers + (int64_t)(g - 1) * (S.dfx + 1);
    const int64_t pp = 2 * g - 1, pm = 2 * g;
    const int64_t bp = pp * ts, bm = pm * ts;
    const int64_t *endp = S.slice_end(pp), *endm = S.slice_end(pm);
    for (int j = 0; j < n; j++) {
        if (S.degY[j] != k) continue;
        const int64_t ip = bp + j, im = bm + j;
        S.nodes[ip] = grow(S.nodes[ip], &S.cursors[pp], &caps[ip], k, degs[ip], endp, true);
        S.nodes[im] = grow(S.nodes[im], &S.cursors[pm], &caps[im], k, degs[im], endm, true);
        degs[ip] = k;
        degs[im] = k;
        const int64_t *r = S.L + j * S.block + (int64_t)k * S.row;
        int64_t E, O;
        row_parts(r, S.degRow[j], w, S.p, S.pinv, E, O);
        int64_t s = mulrec(O, g, S.pinv);
        S.nodes[ip][k] = add_mod(E, s, S.P);
        S.nodes[im][k] = sub_mod(E, s, S.P);
    }
}

bool cubic_eval_blocks(int m, int dfx) {
#ifdef DZ_DOT_IFMA
    return m >= 2 && dfx + 1 >= thresholds::kCubicEvalBlockTerms && have_ifma();
#else
    (void)m;
    (void)dfx;
    return false;
#endif
}

int64_t cubic_eval_items(const CubicState &S) {
    const int b = S.m / 2;
    return S.evalBlocks ? 1 + (b + 7) / 8 : b + 1;
}

void fast_eval_item(CubicState &S, int64_t item, int k, int64_t &j0, int64_t &j1) {
    if (!S.evalBlocks || item == 0) {
        fast_eval_pair(S, (int)item, k);
        j0 = item == 0 ? 0 : 2 * item - 1;
        j1 = 2 * item;
        return;
    }
#ifdef DZ_DOT_IFMA
    // Pairs g0 .. g1: the powers of g^2 are held by columns (row i: (g^2)^i for g = 1 .. b).
    const int b = S.m / 2, g0 = 8 * (int)(item - 1) + 1, g1 = g0 + 7 < b ? g0 + 7 : b, lanes = g1 - g0 + 1;
    const int64_t ts = S.ts, w104 = dot52_weight(S.p, S.pinv);
    int64_t *caps = S.R.capacities, *degs = S.R.nodeDegs;
    for (int j = 0; j < S.n; j++) {
        if (S.degY[j] != k) continue;
        int64_t E[8], O[8];
        dot52_even_odd_lanes(S.L + j * S.block + (int64_t)k * S.row, S.degRow[j], S.R.powers + (g0 - 1), b, lanes,
                             S.p, S.pinv, w104, E, O);
        // Each point grows from its own cursor, the factors in order, as in fast_eval_pair.
        for (int l = 0; l < lanes; l++) {
            const int g = g0 + l;
            const int64_t pp = 2 * g - 1, pm = 2 * g, ip = pp * ts + j, im = pm * ts + j;
            S.nodes[ip] = grow(S.nodes[ip], &S.cursors[pp], &caps[ip], k, degs[ip], S.slice_end(pp), true);
            S.nodes[im] = grow(S.nodes[im], &S.cursors[pm], &caps[im], k, degs[im], S.slice_end(pm), true);
            degs[ip] = k;
            degs[im] = k;
            const int64_t sg = mulrec(O[l], g, S.pinv);
            S.nodes[ip][k] = add_mod(E[l], sg, S.P);
            S.nodes[im][k] = sub_mod(E[l], sg, S.P);
        }
    }
    j0 = 2 * g0 - 1;
    j1 = 2 * g1;
#else
    j0 = 0; // not reached: blocks need the IFMA kernels
    j1 = -1;
#endif
}

int64_t get_coeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs, int n,
                   int k, uint64_t p, const int64_t *end) {
    return get_coeff3(nodes, cursor, capacities, nodeDegs, n, k, p, recip1((int64_t)p), end, false);
}

int64_t get_coeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs, int n,
                   int k, uint64_t p, const Reciprocal1 &pr, const int64_t *end, bool tight) {
    int root = 0;
    if (n > 1) {
        const TreeConvol convol(p, pr);
        int64_t *cur = cursor; // growth here is not reported to the caller
        int b = 0;
        for (int c = n; c > 1; c = (int)ceil2(c)) {
            const int top = b + c;
            for (int l = 0; l < c / 2; l++) {
                const int left = b + 2 * l, right = left + 1, par = top + l;
                const int64_t dl = nodeDegs[left], dr = nodeDegs[right];
                const int64_t need = dl + dr;
                nodes[par] = grow(nodes[par], &cur, &capacities[par], need, nodeDegs[par], end, tight);
                nodeDegs[par] = need;
                if (need >= k) {
                    int lo = (int)(k - dr > 0 ? k - dr : 0);
                    int64_t hi = dl < k ? dl : k;
                    // the value of convol64s, reduced through the reciprocal
                    nodes[par][k] = convol(nodes[left], nodes[right], lo, hi, k);
                }
            }
            if (c & 1) {
                const int last = top - 1, par = top + c / 2;
                const int64_t d = nodeDegs[last];
                nodes[par] =
                    grow(nodes[par], &cur, &capacities[par], d, nodeDegs[par], end, tight);
                nodeDegs[par] = d;
                if (d >= k) nodes[par][k] = nodes[last][k];
            }
            b = top;
        }
        root = b;
    }
    return nodeDegs[root] >= k ? nodes[root][k] : 0;
}

void propagate(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs, int n, int k,
               uint64_t p, const Reciprocal1 &pr, int64_t *delta, const int64_t *end, bool tight) {
    const int64_t P = (int64_t)p;
    for (int i = 0; i < n; i++) delta[i] = nodeDegs[i] == k ? nodes[i][k] : 0;
    int b = 0;
    for (int c = n; c > 1; c = (int)ceil2(c)) {
        const int top = b + c;
        for (int l = 0; l < c / 2; l++) {
            const int left = b + 2 * l, right = left + 1, par = top + l;
            const int64_t dl = delta[2 * l], dr = delta[2 * l + 1];
            int64_t dlt = 0;
            if (dl != 0 || dr != 0) {
                WideAcc acc;
                acc.add(nodes[left][0], dr);
                acc.add(nodes[right][0], dl);
                dlt = acc.reduce_rec(p, pr);
            }
            const int64_t need = nodeDegs[left] + nodeDegs[right];
            nodes[par] = grow(nodes[par], cursor, &capacities[par], need, nodeDegs[par], end, tight);
            nodeDegs[par] = need;
            if (need >= k) nodes[par][k] = add_mod(nodes[par][k], dlt, P);
            delta[l] = dlt;
        }
        if (c & 1) {
            const int last = top - 1, par = top + c / 2;
            const int64_t d = nodeDegs[last];
            delta[c / 2] = delta[c - 1];
            nodes[par] = grow(nodes[par], cursor, &capacities[par], d, nodeDegs[par], end, tight);
            nodeDegs[par] = d;
            if (d >= k) nodes[par][k] = nodes[last][k];
        }
        b = top;
    }
}

CyclicCache::CyclicCache() = default;
CyclicCache::~CyclicCache() = default;

CyclicProducts *CyclicCache::get(uint64_t p, int64_t len) {
    for (Slot &s : slots)
        if (s.cp && s.p == p && s.len == len) return s.cp.get();
    Slot &s = slots[next];
    next = (next + 1) % 4;
    s.cp.reset(new CyclicProducts((int64_t)p, len));
    s.p = p;
    s.len = len;
    return s.cp.get();
}

void complete_products(int64_t **nodes, int64_t *nodeDegs, int n, int k, uint64_t p, const Reciprocal1 &pr,
                       CyclicCache *cache) {
    CyclicCache own;
    if (cache == nullptr) cache = &own;
    const TreeConvol convol(p, pr);
    int b = 0;
    for (int c = n; c > 1; c = (int)ceil2(c)) {
        const int top = b + c;
        for (int l = 0; l < c / 2; l++) {
            const int left = b + 2 * l, right = left + 1, par = top + l;
            // The parent already has room for its degree, the sum of its children's, and
            // holds the product's coefficients up to k: the ones above k are formed.
            const int64_t dl = nodeDegs[left], dr = nodeDegs[right];
            // On the vector engine, the whole product through one cyclic product of each pair,
            // when most of it lies above k (the series are long when lc depends on y).
            if ((dl < dr ? dl : dr) >= thresholds::kCubicCyclicProduct) {
                int64_t high = 0;
                for (int64_t t = k + 1; t <= dl + dr; t++) high += (t < dl ? t : dl) - (t - dr > 0 ? t - dr : 0) + 1;
                int64_t len = 16;
                while (len < dl + dr + 1) len *= 2;
                if (2 * high > (dl + 1) * (dr + 1) && CyclicProducts::usable((int64_t)p, len)) {
                    cache->get(p, len)->mul(nodes[left], dl + 1, nodes[right], dr + 1, dl + dr + 1, nodes[par]);
                    continue;
                }
            }
            const int whole = convol.wide ? thresholds::kCubicWholeProductIfma : thresholds::kCubicWholeProduct;
            if ((dl < dr ? dl : dr) >= whole) {
                // Karatsuba's whole product is cheaper unless the part above k is small.
                int64_t high = 0;
                for (int64_t t = k + 1; t <= dl + dr; t++) high += (t < dl ? t : dl) - (t - dr > 0 ? t - dr : 0) + 1;
                if (2 * high > (dl + 1) * (dr + 1)) {
                    polmul64s(nodes[left], nodes[right], nodes[par], (int)dl, (int)dr, (int64_t)p);
                    continue;
                }
            }
#ifdef DZ_DOT_IFMA
            if (convol.wide && (dl < dr ? dl : dr) + 1 >= thresholds::kCubicProductIfmaTerms) {
                // Eight coefficients a turn, a lane each.
                for (int64_t t = k + 1; t <= dl + dr; t += 8) {
                    const int lanes = dl + dr - t + 1 < 8 ? (int)(dl + dr - t + 1) : 8;
                    dot52_product_block(nodes[left], (int)dl, nodes[right], (int)dr, (int)t, lanes, p, pr,
                                        convol.w104, nodes[par] + t);
                }
                continue;
            }
#endif
            for (int64_t t = k + 1; t <= dl + dr; t++)
                nodes[par][t] = convol(nodes[left], nodes[right], t - dr > 0 ? t - dr : 0, t < dl ? t : dl, t);
        }
        if (c & 1) {
            const int last = top - 1, par = top + c / 2;
            for (int64_t t = 0; t <= nodeDegs[last]; t++) nodes[par][t] = nodes[last][t];
        }
        b = top;
    }
}

} // namespace dz

extern "C" {

void FastEval(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs, const int64_t *L,
              const int64_t *powers, int k, int n, int treeSize, const int *degRow, const int *degY, int dfx,
              int dx, int dy, uint64_t p) {
    dz::fast_eval(nodes, cursor, capacities, nodeDegs, L, powers, k, n, treeSize, degRow, degY, dfx, dx, dy,
                  p, recip1((int64_t)p), nullptr);
}

int64_t getCoeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs, int n, int k,
                  uint64_t p) {
    return dz::get_coeff3(nodes, cursor, capacities, nodeDegs, n, k, p, nullptr);
}

} // extern "C"
