// factor.cpp: the exported univariate factorisation routines: the squarefree decomposition,
// the distinct-degree classes, the equal-degree splitting, the complete factorisation into
// monic irreducible factors in canonical order, and the irreducibility test.
#include "factor/factor_internal.h"

using namespace dz::factor;

namespace {

// Trimmed degree and monic copy of a non-constant A.
Buf monic_copy(const int64_t *A, int dA, int64_t p) {
    Buf M = copy(A, dA);
    monic64s(M.a, dA, p);
    return M;
}

// Writes the list one factor after another into F, degrees into D, e into E; returns its length.
int write_list(const FactorList &L, int64_t *F, int *D, int *E) {
    int64_t off = 0;
    for (int i = 0; i < L.len; i++) {
        const Factor &f = L.v[i];
        memcpy(F + off, f.c.a, (size_t)(f.d + 1) * sizeof(int64_t));
        off += f.d + 1;
        D[i] = f.d;
        if (E != nullptr) E[i] = f.e;
    }
    return L.len;
}

// Splits every distinct-degree class of the squarefree part S (degree d, multiplicity e).
bool factor_part(const Factor &S, FactorList &out, Rng &rng, int64_t p) {
    if (S.d == 1) {
        out.push(copy(S.c.a, 1), 1, S.e);
        return true;
    }
    FactorList cls(S.d);
    Buf H;
    ddf(S.c.a, S.d, cls, p, &H);
    for (int j = 0; j < cls.len; j++) {
        const Factor &c = cls.v[j];
        if (c.d == c.e) {
            out.push(copy(c.c.a, c.d), c.d, S.e);
            continue;
        }
        // x^p modulo the class, from x^p modulo S.
        Buf h = copy(H.a, S.d - 1, S.d);
        int dh = dz::trim_degree(h.a, S.d - 1);
        if (dh >= c.d) poldiv64s(h.a, c.c.a, dh, c.d, p);
        for (int i = c.d; i < S.d; i++) h[i] = 0;
        if (!edf(c.c.a, c.d, c.e, S.e, h.a, rng, out, p)) return false;
    }
    return true;
}

} // namespace

extern "C" {

int polsqrfree64s(const int64_t *A, int dA, int64_t *c, int64_t *F, int *D, int *E, int64_t p) {
    dA = dz::trim_degree(A, dA);
    *c = dA >= 0 ? A[dA] : 0;
    if (dA < 1) return 0;
    Buf M = monic_copy(A, dA, p);
    FactorList L(dA);
    sqrfree(M.a, dA, L, p);
    return write_list(L, F, D, E);
}

int polddf64s(const int64_t *A, int dA, int64_t *F, int *D, int *K, int64_t p) {
    dA = dz::trim_degree(A, dA);
    if (dA < 1) return 0;
    Buf M = monic_copy(A, dA, p);
    FactorList L(dA);
    ddf(M.a, dA, L, p, nullptr);
    return write_list(L, F, D, K);
}

int polsplitdeg64s(const int64_t *A, int dA, int k, int64_t *F, uint64_t seed, int64_t p) {
    dA = dz::trim_degree(A, dA);
    if (dA < 1 || k < 1 || dA % k != 0) return -1;
    Buf M = monic_copy(A, dA, p);
    FactorList L(dA / k);
    Rng rng(seed);
    if (!edf(M.a, dA, k, 1, nullptr, rng, L, p)) return -1;
    canonical_sort(L);
    int64_t off = 0;
    for (int i = 0; i < L.len; i++, off += k + 1) memcpy(F + off, L.v[i].c.a, (size_t)(k + 1) * sizeof(int64_t));
    return L.len;
}

int polfactor64s(const int64_t *A, int dA, int64_t *c, int64_t *F, int *D, int *E, uint64_t seed, int64_t p) {
    dA = dz::trim_degree(A, dA);
    *c = dA >= 0 ? A[dA] : 0;
    if (dA < 1) return 0;
    Buf M = monic_copy(A, dA, p);
    FactorList parts(dA), out(dA);
    sqrfree(M.a, dA, parts, p);
    Rng rng(seed);
    for (int i = 0; i < parts.len; i++)
        if (!factor_part(parts.v[i], out, rng, p)) return -1;
    canonical_sort(out);
    return write_list(out, F, D, E);
}

int polirreducible64s(const int64_t *A, int dA, int64_t p) {
    dA = dz::trim_degree(A, dA);
    if (dA < 1) return 0;
    Buf M = monic_copy(A, dA, p);
    return irreducible(M.a, dA, p) ? 1 : 0;
}

} // extern "C"
