/*
 * dizida2.h: the public interface of dizida2, arithmetic on polynomials modulo a
 * word-size prime p (2 <= p < 2^63), with bivariate Hensel lifting.
 *
 * Usable from C11 and C++. Every routine has C linkage.
 *
 * Conventions:
 *  - a residue is a signed 64-bit word in [0, p); the modulus p is passed by value;
 *  - a dense polynomial is a coefficient array (entry i multiplies x^i) with its degree
 *    passed separately as an int; the zero polynomial has degree -1;
 *  - arrays first (inputs, then outputs), then degrees, then scalars, then p, with a
 *    Reciprocal1 last;
 *  - routines that produce a polynomial return its degree; checks return 0 or -1;
 *  - fatal conditions print one line on standard output and exit with status 1.
 * The reference pages in docs/ describe every family.
 */
#ifndef DIZIDA2_H
#define DIZIDA2_H

#include <stdint.h>
#include <time.h>

#if defined(_WIN32)
#define DZ_API
#else
#define DZ_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Modular scalars: residues, the one-word reciprocal, the random generator
 * ====================================================================== */

/* The one-word reciprocal of a modulus, made by recip1 and passed by value. */
typedef struct Reciprocal1 {
    uint64_t shift; /* leading zero bits of p */
    uint64_t v;     /* floor((2^128 - 1) / d0) - 2^64 */
    uint64_t d0;    /* p << shift */
    uint64_t d1;    /* a second copy of d0 */
} Reciprocal1;

/* The two-word reciprocal of a divisor d = d_hi*2^64 + d_lo (d_hi != 0), made by recip2. */
typedef struct Reciprocal2 {
    uint64_t shift; /* leading zero bits of d_hi */
    uint64_t v;     /* three-by-two reciprocal of the normalised divisor */
    uint64_t d0;    /* low word of d << shift */
    uint64_t d1;    /* high word of d << shift */
} Reciprocal2;

/* The state of the random generator, both 0 at load. */
DZ_API extern uint64_t seed;
DZ_API extern uint64_t mult;
/* Kept for the interface: 0 at load, not used by any computation. */
DZ_API extern int __int128zero;
DZ_API extern int __int128junk;
/* A counter that no routine reads or writes, 0 at load. */
DZ_API extern int64_t CNTR;
/* A one-byte object (0) whose name records that uint64_t has 8 bytes. */
DZ_API extern char assert_UINT64_size;

DZ_API int64_t add64s(int64_t a, int64_t b, int64_t p);
DZ_API int64_t sub64s(int64_t a, int64_t b, int64_t p);
DZ_API int64_t neg64s(int64_t a, int64_t p);
DZ_API int64_t mul64s(int64_t a, int64_t b, int64_t p);
DZ_API int64_t mod64s(int64_t a, int64_t p);
DZ_API int64_t modinv64s(int64_t a, int64_t m);
DZ_API int64_t powmod64s(int64_t a, int64_t n, int64_t p);
DZ_API int64_t powmodP64s(int64_t a, int64_t n, int64_t p, Reciprocal1 pinv);
DZ_API Reciprocal1 recip1(int64_t p);
DZ_API int64_t mulrec64(int64_t a, int64_t b, Reciprocal1 pinv);
DZ_API int64_t muladd64s(int64_t a, int64_t b, int64_t c, int64_t p, Reciprocal1 pinv);
DZ_API int64_t rand64s(int64_t n);
DZ_API int min32s(int a, int b);
DZ_API int max32s(int a, int b);
DZ_API int log2N(int64_t n);
DZ_API int64_t ceil2(int64_t n);

/* ======================================================================
 * Arrays, vectors and printing
 * ====================================================================== */

DZ_API int64_t *array(int64_t n);
DZ_API int *arrayint(int64_t n);
DZ_API void veccopy64s(const int64_t *A, int n, int64_t *B);
DZ_API void vecfill64s(int64_t a, int64_t *A, int n);
DZ_API void cleanArray64s(int64_t *A, int n);
DZ_API void vecprint64s(const int64_t *A, int n);
DZ_API void vecprint32s(const int *A, int n);

/* ======================================================================
 * Dense polynomials: coefficient-wise operations
 * ====================================================================== */

DZ_API int poldeg64s(const int64_t *A, int d);
DZ_API int64_t poleval64s(const int64_t *A, int dA, int64_t alpha, int64_t p);
DZ_API void polcopy64s(const int64_t *A, int dA, int64_t *B);
DZ_API void polrev64s(int64_t *A, int64_t d);
DZ_API void polprint64s(const int64_t *A, int dA);
DZ_API int poladd64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p);
DZ_API int polsub64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p);
DZ_API int poladdto64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);
DZ_API int polsubfrom64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);
DZ_API int poladdsca64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t alpha,
                        int64_t p, Reciprocal1 pinv);
DZ_API void polscamul64s(int64_t alpha, int64_t *A, int dA, int64_t p);
DZ_API void monic64s(int64_t *A, int dA, int64_t p);
DZ_API int poldiff64s(const int64_t *A, int dA, int64_t *B, int64_t p);

/* ======================================================================
 * Products, division, gcds and inverses
 * ====================================================================== */

/* Products. C = A*B, computed from the top coefficient down: C may be the same array as
 * A, as B, or both (room for dA + dB + 1 entries). Results are trimmed; -1 for a zero
 * factor (C untouched). */
DZ_API int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p);
/* B = A^2 (B needs 2*dA + 1 entries, may be A). Returns dA itself for dA < 0. */
DZ_API int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p);
/* C = A*B with every product reduced through the reciprocal; same rules as polmul64s. */
DZ_API int polmulrec64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p);
/* C = C + A*B (C needs max(dC, dA + dB) + 1 entries; C must not share storage with A or
 * B). Returns the new degree of C, dC itself when A or B is zero. */
DZ_API int polfma64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int dC, int64_t p);
/* A = (x + alpha)*A in place (A needs dA + 2 entries); the new degree is dA + 1. */
DZ_API void polmul164s(int64_t *A, int dA, int64_t alpha, int64_t p, Reciprocal1 pinv);
/* Q = A / (x - alpha) (Q needs dA + 1 entries, may be A); returns the remainder A(alpha). */
DZ_API int64_t poldiv164s(const int64_t *A, int dA, int64_t alpha, int64_t *Q, int64_t p, Reciprocal1 pinv);
/* A[0]*B[0] + ... + A[n-1]*B[n-1] mod p; 0 for n <= 0. */
DZ_API int64_t dotprod64s(const int64_t *A, const int64_t *B, int n, int64_t p);
/* A = A - (a*x + b)*B (A needs max(dA, dB + 1) + 1 entries); returns the new degree. */
DZ_API int polsubmul(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p);
/* The same through the reciprocal; prints "polsubmul failure: dAin=%d dAout=%d" when the
 * degree of A did not drop (and returns it all the same). */
