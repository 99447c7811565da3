// dioph.cpp: the Diophantine solve of every step of the cubic lifting, per factor.
//
// The step's error e (degree below dx = n*dfx) splits as sum_i u_i * prod_{j != i} f_j with
// deg u_i < dfx. When the images are pairwise coprime, all of degree dfx, and p is prime,
// that solution is unique, and each u_i is found alone:
//     u_i = ((e mod f_i) * C_i) mod f_i,   C_i = (prod_{j != i} f_j)^-1 mod f_i.
// Both steps are linear in e, so u_i = M_i * e with the dfx by dx matrix M_i whose column k
// holds x^k * C_i mod f_i, made once per lifting. A solve is then n*dfx independent dot
// products of dx terms: the threaded lifting spreads them (blocks of rows of every M_i) over
// its team, where Dionvar's loop over the factors (u_0 first, then the error reduced by it,
// and so on) is sequential. The words are Dionvar's, since both give the unique solution;
// wherever that uniqueness is not certain, the solve is Dionvar's.
#include <string.h>

#include "cubic/cubic_internal.h"
#include "cubic/state.h"
#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"

namespace dz {

namespace {

// a^e mod p (r: p's reciprocal).
int64_t pow_mod(int64_t a, uint64_t e, const Reciprocal1 &r) {
    int64_t x = 1;
    while (e != 0) {
        if (e & 1) x = mulrec(x, a, r);
        a = mulrec(a, a, r);
        e >>= 1;
    }
    return x;
}

// Whether the odd p above 37 (below 2^63, r its reciprocal) passes the strong test to base b.
bool strong_probable_prime(int64_t p, int64_t b, const Reciprocal1 &r) {
    b %= p;
    if (b == 0) return true;
    uint64_t d = (uint64_t)p - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        s++;
    }
    int64_t x = pow_mod(b, d, r);
    if (x == 1 || x == p - 1) return true;
    for (int i = 1; i < s; i++) {
        x = mulrec(x, x, r);
        if (x == p - 1) return true;
    }
    return false;
}

// Whether p (below 2^63) is prime: trial division by the primes to 37, then the strong tests
// to the bases 2, 7, 61 below 2^32 and to the seven bases of Sinclair's set above, each
// exact in its range (a few microseconds at most: cheap against the smallest liftings).
// (The lifting's precondition, but the per-factor form leans on it for the uniqueness of
// the solution: without it Dionvar's words are kept.)
bool word_is_prime(uint64_t p, const Reciprocal1 &r) {
    static const int64_t small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    static const int64_t b32[] = {2, 7, 61};
    static const int64_t b64[] = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};
    if (p < 2) return false;
    for (int64_t b : small) {
        if (p == (uint64_t)b) return true;
        if (p % (uint64_t)b == 0) return false;
    }
    const int64_t P = (int64_t)p;
    if (p < (1ULL << 32)) {
        for (int64_t b : b32)
            if (!strong_probable_prime(P, b, r)) return false;
        return true;
    }
    for (int64_t b : b64)
        if (!strong_probable_prime(P, b, r)) return false;
    return true;
}

// Words of set-up scratch per factor: the cofactor reduced modulo f_i ((n-1)*d + 1 words),
// then G, C_i and the monic f_i (d + 1 each), then polmodinv64s's scratch (3*d + 3).
inline int64_t setup_words(int n, int d) { return (int64_t)(n - 1) * d + 1 + 3 * ((int64_t)d + 1) + 3 * (int64_t)d + 3; }

// Factor i: C_i, then the columns x^k*C_i mod f_i, k = 0 .. N-1, into the rows of M
// (row r at r*N). Returns false when the cofactor is not invertible modulo f_i.
bool make_matrix(const CubicState &S, int i, int64_t *M, int64_t *sc) {
    const int n = S.n, d = S.dfx;
    const int64_t N = (int64_t)n * d, P = S.P;
    const int64_t *f = S.R.normF + (int64_t)i * (d + 1);
    const int dc = S.D - d; // the cofactor's degree, (n-1)*d >= d
    int64_t *a = sc, *G = a + dc + 1, *C = G + d + 1, *g = C + d + 1, *w = g + d + 1;
    memcpy(a, S.R.cofactors + (int64_t)i * S.row, (size_t)(dc + 1) * sizeof(int64_t));
    poldiv64s(a, f, dc, d, P); // the remainder in a[0 .. d-1]
    const int da = poldeg64s(a, d - 1);
    if (da < 0) return false;
    const int dC = polmodinv64s(a, f, da, d, G, C, w, P);
    if (dC < 0) return false;
    for (int r = dC + 1; r < d; r++) C[r] = 0;
    // The monic f_i, negated, with the companions of its words (in polmodinv64s's scratch,
    // free now): every product of the columns below is then one fixed-operand product.
    const int64_t inv = neg_mod(modinv64s(f[d], P), P);
    uint64_t *gq = (uint64_t *)w;
    for (int r = 0; r < d; r++) {
        g[r] = mulrec(f[r], inv, S.pinv);
        gq[r] = fixed_companion(g[r], P);
    }
    // v = x^k*C_i mod f_i, one column at a time: x*v plus its top word times -f_i (monic).
    int64_t *v = C;
    for (int64_t k = 0; k < N; k++) {
        for (int r = 0; r < d; r++) M[r * N + k] = v[r];
        const int64_t top = v[d - 1];
        for (int r = d - 1; r >= 1; r--) v[r] = add_mod(v[r - 1], mulmod_fixed(top, g[r], gq[r], P), P);
        v[0] = mulmod_fixed(top, g[0], gq[0], P);
    }
    return true;
}

