// roots.cpp: dz_roots, the distinct roots of a polynomial in Z_p, by the gcd with
// x^(p-1) - 1 and random splitting with (x + a)^((p-1)/2) - 1. The draws come from
// dz_random with the caller's seed; the roots are returned sorted, so the result does not
// depend on the draws. Small p are searched exhaustively.
#include <algorithm>

#include "internal/thresholds.h"
#include "safe/safe_internal.h"

using dz::safe::Poly;

namespace {

// The working state of one root search: the modulus, the generator and the roots found.
struct RootSearch {
    int64_t p;
    uint64_t state;
    std::vector<int64_t> roots;
    std::vector<int64_t> scratch;

    // B = A^e mod F (dF >= 1) for a monic F; returns the degree of B.
    int powmod(std::vector<int64_t> &A, int dA, int64_t e, const std::vector<int64_t> &F, int dF,
               std::vector<int64_t> &B) {
        B.assign((size_t)dF, 0);
        scratch.assign((size_t)(2 * dF), 0);
        A.resize((size_t)(dA > dF ? dA : dF) + 1);
        return polpowmod64s(A.data(), e, F.data(), dA, dF, B.data(), scratch.data(), p);
    }

    // Monic gcd of F (destroyed copy) with B; into G, returns its degree.
    int gcd(const std::vector<int64_t> &F, int dF, std::vector<int64_t> B, int dB, std::vector<int64_t> &G) {
        if (dB < 0) {
            G = F;
            return dF;
        }
        G = F;
        B.resize(G.size());
        return polgcd64s(G.data(), B.data(), dF, dB, p);
    }

    // Splits the monic F of degree d >= 1, a product of distinct linear factors.
    void split(std::vector<int64_t> F, int d) {
        while (d >= 2) {
            std::vector<int64_t> X = {dz_random(&state, p), 1}, H, G;
            int dh = powmod(X, 1, (p - 1) / 2, F, d, H);
            if (dh < 0) continue;
            H[0] = sub64s(H[0], 1, p);
            dh = poldeg64s(H.data(), dh);
            int dg = gcd(F, d, H, dh, G);
            if (dg < 1 || dg >= d) continue;
            split(std::vector<int64_t>(G.begin(), G.begin() + dg + 1), dg);
            std::vector<int64_t> Q = F;
            poldiv64s(Q.data(), G.data(), d, dg, p); // exact: quotient in Q[dg .. d]
            F.assign(Q.begin() + dg, Q.begin() + d + 1);
            d -= dg;
        }
        if (d == 1) roots.push_back(neg64s(F[0], p));
    }
};

// Every r in [0, p) with F(r) = 0, in order (for small p).
void search_all(const Poly &F, int64_t p, std::vector<int64_t> &roots) {
    for (int64_t r = 0; r < p && (int)roots.size() < F.d; r++)
        if (poleval64s(F.c, F.d, r, p) == 0) roots.push_back(r);
}

// The roots of F (degree >= 1) into S.roots, sorted.
void find_roots(const Poly &F, RootSearch &S) {
    const int64_t p = S.p;
    if (p <= dz::thresholds::kRootsSearchAllMax || p <= dz::thresholds::kRootsSearchAllPerDegree * (int64_t)F.d) {
        search_all(F, p, S.roots);
        return;
    }
    int lo = 0;
    while (F.c[lo] == 0) lo++;
    if (lo > 0) S.roots.push_back(0);
    // M = monic F / x^lo.
    const int d = F.d - lo;
    std::vector<int64_t> M(F.c + lo, F.c + F.d + 1);
    monic64s(M.data(), d, p);
    if (d == 1) {
        S.roots.push_back(neg64s(M[0], p));
    } else if (d >= 2) {
        std::vector<int64_t> X = {0, 1}, B, G;
        int db = S.powmod(X, 1, p - 1, M, d, B);
        if (db < 0) db = 0, B.assign(1, 0);
        B[0] = sub64s(B[0], 1, p);
        db = poldeg64s(B.data(), db);
        int dg = S.gcd(M, d, B, db, G);
        if (dg >= 1) S.split(std::vector<int64_t>(G.begin(), G.begin() + dg + 1), dg);
    }
    std::sort(S.roots.begin(), S.roots.end());
}

} // namespace

extern "C" {

int dz_roots(const int64_t *F, int dF, int64_t *R, int64_t nR, int *nroots, uint64_t seed, int64_t p,
             dz_error *err) {
    using namespace dz::safe;
    return guarded(err, [&]() {
        Poly PF;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load(F, dF, p, "F", PF, err);
        if (!rc && PF.d < 0) rc = fail(err, DZ_EINVAL, "F is the zero polynomial: every residue is a root");
        if (!rc) rc = check_room(R, nR, PF.d, "R", PF.d == 0, err);
        if (!rc && nroots == nullptr) rc = fail(err, DZ_EINVAL, "the count pointer nroots is null");
        if (rc) return rc;
        RootSearch S{p, seed, {}, {}};
        if (PF.d >= 1) find_roots(PF, S);
        for (size_t i = 0; i < S.roots.size(); i++) R[i] = S.roots[i];
        *nroots = (int)S.roots.size();
        return ok(err);
    });
}

} // extern "C"