DZ_API int polsubmulP(int64_t *A, const int64_t *B, int64_t a, int64_t b, int dA, int dB, int64_t p,
                      Reciprocal1 pinv);

/* Division in place: A[0 .. dB-1] receives the remainder (its degree is returned) and
 * A[dB .. dA] the quotient. dA < dB returns dA and writes nothing. dB < 0 is fatal
 * ("division by zero"). */
DZ_API int poldiv64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);
/* The same result, every product reduced through the reciprocal. */
DZ_API int poldivrec64s(int64_t *A, const int64_t *B, int dA, int dB, int64_t p);
/* (A*B) mod M; mode 0 stores it in C (dM entries written), mode 1 adds it to C (degree dC),
 * any other mode subtracts it from C (C needs max(dC, dM - 1) + 1 entries). W needs
 * dA + dB + 1 entries. Returns the degree of C. */
DZ_API int mulmod64s(const int64_t *A, const int64_t *B, const int64_t *M, int dA, int dB, int dM, int64_t *W,
                     int64_t *C, int dC, int mode, int64_t p);

/* Greatest common divisors. The inputs are destroyed. polgcd64s leaves the monic gcd in A
 * and returns its degree. At large degrees these routines (and poldiv64s) take faster
 * routes with the same results, which allocate temporaries and free them before returning
 * (docs/poly-products.md). */
DZ_API int polgcd64s(int64_t *A, int64_t *B, int dA, int dB, int64_t p);
/* G = monic gcd(A, B), S*A + T*B = G. S (dB + 1 entries) and T (dA + 1 entries) may each be
 * null; G needs max(dA, dB) + 1 entries; W needs m + dA + 1 (both cofactors), dB + 1 (S
 * only), dA + 1 (T only) or 0 entries, m = max(dA, dB) + 1. */
DZ_API void polgcdext64s(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG,
                         int *dS, int *dT, int64_t *W, int64_t p);
/* S = A^-1 mod M, returning deg S >= 0; when gcd(A, M) != 1 returns minus the degree of the
 * gcd, left in G. A and M are not changed. G and S need dM + 1 entries, W dA + 2*dM + 3
 * (trimmed degrees). */
DZ_API int polmodinv64s(const int64_t *A, const int64_t *M, int dA, int dM, int64_t *G, int64_t *S, int64_t *W,
                        int64_t p);

/* ======================================================================
 * Powering modulo f, splitting and roots; Berlekamp-Massey
 * ====================================================================== */

/* R = A^n mod F (n >= 0; n < 0 gives A mod F), degree returned. When dA >= dF, A is first
 * reduced modulo F in place. R needs dF entries (at least 1); W needs 2*dF - 1 (at least 1). */
DZ_API int polpowmod64s(int64_t *A, int64_t n, const int64_t *F, int dA, int dF, int64_t *R,
                        int64_t *W, int64_t p);
/* The d roots of a monic F that is a product of d distinct linear factors x - r, r != 0, into
 * R[0 .. d-1], by random splitting (draws from the current generator state). F is destroyed;
 * W needs 3*d entries. */
DZ_API void polsplit64s(int64_t *F, int d, int64_t *R, int64_t *W, int64_t p);
/* The distinct roots of F (degree dF >= 0) in Z_p, into R (dF entries); returns their number.
 * Prints progress and timing lines; resets the generator (seed = 1). F is destroyed; W needs
 * 3*dF entries (at least 3). */
DZ_API int polroots64s(int64_t *F, int dF, int64_t *R, int64_t *W, int64_t p);
/* The monic minimal polynomial L (m + 1 entries, m = N/2 after dropping trailing zeros) of the
 * sequence a[0 .. N-1]; returns its degree, or -1 when there are no usable terms (L untouched).
 * W needs 6*m + 3 entries. */
DZ_API int BerlekampMassey64s(const int64_t *a, int N, int64_t *L, int64_t *W, int64_t p);
/* L[0 .. n] = (x - X[0]) ... (x - X[n-1]); W needs n entries. */
DZ_API void polLambda64s(const int64_t *X, int n, int64_t *L, int64_t *W, int64_t p);

/* ======================================================================
 * Interpolation, bivariate products and factor handling
 * ====================================================================== */

/* --- Lagrange interpolation at symmetric points ---------------------------------------
 * Points X[0..d]: X[0] = 0, pairwise distinct modulo p; for even d they come in pairs
 * X[2i] = p - X[2i-1] (i = 1..d/2), the symmetric points 0, 1, p-1, 2, p-2, ...
 *
 * LagInterpSetup fills the table L for the points X. L needs (d+1)^2 words for every d
 * (the unfolded matrix is built in place); the table itself is the full (d+1)x(d+1) matrix
 * for odd d (L[k*(d+1) + j] = coefficient of x^k in the j-th Lagrange basis polynomial) and
 * the folded table of 1 + d(d+2)/2 words for even d. W needs 2d+6 words, and for even d at
 * least 1 + d(d+2)/2. */
DZ_API void LagInterpSetup(int64_t *L, const int64_t *X, int d, int64_t *W, uint64_t p);
/* Writes to C[0..d] the coefficients of the polynomial of degree <= d that takes the values
 * V[0..d] at the points of L's setup. V and C must not overlap. W needs d/2 + 1 words for
 * even d (unused for odd d). The even path adds one to *counter per call. */
DZ_API void LagInterpEval(const int64_t *L, const int64_t *V, int64_t *C, int d, int64_t *W, uint64_t p,
                          int64_t *counter);
/* A[0]*B[0] + ... + A[d]*B[d] mod p (d is the last index). DotProduct reduces once at the
 * end and needs (d+1)*(p-1)^2 < 2^128 (p < 2^50 allows 2^28 terms); DotProductP keeps the
 * high word below p as it goes and takes any length. */
DZ_API int64_t DotProduct(const int64_t *A, const int64_t *B, int d, uint64_t p);
DZ_API int64_t DotProductP(const int64_t *A, const int64_t *B, int d, uint64_t p);

