// modf.cpp: arithmetic modulo a monic polynomial for the factorisation (products reduced by
// the schoolbook division or by the Newton inverse of the reversed modulus, at large degrees
// with cyclic transform products that keep the transforms of f and of its inverse, powers of x),
// Brent-Kung composition with a fixed polynomial, the trimmed gcd and exact-division helpers,
// the factor list and its canonical order.
#include <algorithm>
#include <new>

#include "factor/factor_internal.h"
#include "internal/fatal.h"
#include "poly/ntt.h"

namespace dz::factor {

namespace {

// The reduction routes (Newton inverse, table of x^(n+i) mod f, schoolbook division) are
// chosen by the crossovers of internal/thresholds.h.
using dz::thresholds::kFactorMatrixMax;
using dz::thresholds::kFactorNewtonNarrow;
using dz::thresholds::kFactorNewtonWide;
using dz::thresholds::kFactorNewtonWideScalar;

// The degree of f from which the Newton reduction and the products take the cyclic
// transform products (the vector engine only).
int cyclic_cutoff(int64_t p) {
    return dz::is_narrow(p) ? dz::thresholds::kFactorCyclicNarrow : dz::thresholds::kFactorCyclicWide;
}

// The degree of f from which the reduction takes the Newton inverse, for p and the product
// engine of this processor.
int newton_cutoff(int64_t p) {
    if (dz::is_narrow(p)) return kFactorNewtonNarrow;
    return dz::ntt_vector_engine() ? kFactorNewtonWide : kFactorNewtonWideScalar;
}

// A composition table holds at most this many words (128 MiB): beyond, fewer powers and
// more Horner steps.
constexpr int64_t kMaxTableWords = (int64_t)1 << 24;

// G = 1 / S mod x^len for a series S with S[0] = 1 (S has at least len words, zero-padded).
void series_inverse(const int64_t *S, int len, int64_t *G, int64_t p) {
    G[0] = 1;
    Buf t(2 * (int64_t)len + 2), u(len + 1);
    for (int k = 1; k < len;) {
        const int k2 = std::min(2 * k, len);
        // t = S*G mod x^k2 equals 1 + x^k*(something); G += x^k * G*(-something) mod x^k2.
        const int dS = trim_degree(S, k2 - 1), dG = trim_degree(G, k - 1);
        int dt = polmul64s(S, G, t.a, dS, dG, p);
        const int h = k2 - k;
        for (int i = 0; i < h; i++) u[i] = (k + i <= dt) ? neg_mod(t[k + i], p) : 0;
        int du = trim_degree(u.a, h - 1);
        int dv = polmul64s(G, u.a, t.a, dG, du, p);
        for (int i = 0; i < h; i++) G[k + i] = i <= dv ? t[i] : 0;
        k = k2;
    }
}

} // namespace

void ModF::init(const int64_t *F, int deg, int64_t mod) {
    f = F;
    n = deg;
    p = mod;
    r = recip1(mod);
    // a ModF is initialised again when the work moves to a smaller modulus
    newton = cyclic = false;
    cp1.reset();
    cp2.reset();
    w.reset(2 * (int64_t)n + 2);
    matrix = n >= 2 && n <= kFactorMatrixMax && !dz::is_narrow(p);
    if (matrix) {
        // column t of the rows x^(n+i) mod f, i = 0 .. n-2, kept contiguous in i
        RT.reset((int64_t)n * (n - 1));
        Buf row(n);
        for (int t = 0; t < n; t++) row[t] = neg_mod(f[t], p);
        for (int i = 0; i < n - 1; i++) {
            for (int t = 0; t < n; t++) RT[(int64_t)t * (n - 1) + i] = row[t];
            mulx(row.a);
        }
        return;
    }
    newton = n >= newton_cutoff(p);
    if (!newton) return;
    frev.reset(n + 1);
    for (int i = 0; i <= n; i++) frev[i] = f[n - i];
    finv.reset(n);
    series_inverse(frev.a, n - 1, finv.a, p);
    w2.reset(2 * (int64_t)n + 2);
    int64_t N1 = 16, N2 = 16;
    while (N1 < 2 * (int64_t)n - 1) N1 *= 2;
    while (N2 < (int64_t)n + 1) N2 *= 2;
    // Just above a power of two (2n - 1 <= N1/2 + N1/32) the products of polmul64s, which
    // wrap the top off a transform of half the length, are as fast.
    cyclic = n >= cyclic_cutoff(p) && 2 * (int64_t)n - 1 > N1 / 2 + N1 / 32 && CyclicProducts::usable(p, N1) &&
             CyclicProducts::usable(p, N2);
    if (!cyclic) return;
    cp1.reset(new CyclicProducts(p, N1));
    cp2.reset(new CyclicProducts(p, N2));
    FinvT.reset(cp1->words());
    FT.reset(cp2->words());
    cp1->transform(finv.a, trim_degree(finv.a, n - 2) + 1, reinterpret_cast<uint64_t *>(FinvT.a));
    cp2->transform(f, n + 1, reinterpret_cast<uint64_t *>(FT.a));
}

void ModF::reduce(int64_t *W, int d, int64_t *R) {
    if (d < n) {
        for (int i = 0; i < n; i++) R[i] = i <= d ? W[i] : 0;
        return;
    }
    if (matrix) {
        const int e = d - n; // W[n .. d] times the rows 0 .. e
        for (int t = 0; t < n; t++) {
            const int64_t *col = RT.a + (int64_t)t * (n - 1);
            CarryAcc a0, a1;
            a0.add(W[t], 1);
            int i = 0;
            for (; i + 2 <= e + 1; i += 2) {
                a0.add(W[n + i], col[i]);
                a1.add(W[n + i + 1], col[i + 1]);
            }
            if (i <= e) a0.add(W[n + i], col[i]);
            a0.merge(a1);
            R[t] = a0.reduce((uint64_t)p, r);
        }
        return;
    }
    if (!newton) {
        poldiv64s(W, f, d, n, p);
        memmove(R, W, (size_t)n * sizeof(int64_t));
        return;
    }
    // Quotient of degree e = d - n: rev(q) = rev(W)[0 .. e] * finv mod x^(e+1).
    const int e = d - n;
    if (cyclic) {
        reduce_cyclic(W, d, R);
        return;
    }
    int64_t *rq = w2.a;
    for (int i = 0; i <= e; i++) rq[i] = W[d - i];
    int drq = trim_degree(rq, e);
    int dq = polmul64s(rq, finv.a, rq, drq, trim_degree(finv.a, e), p);
    for (int i = dq + 1; i <= e; i++) rq[i] = 0;
    std::reverse(rq, rq + e + 1);
    // R = W - q*f, low n words only.
    int dqf = polmul64s(rq, f, rq, trim_degree(rq, e), n, p);
    for (int i = 0; i < n; i++) R[i] = sub_mod(W[i], i <= dqf ? rq[i] : 0, p);
}

// The Newton reduction with the cyclic products: rev(q) from one product against the
// transformed finv (no wrap-around: both factors have fewer than n words and N1 >= 2n - 1),
// then q*f modulo x^N2 - 1: entry i < n is c_i + c_(i+N2) for c = q*f of degree d < 2 N2, and
// c_j = W_j for j >= n (W - q*f has degree below n), so R_i = W_i - entry_i + W_(i+N2).
void ModF::reduce_cyclic(int64_t *W, int d, int64_t *R) {
    const int e = d - n;
    int64_t *rq = w2.a;
    for (int i = 0; i <= e; i++) rq[i] = W[d - i];
    const int drq = trim_degree(rq, e);
    if (drq < 0) {
        memcpy(R, W, (size_t)n * sizeof(int64_t));
        return;
    }
    cp1->mul(rq, drq + 1, reinterpret_cast<const uint64_t *>(FinvT.a), e + 1, rq);
    std::reverse(rq, rq + e + 1);
    const int dq = trim_degree(rq, e);
    if (dq < 0) {
        memcpy(R, W, (size_t)n * sizeof(int64_t));
        return;
    }
    cp2->mul(rq, dq + 1, reinterpret_cast<const uint64_t *>(FT.a), n, rq);
    const int64_t N2 = cp2->length();
    for (int i = 0; i < n; i++) {
        int64_t x = sub_mod(W[i], rq[i], p);
        if (i + N2 <= d) x = add_mod(x, W[i + N2], p);
        R[i] = x;
    }
}

void ModF::mul(const int64_t *A, const int64_t *B, int64_t *R) {
    const int dA = trim_degree(A, n - 1), dB = trim_degree(B, n - 1);
    if (cyclic) {
        if (dA < 0 || dB < 0) {
            memset(R, 0, (size_t)n * sizeof(int64_t));
            return;
        }
        if (A == B && dA == dB)
            cp1->sqr(A, dA + 1, 2 * dA + 1, w.a);
        else
            cp1->mul(A, dA + 1, B, dB + 1, dA + dB + 1, w.a);
        reduce(w.a, dA + dB, R);
        return;
    }
    const int d = dA == dB && A == B ? polsqr64s(A, w.a, dA, p) : polmul64s(A, B, w.a, dA, dB, p);
    reduce(w.a, d, R);
}

void ModF::sqr(const int64_t *A, int64_t *R) {
    const int dA = trim_degree(A, n - 1);
    if (cyclic) {
        if (dA < 0) {
            memset(R, 0, (size_t)n * sizeof(int64_t));
            return;
        }
        cp1->sqr(A, dA + 1, 2 * dA + 1, w.a);
        reduce(w.a, 2 * dA, R);
        return;
    }
    reduce(w.a, polsqr64s(A, w.a, dA, p), R);
}

// Left to right; from 8 bits of e on, by windows of up to w bits that end in a set bit, with
// the odd powers A, A^3, ..., A^(2^w - 1) made first: the exponents (p - 1)/2 of the
// equal-degree splitting take about t/(w + 1) products instead of one per set bit.
void ModF::pow(const int64_t *A, uint64_t e, int64_t *R) {
    for (int i = 0; i < n; i++) R[i] = 0;
    R[0] = 1;
    if (e == 0) return;
    const int t = 63 - __builtin_clzll(e);
    if (t < dz::thresholds::kFactorPowPlainBits) {
        memcpy(R, A, (size_t)n * sizeof(int64_t));
        for (int i = t - 1; i >= 0; i--) {
            sqr(R, R);
            if ((e >> i) & 1) mul(R, A, R);
        }
        return;
    }
    const int w = t >= dz::thresholds::kFactorPowWindow4Bits ? 4 : 3;
    const int odd = 1 << (w - 1);
    Buf T((int64_t)odd * n), A2(n); // T + j*n = A^(2j + 1)
    memcpy(T.a, A, (size_t)n * sizeof(int64_t));
    sqr(A, A2.a);
    for (int j = 1; j < odd; j++) mul(T.a + (int64_t)(j - 1) * n, A2.a, T.a + (int64_t)j * n);
    bool first = true;
    for (int i = t; i >= 0;) {
        if (((e >> i) & 1) == 0) {
            sqr(R, R);
            i--;
            continue;
        }
        int j = i - w + 1 > 0 ? i - w + 1 : 0;
        while (((e >> j) & 1) == 0) j++;
        const uint64_t v = (e >> j) & ((UINT64_C(1) << (i - j + 1)) - 1); // odd, below 2^w
        const int64_t *P = T.a + (int64_t)((v - 1) / 2) * n;
        if (first) {
            memcpy(R, P, (size_t)n * sizeof(int64_t));
            first = false;
        } else {
            for (int s = 0; s <= i - j; s++) sqr(R, R);
            mul(R, P, R);
        }
        i = j - 1;
    }
}

void ModF::mulx(int64_t *R) {
    const int64_t top = R[n - 1];
    memmove(R + 1, R, (size_t)(n - 1) * sizeof(int64_t));
    R[0] = 0;
    if (top == 0) return;
    const uint64_t ts = rec_shift(top, r);
    for (int j = 0; j < n; j++) R[j] = sub_mod(R[j], mulrec_shifted(f[j], ts, r), p);
}

void ModF::x_pow(uint64_t e, int64_t *R) {
    for (int i = 0; i < n; i++) R[i] = 0;
    R[0] = 1;
    if (e == 0) return;
    const int t = 63 - __builtin_clzll(e);
    for (int i = t; i >= 0; i--) {
        if (i != t) sqr(R, R);
        if ((e >> i) & 1) mulx(R);
    }
}

// The largest number of powers a table of degree-n residues may hold.
static int table_cap(int n) {
    const int64_t cap = kMaxTableWords / n;
    return (int)std::max<int64_t>(1, std::min<int64_t>(cap, n));
}

void Compose::init(ModF &mod, const int64_t *h, int blocks_hint) {
    M = &mod;
    const int n = mod.n;
    m = std::min(blocks_hint > 0 ? blocks_hint : 1, table_cap(n));
    T.reset((int64_t)n * m);
    H.reset(n);
    acc.reset(n);
    blk.reset(n);
    hh = copy(h, n - 1, n);
    Buf cur(n);
    cur[0] = 1;
    for (int j = 0; j < m; j++) {
        for (int t = 0; t < n; t++) T[(int64_t)t * m + j] = cur[t];
        mod.mul(cur.a, h, cur.a);
    }
    memcpy(H.a, cur.a, (size_t)n * sizeof(int64_t));
}

void Compose::grow(int m2) {
    const int n = M->n;
    m2 = std::min(m2, table_cap(n));
    if (m2 <= m) return;
    Buf T2((int64_t)n * m2);
    for (int t = 0; t < n; t++) memcpy(T2.a + (int64_t)t * m2, T.a + (int64_t)t * m, (size_t)m * sizeof(int64_t));
    for (int j = m; j < m2; j++) {
        for (int t = 0; t < n; t++) T2[(int64_t)t * m2 + j] = H[t];
        M->mul(H.a, hh.a, H.a);
    }
    T = std::move(T2);
    m = m2;
}

void Compose::apply(const int64_t *g, int64_t *R) {
    const int n = M->n;
    const int64_t p = M->p;
    const int dg = trim_degree(g, n - 1);
    if (dg < 0) {
        for (int i = 0; i < n; i++) R[i] = 0;
        return;
    }
    const int K = dg / m + 1;
    for (int k = K - 1; k >= 0; k--) {
        const int64_t *gk = g + (int64_t)k * m;
        const int len = std::min(m, dg - k * m + 1);
        for (int t = 0; t < n; t++) {
            const int64_t *row = T.a + (int64_t)t * m;
            CarryAcc a0, a1;
            int j = 0;
            for (; j + 2 <= len; j += 2) {
                a0.add(gk[j], row[j]);
                a1.add(gk[j + 1], row[j + 1]);
            }
            if (j < len) a0.add(gk[j], row[j]);
            a0.merge(a1);
            blk[t] = a0.reduce((uint64_t)p, M->r);
        }
        if (k == K - 1) {
            memcpy(acc.a, blk.a, (size_t)n * sizeof(int64_t));
        } else {
            M->mul(acc.a, H.a, acc.a);
            for (int t = 0; t < n; t++) acc[t] = add_mod(acc[t], blk[t], p);
        }
    }
    memcpy(R, acc.a, (size_t)n * sizeof(int64_t));
}

Buf copy(const int64_t *A, int d, int64_t len) {
    Buf B(std::max<int64_t>(len, d + 1));
    if (d >= 0) memcpy(B.a, A, (size_t)(d + 1) * sizeof(int64_t));
    return B;
}

int gcd(const int64_t *A, int dA, const int64_t *B, int dB, Buf &G, int64_t p) {
    if (dA < 0 && dB < 0) {
        G.reset(1);
        return -1;
    }
    if (dA < 0 || dB < 0) {
        const int64_t *S = dA < 0 ? B : A;
        const int dS = dA < 0 ? dB : dA;
        G = copy(S, dS);
        monic64s(G.a, dS, p);
        return dS;
    }
    Buf a = copy(A, dA), b = copy(B, dB);
    int dg = polgcd64s(a.a, b.a, dA, dB, p);
    G = std::move(a);
    return dg;
}

int divexact(const int64_t *A, int dA, const int64_t *B, int dB, Buf &Q, int64_t p) {
    Buf a = copy(A, dA);
    poldiv64s(a.a, B, dA, dB, p);
    Q = copy(a.a + dB, dA - dB);
    return dA - dB;
}

FactorList::FactorList(int capacity) {
    cap = capacity > 0 ? capacity : 1;
    v = static_cast<Factor *>(malloc((size_t)cap * sizeof(Factor)));
    if (v == nullptr) fatal("out of memory");
    for (int i = 0; i < cap; i++) new (v + i) Factor();
}

FactorList::~FactorList() {
    for (int i = 0; i < cap; i++) v[i].~Factor();
    free(v);
}

void FactorList::push(Buf &&c, int d, int e) {
    if (len == cap) fatal("failure");
    v[len].c = std::move(c);
    v[len].d = d;
    v[len].e = e;
    len++;
}

void canonical_sort(FactorList &L) {
    std::sort(L.v, L.v + L.len, [](const Factor &a, const Factor &b) {
        if (a.d != b.d) return a.d < b.d;
        for (int i = a.d - 1; i >= 0; i--)
            if (a.c[i] != b.c[i]) return (uint64_t)a.c[i] < (uint64_t)b.c[i];
        return a.e < b.e;
    });
}

} // namespace dz::factor
