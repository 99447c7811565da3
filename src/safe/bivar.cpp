// bivar.cpp: dense bivariate products for the safe layer: dz_mul_bivar, and the product
// that dz_lift uses to verify its factors. Large enough p go through polmulbivar64s
// (evaluation and interpolation); small p, where the points are not distinct, multiply row
// by row.
#include "safe/safe_bivar.h"

#include "internal/kernels.h"
#include "safe/safe_internal.h"

namespace dz {
namespace safe {

namespace {

// C = A*B row by row with polfma64s; C (frame cx = ax + bx) zeroed here.
void product_rows(const int64_t *A, int ax, int ay, const int64_t *B, int bx, int by, int64_t *C, int64_t p) {
    // Each row holds one power of y: row j of A starts at j*(ax + 1). With ax = 2 and bx = 1, row
    // 1 of A (offset 3) times row 2 of B (offset 4) goes to row 3 of C (offset 12).
    const int cx = ax + bx, cy = ay + by;
    for (int64_t i = 0; i < (int64_t)(cx + 1) * (cy + 1); i++) C[i] = 0;
    // dC holds the current degree of each row of C, -1 while the row is zero. Several pairs (j, k)
    // add into the same row, so each call needs the degree that the previous one left.
    std::vector<int> dC((size_t)cy + 1, -1);
    for (int j = 0; j <= ay; j++) {
        const int64_t *Aj = A + (int64_t)j * (ax + 1);
        const int da = trim_degree(Aj, ax);
        if (da < 0) continue;
        for (int k = 0; k <= by; k++) {
            const int64_t *Bk = B + (int64_t)k * (bx + 1);
            const int db = trim_degree(Bk, bx);
            if (db < 0) continue;
            int64_t *Cr = C + (int64_t)(j + k) * (cx + 1);
            dC[(size_t)(j + k)] = polfma64s(Aj, Bk, Cr, da, db, dC[(size_t)(j + k)], p);
        }
    }
}

} // namespace

// The inputs must have degrees of at least 0, and C needs (cx + 1)*(cy + 1) words apart from A and
// B, because the row path clears C before it reads them.
void bivar_product(const int64_t *A, int ax, int ay, const int64_t *B, int bx, int by, int64_t *C, int64_t p) {
    const int cx = ax + bx, cy = ay + by;
    // d is cx rounded up to an even number. For cx = 9 it is 10, so p = 11 still goes row by row
    // and p = 13 is the first prime to take the other path.
    const int64_t d = cx % 2 == 0 ? cx : cx + 1;
    if (p <= d + 1 || cx < 8) {
        product_rows(A, ax, ay, B, bx, by, C, p);
        return;
    }
    const int64_t Y = cy + 1, D = d + 1;
    // From cx = 8 on the quadratic term is the larger one: d = 8 gives 41 against 22.
    const int64_t lag = 2 * d + 6 > 1 + d * (d + 2) / 2 ? 2 * d + 6 : 1 + d * (d + 2) / 2;
    std::vector<int64_t> W((size_t)(Y + D + D * D + D * Y + 2 * Y + D + lag));
    polmulbivar64s(A, B, C, ax, ay, bx, by, cx, cy, p, W.data());
}

// The row of the last nonzero entry gives *ay and the widest row gives *ax, so the two may come
// from different rows. A zero or empty frame leaves both at -1.
void bivar_degrees(const int64_t *A, int dx, int dy, int *ax, int *ay) {
    *ax = -1;
    *ay = -1;
    for (int j = 0; j <= dy; j++) {
        int d = trim_degree(A + (int64_t)j * (dx + 1), dx);
        if (d >= 0) *ay = j;
        if (d > *ax) *ax = d;
    }
}

int load_bivar(const int64_t *A, int dx, int dy, int64_t p, const char *name, std::vector<int64_t> &out,
               dz_error *err) {
    if ((dx < 0) != (dy < 0) || dx < -1 || dy < -1 || dx > DZ_MAX_DEGREE || dy > DZ_MAX_DEGREE)
        return fail(err, DZ_EINVAL, "the degrees of %s (%d in x, %d in y) are not both -1 or both in 0 .. %d",
                    name, dx, dy, DZ_MAX_DEGREE);
    const int64_t words = (int64_t)(dx + 1) * (dy + 1);
    if (words > DZ_MAX_FRAME)
        return fail(err, DZ_EINVAL, "%s has %lld words, beyond the %lld of one frame", name, (long long)words,
                    (long long)DZ_MAX_FRAME);
    if (words > 0 && A == nullptr) return fail(err, DZ_EINVAL, "%s is a null pointer", name);
    out.resize((size_t)words);
    // The remainder takes the sign of A[i], hence the correction: -3 mod 7 is first -3, then 4.
    // This relies on p having been checked before.
    for (int64_t i = 0; i < words; i++) {
        int64_t r = A[i] % p;
        out[(size_t)i] = r < 0 ? r + p : r;
    }
    return DZ_OK;
}

} // namespace safe
} // namespace dz

extern "C" {

int dz_mul_bivar(const int64_t *A, int dAx, int dAy, const int64_t *B, int dBx, int dBy, int64_t *C, int64_t nC,
                 int *dCx, int *dCy, int64_t p, dz_error *err) {
    using namespace dz::safe;
    return guarded(err, [&]() {
        std::vector<int64_t> PA, PB;
        int rc = check_modulus(p, false, err);
        if (!rc) rc = load_bivar(A, dAx, dAy, p, "A", PA, err);
        if (!rc) rc = load_bivar(B, dBx, dBy, p, "B", PB, err);
        if (!rc && (dCx == nullptr || dCy == nullptr)) rc = fail(err, DZ_EINVAL, "a degree pointer is null");
        const bool zero = dAx < 0 || dBx < 0;
        const int cx = zero ? -1 : dAx + dBx, cy = zero ? -1 : dAy + dBy;
        const int64_t words = (int64_t)(cx + 1) * (cy + 1);
        if (!rc && words > DZ_MAX_FRAME) rc = fail(err, DZ_EINVAL, "the product has more words than one frame");
        // A product with an empty operand needs no words, so only then may C be null.
        if (!rc) rc = check_room(C, nC, words, "C", zero, err);
        if (rc) return rc;
        if (zero) {
            *dCx = *dCy = -1;
            return ok(err);
        }
        // The operands are reduced copies, so C may overlap the caller's A or B.
        bivar_product(PA.data(), dAx, dAy, PB.data(), dBx, dBy, C, p);
        bivar_degrees(C, cx, cy, dCx, dCy);
        if (*dCx < 0) *dCy = -1;
        return ok(err);
    });
}

} // extern "C"