/* --- Dense bivariate polynomials -------------------------------------------------------
 * dy+1 rows of dx+1 residues; the coefficient of x^i*y^j is at j*(dx+1) + i. A list of
 * factors stores factor k in the first (dy+1)*(dx+1) words of the block of
 * 2*(dx+1)*(dy+1) words starting at word k*2*(dx+1)*(dy+1).
 *
 * polmulbivar64s: C = A*B by evaluation at d+1 symmetric points and interpolation, with
 * d = dCx rounded up to even. Needs dCx >= dAx + dBx, dCy >= dAy + dBy and p > d; C gets all
 * (dCy+1)*(dCx+1) words. W needs
 *     (dCy+1) + (d+1) + (d+1)^2 + (d+1)*(dCy+1) + 2*(dCy+1) + (d+1) + max(2d+6, 1 + d(d+2)/2)
 * words. Returns 0. */
DZ_API int polmulbivar64s(const int64_t *A, const int64_t *B, int64_t *C, int dAx, int dAy, int dBx, int dBy,
                          int dCx, int dCy, int64_t p, int64_t *W);
/* C = F[0]*...*F[n-1] (n >= 1), factor f with bounds dFx[f], dFy[f]; dCx >= sum dFx,
 * dCy >= sum dFy. W as for polmulbivar64s with 2*(dCy+1) replaced by n*(dCy+1). Returns 0. */
DZ_API int polmulbivarN64s(int64_t *const *F, int64_t *C, const int *dFx, const int *dFy, int dCx, int dCy, int n,
                           int64_t p, int64_t *W);
/* C = A + B row by row (dCx >= max(dAx, dBx); dCy is not consulted). Words of C outside the
 * rows and columns of A and B are left as they were. Returns 0. */
DZ_API int poladdbivar64s(const int64_t *A, const int64_t *B, int64_t *C, int dAx, int dAy, int dBx, int dBy,
                          int dCx, int dCy, int64_t p);
/* Prints A as "c*x^i*y^j+...+c0" (highest power of y first, the names given), with no line
 * end; "0;" and a line end when dx or dy is -1. */
DZ_API void polprintbivar64s(const int64_t *A, int dx, int dy, const char *xname, const char *yname);

/* --- Basis changes in y, rescaling and comparison of factors --------------------------- */

/* The modulus record of changebase3: p and the shift, v and d0 of its Reciprocal1. */
typedef struct ModulusRecord {
    uint64_t p;
    uint64_t shift;
    uint64_t v;
    uint64_t d0;
} ModulusRecord;

/* V = V(y + alpha) in place (degree d); returns d. */
DZ_API int64_t TaylorShift2(int64_t *V, int64_t d, int64_t alpha, int64_t p);
/* V = V(x + 1) in place (degree d). */
DZ_API void addPol(int64_t *V, int d, int64_t p);
/* A'[k] = T[k] * sum_{j=0}^{d-k} S[k+j]*A[k+j]*B[j] (k >= 1), A'[0] = sum_j S[j]*A[j]*B[j]
 * with S[0] taken as 1; in place, d >= 0. With S[i] = i!, T[i] = 1/i!, B[j] = alpha^j/j! this
 * is A(x + alpha). B, S, T have d+1 words (S[0], T[0] not read). */
DZ_API void changebase3(int64_t *A, const int64_t *B, const int64_t *S, const int64_t *T, int64_t d,
                        ModulusRecord pmod);
/* P from powers of (y - alpha) to powers of y, in place. */
DZ_API void ExpandOutBivar(int64_t *P, int dx, int dy, int64_t alpha, int64_t p);
/* Each of the n factor blocks G(x, y) of F becomes G(x, y + alpha), in place. */
DZ_API void ExpandF2(int64_t *F, int n, int64_t dx, int64_t dy, int64_t alpha, int64_t p);
/* Scales each factor block of F so that the leading x-coefficient of its row 0 equals the
 * matching coefficient of R_k (R_k at k*(dR+1)); prints "dfx = e, LCF = c", "LCF0 = c0" and
 * "c=s", one line each, per factor. */
DZ_API void scalefactors(int64_t *F, const int64_t *R, int n, int64_t dR, int64_t dfx, int64_t dfy, int64_t p);
/* Checks A = F_0*...*F_{n-1}: A in powers of y, the n factor blocks of F (same bounds dx, dy)
 * in powers of (y - alpha). Returns 0 when the residual A - prod F_k is zero within the
 * frame of dy+1 rows of dx+1 words, -1 otherwise. Changes neither A nor F. */
DZ_API int ComparePolyFactorsBivar(const int64_t *A, const int64_t *F, int dx, int dy, int n, int64_t alpha,
                                   int64_t p);

/* ======================================================================
 * Lifting support, quartic lifting and problem generators
 * ====================================================================== */

/* Multi-factor extended Euclid. F holds n factors of degree d at a stride of d + 1 words.
 * MultiEEA fills Q with the tail products Q_i = f_i*...*f_{n-1}, i = 1 .. n-1, back to back
 * (Q_1 at offset 0; d*n*(n-1)/2 + n - 1 words in all) and returns 0 when the factors are
 * pairwise coprime, -1 otherwise. W: 4*n*d + d + 5 words.
 * generateGcdexS fills S (stride dE + 1, dE >= d) with S_i = Q_{i+1}^-1 mod f_i and dS with
 * their degrees, i = 0 .. n-2. W: 4*n*(d + 1) words. Note the order of d and n. */
DZ_API int MultiEEA(const int64_t *F, int d, int n, int64_t *Q, int64_t *W, int64_t p);
DZ_API void generateGcdexS(const int64_t *F, int n, int d, const int64_t *Q, int dE, int64_t *S,
                           int *dS, int64_t *W, int64_t p);

/* Solves sum_i u_i * prod_{j != i} f_j = E (deg u_i < d) from the tables above. E: dE + 1
 * words, deg E < n*d, dE <= n*d. U: n*(d + 1) words (u_i at offset i*d). *ops is added to.
 * W: 2*(d + 1) + 4*(n*d + 1) + 4*(dE + 1) words. */
DZ_API void Dionvar(const int64_t *F, int n, int d, const int64_t *E, int dE, const int64_t *Q,
                    const int64_t *S, const int *dS, int64_t *W, int64_t *U, int64_t p,
                    int64_t *ops);

/* Taylor shift in y of a dense bivariate A (dy + 1 rows of dx + 1 words), in place: row k
 * becomes the coefficient of (y - alpha)^k. alpha != 0. W: 32*(dy + 1) words when dx >= 32;
 * not touched (may be null) when dx < 32. Returns the processor-time reading at the end. */
