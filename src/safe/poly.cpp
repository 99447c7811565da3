// poly.cpp: the univariate dz_ routines: product, division with remainder, gcd, extended
// gcd, inverse and powers modulo M. Each checks its arguments, works on reduced copies and
// calls the core routine of the same job.
#include "internal/kernels.h"
#include "safe/safe_internal.h"

using dz::safe::Poly;
using dz::safe::check_modulus;
using dz::safe::check_room;
using dz::safe::fail;
using dz::safe::guarded;
using dz::safe::load;
using dz::safe::ok;
using dz::safe::store;

namespace {

// Loads two operands; returns DZ_OK or the failure.
int load2(const int64_t *A, int dA, const int64_t *B, int dB, int64_t p, Poly &PA, Poly &PB,
          dz_error *err) {
    int rc = load(A, dA, p, "A", PA, err);
    return rc ? rc : load(B, dB, p, "B", PB, err);
}

// Makes a monic copy-free divisor check: B != 0 with a unit leading coefficient.
int check_divisor(const Poly &B, int64_t p, const char *name, dz_error *err) {
    // The degree test must come first, because a zero B has degree -1 and B.c[B.d] would read
    // before the array.
    if (B.d < 0) return fail(err, DZ_EZERODIV, "division by zero: %s is the zero polynomial", name);
    // With a composite p a nonzero leading coefficient need not be a unit: modulo 6, 5 has an
    // inverse but 4 has none.
    if (dz::safe::unit_inverse(B.c[B.d], p) == 0)
        return fail(err, DZ_EZERODIV, "the leading coefficient %lld of %s is not a unit modulo %lld",
                    (long long)B.c[B.d], name, (long long)p);
    return DZ_OK;
}

// R = A mod B (B checked), into a vector of dB entries; returns the degree.
int reduce_mod(const Poly &A, const Poly &B, int64_t p, std::vector<int64_t> &R) {
    R.assign((size_t)(B.d > 0 ? B.d : 1), 0);
    if (A.d < B.d) {
        for (int i = 0; i <= A.d; i++) R[(size_t)i] = A.c[i];
        return A.d;
    }
    // The core divides in place, so it works on a copy; A.c may be the caller's own array.
    std::vector<int64_t> T = A.copy(0);
    int dr = poldiv64s(T.data(), B.c, A.d, B.d, p);
    for (int i = 0; i <= dr; i++) R[(size_t)i] = T[(size_t)i];
    return dr;
}

} // namespace

extern "C" {

// Puts A*B into C; p may be composite. The core writes straight into C, so unlike in the routines
// that end in store(), a stop inside it can leave C partly written.
int dz_mul(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t nC, int *dC, int64_t p,
           dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PB;
        int rc = check_modulus(p, false, err);
        if (!rc) rc = load2(A, dA, B, dB, p, PA, PB, err);
        const bool zero = PA.d < 0 || PB.d < 0;
        // Widened before adding: two degrees of 1500000000 need 3000000001 entries, more than an
        // int holds. A zero operand needs none, and C may then be null.
        const int64_t need = zero ? 0 : (int64_t)PA.d + PB.d + 1;
        if (!rc) rc = check_room(C, nC, need, "C", zero, err);
        if (!rc && dC == nullptr) rc = fail(err, DZ_EINVAL, "the degree pointer dC is null");
        if (rc) return rc;
        *dC = zero ? -1 : polmul64s(PA.c, PB.c, C, PA.d, PB.d, p);
        return ok(err);
    });
}

// Finds Q and R with A = Q*B + R. The leading coefficient of B must be a unit, but p need not be
// prime. Results are built in T and stored only after the core has returned.
int dz_divrem(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *Q, int64_t nQ, int *dQ, int64_t *R,
              int64_t nR, int *dR, int64_t p, dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PB;
        int rc = check_modulus(p, false, err);
        if (!rc) rc = load2(A, dA, B, dB, p, PA, PB, err);
        if (!rc) rc = check_divisor(PB, p, "B", err);
        // -1 stands for a zero quotient and makes the room asked for Q come to 0. For degrees 5
        // and 2, dq is 3: Q needs 4 entries and R needs 2.
        const int dq = PA.d >= PB.d ? PA.d - PB.d : -1;
        if (!rc) rc = check_room(Q, nQ, dq + 1, "Q", true, err);
        if (!rc) rc = check_room(R, nR, PB.d, "R", true, err);
        if (rc) return rc;
        std::vector<int64_t> T = PA.copy(1);
        int dr = PA.d;
        if (dq >= 0) dr = poldiv64s(T.data(), PB.c, PA.d, PB.d, p);
        store(T.data(), dr, R, dR);
        // The division leaves the remainder at the start of T and the quotient from T[PB.d] on:
        // with degrees 5 and 2, Q comes from T[2..5].
        if (dq >= 0) store(T.data() + PB.d, dq, Q, dQ);
        else if (dQ) *dQ = -1;
        return ok(err);
    });
}

