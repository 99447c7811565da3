// lift.h: the lifting of a coprime monic factorisation of B(x, 0) to power series in y
// (B(x, y) = lc_x(B)(y) * F_0 ... F_{r-1} mod y^sigma), kept as a state that can be raised
// to a higher precision later (the recombination asks for more when it needs it).
#ifndef DZ_BFACTOR_LIFT_H
#define DZ_BFACTOR_LIFT_H

#include <stdint.h>

#include <vector>

#include "bfactor/bpoly.h"
#include "internal/thresholds.h"

namespace dz {
namespace bf {

// a * b mod y^s (schoolbook on rows, one reduction per word).
BPoly bmul_trunc(const BPoly &a, const BPoly &b, int s, int64_t p);

// The factors are lifted as a chain of two-factor liftings, G_j = F_j * G_{j+1} with
// G_0 = B / lc_x(B) and G_{r-1} = F_{r-1}, one power of y at a time.
struct SeriesLift {
    int64_t p = 0;
    int r = 0, n = 0, sigma = 0;
    BPoly B;                            // the polynomial, shifted so that the point is y = 0
    std::vector<int> d;                 // the degrees of the factors
    std::vector<std::vector<int64_t>> F; // factor j: rows of d[j] + 1 words (j < r - 1)
    std::vector<std::vector<int64_t>> G; // tail product j: rows of n_j + 1 words
    std::vector<int> nj;                 // degrees of the tail products
    std::vector<Poly> inv;               // (f_{j+1} ... f_{r-1})^-1 mod f_j
    std::vector<int64_t> monicB;         // rows of B / lc_x(B) mod y^sigma

    // The route of extend: 0 chooses by the sizes, 1 the chain one power of y at a time, 2
    // the doubling of the precision through a balanced tree of two-factor splits, 3 the
    // evaluation at points (below; the chain where p <= n). All give the same words (the
    // monic factors mod y^sigma are unique). Once the tree or the points are taken, they are
    // kept for later extensions (the chain's tail products are not kept up by them).
    int route = 0;
    bool use_tree = false;
    // The tree: node i splits the product of the factors lo .. hi - 1 into its two children
    // (leaves have kid[0] < 0). Each node keeps its product P at precision K (x-major: the
    // coefficient of x^a y^b at a * K + b) and, when split, S and T with
    // S * P_left + T * P_right = 1 mod y^K.
    struct Node {
        int lo = 0, hi = 0, dg = 0, kid[2] = {-1, -1};
        std::vector<int64_t> P, S, T;
    };
    std::vector<Node> tree;
    int K = 0;
    // The tree is taken from (n + 1) * s >= kTreeFrom and kTreeFactors local factors on:
    // measured (one run each), it lifts (n, d) = (8, 40) (41 local factors) in 0.68-0.73 of
    // the chain's time and (4, 100) (22) in 0.56 at p = 2^62 - 57, about even at 1000003,
    // and loses 2.5-3.4 times at (8, 20), (4, 50), (2, 100) ((n + 1) * s of 26000-41000),
    // where the chain's vectorised sums of short rows beat the transforms of the Kronecker
    // products.
    static constexpr int64_t kTreeFrom = thresholds::kBfTreeFrom;
    static constexpr int kTreeFactors = thresholds::kBfTreeFactors;
    bool tree_pays(int s) const;
    bool tree_init(const std::vector<Poly> &f);
    void tree_extend(int s, const std::vector<int64_t> &M);

    // The points: route 3. At N = n distinct points x_t (pairs +-a and 0 when n is odd) the
    // factors are kept as series V_{i,t} = F_i(x_t, y) with their prefix products
    // P_{i,t} = V_{0,t} ... V_{i,t}; each step takes coefficient k of the prefix chain with the
    // unknown coefficient k of every factor left out, which gives the error at the points,
    // maps it to the corrections of the factors (one table: interpolation, the remainder by
    // f_i and the cofactor inverse in one), evaluates them and completes coefficient k of the
    // prefix products. Needs p > n; kept for later extensions once taken.
    struct Points {
        int N = 0, h = 0, half = 0;        // h pairs a_j = j + 1, -a_j (t = j, h + j), 0 at t = 2h
        int K = 0;                         // the precision of V and P
        std::vector<int64_t> s2, s2o;      // a_j^(2c) and a_j^(2c+1) at c * h + j, c < half = ceil(n / 2)
        std::vector<int64_t> WT;           // u = sum_t e(x_t) * row t (n words: factor i at off[i])
        std::vector<int> off;              // the first coefficient of factor i in a row of WT
        std::vector<std::vector<int64_t>> V, P; // rows of N words; P for i < r - 1 (P_0 = V_0)
        std::vector<int64_t> v0q, p0q;     // companions of V_i[0] and P_{i-1}[0] (i >= 1), N each
        std::vector<int64_t> Av;           // rows k of B / lc_x(B) at the points (row 0 unused)
        // The chain runs through the factors by increasing degree: position i is factor
        // ord[i] (V and P by position). Rows k >= 1 of P_i and the partial coefficients Q_i
        // have degree < D[i] = d[ord[0]] + ... + d[ord[i]], so level i works at the first
        // D[i] points only and XT[i] (D[i] rows of D[i + 1] - D[i] words: the Lagrange
        // polynomials of the first D[i] points at the next ones) extends them to D[i + 1].
        std::vector<int> ord, pos, D;
        std::vector<std::vector<int64_t>> XT;
    };
    Points pts;
    bool use_points = false;
    bool plain_kernels = false; // the portable loops instead of the vector ones (for the tests)
    bool points_available() const;
    bool points_pay(int s) const;
    bool points_init();
    void points_state();
    void points_extend(int s, const std::vector<int64_t> &M);

    // Sets up from B (lc_x(B)(0) != 0) and its r monic images; false when they are not
    // pairwise coprime. Precision 1.
    bool init(const BPoly &B, const std::vector<Poly> &f, int64_t p);
    // Raises the precision to s (> sigma).
    void extend(int s);
    // Row k (coefficient of y^k) of factor j, d[j] + 1 words.
    const int64_t *row(int j, int k) const;
};

} // namespace bf
} // namespace dz

#endif // DZ_BFACTOR_LIFT_H