DZ_API clock_t altDiv2(int64_t *A, int dx, int dy, int64_t alpha, int64_t *W, int64_t p);
/* C[i] = A[i] + B[i] mod p for i = 0 .. dA; C may be A. */
DZ_API void poladdFast(const int64_t *A, const int64_t *B, int64_t *C, int dA, int64_t p);
/* C[k] += sum_i A[i]*B[k - i] mod p for k = 0 .. dA + dB, one reduction per coefficient;
 * any p < 2^63 and any degrees. Returns 0. */
DZ_API int fastPolyMult(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB, int64_t p);
/* (sum_{i=lo}^{hi} A[i]*B[k - i]) mod p; 0 when lo > hi. */
DZ_API int64_t convol64s(const int64_t *A, const int64_t *B, int lo, int64_t hi, int64_t k,
                         int64_t p);

/* Quartic Hensel lifting of A (dy + 1 rows of dx + 1 words, dx = n*dfx, lc in x constant)
 * from the images F (n of degree dfx, stride dfx + 1) at y = alpha. L: n blocks of
 * (dx + 1)*(dy + 1) words, zero-filled by the caller; row k of block i receives the
 * coefficient of (y - alpha)^k of factor i. W: allocateSpaceQuartic(n, dx, dy, dfx) words.
 * Returns 0, or -1 after printing "The input factors are not coprime" (no line end). A zero
 * A (dy < 0) has no factors: -1 at once, with nothing printed and nothing written. */
DZ_API int HenselLiftQuartic(const int64_t *A, int dx, int dy, const int64_t *F, int n, int dfx,
                             int64_t *L, int64_t alpha, int64_t *W, int64_t p);
/* The workspace of HenselLiftQuartic, in 64-bit words: the largest of 4*n*dfx + dfx + 5
 * (MultiEEA), 4*n*(dfx + 1) (generateGcdexS), 32*(dy + 1) (altDiv2) and
 * 2*(dfx + 1) + 4*(n*dfx + 1) + 4*(dx + 1) (Dionvar). No side effects. */
DZ_API int64_t allocateSpaceQuartic(int n, int64_t dx, int64_t dy, int64_t dfx);

/* Random lifting problems from the generator state (seed, mult): A = prod of n random
 * factors of degrees dfx in x and dfy in y ((dx + 1)*(dy + 1) words, dx = n*dfx,
 * dy = n*dfy), F the factors' images at y = alpha (n*(dfx + 1) words). createProblem makes
 * monic factors (n >= 1); createProblem2 random leading coefficients (n >= 1; a single
 * factor is its own product), and takes a workspace W of
 * 3*(dx+1)*(dy+1) + (dx+1)^2 + 2*(dx+1) + n*(dfy+1) + max(2*dx+6, 1 + dx*(dx+2)/2) words. */
DZ_API void createProblem(int64_t *A, int64_t *F, int n, int dfx, int dfy, int dx, int dy,
                          int64_t alpha, int64_t p);
DZ_API void createProblem2(int64_t *A, int64_t *F, int n, int dfx, int dfy, int dx, int dy,
                           int64_t alpha, int64_t p, int64_t *W);

/* ======================================================================
 * Cubic lifting
 * ====================================================================== */

/* The workspace of HenselLiftCubic, in 64-bit words, for n factors of x-degree dfx and a
 * bivariate input of degrees dx = n*dfx and dy. No side effects. */
DZ_API int64_t allocateSpaceCubic(int n, int64_t dx, int64_t dy, int64_t dfx);

/* Bump growth of one node series: returns V when *cap > need; otherwise carves a zeroed
 * array of capacity 2^lg (1 when lg <= 0) at *cursor, copies V[0..dV] into it, advances
 * *cursor and stores the new capacity in *cap, and returns it. */
DZ_API int64_t *extendSpace(int64_t *V, int64_t **cursor, int64_t *cap, int64_t need, int64_t dV,
                            int lg);

/* Writes row k of the factors of L (factor blocks of 2*(dx+1)*(dy+1) words), evaluated at
 * the symmetric points 0, 1, -1, ..., into the leaves of the point trees: at x = 0 every
 * non-zero constant term, at the other points the rows of the factors with degY = k. */
DZ_API void FastEval(int64_t **nodes, int64_t **cursor, int64_t *capacities, int64_t *nodeDegs,
                     const int64_t *L, const int64_t *powers, int k, int n, int treeSize,
                     const int *degRow, const int *degY, int dfx, int dx, int dy, uint64_t p);

/* Coefficient k of every inner node of one point tree (its blocks of the three tables);
 * returns coefficient k of the root. */
DZ_API int64_t getCoeff3(int64_t **nodes, int64_t *cursor, int64_t *capacities, int64_t *nodeDegs,
                         int n, int k, uint64_t p);

/* The content of a bivariate array with rows of dx+1 words (columns 0..dfx, rows 0..ny),
 * into C[0..ny]: the monic gcd of its non-zero columns, or the only non-zero column as it
 * is; returns its degree. W: ny+1 words of scratch. */
DZ_API int Content(const int64_t *P, int64_t *C, int dfx, int dx, int ny, int64_t p, int64_t *W);

/* Lifts the n images F (stride dfx+1) of the factors of A (dx = n*dfx, dy) at y = alpha to
 * the factors in L (factor blocks of 2*(dx+1)*(dy+1) words, zero on entry), imposing the
 * leading coefficient of A in x. dLx (n blocks of dy+1) and dLy (n) receive the row and
 * factor degrees. W: allocateSpaceCubic(n, dx, dy, dfx) words. Returns 0, or -1 with a
 * message on standard output (among them: n < 2, and dy < 0, a zero A). Besides W it
 * allocates, for the call only, its node table and, when lc^(n-1) is not 1 (dz = dy +
 * deg lc^(n-1)), (dz+1)*(dx+1) + dy + dz + 2 words for lc^(n-1)*A; and, when n >= 3, p
 * is prime, every image has degree dfx and the matrices of the per-factor Diophantine
 * solve are small (n*dfx*dx words: at most 2^17, 2^18 when lc^(n-1) has positive degree),
 * those matrices and (n+5)*dfx + 7 + n words for their set-up; and, where the processor
 * runs the transform engine, the transforms of its long products (lc^(n-1)*A, the completed
 * tree products: a few times the longest product's length). All of it is released on every
 * return. */
