/* consumer.c: a small C11 program built against an installed dizida2: residue arithmetic,
 * printing, and a small cubic lifting (C++ code inside the library that needs the C++
 * run-time libraries when the static library is linked by the C compiler). */
#include <dizida2.h>
#include <stdio.h>
#include <stdlib.h>

/* A random problem of 2 factors of degree 2 in x and y modulo 1000003, lifted; 0 on success. */
static int small_lifting(void) {
    enum { n = 2, dfx = 2, dfy = 2, dx = n * dfx, dy = n * dfy };
    const int64_t p = 1000003, alpha = 3;
    int64_t A[(dx + 1) * (dy + 1)], F[n * (dfx + 1)], dLx[n * (dy + 1)], dLy[n];
    seed = 7; /* the generator's state: any odd seed, and its multiplier */
    mult = 6364136223846793003ULL;
    createProblem(A, F, n, dfx, dfy, dx, dy, alpha, p);
    /* 32 words on top for the shift of the leading coefficient, as dizida-lift adds them. */
    int64_t words = allocateSpaceCubic(n, dx, dy, dfx) + 32;
    int64_t *W = malloc(sizeof(int64_t) * (size_t)words);
    int64_t *L = calloc((size_t)n * 2 * (dx + 1) * (dy + 1), sizeof(int64_t));
    int r = W && L ? HenselLiftCubic(A, dx, dy, dLx, dLy, F, n, dfx, L, (uint64_t)alpha, W, (uint64_t)p) : -1;
    free(W);
    free(L);
    return r;
}

int main(void) {
    int64_t p = 997;
    Reciprocal1 r = recip1(p);
    int64_t a = mulrec64(123, 456, r);
    int64_t b = mul64s(123, 456, p);
    int64_t A[3] = {1, 0, 3}; /* 3x^2 + 1 */
    polprint64s(A, 2);
    printf("%lld %lld\n", (long long)a, (long long)b);
    return a == b && small_lifting() == 0 ? 0 : 1;
}