// Needs a prime p, so that nonzero leading coefficients can be inverted. Two zero operands give a
// zero gcd, degree -1.
int dz_gcd(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *G, int64_t nG, int *dG, int64_t p,
           dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PB;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load2(A, dA, B, dB, p, PA, PB, err);
        const int m = PA.d > PB.d ? PA.d : PB.d;
        // G must take the larger degree plus one, because gcd(A, 0) keeps the full degree of A.
        // Only when both operands are zero may G be null.
        if (!rc) rc = check_room(G, nG, m + 1, "G", m < 0, err);
        if (!rc && dG == nullptr) rc = fail(err, DZ_EINVAL, "the degree pointer dG is null");
        if (rc) return rc;
        if (m < 0) {
            *dG = -1;
            return ok(err);
        }
        if (PA.d < 0 || PB.d < 0) { // gcd(A, 0) = monic A
            std::vector<int64_t> U = (PA.d >= 0 ? PA : PB).copy(0);
            monic64s(U.data(), m, p);
            store(U.data(), m, G, dG);
            return ok(err);
        }
        // Both work copies get room for m + 1 entries, whichever operand is longer; the core
        // overwrites them and leaves the gcd in U.
        std::vector<int64_t> U = PA.copy(m + 1), V = PB.copy(m + 1);
        int d = polgcd64s(U.data(), V.data(), PA.d, PB.d, p);
        store(U.data(), d, G, dG);
        return ok(err);
    });
}

} // extern "C"

namespace {

// The extended gcd when one operand (Z) is zero: G = monic X, its cofactor 1/lc(X).
void xgcd_one_zero(const Poly &X, int64_t p, int64_t *G, int *dG, int64_t *SX, int *dSX, int *dSZ) {
    // X is trimmed and nonzero and p is prime, so the inverse exists. For X = 3x + 6 modulo 7, inv
    // is 5, which gives G = x + 2 and the cofactor 5.
    const int64_t inv = dz::safe::unit_inverse(X.c[X.d], p);
    for (int i = 0; i <= X.d; i++) G[i] = mul64s(X.c[i], inv, p);
    *dG = X.d;
    if (SX) SX[0] = inv;
    if (dSX) *dSX = 0;
    if (dSZ) *dSZ = -1;
}

} // namespace

extern "C" {

// Finds G with S*A + T*B = G for a prime p; S and T may be null. Zero operands are settled here,
// so the core sees only two nonzero polynomials.
int dz_xgcd(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *G, int64_t nG, int *dG, int64_t *S,
            int64_t nS, int *dS, int64_t *T, int64_t nT, int *dT, int64_t p, dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PB;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load2(A, dA, B, dB, p, PA, PB, err);
        const int m = PA.d > PB.d ? PA.d : PB.d;
        if (!rc) rc = check_room(G, nG, m + 1, "G", m < 0, err);
        // At least one entry is asked for because a zero B still gives S a constant, the inverse
        // of A's leading coefficient.
        if (!rc) rc = check_room(S, nS, PB.d >= 0 ? PB.d + 1 : 1, "S", true, err);
        if (!rc) rc = check_room(T, nT, PA.d >= 0 ? PA.d + 1 : 1, "T", true, err);
        if (!rc && dG == nullptr) rc = fail(err, DZ_EINVAL, "the degree pointer dG is null");
        if (rc) return rc;
        if (m < 0) {
            *dG = -1;
            if (dS) *dS = -1;
            if (dT) *dT = -1;
            return ok(err);
        }
        if (PB.d < 0) {
            xgcd_one_zero(PA, p, G, dG, S, dS, dT);
            return ok(err);
        }
        if (PA.d < 0) {
            xgcd_one_zero(PB, p, G, dG, T, dT, dS);
            return ok(err);
        }
        std::vector<int64_t> U = PA.copy(m + 1), V = PB.copy(m + 1), W((size_t)(2 * m + PA.d + 4));
        std::vector<int64_t> SG((size_t)PB.d + 2), TG((size_t)PA.d + 2), GG((size_t)m + 1);
        int g = 0, s = -1, t = -1;
        polgcdext64s(U.data(), V.data(), PA.d, PB.d, GG.data(), S ? SG.data() : nullptr,
                     T ? TG.data() : nullptr, &g, &s, &t, W.data(), p);
        store(GG.data(), g, G, dG);
        if (S) store(SG.data(), s, S, dS);
        if (T) store(TG.data(), t, T, dT);
        return ok(err);
    });
}

