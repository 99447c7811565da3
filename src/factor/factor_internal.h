// factor_internal.h: the pieces shared by the univariate factorisation (squarefree parts,
// distinct-degree classes, equal-degree splitting, the complete factorisation):
//
//  - Buf, an owning array of words taken from array() (out of memory stops the process);
//  - Rng, the private random source of the splitting, seeded by the caller only;
//  - ModF, arithmetic modulo a monic f of degree n (residues kept as n zero-padded words);
//  - Compose, Brent-Kung composition g(h) mod f for one fixed h;
//  - the gcd, division and p-th root helpers on trimmed dense polynomials.
//
// Internal to src/factor; not installed.
#ifndef DZ_FACTOR_INTERNAL_H
#define DZ_FACTOR_INTERNAL_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "poly/ntt_fixed.h"

namespace dz::factor {

// An owning, zero-initialised array of n words.
struct Buf {
    int64_t *a = nullptr;
    int64_t n = 0;
    Buf() = default;
    explicit Buf(int64_t len) { reset(len); }
    Buf(const Buf &) = delete;
    Buf &operator=(const Buf &) = delete;
    Buf(Buf &&o) noexcept : a(o.a), n(o.n) { o.a = nullptr; o.n = 0; }
    Buf &operator=(Buf &&o) noexcept {
        if (this != &o) {
            free(a);
            a = o.a;
            n = o.n;
            o.a = nullptr;
            o.n = 0;
        }
        return *this;
    }
    ~Buf() { free(a); }
    void reset(int64_t len) {
        free(a);
        n = len > 0 ? len : 1;
        a = array(n);
        memset(a, 0, (size_t)n * sizeof(int64_t));
    }
    int64_t &operator[](int64_t i) { return a[i]; }
    const int64_t &operator[](int64_t i) const { return a[i]; }
};

// splitmix64: a small generator whose whole state is one word given by the caller.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A residue in [0, p), without bias (rejection above the largest multiple of p).
    int64_t residue(int64_t p) {
        const uint64_t up = (uint64_t)p, lim = UINT64_MAX - UINT64_MAX % up;
        uint64_t x;
        do x = next();
        while (x >= lim);
        return (int64_t)(x % up);
    }
};

// Arithmetic modulo a monic f of degree n >= 1. Residues are arrays of n words (degree
// below n, zero-padded). The reduction multiplies by the power series inverse of the
// reversed f (Newton) when n is large enough for that to beat the schoolbook division, and
// from larger n on takes cyclic transform products with the transforms of f and of that
// inverse made once.
struct ModF {
    const int64_t *f = nullptr; // f[0 .. n], f[n] = 1 (not owned)
    int n = 0;
    int64_t p = 0;
    Reciprocal1 r{};
    bool newton = false;
    bool matrix = false;
    bool cyclic = false; // Newton reduction with the cyclic transform products below
    Buf RT;     // small n: coefficient t of x^(n+i) mod f at RT[t*(n-1) + i]
    Buf frev;   // reversed f, n + 1 words
    Buf finv;   // 1 / rev(f) mod x^(n-1), n - 1 words
    Buf w;      // product room, 2n words
    Buf w2;     // reduction room
    // With cyclic: products of length N1 >= 2n - 1 (full products, and the quotient against
    // finv, kept transformed in FinvT), and of length N2 >= n + 1 against f (kept in FT) for
    // the low n words of q*f, whose wrapped-around part is known from the dividend.
    std::unique_ptr<CyclicProducts> cp1, cp2;
    Buf FinvT, FT;
    void init(const int64_t *F, int deg, int64_t mod);
    // R = W[0 .. d] mod f, written as n words; W is destroyed.
    void reduce(int64_t *W, int d, int64_t *R);
    void reduce_cyclic(int64_t *W, int d, int64_t *R);
    void mul(const int64_t *A, const int64_t *B, int64_t *R);   // R = A*B mod f (R may alias)
    void sqr(const int64_t *A, int64_t *R);                     // R = A^2 mod f
    void pow(const int64_t *A, uint64_t e, int64_t *R);         // R = A^e mod f, R must not alias A
    void mulx(int64_t *R);                                      // R = x*R mod f in place
    void x_pow(uint64_t e, int64_t *R);                         // R = x^e mod f
};

