// edf.cpp: equal-degree splitting (Cantor-Zassenhaus). f is a monic squarefree product of
// irreducible factors of one degree k. For a random a of degree below deg f, the power
// a^((p^k - 1)/2) is +1 or -1 modulo each factor, independently and evenly, so that
// gcd(f, a^((p^k - 1)/2) - 1) splits f with probability about 1/2; the power is computed as
// (a * a^p * ... * a^(p^(k-1)))^((p-1)/2), the Frobenius powers by composition with x^p.
// For p = 2 the trace a + a^2 + ... + a^(2^(k-1)) takes its place (0 or 1 on each factor).
// For linear factors (k = 1, odd p) the random element is x + alpha, as in root finding.
// The random coefficients come from the caller's Rng only.
#include <math.h>

#include "factor/factor_internal.h"

namespace dz::factor {

namespace {

// Draws before giving up on one f: a valid f splits at each draw with probability >= 1/2.
constexpr int kMaxAttempts = 200;
// From this factor degree on, the norm of a draw is formed by doubling.
constexpr int kChainMin = 16;

// The splitting of one f, with its own arithmetic.
struct Splitter {
    int64_t p;
    int k;
    const int64_t *f;
    int n;
    ModF M;
    Compose C;               // composition with x^p
    bool have_table = false;
    Compose D[32];           // the doubling chain for large k
    bool have_chain = false;
    Buf h; // x^p mod f

    Splitter(const int64_t *F, int dF, int deg, const int64_t *H, int64_t mod) : p(mod), k(deg), f(F), n(dF) {
        M.init(F, dF, mod);
        h.reset(n);
        if (H != nullptr) memcpy(h.a, H, (size_t)n * sizeof(int64_t));
        else M.x_pow((uint64_t)p, h.a);
    }

    // The table of x^p, made once.
    void need_table() {
        if (have_table) return;
        C.init(M, h.a, (int)ceil(sqrt((double)n)));
        have_table = true;
    }

    // The doubling chain for k: D[i] composes with x^(p^t) at the i-th doubling t -> 2t of the
    // binary expansion of k (read from the top), made once for all draws.
    void need_chain() {
        if (have_chain) return;
        need_table();
        Buf X = copy(h.a, n - 1, n);
        const int m = (int)ceil(sqrt((double)n));
        int di = 0;
        for (int i = 30 - __builtin_clz((unsigned)k) ; i >= 0; i--) {
            D[di].init(M, X.a, m);
            if (i == 0) break;
            D[di].apply(X.a, X.a);             // x^(p^(2t))
            if ((k >> i) & 1) C.apply(X.a, X.a); // x^(p^(2t+1))
            di++;
        }
        have_chain = true;
    }

    // N = a * a^p * ... * a^(p^(k-1)) mod f. Below kChainMin, k - 1 compositions with x^p;
    // from there on, doubling: N_2t = N_t * N_t(x^(p^t)), N_(t+1) = a * N_t(x^p), about
    // 2 log2 k compositions.
    void norm(const int64_t *a, int64_t *N) {
        memcpy(N, a, (size_t)n * sizeof(int64_t));
        if (k == 1) return;
        need_table();
        Buf b = copy(a, n - 1, n);
        if (k < kChainMin) {
            for (int j = 1; j < k; j++) {
                C.apply(b.a, b.a);
                M.mul(N, b.a, N);
            }
            return;
        }
        need_chain();
        int di = 0;
        for (int i = 30 - __builtin_clz((unsigned)k); i >= 0; i--, di++) {
            D[di].apply(N, b.a);
            M.mul(N, b.a, N);
            if ((k >> i) & 1) {
                C.apply(N, b.a);
                M.mul(a, b.a, N);
            }
        }
    }

    // T = a^((p^k - 1)/2) - 1, or the trace of a for p = 2; n words.
    void test_value(const int64_t *a, int64_t *T) {
        if (p == 2) {
            Buf b = copy(a, n - 1, n);
            memcpy(T, a, (size_t)n * sizeof(int64_t));
            for (int j = 1; j < k; j++) {
                M.sqr(b.a, b.a);
                for (int i = 0; i < n; i++) T[i] ^= b[i];
            }
            return;
        }
        Buf N(n);
        norm(a, N.a);
        M.pow(N.a, (uint64_t)(p - 1) / 2, T);
        T[0] = sub_mod(T[0], 1, p);
    }

    // T = (x + alpha)^((p-1)/2) - 1 for the classes of linear factors (odd p): a product by
    // x + alpha costs a shift and a scaling instead of a full product.
    void linear_value(int64_t alpha, int64_t *T) {
        const uint64_t e = (uint64_t)(p - 1) / 2;
        Buf s(n);
        memset(T, 0, (size_t)n * sizeof(int64_t));
        T[0] = 1;
        const uint64_t as = rec_shift(alpha, M.r);
        for (int i = 63 - __builtin_clzll(e); i >= 0; i--) {
            M.sqr(T, T);
            if ((e >> i) & 1) {
                for (int j = 0; j < n; j++) s[j] = mulrec_shifted(T[j], as, M.r);
                M.mulx(T);
                for (int j = 0; j < n; j++) T[j] = add_mod(T[j], s[j], p);
            }
        }
        T[0] = sub_mod(T[0], 1, p);
    }

    // A proper monic factor of f (degree returned, in G); -1 when kMaxAttempts draws all
    // failed, which for a valid f happens with probability below 2^-kMaxAttempts.
    int find_split(Rng &rng, Buf &G) {
        Buf a(n), T(n);
        for (int attempt = 0; attempt < kMaxAttempts; attempt++) {
            if (k == 1 && p != 2) {
                linear_value(rng.residue(p), T.a);
            } else {
                for (int i = 0; i < n; i++) a[i] = rng.residue(p);
                if (trim_degree(a.a, n - 1) < 1) continue;
                test_value(a.a, T.a);
            }
            const int dG = gcd(f, n, T.a, trim_degree(T.a, n - 1), G, p);
            if (dG > 0 && dG < n) return dG;
        }
        return -1;
    }

    // x^p modulo the factor g of f (dg words).
    Buf h_mod(const int64_t *g, int dg) {
        Buf b = copy(h.a, n - 1, n);
        int d = trim_degree(b.a, n - 1);
        if (d >= dg) poldiv64s(b.a, g, d, dg, p);
        Buf c(dg);
        memcpy(c.a, b.a, (size_t)dg * sizeof(int64_t));
        return c;
    }
};

} // namespace

bool edf(const int64_t *A, int dA, int k, int e, const int64_t *H, Rng &rng, FactorList &L, int64_t p) {
    if (dA == k) {
        L.push(copy(A, dA), dA, e);
        return true;
    }
    Buf G, Q, hG, hQ;
    int dG, dQ;
    {
        Splitter s(A, dA, k, H, p);
        dG = s.find_split(rng, G);
        if (dG < 0) return false;
        dQ = divexact(A, dA, G.a, dG, Q, p);
        hG = s.h_mod(G.a, dG);
        hQ = s.h_mod(Q.a, dQ);
    }
    return edf(G.a, dG, k, e, hG.a, rng, L, p) && edf(Q.a, dQ, k, e, hQ.a, rng, L, p);
}

} // namespace dz::factor