DZ_API int HenselLiftCubic(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy,
                           const int64_t *F, int n, int dfx, int64_t *L, uint64_t alpha, int64_t *W,
                           uint64_t p);

/* HenselLiftCubic on up to `threads` threads: the same words in L, dLx and dLy, the same
 * messages and the same return value, for every input (W: the same size). The work that is
 * independent across the interpolation points, the rows of the interpolation, the factors
 * of the Diophantine solve (solved one by one through a matrix per factor, see
 * docs/cubic.md) and the column blocks of the shift of A is spread over a team started for
 * the call (at most the cores the caller may run on, and one thread for problems of under
 * about 1 ms); the team and its buffers (about (dx/2 + 1)*2 + threads*max(n, 32*(dy+1))
 * words, and n*dfx*dx + n*((n+5)*dfx + 8) for the solve's matrices) are released before it
 * returns. Out of memory stops the process as everywhere in the library.
 * threads <= 1 is HenselLiftCubic itself. */
DZ_API int HenselLiftCubicThreads(const int64_t *A, int dx, int dy, int64_t *dLx, int64_t *dLy,
                                  const int64_t *F, int n, int dfx, int64_t *L, uint64_t alpha,
                                  int64_t *W, uint64_t p, int threads);

/* ======================================================================
 * Gcd over an algebraic extension, and matrices
 * ====================================================================== */

/* Polynomials over K = Z_p[z]/(M(z)), deg M = s: coefficient i of A in A[i*s .. i*s + s-1],
 * its degree in z in DA[i]. */

/* Makes A monic over K: returns 0, or e >= 1 = deg gcd(lc(A), M) when lc(A) is not invertible
 * (that gcd left in G). G, S: s+1 words; T1: 2s+1; T2: 3s+3. */
DZ_API int monic(int64_t *A, int dA, int *DA, const int64_t *M, int s, int64_t *G, int64_t *S,
                 int64_t *T1, int64_t *T2, int64_t p);
/* Monic gcd of A and B over K: returns its degree g >= 0, the gcd standing both in A, DA and
 * in B, DB (so both need room for it: when B is zero, B needs (dA+1)*s words and DB dA+1
 * entries, and the other way round), or -e < 0 when a leading coefficient has a factor of
 * degree e in common with M (that monic factor left in W). W: s+1 words. A, B and their
 * degree arrays are overwritten. */
DZ_API int alggcd64s(int64_t *A, int dA, int *DA, int64_t *B, int dB, int *DB, const int64_t *M,
                     int s, int64_t *W, int64_t p);
/* alggcd64s on coefficients given in the basis that Phi (s x s) maps into the power basis of
 * z; the gcd comes back through PhiInv in A's coefficients 0..g (B is left in the power
 * basis). A zero operand needs room for the gcd: (dB+1)*s words when A is zero, (dA+1)*s
 * when B is. W: s+1 words. */
DZ_API int alggcdphi64s(int64_t *A, int dA, int64_t *B, int dB, const int64_t *M, int s,
                        const int64_t *Phi, const int64_t *PhiInv, int64_t *W, int64_t p);
/* Fills the s x s matrix Phi of the change of basis from the monomials in k generators (images
 * T[i*s ..], D[i] powers each, the last generator varying fastest) to the power basis of z.
 * W: 2s-1 words. Prints one timing line; returns the value of that print. */
DZ_API int phimapping(const int64_t *M, int s, const int64_t *T, int k, const int *D,
                      int64_t *Phi, int64_t *W, int64_t p);
/* y = Mat * x for an n x n matrix in rows; y must not overlap x. */
DZ_API void matrixvecmul64s(const int64_t *Mat, const int64_t *x, int n, int64_t *y, int64_t p);
/* Transposes the n x n matrix Mat in place. */
DZ_API void transpose(int64_t *Mat, int n);
/* Prints a rows x cols matrix, one line "[a,b,...]" per row. */
DZ_API void printmatrix(const int64_t *Mat, int rows, int cols);

/* ======================================================================
 * Wide integers: 128- and 256-bit primitives, division by invariant divisors
 * ====================================================================== */

/* Unsigned numbers of 128 and 256 bits as arrays of two or four uint64_t words, least
 * significant first. Arithmetic wraps modulo 2^128 or 2^256; in-place operations overwrite
 * every word of their first argument. */

DZ_API void add128(uint64_t *X, const uint64_t *Y);            /* X <- X + Y */
DZ_API void sub128(uint64_t *X, const uint64_t *Y);            /* X <- X - Y */
DZ_API void mul128(uint64_t *X, uint64_t a, uint64_t b);       /* X <- a*b */
DZ_API void fma128(uint64_t *X, uint64_t a, uint64_t b);       /* X <- X + a*b */
DZ_API void fms128(uint64_t *X, uint64_t a, uint64_t b);       /* X <- X - a*b */
DZ_API void add256(uint64_t *X, const uint64_t *Y);            /* X <- X + Y */
DZ_API void sub256(uint64_t *X, const uint64_t *Y);            /* X <- X - Y */
DZ_API void mul256(uint64_t *X, const uint64_t *A, const uint64_t *B); /* X <- A*B */
DZ_API void fma256(uint64_t *X, const uint64_t *A, const uint64_t *B); /* X <- X + A*B */
DZ_API void fms256(uint64_t *X, const uint64_t *A, const uint64_t *B); /* X <- X - A*B */
/* X <- (a1*2^64 + a0) * (b1*2^64 + b0) */
DZ_API void mul256i(uint64_t *X, uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1);
/* X[0] <- X / d, X[1] <- X mod d; requires X[1] < d (hardware division). */
DZ_API void div128(uint64_t *X, uint64_t d);
/* (a*b) mod d; requires a*b < d*2^64, e.g. a < d (hardware division). */
DZ_API uint64_t mulmod64(uint64_t a, uint64_t b, uint64_t d);

/* Division by invariant divisors. recip2 makes the Reciprocal2 of a two-word divisor
 * d = d[1]*2^64 + d[0] with d[1] != 0 (d[1] = 0 stops with "division by zero"). */
DZ_API Reciprocal2 recip2(const uint64_t *d);
/* X[0] <- X / d, X[1] <- X mod d for the one-word d of R; requires X[1] < d. */
DZ_API void rec128(uint64_t *X, Reciprocal1 R);
/* X[0..1] <- X / d, X[2..3] <- X mod d; requires X[3]*2^64 + X[2] < d. */
DZ_API void rec256(uint64_t *X, Reciprocal2 R);
/* Z <- (A*B) mod d; requires A, B < d. */
DZ_API void mulrec128(uint64_t *Z, const uint64_t *A, const uint64_t *B, Reciprocal2 R);
/* (A*B) mod d for A = a1*2^64 + a0, B = b1*2^64 + b0; requires A, B < d. */
__extension__ DZ_API unsigned __int128 mulrec128i(uint64_t a0, uint64_t a1, uint64_t b0,
                                                  uint64_t b1, Reciprocal2 R);