// Finds S with S*A = 1 modulo M. As p must be prime, the trimmed leading coefficient of M is a
// unit and needs no check_divisor.
int dz_invmod(const int64_t *A, int dA, const int64_t *M, int dM, int64_t *S, int64_t nS, int *dS, int64_t p,
              dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PM;
        int rc = check_modulus(p, true, err);
        if (!rc) rc = load(A, dA, p, "A", PA, err);
        if (!rc) rc = load(M, dM, p, "M", PM, err);
        if (!rc && PM.d < 1)
            rc = fail(err, DZ_EINVAL, "the modulus polynomial M has degree %d, it needs degree >= 1", PM.d);
        if (!rc) rc = check_room(S, nS, PM.d, "S", false, err);
        if (!rc && dS == nullptr) rc = fail(err, DZ_EINVAL, "the degree pointer dS is null");
        if (rc) return rc;
        Poly R;
        int dr = reduce_mod(PA, PM, p, R.own);
        // The pointer is taken only after reduce_mod, whose assign may move the vector's storage.
        R.c = R.own.data();
        R.d = dr;
        if (dr < 0) return fail(err, DZ_ENOTINVERTIBLE, "A is zero modulo M");
        std::vector<int64_t> G((size_t)PM.d + 1), SS((size_t)PM.d + 1), W((size_t)(dr + 2 * PM.d + 3));
        int d = polmodinv64s(R.c, PM.c, dr, PM.d, G.data(), SS.data(), W.data(), p);
        // The core reports a common factor as minus the gcd's degree, so d = -2 prints degree 2. A
        // constant zero cannot be an inverse either.
        if (d < 0 || (d == 0 && SS[0] == 0))
            return fail(err, DZ_ENOTINVERTIBLE, "A is not invertible modulo M: their gcd has degree %d", -d);
        store(SS.data(), d, S, dS);
        return ok(err);
    });
}

// Computes A^e modulo M for e >= 0. Since p may be composite, M has to pass check_divisor first.
int dz_powmod(const int64_t *A, int dA, int64_t e, const int64_t *M, int dM, int64_t *R, int64_t nR, int *dR,
              int64_t p, dz_error *err) {
    return guarded(err, [&]() {
        Poly PA, PM;
        int rc = check_modulus(p, false, err);
        if (!rc) rc = load(A, dA, p, "A", PA, err);
        if (!rc) rc = load(M, dM, p, "M", PM, err);
        if (!rc && e < 0) rc = fail(err, DZ_EINVAL, "the exponent %lld is negative", (long long)e);
        if (!rc) rc = check_divisor(PM, p, "M", err);
        // The result has a lower degree than M, so PM.d entries are enough. A constant M leaves
        // only zero, and R may then be null.
        if (!rc) rc = check_room(R, nR, PM.d, "R", PM.d == 0, err);
        if (!rc && dR == nullptr) rc = fail(err, DZ_EINVAL, "the degree pointer dR is null");
        if (rc) return rc;
        if (PM.d == 0) { // everything is zero modulo a constant
            *dR = -1;
            return ok(err);
        }
        std::vector<int64_t> T = PA.copy(1), RR((size_t)PM.d), W((size_t)(2 * PM.d));
        int d = polpowmod64s(T.data(), e, PM.c, PA.d, PM.d, RR.data(), W.data(), p);
        store(RR.data(), d, R, dR);
        return ok(err);
    });
}

} // extern "C"
