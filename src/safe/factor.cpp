// factor.cpp: the factorisations in the safe layer: dz_factor (univariate, over
// polfactor64s) and dz_factor_bivar (over polfactorbivar64s). Both check their arguments,
// reduce the input, size the outputs and map the core's negative results to codes.
#include "safe/safe_bivar.h"
#include "safe/safe_internal.h"

namespace dz {
namespace safe {
namespace {

// The message lists the whole group of names and does not tell which pointer was null.
int check_ptrs(const void *a, const void *b, const void *c, const void *d, const char *names, dz_error *err) {
    if (!a || !b || !c || !d) return fail(err, DZ_EINVAL, "a null output pointer among %s", names);
    return DZ_OK;
}

} // namespace
} // namespace safe
} // namespace dz

extern "C" {

int dz_factor(const int64_t *A, int dA, int64_t *c, int64_t *F, int64_t nF, int *D, int *E, int64_t nD, int *r,
              uint64_t seed, int64_t p, dz_error *err) {
    using namespace dz::safe;
    return guarded(err, [&]() {
        Poly PA;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load(A, dA, p, "A", PA, err);
        if (!rc) rc = check_ptrs(c, F, D, E, "c, F, D, E", err);
        if (!rc && r == nullptr) rc = fail(err, DZ_EINVAL, "the count pointer r is null");
        const int d = PA.d;
        // Factors lie back to back, each taking its degree plus one words. The worst case is d
        // linear factors of two words each, so d = 3 asks for 6 words in F and 3 entries in D and
        // E.
        if (!rc) rc = check_room(F, nF, d >= 1 ? 2 * (int64_t)d : 0, "F", false, err);
        if (!rc) rc = check_room(D, nD, d >= 1 ? d : 0, "D and E", false, err);
        if (rc) return rc;
        // The degree is the one after reduction, so an input whose higher coefficients are all
        // multiples of p also ends here.
        if (d < 1) { // zero or a constant: no factors
            *c = d < 0 ? 0 : PA.c[0];
            *r = 0;
            return ok(err);
        }
        // The core writes to local buffers, so a failed split leaves the caller's outputs
        // untouched.
        std::vector<int64_t> FF((size_t)2 * d);
        std::vector<int> DD((size_t)d), EE((size_t)d);
        int64_t cc = 0;
        int k = polfactor64s(PA.c, d, &cc, FF.data(), DD.data(), EE.data(), seed, p);
        if (k < 0) return fail(err, DZ_EINVAL, "the factorisation failed to split (is p = %lld prime?)", (long long)p);
        int64_t words = 0;
        // Only the words in use are copied: two factors of degree 1 take 4 words, even where d = 3
        // reserved 6.
        for (int i = 0; i < k; i++) words += DD[(size_t)i] + 1;
        for (int64_t i = 0; i < words; i++) F[i] = FF[(size_t)i];
        for (int i = 0; i < k; i++) D[i] = DD[(size_t)i], E[i] = EE[(size_t)i];
        *c = cc;
        *r = k;
        return ok(err);
    });
}

int dz_factor_bivar(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int64_t nF, int *DX, int *DY,
                    int *E, int64_t nD, int *r, uint64_t seed, int64_t p, dz_error *err) {
    using namespace dz::safe;
    return guarded(err, [&]() {
        std::vector<int64_t> PA;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load_bivar(A, dx, dy, p, "A", PA, err);
        if (!rc) rc = check_ptrs(unit, F, DX, DY, "unit, F, DX, DY", err);
        if (!rc && (E == nullptr || r == nullptr)) rc = fail(err, DZ_EINVAL, "the pointer E or r is null");
        int ax = -1, ay = -1;
        if (!rc && dx >= 0) bivar_degrees(PA.data(), dx, dy, &ax, &ay);
        // Factors of degrees (x, y) take (x + 1)*(y + 1) words each, and at most ax + ay of them
        // are not constant. Together they need no more than ax*ay + 2*(ax + ay) words, one less
        // than this bound: for ax = 2, ay = 1 that is 8 against 9.
        const int64_t words = ax < 0 ? 0 : (int64_t)(ax + 1) * (ay + 1) + ax + ay;
        // A nonzero constant has ax + ay = 0 and still gets one entry.
        const int64_t entries = ax < 0 ? 0 : (ax + ay > 0 ? ax + ay : 1);
        if (!rc) rc = check_room(F, nF, words, "F", false, err);
        if (!rc) rc = check_room(DX, nD, entries, "DX, DY and E", false, err);
        if (rc) return rc;
        if (ax < 0) { // zero: no factors, unit 0
            *unit = 0;
            *r = 0;
            return ok(err);
        }
        // The core takes A trimmed to its degrees.
        std::vector<int64_t> T((size_t)(ax + 1) * (ay + 1));
        // Rows move from a stride of dx + 1 to one of ax + 1: with dx = 4 and ax = 2, row 1 goes
        // from offset 5 to offset 3.
        for (int j = 0; j <= ay; j++)
            for (int i = 0; i <= ax; i++) T[(size_t)(j * (ax + 1) + i)] = PA[(size_t)j * (dx + 1) + i];
        std::vector<int64_t> FF((size_t)words);
        std::vector<int> X((size_t)entries), Y((size_t)entries), EE((size_t)entries);
        int64_t u = 0;
        int k = polfactorbivar64s(T.data(), ax, ay, &u, FF.data(), X.data(), Y.data(), EE.data(), seed, p);
        // This test must precede the general one for negative results, which would report
        // DZ_EINVAL for a p that is merely too small.
        if (k == -2)
            return fail(err, DZ_EUNSUPPORTED, "p = %lld is too small for the degrees of A: no evaluation point",
                        (long long)p);
        if (k < 0) return fail(err, DZ_EINVAL, "the bivariate factorisation refused its arguments (%d)", k);
        // Factor i fills a block of (X[i] + 1)*(Y[i] + 1) words in its own degrees, not in the
        // frame of A. A caller finds the next block by adding these sizes up from DX and DY.
        int64_t used = 0;
        for (int i = 0; i < k; i++) used += (int64_t)(X[(size_t)i] + 1) * (Y[(size_t)i] + 1);
        for (int64_t i = 0; i < used; i++) F[i] = FF[(size_t)i];
        for (int i = 0; i < k; i++) DX[i] = X[(size_t)i], DY[i] = Y[(size_t)i], E[i] = EE[(size_t)i];
        *unit = u;
        *r = k;
        return ok(err);
    });
}

} // extern "C"