/* Long division, no set-up. D != 0 and a quotient below 2^128 are required; otherwise
 * the process stops with "division by zero". */
/* X[0..1] <- X / D, X[2..3] <- X mod D. */
DZ_API void div256(uint64_t *X, const uint64_t *D);
/* Q <- X / D, Rm <- X mod D for D = d_hi*2^64 + d_lo; X is not changed. */
DZ_API void div256i(const uint64_t *X, uint64_t d_lo, uint64_t d_hi, uint64_t *Q, uint64_t *Rm);
/* Z <- (A*B) mod D; requires A*B < D*2^128, e.g. A < D. */
DZ_API void mulmod128(uint64_t *Z, const uint64_t *A, const uint64_t *B, const uint64_t *D);
/* (A*B) mod D for A = a1*2^64 + a0, B = b1*2^64 + b0, D = d_hi*2^64 + d_lo. */
__extension__ DZ_API unsigned __int128 mulmod128i(uint64_t a0, uint64_t a1, uint64_t b0,
                                                  uint64_t b1, uint64_t d_lo, uint64_t d_hi);

/* ======================================================================
 * Univariate factorisation
 * ====================================================================== */

/* Factorisation of a univariate polynomial modulo a prime p (2 <= p < 2^63; p must be prime).
 * A has dA + 1 coefficients, reduced; leading zeros are trimmed first. Output lists hold
 * polynomials one after another, each as D[i] + 1 coefficients low to high, leading 1
 * included: factor i starts at F + sum_{j<i} (D[j] + 1). Since the degrees add up to at most
 * dA, F needs 2*dA words and D, E dA entries (dA >= 1). The zero polynomial (dA < 0 after
 * trimming) gives r = 0, *c = 0; a constant gives r = 0, *c = A[0]. Nothing is kept between
 * calls, no global state is read or written (thread-safe); temporaries are allocated inside
 * (out of memory stops the process). docs/factor.md describes the routines. */

/* A = c * prod f_i^{e_i}: returns r, the number of distinct monic irreducible factors f_i, in
 * canonical order: increasing degree, then coefficients compared from x^(d-1) down to x^0 as
 * integers in [0, p) (smaller first). c (the leading coefficient) in *c; D[i] = deg f_i,
 * E[i] = e_i. seed: the random choices of the equal-degree splitting come from this seed only,
 * so a run is reproducible; the result is the same for every seed. Returns -1 only if a
 * splitting failed 200 draws in a row (p not prime; for a prime the odds are about 2^-200). */
DZ_API int polfactor64s(const int64_t *A, int dA, int64_t *c, int64_t *F, int *D, int *E,
                        uint64_t seed, int64_t p);
/* Squarefree decomposition A = c * prod s_i^{E[i]}: the s_i monic, squarefree, pairwise
 * coprime, of degree >= 1, in increasing order of E[i] (all E[i] distinct). Layout and sizes
 * as polfactor64s; returns the number of parts. Valid in every characteristic (p-th powers
 * such as x^p - a or f(x^p) included). */
DZ_API int polsqrfree64s(const int64_t *A, int dA, int64_t *c, int64_t *F, int *D, int *E, int64_t p);
/* Distinct-degree classes of a squarefree A (made monic): part i, of degree D[i], is the
 * product of all irreducible factors of A of degree K[i]; K increases. Layout and sizes as
 * polfactor64s (K in place of E); returns the number of parts (0 for dA < 1). For an A that
 * is not squarefree the result is not meaningful. */
DZ_API int polddf64s(const int64_t *A, int dA, int64_t *F, int *D, int *K, int64_t p);
/* The dA/k monic irreducible factors of a squarefree A (made monic) whose factors all have
 * degree k, into F (k + 1 words each, canonical order); returns their number, or -1 when
 * k < 1, dA < 1, k does not divide dA, or a part would not split in 200 draws (A not such a
 * product). Random draws from seed only. F needs (dA/k)*(k+1) words. */
DZ_API int polsplitdeg64s(const int64_t *A, int dA, int k, int64_t *F, uint64_t seed, int64_t p);
/* 1 when A is irreducible modulo p (degree >= 1, no proper factor), 0 otherwise (zero and
 * constants included). */
DZ_API int polirreducible64s(const int64_t *A, int dA, int64_t p);

/* ======================================================================
 * Lifting of images of unequal degrees, and bivariate factorisation
 * ====================================================================== */

/* Lifting of a local factorisation to a given precision in y - alpha. A: dy + 1 rows of
 * dx + 1 words (the dense bivariate layout), deg_x A = dx >= 1 with lc_x(A)(alpha) != 0; the
 * leading coefficient in x may depend on y. F: r >= 1 monic images one after another, image
 * i of degree D[i] >= 1 in D[i] + 1 words (leading 1 included), D[0] + ... + D[r-1] = dx,
 * pairwise coprime, with f_0*...*f_{r-1} = A(x, alpha) / lc_x(A)(alpha).
 * L receives the factors L_i, monic in x, with
 *     A(x, y) = lc_x(A)(y) * L_0 * ... * L_{r-1}  mod (y - alpha)^sigma,  L_i(x, alpha) = f_i:
 * factor i takes sigma rows of D[i] + 1 words, row k the coefficient of (y - alpha)^k (row 0
 * is f_i; the leading word of rows k >= 1 is 0), factor i + 1 right after factor i, sigma*(dx + r)
 * words in all. The L_i are power series: nothing checks that they are polynomials (the
 * bivariate factorisation recombines them). Returns 0; -1 when the images are not pairwise
 * coprime; -2 when the arguments are inconsistent (sizes, residues out of range, a
 * non-monic image, lc_x(A)(alpha) = 0, a product of images other than A(x, alpha) / lc).
 * Scratch memory is allocated and freed inside; nothing is kept between calls. */
DZ_API int HenselLiftSeries64s(const int64_t *A, int dx, int dy, const int64_t *F, const int *D, int r,
                               int sigma, int64_t alpha, int64_t *L, int64_t p);

