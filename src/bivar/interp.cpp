// interp.cpp: Lagrange interpolation over a fixed point set starting with 0: the table of
// basis coefficients (full for odd degrees, folded into even and odd halves for even
// degrees over symmetric points), its evaluation, and the two dot-product kernels.
#include "internal/accumulators.h"
#include "internal/dot.h"

namespace {

// A = (x - a)*A in place, A of degree n (n + 2 words of room); the new degree is n + 1.
void mul_linear(int64_t *A, int n, int64_t a, int64_t p) {
    const int64_t na = dz::neg_mod(a, p);
    const uint64_t nq = dz::fixed_companion(na, p);
    A[n + 1] = A[n];
    for (int k = n; k >= 1; k--) A[k] = dz::add_mod(A[k - 1], dz::mulmod_fixed(A[k], na, nq, p), p);
    A[0] = dz::mulmod_fixed(A[0], na, nq, p);
}

// Q = P / (x - a) for P of degree n + 1 divisible by (x - a); Q gets n + 1 words.
void div_linear(const int64_t *P, int n, int64_t a, int64_t *Q, int64_t p) {
    const uint64_t aq = dz::fixed_companion(a, p);
    int64_t q = P[n + 1];
    Q[n] = q;
    for (int k = n; k >= 1; k--) {
        q = dz::add_mod(P[k], dz::mulmod_fixed(q, a, aq, p), p);
        Q[k - 1] = q;
    }
}

// H[i] = H[i]^-1 for i < c by one inversion and three products per entry; zero entries
// stay zero (the inverse that modinv64s gives for 0). T: c words.
void invert_all(int64_t *H, int c, int64_t *T, int64_t p, const Reciprocal1 &r) {
    int64_t acc = 1;
    for (int i = 0; i < c; i++) {
        T[i] = acc; // product of the non-zero entries before i
        if (H[i] != 0) acc = dz::mulrec(acc, H[i], r);
    }
    int64_t inv = modinv64s(acc, p); // inverse of the product of all non-zero entries
    for (int i = c - 1; i >= 0; i--) {
        if (H[i] == 0) continue;
        const int64_t hi = H[i];
        H[i] = dz::mulrec(inv, T[i], r);
        inv = dz::mulrec(inv, hi, r);
    }
}

// row[k] = Q[k]*s for k = 0 .. d (zero words stay zero either way).
void scale_row(int64_t *row, const int64_t *Q, int d, int64_t s, int64_t p) {
    const uint64_t sq = dz::fixed_companion(s, p);
    for (int k = 0; k <= d; k++) row[k] = dz::mulmod_fixed(Q[k], s, sq, p);
}

// Whether X is 0, 1, p-1, 2, p-2, ..., d/2, p - d/2 (d even).
bool integer_symmetric(const int64_t *X, int d, int64_t p) {
    if (X[0] != 0) return false;
    for (int g = 1; 2 * g <= d; g++)
        if (g >= p || X[2 * g - 1] != g || X[2 * g] != p - g) return false;
    return true;
}

// The unfolded rows for points that are not all residues (a caller's p below its number of
// points): the first way of building them, one hardware division per product, kept so that
// such tables come out as they always did. W: 2d + 6 words.
void basis_rows_unreduced(int64_t *L, const int64_t *X, int d, int64_t *W, int64_t p) {
    const int n = d + 1;
    int64_t *P = W, *Q = W + d + 4;
    for (int i = 0; i <= d + 1; i++) P[i] = 0;
    P[1] = 1;
    for (int i = 1; i <= d; i++) {
        const int64_t na = dz::neg_mod(X[i], p);
        P[i + 1] = P[i];
        for (int k = i; k >= 1; k--) P[k] = dz::add_mod(P[k - 1], dz::mul_mod_hw(na, P[k], p), p);
        P[0] = dz::mul_mod_hw(na, P[0], p);
    }
    for (int j = 0; j <= d; j++) {
        int64_t q = P[d + 1];
        Q[d] = q;
        for (int k = d; k >= 1; k--) {
            q = dz::add_mod(P[k], dz::mul_mod_hw(X[j], q, p), p);
            Q[k - 1] = q;
        }
        int64_t h = 1;
        for (int k = 0; k <= d; k++)
            if (k != j) h = dz::mul_mod_hw(h, dz::sub_mod(X[j], X[k], p), p);
        const int64_t hinv = modinv64s(h, p);
        int64_t *row = L + (int64_t)j * n;
        for (int k = 0; k <= d; k++) row[k] = Q[k] == 0 ? 0 : dz::mul_mod_hw(Q[k], hinv, p);
    }
}

// The unfolded rows of L (row j = coefficients of the basis of X[j]) for any points.
// W: 2d + 6 words. The products prod_{k != j} (X[j] - X[k]) and their inverses wait in the
// last row of L, which is written last.
void basis_rows_general(int64_t *L, const int64_t *X, int d, int64_t *W, int64_t p, const Reciprocal1 &r) {
    const int n = d + 1;
    int64_t *P = W;         // x * prod (x - X[i]), degree d + 1
    int64_t *Q = W + d + 4; // one quotient
    int64_t *H = L + (int64_t)d * n;
    for (int i = 0; i <= d + 1; i++) P[i] = 0;
    P[1] = 1;
    for (int i = 1; i <= d; i++) mul_linear(P, i, X[i], p);
    for (int j = 0; j <= d; j++) {
        int64_t h = 1;
        for (int k = 0; k <= d; k++)
            if (k != j) h = dz::mulrec(h, dz::sub_mod(X[j], X[k], p), r);
        H[j] = h;
    }
    invert_all(H, n, Q, p, r);
    for (int j = 0; j <= d; j++) {
        div_linear(P, d, X[j], Q, p);
        scale_row(L + (int64_t)j * n, Q, d, H[j], p);
    }
}

// The same rows for the points 0, 1, -1, ..., b, -b (d = 2b), from P = x*prod (x^2 - g^2),
// the closed forms prod_{k != j} (X[j] - X[k]) = (-1)^(b-g) (b-g)! (b+g)! for X[j] = +-g,
// and the basis of -g as that of g at -x (the words of the general rows, found with half
// the divisions). W: 2d + 6 words; the products for g = 0 .. b wait in the last row of L.
void basis_rows_symmetric(int64_t *L, int d, int64_t *W, int64_t p, const Reciprocal1 &r) {
    const int n = d + 1, b = d / 2;
    int64_t *P = W;         // degree d + 1, odd
    int64_t *Q = W + d + 2; // one quotient; first the factorials 0! .. d!
    int64_t *H = L + (int64_t)d * n;
    for (int i = 0; i <= d + 1; i++) P[i] = 0;
    P[1] = 1;
    for (int g = 1; g <= b; g++) { // P (degree 2g - 1) times x^2 - g^2
        const int64_t c = dz::neg_mod(dz::mulrec(g, g, r), p);
        const uint64_t cq = dz::fixed_companion(c, p);
        P[2 * g + 1] = P[2 * g - 1];
        for (int k = 2 * g - 1; k >= 3; k -= 2) P[k] = dz::add_mod(P[k - 2], dz::mulmod_fixed(P[k], c, cq, p), p);
        P[1] = dz::mulmod_fixed(P[1], c, cq, p);
    }
    Q[0] = 1;
    for (int i = 1; i <= d; i++) Q[i] = dz::mulrec(Q[i - 1], i % p, r);
    for (int g = 0; g <= b; g++) {
        const int64_t h = dz::mulrec(Q[b - g], Q[b + g], r);
        H[g] = ((b - g) & 1) ? dz::neg_mod(h, p) : h;
    }
    invert_all(H, b + 1, Q, p, r);
    scale_row(L, P + 1, d, H[0], p); // P / x
    for (int g = 1; g <= b; g++) {
        int64_t *odd = L + (int64_t)(2 * g - 1) * n, *even = odd + n;
        div_linear(P, d, g % p, Q, p);
        scale_row(odd, Q, d, H[g], p);
        for (int k = 0; k <= d; k++) even[k] = (k & 1) ? dz::neg_mod(odd[k], p) : odd[k];
    }
}

// The two dot-product kernels, with the final reduction made through the reciprocal.
//
// exact: for (d+1)*(p-1)^2 < 2^128 (p < 2^50), the products summed in 128 bits with no
// reduction on the way (the shared form, internal/dot.h).
int64_t dot_exact(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    return dz::dot_exact(A, B, d, p, r);
}

// any length, any p < 2^63: the shared three-word form (internal/dot.h).
int64_t dot_wide(const int64_t *A, const int64_t *B, int d, uint64_t p, const Reciprocal1 &r) {
    return dz::dot_carry(A, B, d, p, r);
}

} // namespace

