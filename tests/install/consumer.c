/* consumer.c: a small C11 program built against an installed dizida2: residue arithmetic,
 * printing, a small cubic lifting (C++ code inside the library that needs the C++ run-time
 * libraries when the static library is linked by the C compiler) and a threaded one (which
 * needs the thread library). */
#include <dizida2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One cubic lifting of a random problem modulo 1000003 (n factors of degree dfx in x and
 * dfy in y) on `threads` threads; 0 on success, the factors in *L (caller frees). */
static int lifting(int n, int dfx, int dfy, int threads, int64_t **L) {
    const int dx = n * dfx, dy = n * dfy;
    const int64_t p = 1000003, alpha = 3;
    const size_t block = (size_t)(dx + 1) * (size_t)(dy + 1);
    seed = 7; /* the generator's state: any odd seed, and its multiplier */
    mult = 6364136223846793003ULL;
    /* 32 words on top for the shift of the leading coefficient, as dizida-lift adds them. */
    int64_t words = allocateSpaceCubic(n, dx, dy, dfx) + 32;
    int64_t *A = malloc(sizeof(int64_t) * block), *F = malloc(sizeof(int64_t) * (size_t)n * (size_t)(dfx + 1));
    int64_t *dLx = malloc(sizeof(int64_t) * (size_t)n * (size_t)(dy + 1)), *dLy = malloc(sizeof(int64_t) * (size_t)n);
    int64_t *W = malloc(sizeof(int64_t) * (size_t)words);
    *L = calloc((size_t)n * 2 * block, sizeof(int64_t));
    int r = -1;
    if (A && F && dLx && dLy && W && *L) {
        createProblem(A, F, n, dfx, dfy, dx, dy, alpha, p);
        r = HenselLiftCubicThreads(A, dx, dy, dLx, dLy, F, n, dfx, *L, (uint64_t)alpha, W, (uint64_t)p, threads);
    }
    free(A);
    free(F);
    free(dLx);
    free(dLy);
    free(W);
    return r;
}

/* A small lifting (C++ code inside the library that needs the C++ run-time libraries when
 * the static library is linked by the C compiler), then one large enough for the library
 * to start a team of threads (it needs the thread library), compared with one thread. */
static int liftings(void) {
    int64_t *L1 = NULL, *L2 = NULL;
    int ok = lifting(2, 2, 2, 1, &L1) == 0;
    free(L1);
    enum { n = 4, dfx = 32, dfy = 32 };
    const size_t words = (size_t)n * 2 * (n * dfx + 1) * (n * dfy + 1);
    ok = ok && lifting(n, dfx, dfy, 1, &L1) == 0 && lifting(n, dfx, dfy, 4, &L2) == 0 &&
         memcmp(L1, L2, words * sizeof(int64_t)) == 0;
    free(L1);
    free(L2);
    return ok;
}

int main(void) {
    int64_t p = 997;
    Reciprocal1 r = recip1(p);
    int64_t a = mulrec64(123, 456, r);
    int64_t b = mul64s(123, 456, p);
    int64_t A[3] = {1, 0, 3}; /* 3x^2 + 1 */
    polprint64s(A, 2);
    printf("%lld %lld\n", (long long)a, (long long)b);
    return a == b && liftings() ? 0 : 1;
}