/* The factorisation of A(x, y) (dy + 1 rows of dx + 1 words; zero is dx = dy = -1):
 *     A = unit * G_0^E[0] * ... * G_{r-1}^E[r-1],
 * the G_k distinct and irreducible, each normalised (its leading coefficient in the lex
 * order x > y, the coefficient of the highest power of y in the coefficient of the highest
 * power of x, is 1). G_k has degrees DX[k] in x and DY[k] in y and takes (DX[k] + 1)*(DY[k] + 1)
 * words of F in the dense layout, G_{k+1} right after G_k. The factors come in a canonical
 * order: by DX, then DY, then their words compared in storage order. Bounds: F needs
 * (dx + 1)*(dy + 1) + dx + dy words, DX, DY and E dx + dy entries (nothing is written
 * for a constant A). Factors in y alone (DX = 0) and in x alone (DY = 0) are included. Evaluation
 * points and random splittings are drawn from a generator seeded by seed (the results do
 * not depend on it); p must be a prime. Returns r >= 0; -2 when some squarefree part of A
 * has no evaluation point in Z_p in either variable (p too small for its degrees: leading
 * coefficient and discriminant vanish on all of Z_p); -1 for A = 0; -3 for invalid
 * arguments. Scratch memory is allocated and freed inside. */
DZ_API int polfactorbivar64s(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int *DX, int *DY,
                             int *E, uint64_t seed, int64_t p);
/* The same, with the time of the phases in seconds in T[0 .. 3] (squarefree split and
 * contents, univariate factorisations, lifting, recombination), the largest number of
 * local factors of one part in T[4] and the largest precision lifted to in T[5]. T may be
 * null. */
DZ_API int polfactorbivar64s_phases(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int *DX,
                                    int *DY, int *E, double *T, uint64_t seed, int64_t p);

/* ======================================================================
 * The safe layer: dz_ routines that report every failure by an error code
 * ====================================================================== */

/* The dz_ routines never end the process and print nothing. Each returns DZ_OK (0) or
 * one of the codes below, and fills the error record *err when err is not null (its
 * message says what was wrong, e.g. which argument). They check all their preconditions
 * before calling the routines above, allocate what they need themselves (with out-of-memory
 * reported as DZ_ENOMEM) and keep nothing between calls: they are reentrant and may run
 * on any number of threads at once. None of them reads or writes seed and mult.
 *
 * Conventions of the layer:
 *  - inputs are dense coefficient arrays (entry i multiplies x^i) with their degree d
 *    (-1 for zero, d + 1 entries read); coefficients may be any int64_t, they are reduced
 *    into [0, p) on a copy; the input arrays are never written; leading zeros are allowed;
 *  - every output array comes with its capacity n (entries available); a capacity below
 *    what the result needs is DZ_EINVAL with nothing written; results are trimmed and their
 *    degree is stored through the int pointer that follows the array;
 *  - p: 2 <= p < 2^63 for products; a prime for everything that divides (division needs
 *    only an invertible leading coefficient of the divisor);
 *  - degrees are at most DZ_MAX_DEGREE.
 *
 * Thread safety of the whole library: the only mutable global data are the generator state
 * seed and mult. rand64s, createProblem, createProblem2 and polsplit64s read and advance it
 * and polroots64s resets it: they must not run on two threads at once. Every other routine
 * is reentrant (no state kept between calls) and may run on any number of threads on
 * separate outputs. The dz_ routines that draw at random take their own seed, and
 * dz_random keeps its state in the caller's hands.
 *
 * Out of memory inside a core routine called by the layer comes back as DZ_ENOMEM; the
 * temporaries that core routine had allocated before the failure are then not released. */

#define DZ_OK 0
#define DZ_EINVAL 1        /* a bad argument (range, size, null pointer, p not prime) */
#define DZ_EZERODIV 2      /* division by zero, or by a non-invertible leading coefficient */
#define DZ_ENOMEM 3        /* memory ran out */
#define DZ_ENOTCOPRIME 4   /* lifting images that share a factor */
#define DZ_ENOTINVERTIBLE 5 /* no inverse modulo M: gcd(A, M) != 1 */
#define DZ_ENOLIFT 6       /* the images do not lift to a factorisation of A */
#define DZ_EUNSUPPORTED 7  /* a case this build does not handle (the message says which) */

#define DZ_MAX_DEGREE (1 << 28)

/* The error record: the code and a one-line message (no line end), "" after success. */
typedef struct dz_error {
    int code;
    char message[200];
} dz_error;

/* A constant text for a code ("success", "invalid argument", ...); never null. */
DZ_API const char *dz_strerror(int code);

/* 1 when p is prime (deterministic for every 64-bit p), 0 otherwise (also for p < 2). */
DZ_API int dz_is_prime(int64_t p);

/* A generator with its state in the caller's hands: advances *state (any value) and
 * returns a residue uniform in [0, n) (n >= 1; 0 for n < 1). The same state gives the same
 * draws on every machine and thread. */
DZ_API int64_t dz_random(uint64_t *state, int64_t n);

/* C = A*B; C needs dA + dB + 1 entries (of the trimmed degrees; a zero factor needs none). */
DZ_API int dz_mul(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, int64_t nC, int *dC,
                  int64_t p, dz_error *err);

/* A = Q*B + R with deg R < deg B. Q (dA - dB + 1 entries) and R (dB entries) may each be
 * null. B = 0 or a leading coefficient of B that is not a unit modulo p is DZ_EZERODIV. */
DZ_API int dz_divrem(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *Q, int64_t nQ, int *dQ,
                     int64_t *R, int64_t nR, int *dR, int64_t p, dz_error *err);

/* G = monic gcd(A, B) (G needs max(dA, dB) + 1 entries; gcd(0, 0) = 0). p prime. */
DZ_API int dz_gcd(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *G, int64_t nG, int *dG,
                  int64_t p, dz_error *err);

/* G = monic gcd(A, B) = S*A + T*B with deg S < deg B - deg G, deg T < deg A - deg G (for
 * A, B != 0; with one of them zero the other's cofactor is the inverse of its leading
 * coefficient). G needs max(dA, dB) + 1 entries, S dB + 1, T dA + 1; S and T may be null.
 * p prime. */
DZ_API int dz_xgcd(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *G, int64_t nG, int *dG,
                   int64_t *S, int64_t nS, int *dS, int64_t *T, int64_t nT, int *dT, int64_t p,
                   dz_error *err);

/* S = A^-1 mod M (deg S < deg M; S needs dM entries); A may have any degree (it is
 * reduced modulo M). M of degree >= 1; gcd(A, M) != 1 is DZ_ENOTINVERTIBLE. p prime. */