// u[t] = M[t] . e (len terms) for the rows t = lo .. hi-1 of M (rows of N words), two rows
// at a time sharing the loads of e, each on two sums (four independent carry chains).
template <class Acc>
void solve_rows(const int64_t *M, int64_t N, const int64_t *e, int len, int lo, int hi, int64_t *u, uint64_t p,
                const Reciprocal1 &r) {
    int t = lo;
    for (; t + 1 < hi; t += 2) {
        const int64_t *a = M + t * N, *b = a + N;
        Acc a0, a1, b0, b1;
        int k = 0;
        for (; k + 1 < len; k += 2) {
            a0.add(a[k], e[k]);
            b0.add(b[k], e[k]);
            a1.add(a[k + 1], e[k + 1]);
            b1.add(b[k + 1], e[k + 1]);
        }
        if (k < len) {
            a0.add(a[k], e[k]);
            b0.add(b[k], e[k]);
        }
        a0.merge(a1);
        b0.merge(b1);
        u[t] = a0.reduce(p, r);
        u[t + 1] = b0.reduce(p, r);
    }
    if (t < hi) {
        const int64_t *a = M + t * N;
        Acc a0, a1;
        int k = 0;
        for (; k + 1 < len; k += 2) {
            a0.add(a[k], e[k]);
            a1.add(a[k + 1], e[k + 1]);
        }
        if (k < len) a0.add(a[k], e[k]);
        a0.merge(a1);
        u[t] = a0.reduce(p, r);
    }
}


double solve_matrix_limit(const CubicState &S, const PhaseRunner &run) {
    if (S.solveMatrixWords >= 0) return S.solveMatrixWords;
    if (run.workers() > 1) return thresholds::kCubicSolveMatrixWords;
    // One thread: the matrices pay where they stay in cache, and further on when the solve
    // runs on many steps (lc^(n-1) of positive degree: dz = dy + deg lc^(n-1) steps).
    if (S.n == 2) return thresholds::kCubicSerialSolveWordsTwo;
    return S.dL > 0 ? thresholds::kCubicSerialSolveWordsLc : thresholds::kCubicSerialSolveWords;
}

} // namespace

bool cubic_solve_matrix_setup(CubicState &S, PhaseRunner &run) {
    const int n = S.n, d = S.dfx;
    S.solveMatrix = nullptr;
    // Uniqueness needs a field, images of full degree dfx (the leading words lc(alpha) != 0)
    // and the shape dx = n*dfx; the set-up has already found the images pairwise coprime.
    if (d < 1 || n < 2 || S.dx != n * d || S.D != n * d) return false;
    for (int j = 0; j < n; j++)
        if (S.degLead[j] != d) return false;
    const int64_t N = (int64_t)n * d, per = (int64_t)d * N;
    if ((double)n * (double)per > solve_matrix_limit(S, run) || !word_is_prime(S.p, S.pinv)) return false;
    const int64_t sw = setup_words(n, d);
    const int workers = run.workers();
    S.solveMem.reset(n * per + workers * sw + n);
    int64_t *ok = S.solveMem.get() + n * per + workers * sw;
    run.each(n, 1, [&](int64_t i, int worker) {
        ok[i] = make_matrix(S, (int)i, S.solveMem.get() + i * per, S.solveMem.get() + n * per + worker * sw);
    });
    for (int j = 0; j < n; j++)
        if (!ok[j]) {
            S.solveMem.reset(0);
            return false;
        }
    S.solveMatrix = S.solveMem.get();
    return true;
}

void cubic_solve(CubicState &S, PhaseRunner &run) {
    const int64_t *ck = S.R.ck;
    // With e of degree dx there is no solution of degrees below dfx: Dionvar's words then.
    if (S.solveMatrix == nullptr || ck[S.dx] != 0) {
        int64_t counter = 0;
        Dionvar(S.R.normF, S.n, S.dfx, ck, S.dx, S.R.Q, S.R.S, S.dS, S.R.scratch, S.R.U, S.P, &counter);
        S.dionvarSolves++;
        return;
    }
    const int n = S.n, d = S.dfx, len = poldeg64s(ck, S.dx - 1) + 1;
    S.factorSolves++;
    if (len <= 0) return; // e = 0: every u_i is zero (U is cleared by the step)
    const int64_t N = (int64_t)n * d, per = (int64_t)d * N;
    const int64_t rows = thresholds::kCubicSolveRows, blocks = (d + rows - 1) / rows;
    const bool exact = sum_fits_128(len, S.P);
    run.each(n * blocks, 1, [&](int64_t item, int) {
        const int64_t i = item / blocks, q = item % blocks;
        const int lo = (int)(q * rows), hi = (int)((q + 1) * rows < d ? (q + 1) * rows : d);
        const int64_t *M = S.solveMatrix + i * per;
        int64_t *u = S.R.U + i * d;
        if (exact)
            solve_rows<ExactAcc128>(M, N, ck, len, lo, hi, u, S.p, S.pinv);
        else
            solve_rows<CarryAcc>(M, N, ck, len, lo, hi, u, S.p, S.pinv);
    });
}

} // namespace dz