extern "C" {

// Sum of d+1 products in one 128-bit value, no reduction until the end.
int64_t DotProduct(const int64_t *A, const int64_t *B, int d, uint64_t p) {
    return dot_exact(A, B, d, p, recip1((int64_t)p));
}

// The same sum for any length: the high part is kept reduced modulo p on the way.
int64_t DotProductP(const int64_t *A, const int64_t *B, int d, uint64_t p) {
    return dot_wide(A, B, d, p, recip1((int64_t)p));
}

void LagInterpSetup(int64_t *L, const int64_t *X, int d, int64_t *W, uint64_t p) {
    const int64_t ps = (int64_t)p;
    const int n = d + 1;
    const Reciprocal1 r = recip1(ps);
    // Row j of L: the coefficients of the basis polynomial of X[j].
    bool residues = true;
    for (int i = 0; i <= d; i++) residues = residues && X[i] >= 0 && X[i] < ps;
    if (!residues)
        basis_rows_unreduced(L, X, d, W, ps);
    else if (d % 2 == 0 && integer_symmetric(X, d, ps))
        basis_rows_symmetric(L, d, W, ps, r);
    else
        basis_rows_general(L, X, d, W, ps, r);

    if (d & 1) { // full table: coefficient k of basis j at L[k*(d+1) + j]
        for (int k = 0; k < n; k++)
            for (int l = 0; l < k; l++) {
                int64_t t = L[(int64_t)l * n + k];
                L[(int64_t)l * n + k] = L[(int64_t)k * n + l];
                L[(int64_t)k * n + l] = t;
            }
        return;
    }

    // Folded table (b = d/2): L[0], then the even block (coefficients 2m+2) and the odd
    // block (coefficients 2m+1), b rows of b+1 words each; column 0 belongs to the basis of
    // the point 0, column q+1 to the basis of the first point of the pair q+1.
    const int b = d / 2;
    const int64_t half = (int64_t)b * (b + 1);
    for (int64_t i = 0; i <= 2 * half; i++) W[i] = 0;
    W[0] = L[0];
    int64_t *even = W + 1, *odd = W + 1 + half;
    for (int m = 0; m < b; m++) {
        even[(int64_t)m * (b + 1)] = L[2 * m + 2];
        odd[(int64_t)m * (b + 1)] = L[2 * m + 1];
        for (int q = 0; q < b; q++) {
            even[(int64_t)m * (b + 1) + q + 1] = L[(int64_t)(2 * q + 1) * n + 2 * m + 2];
            odd[(int64_t)m * (b + 1) + q + 1] = L[(int64_t)(2 * q + 1) * n + 2 * m + 1];
        }
    }
    for (int64_t i = 0; i <= 2 * half; i++) L[i] = W[i];
}

void LagInterpEval(const int64_t *L, const int64_t *V, int64_t *C, int d, int64_t *W, uint64_t p,
                   int64_t *counter) {
    // Below 2^50 every length used here fits in 128 bits; above it, a dot product whose
    // terms*(p-1)^2 stays below 2^128 (up to 16 terms for p < 2^62) is summed the same way.
    // Both kernels give the residue of the exact sum.
    const int terms = (d & 1) ? d + 1 : d / 2 + 1;
    const bool exact = p < (1ULL << 50) || dz::sum_fits_128(terms, (int64_t)p);
    const Reciprocal1 r = recip1((int64_t)p);
    auto dot = [&](const int64_t *A, const int64_t *B, int dd) {
        return exact ? dot_exact(A, B, dd, p, r) : dot_wide(A, B, dd, p, r);
    };
    if (d & 1) {
        const int n = d + 1;
        C[0] = V[0];
        for (int k = 1; k <= d; k++) C[k] = dot(L + (int64_t)k * n, V, d);
        return;
    }
    const int b = d / 2;
    const int64_t ps = (int64_t)p;
    const int64_t *even = L + 1, *odd = L + 1 + (int64_t)b * (b + 1);
    for (int i = 0; i <= b; i++) W[i] = 0;
    W[0] = V[0];
    C[0] = dz::mul_mod_hw(L[0], V[0], ps);
    ++*counter;
    for (int i = 1; i <= b; i++) W[i] = dz::add_mod(V[2 * i - 1], V[2 * i], ps);
    for (int m = 0; m < b; m++) C[2 * m + 2] = dot(even + (int64_t)m * (b + 1), W, b);
    for (int i = 1; i <= b; i++) W[i] = dz::sub_mod(V[2 * i - 1], V[2 * i], ps);
    for (int m = 0; m < b; m++) C[2 * m + 1] = dot(odd + (int64_t)m * (b + 1), W, b);
}

} // extern "C"