DZ_API int dz_invmod(const int64_t *A, int dA, const int64_t *M, int dM, int64_t *S, int64_t nS, int *dS,
                     int64_t p, dz_error *err);

/* R = A^e mod M for e >= 0 (R needs dM entries; M of degree >= 0; A^0 = 1 mod M). The
 * leading coefficient of M must be a unit modulo p. */
DZ_API int dz_powmod(const int64_t *A, int dA, int64_t e, const int64_t *M, int dM, int64_t *R, int64_t nR,
                     int *dR, int64_t p, dz_error *err);

/* The distinct roots in [0, p) of F != 0, in increasing order, into R (dF entries) and
 * their number into *nroots. The random splitting draws from dz_random with the state
 * seed; the result does not depend on it. p prime. */
DZ_API int dz_roots(const int64_t *F, int dF, int64_t *R, int64_t nR, int *nroots, uint64_t seed,
                    int64_t p, dz_error *err);

/* Dense bivariate polynomials in the layer: dy + 1 rows of dx + 1 words, the coefficient of
 * x^i*y^j at j*(dx + 1) + i; dx = dy = -1 for zero. C = A*B with dCx = dAx + dBx, dCy =
 * dAy + dBy (C needs (dCx + 1)*(dCy + 1) entries, all written); the degrees of the actual
 * result are stored in *dCx, *dCy (-1, -1 for zero). */
DZ_API int dz_mul_bivar(const int64_t *A, int dAx, int dAy, const int64_t *B, int dBx, int dBy, int64_t *C,
                        int64_t nC, int *dCx, int *dCy, int64_t p, dz_error *err);

/* The lifting algorithms of dz_lift. */
#define DZ_LIFT_AUTO 0
#define DZ_LIFT_QUARTIC 1
#define DZ_LIFT_CUBIC 2
#define DZ_LIFT_SERIES 3

/* Lifts the n images F_k(x) = f_k(x, alpha) of the factors of A(x, y) to the factors.
 * A: dy + 1 rows of dx + 1 words (the bivariate layout above), of x-degree exactly dx.
 * F: the images one after another, image k of degree D[k] >= 1 with D[k] + 1 words;
 * D[0] + ... + D[n-1] = dx. The images must be pairwise coprime (DZ_ENOTCOPRIME), their
 * product must equal A(x, alpha) up to a non-zero constant and the leading coefficient of
 * A in x must not vanish at alpha (DZ_EINVAL). algorithm:
 *  - DZ_LIFT_AUTO: the quartic lifting for images of equal degrees and a leading
 *    coefficient of A in x free of y; for equal degrees and a leading coefficient that
 *    depends on y, the cubic lifting where it applies (p > m, m = dx or dx + 1 for odd
 *    dx) and is expected to be faster (large dy against n and the degree of that
 *    coefficient, a workspace of at most 2^26 words), its factors brought to the series
 *    lifting's normalisation; the series lifting otherwise, and whenever the cubic one
 *    finds no factors (so the codes and factors are those of the series lifting);
 *  - DZ_LIFT_QUARTIC: equal degrees, that leading coefficient constant;
 *  - DZ_LIFT_CUBIC: equal degrees, n >= 2 and p > dx + 1;
 *  - DZ_LIFT_SERIES: any degrees and leading coefficients (power series lifting to
 *    dy + 1 terms, times lc, made primitive in x).
 * Output: L with n blocks of (dx + 1)*(dy + 1) words, factor k in block k in the layout of
 * A, in powers of y, its degrees in Lx[k] and Ly[k]; every word of the n blocks is written.
 * The factors multiply to A exactly, which is verified before DZ_OK is returned
 * (otherwise DZ_ENOLIFT: A has no factorisation with these images): by their product, or
 * on the quartic road, where A and the product agree modulo (y - alpha)^(dy + 1) by
 * construction, by their y-degrees adding up to at most dy. Normalisation: the
 * quartic lifting gives factor k the leading coefficient of F_k in x (after F_0 absorbs the
 * constant), the cubic one an image at alpha equal to F_k up to a constant, the series one
 * (and DZ_LIFT_AUTO when the leading coefficient depends on y) factors whose leading
 * coefficient in x has top y-coefficient 1, but for factor 0, which takes the rest of A's
 * (with the content of A in x, a polynomial in y, if it has one). Nothing is printed (the
 * core's messages are silenced; failures come back as codes). n = 1 gives A itself.
 * p prime. */
DZ_API int dz_lift(const int64_t *A, int dx, int dy, const int64_t *F, const int *D, int n, int64_t alpha,
                   int algorithm, int64_t *L, int64_t nL, int *Lx, int *Ly, int64_t p, dz_error *err);

/* A = c * f_0^E[0] * ... * f_{r-1}^E[r-1] with the f_i distinct, monic and irreducible, in
 * the canonical order of polfactor64s; r into *r, c into *c, the f_i one after another in F
 * (D[i] + 1 words each). F needs 2*dA words (nF), D and E dA entries each (nD). A zero or
 * constant A gives r = 0 and c = A(0). The random splitting draws from seed only; the
 * result does not depend on it. p prime. */
DZ_API int dz_factor(const int64_t *A, int dA, int64_t *c, int64_t *F, int64_t nF, int *D, int *E, int64_t nD,
                     int *r, uint64_t seed, int64_t p, dz_error *err);

/* A(x, y) = unit * G_0^E[0] * ... * G_{r-1}^E[r-1], the G_k distinct, irreducible and
 * normalised as by polfactorbivar64s (canonical order; G_k of degrees DX[k], DY[k] in
 * (DX[k] + 1)*(DY[k] + 1) words of F, one after another). With ax, ay the actual degrees of
 * A: F needs (ax + 1)*(ay + 1) + ax + ay words (nF), DX, DY and E max(ax + ay, 1) entries
 * each (nD). A = 0 gives r = 0 and unit 0. A p too small for the degrees of A (no
 * evaluation point in Z_p) is DZ_EUNSUPPORTED. The draws come from seed only; the result
 * does not depend on it. p prime. */
DZ_API int dz_factor_bivar(const int64_t *A, int dx, int dy, int64_t *unit, int64_t *F, int64_t nF, int *DX,
                           int *DY, int *E, int64_t nD, int *r, uint64_t seed, int64_t p, dz_error *err);

#ifdef __cplusplus
}
#endif

#endif /* DIZIDA2_H */
