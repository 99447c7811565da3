// eea.cpp: the tables of the multi-factor Diophantine solver, built once per lifting.
//
// For n factors f_0 .. f_{n-1} of degree d (stride d + 1):
//  - MultiEEA: the tail products Q_i = f_i*...*f_{n-1}, i = 1 .. n-1, stored back to back
//    (Q_1 first, no gaps), and the coprimality test of every f_i against Q_{i+1};
//  - generateGcdexS: the cofactors S_i = Q_{i+1}^-1 mod f_i, i = 0 .. n-2, at a stride of
//    dE + 1 words, with their degrees.
// All scratch comes from the caller's workspace.
#include <string.h>

#include "dizida2.h"
#include "lift/itch.h"
#include "lift/tables.h"

namespace {

inline void copy_words(const int64_t *src, int64_t count, int64_t *dst) {
    memcpy(dst, src, sizeof(int64_t) * (size_t)count);
}

} // namespace

namespace dz {

// For i = 0 .. n-2 the extended gcd of Q_{i+1} and f_i: S_i and its degree dS[i]
// (generateGcdexS's loop). W holds gcdex_s_itch(n, d) cleared words. With stop, returns -1 at
// the first pair with a common factor (MultiEEA's test); 0 otherwise.
int cofactor_pairs(const int64_t *F, int n, int d, const int64_t *Q, int dE, int64_t *S, int *dS, int64_t *W,
                   int64_t p, bool stop) {
    const int64_t top = (int64_t)(n - 1) * d + 1;
    int64_t *a = W;           // f_i, d + 1 words
    int64_t *b = a + (d + 1); // Q_{i+1}
    int64_t *G = b + top;     // the gcd
    int64_t *X = G + top;     // the extended gcd's own scratch, d + 1 words
    for (int i = 0; i <= n - 2; i++) {
        copy_words(F + (int64_t)i * (d + 1), d + 1, a);
        const int da = poldeg64s(a, d);
        const int64_t lb = (int64_t)(n - 1 - i) * d + 1;
        copy_words(Q + tail_offset(i + 1, n, d), lb, b);
        const int db = poldeg64s(b, (int)lb - 1);
        int dG = -1, ds = -1;
        polgcdext64s(b, a, db, da, G, S + (int64_t)i * (dE + 1), nullptr, &dG, &ds, nullptr, X, p);
        if (stop && dG > 0) return -1;
        dS[i] = ds;
    }
    return 0;
}

// The lifting's set-up of both tables at once: the tail products Q of MultiEEA, then for
// i = 0 .. n-2 the extended gcd of Q_{i+1} and f_i that generateGcdexS makes, whose gcd
// degree is also MultiEEA's coprimality test (the gcd of the pair does not depend on its
// order: with every image of full degree both calls see the true degrees). Returns what
// MultiEEA returns; on 0, Q, S and dS hold the words of MultiEEA
// followed by generateGcdexS (on -1, S is partly written). One extended gcd per factor
// instead of two. W: max(multi_eea_itch, gcdex_s_itch) words.
int multi_eea_with_s(const int64_t *F, int d, int n, int64_t *Q, int dE, int64_t *S, int *dS, int64_t *W, int64_t p) {
    if (n <= 1) return 0;
    // Images below their nominal degree (outside the lifting's preconditions): the two
    // routines as they are, with whatever they do then.
    for (int i = 0; i < n; i++)
        if (F[(int64_t)i * (d + 1) + d] == 0) {
            if (MultiEEA(F, d, n, Q, W, p) != 0) return -1;
            generateGcdexS(F, n, d, Q, dE, S, dS, W, p);
            return 0;
        }
    const int64_t top = (int64_t)(n - 1) * d + 1;
    const int64_t words = multi_eea_itch(n, d) > gcdex_s_itch(n, d) ? multi_eea_itch(n, d) : gcdex_s_itch(n, d);
    memset(W, 0, sizeof(int64_t) * (size_t)words);
    if (n == 2) // the only tail product is f_1 itself (a product by 1)
        copy_words(F + (d + 1), d + 1, Q);
    else {
        int64_t *R = W;
        R[0] = 1;
        int dR = 0;
        for (int i = n - 1; i >= 1; i--) {
            polmul64s(R, F + (int64_t)i * (d + 1), R, dR, d, p);
            dR = (n - i) * d;
            copy_words(R, dR + 1, Q + tail_offset(i, n, d));
        }
        memset(W, 0, sizeof(int64_t) * (size_t)top);
    }
    return cofactor_pairs(F, n, d, Q, dE, S, dS, W, p, true);
}

} // namespace dz

extern "C" {

int MultiEEA(const int64_t *F, int d, int n, int64_t *Q, int64_t *W, int64_t p) {
    if (n <= 1) return 0;
    const int64_t top = (int64_t)(n - 1) * d + 1; // words of the largest tail product
    memset(W, 0, sizeof(int64_t) * (size_t)dz::multi_eea_itch(n, d));

    // Tail products from the last factor backwards: R = f_{n-1}, f_{n-2}*f_{n-1}, ...
    int64_t *R = W;
    R[0] = 1;
    int dR = 0;
    for (int i = n - 1; i >= 1; i--) {
        // polmul64s writes every entry up to the nominal degree (n - i)*d, so R is carried
        // at that degree even if the product trims lower.
        polmul64s(R, F + (int64_t)i * (d + 1), R, dR, d, p);
        dR = (n - i) * d;
        copy_words(R, dR + 1, Q + dz::tail_offset(i, n, d));
    }

    // f_i against Q_{i+1}, for i = 0 .. n-2.
    int64_t *a = W + top;
    int64_t *b = a + (d + 1);
    int64_t *G = b + top;
    for (int i = 0; i <= n - 2; i++) {
        const int db = (n - 1 - i) * d;
        copy_words(F + (int64_t)i * (d + 1), d + 1, a);
        copy_words(Q + dz::tail_offset(i + 1, n, d), db + 1, b);
        int dG = -1;
        polgcdext64s(a, b, d, db, G, nullptr, nullptr, &dG, nullptr, nullptr, nullptr, p);
        if (dG > 0) return -1;
    }
    return 0;
}

void generateGcdexS(const int64_t *F, int n, int d, const int64_t *Q, int dE, int64_t *S, int *dS, int64_t *W,
                    int64_t p) {
    if (n <= 1) return;
    memset(W, 0, sizeof(int64_t) * (size_t)dz::gcdex_s_itch(n, d));
    dz::cofactor_pairs(F, n, d, Q, dE, S, dS, W, p, false);
}

} // extern "C"