namespace dz {

// The folded table of LagInterpSetup for the points 0, 1, -1, ..., b, -b (d = 2b, p > d,
// d >= 4), written straight into its 1 + d(d+2)/2 words: the same words as the table that
// LagInterpSetup folds, found without the unfolded rows. The b divisions of
// P = x*prod (x^2 - g^2) by x - g run side by side, one coefficient of all of them at a
// time (independent products instead of one chain per point), and each coefficient goes to
// its folded place scaled at once. W: 2d + 3 words; the words of L after the folded table
// serve as scratch (5b + 2 of them), which is why d >= 4.
// fixed_companion(w, p) through the reciprocal instead of a hardware division: the
// quotient of (w << shift)*2^64 by the normalised p << shift, floor(w*2^64/p) exactly.
inline uint64_t companion(int64_t w, const Reciprocal1 &r) {
    uint64_t q;
    (void)rec_divstep((uint64_t)w << r.shift, 0, r, &q);
    return q;
}

void lag_interp_setup_symmetric(int64_t *L, int d, int64_t *W, uint64_t p) {
    const int64_t ps = (int64_t)p;
    const Reciprocal1 r = recip1(ps);
    const int b = d / 2;
    const int64_t half = (int64_t)b * (b + 1);
    int64_t *P = W;         // degree d + 1, odd
    int64_t *fac = W + d + 2; // 0! .. d!
    int64_t *H = L + 1 + 2 * half, *T = H + b + 1, *q = T + b + 1;
    uint64_t *gq = (uint64_t *)(q + b), *hq = gq + b;
    for (int i = 0; i <= d + 1; i++) P[i] = 0;
    P[1] = 1;
    for (int g = 1; g <= b; g++) { // P (degree 2g - 1) times x^2 - g^2
        const int64_t c = neg_mod(mulrec(g, g, r), ps);
        const uint64_t cq = companion(c, r);
        P[2 * g + 1] = P[2 * g - 1];
        for (int k = 2 * g - 1; k >= 3; k -= 2) P[k] = add_mod(P[k - 2], mulmod_fixed(P[k], c, cq, ps), ps);
        P[1] = mulmod_fixed(P[1], c, cq, ps);
    }
    fac[0] = 1;
    for (int i = 1; i <= d; i++) fac[i] = mulrec(fac[i - 1], i, r);
    for (int g = 0; g <= b; g++) {
        const int64_t h = mulrec(fac[b - g], fac[b + g], r);
        H[g] = ((b - g) & 1) ? neg_mod(h, ps) : h;
    }
    invert_all(H, b + 1, T, ps, r);
    int64_t *even = L + 1, *odd = L + 1 + half;
    // Row 0 is P/x scaled: coefficient 0 into L[0], coefficients 2m + 2 (odd in P) into the
    // even block, coefficients 2m + 1 (even in P, zero) into the odd block.
    const uint64_t h0q = companion(H[0], r);
    L[0] = mulmod_fixed(P[1], H[0], h0q, ps);
    for (int m = 0; m < b; m++) {
        even[(int64_t)m * (b + 1)] = mulmod_fixed(P[2 * m + 3], H[0], h0q, ps);
        odd[(int64_t)m * (b + 1)] = mulmod_fixed(P[2 * m + 2], H[0], h0q, ps);
    }
    // Row 2g - 1 (the basis of g) is Q_g = P/(x - g) scaled by H[g]; its coefficients 1 .. d
    // are the folded ones. Q_g[d] = P[d + 1], Q_g[k - 1] = P[k] + g*Q_g[k].
    for (int g = 1; g <= b; g++) {
        q[g - 1] = P[d + 1];
        gq[g - 1] = companion(g, r);
        hq[g - 1] = companion(H[g], r);
    }
    for (int k = d; k >= 1; k--) {
        int64_t *dst = (k & 1) ? odd + (int64_t)((k - 1) / 2) * (b + 1) : even + (int64_t)(k / 2 - 1) * (b + 1);
        for (int g = 1; g <= b; g++) {
            const int64_t v = q[g - 1]; // Q_g[k]
            dst[g] = mulmod_fixed(v, H[g], hq[g - 1], ps);
            if (k > 1) q[g - 1] = add_mod(P[k], mulmod_fixed(v, g, gq[g - 1], ps), ps);
        }
    }
}

} // namespace dz
