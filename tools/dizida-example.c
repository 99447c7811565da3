/* dizida-example.c: a short tour of the scalar layer of dizida2: residues modulo a prime
 * near 2^63, the one-word reciprocal, powers, inverses and the random generator. */
#include <dizida2.h>
#include <stdio.h>

int main(void) {
    const int64_t p = 9223372036854775783LL; /* 2^63 - 25 */
    Reciprocal1 r = recip1(p);
    printf("p = %lld\n", (long long)p);
    printf("recip1(p) = {shift %llu, v %llu}\n", (unsigned long long)r.shift, (unsigned long long)r.v);

    seed = 1;
    mult = 6364136223846793003ULL;
    int64_t a = rand64s(p), b = rand64s(p);
    int64_t hw = mul64s(a, b, p), rc = mulrec64(a, b, r);
    printf("a = %lld, b = %lld\n", (long long)a, (long long)b);
    printf("a*b mod p: by division %lld, by reciprocal %lld (%s)\n", (long long)hw, (long long)rc,
           hw == rc ? "agree" : "DIFFER");

    int64_t ia = modinv64s(a, p);
    int64_t one = mul64s(a, ia, p);
    printf("1/a = %lld, a*(1/a) = %lld\n", (long long)ia, (long long)one);

    int64_t f = powmodP64s(a, p - 1, p, r);
    printf("a^(p-1) = %lld (Fermat)\n", (long long)f);

    int64_t A[3] = {1, 0, 3};
    printf("3x^2 + 1 at x = 2 mod 7: %lld\n", (long long)poleval64s(A, 2, 2, 7));
    printf("printed: ");
    polprint64s(A, 2);
    return (hw == rc && one == 1 && f == 1) ? 0 : 1;
}
