/* getting_started.c: a first program with dizida2's safe layer: a product, a division, a
 * gcd, the roots of a polynomial, a lifting of a bivariate factorisation, and an error
 * reported by its code instead of ending the program. */
#include <stdio.h>

#include <dizida2.h>

static void print_poly(const char *name, const int64_t *c, int d) {
    printf("%s =", name);
    if (d < 0) printf(" 0");
    for (int i = d; i >= 0; i--)
        if (c[i] != 0 || d == 0) printf(" %+lld*x^%d", (long long)c[i], i);
    printf("\n");
}

int main(void) {
    const int64_t p = 1000003; /* a prime */
    dz_error err;

    /* (x^2 + 1)*(x + 2) and its division by x + 3. */
    const int64_t a[] = {1, 0, 1}, b[] = {2, 1}, m[] = {3, 1};
    int64_t c[4], q[4], r[1], g[4];
    int dc, dq, dr, dg;
    if (dz_mul(a, 2, b, 1, c, 4, &dc, p, &err) != DZ_OK) return 1;
    print_poly("c", c, dc);
    if (dz_divrem(c, dc, m, 1, q, 4, &dq, r, 1, &dr, p, &err) != DZ_OK) return 1;
    print_poly("q", q, dq);
    print_poly("r", r, dr);
    if (dz_gcd(c, dc, b, 1, g, 4, &dg, p, &err) != DZ_OK) return 1;
    print_poly("gcd", g, dg);

    /* The roots of c: only -2 lies in Z_p (x^2 + 1 has none, since p = 3 mod 4). */
    int64_t roots[3];
    int nroots;
    if (dz_roots(c, dc, roots, 3, &nroots, 42, p, &err) != DZ_OK) return 1;
    printf("roots: %d:", nroots);
    for (int i = 0; i < nroots; i++) printf(" %lld", (long long)roots[i]);
    printf("\n");

    /* A(x, y) = (x + y)*(x + 2y + 1): rows are the powers of y, each of dx + 1 = 3 words. */
    const int64_t A[] = {0, 1, 1, /* y^0: x + x^2 */
                         1, 3, 0, /* y^1: 1 + 3x  */
                         2, 0, 0}; /* y^2: 2      */
    const int64_t alpha = 5;
    const int64_t F[] = {5, 1, 11, 1}; /* the images x + 5 and x + 11 at y = 5 */
    const int D[] = {1, 1};
    int64_t L[2 * 9];
    int Lx[2], Ly[2];
    if (dz_lift(A, 2, 2, F, D, 2, alpha, DZ_LIFT_AUTO, L, 18, Lx, Ly, p, &err) != DZ_OK) {
        printf("lifting failed: %s\n", err.message);
        return 1;
    }
    for (int k = 0; k < 2; k++) {
        printf("factor %d:", k);
        for (int j = 0; j <= Ly[k]; j++)
            for (int i = 0; i <= Lx[k]; i++)
                if (L[k * 9 + j * 3 + i]) printf(" %+lld*x^%d*y^%d", (long long)L[k * 9 + j * 3 + i], i, j);
        printf("\n");
    }

    /* A division by zero comes back as a code and a message; the program goes on. */
    const int64_t zero[] = {0};
    int rc = dz_divrem(a, 2, zero, 0, q, 4, &dq, r, 1, &dr, p, &err);
    printf("error %d (%s): %s\n", rc, dz_strerror(rc), err.message);
    return 0;
}