// Brent-Kung composition modulo f with one fixed h: the powers h^0 .. h^(m-1) kept as an
// n-by-m table (row t holds coefficient t of every power) and H = h^m.
struct Compose {
    ModF *M = nullptr;
    int m = 0;
    Buf T;  // n*m words
    Buf H;  // n words
    Buf acc, blk; // n words each
    Buf hh; // h itself
    void init(ModF &mod, const int64_t *h, int blocks_hint);
    // Extends the table to m2 powers (the cost of the new powers only).
    void grow(int m2);
    // R = g(h) mod f for g of degree below n (n words); R may alias g.
    void apply(const int64_t *g, int64_t *R);
};

// Trimmed dense helpers; every result is a fresh Buf and its degree.
// Monic gcd of A and B (degrees dA, dB; either may be -1); returns its degree (-1 when both
// are zero) and leaves it in G.
int gcd(const int64_t *A, int dA, const int64_t *B, int dB, Buf &G, int64_t p);
// Q = A / B exactly (B monic or not, must divide A); returns deg Q.
int divexact(const int64_t *A, int dA, const int64_t *B, int dB, Buf &Q, int64_t p);
// B = A' (B needs dA words, at least 1); returns its degree, -1 when A' = 0.
int derivative(const int64_t *A, int dA, int64_t *B, int64_t p);
// Copies A[0 .. d] into a fresh Buf of length max(len, d + 1).
Buf copy(const int64_t *A, int d, int64_t len = 0);

// One irreducible (or squarefree, for the squarefree decomposition) monic factor found:
// its coefficients and its multiplicity.
struct Factor {
    Buf c;   // d + 1 words, c[d] = 1
    int d = 0;
    int e = 0;
};

// A growing list of factors (at most cap entries).
struct FactorList {
    Factor *v = nullptr;
    int len = 0, cap = 0;
    explicit FactorList(int capacity);
    ~FactorList();
    FactorList(const FactorList &) = delete;
    FactorList &operator=(const FactorList &) = delete;
    void push(Buf &&c, int d, int e);
};

// Squarefree decomposition of a monic A of degree dA >= 1 into L (parts with increasing
// multiplicity, each monic, squarefree, pairwise coprime).
void sqrfree(const int64_t *A, int dA, FactorList &L, int64_t p);
// Distinct-degree classes of a monic squarefree A (dA >= 1): pushes each class (product of
// its irreducible factors of degree k) with e = k, increasing k. When Hout is not null it
// receives x^p mod A (dA words) for reuse.
void ddf(const int64_t *A, int dA, FactorList &L, int64_t p, Buf *Hout);
// Baby-step giant-step distinct-degree classes of a monic squarefree A, h = x^p mod A (dA
// words). With L, pushes the classes as ddf does and returns 0; with L null, returns 1 as soon
// as a factor of degree below dA shows (A reducible), 0 otherwise.
int ddf_bsgs(const int64_t *A, int dA, const int64_t *h, FactorList *L, int64_t p);
// True when the monic A (dA >= 1) is irreducible.
bool irreducible(const int64_t *A, int dA, int64_t p);
// Splits a monic squarefree A whose irreducible factors all have degree k (k divides dA) into
// them, pushed onto L with multiplicity e. H is x^p mod A (dA words) or null. Returns false
// when a part would not split (A not such a product, or p not prime).
bool edf(const int64_t *A, int dA, int k, int e, const int64_t *H, Rng &rng, FactorList &L, int64_t p);
// Sorts L into the canonical order: increasing degree, then coefficients compared from x^(d-1)
// down to x^0 as integers in [0, p).
void canonical_sort(FactorList &L);

} // namespace dz::factor

#endif // DZ_FACTOR_INTERNAL_H
