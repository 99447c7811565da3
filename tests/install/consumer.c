/* consumer.c: a small C11 program built against an installed dizida2. */
#include <dizida2.h>
#include <stdio.h>

int main(void) {
    int64_t p = 997;
    Reciprocal1 r = recip1(p);
    int64_t a = mulrec64(123, 456, r);
    int64_t b = mul64s(123, 456, p);
    int64_t A[3] = {1, 0, 3}; /* 3x^2 + 1 */
    polprint64s(A, 2);
    printf("%lld %lld\n", (long long)a, (long long)b);
    return a == b ? 0 : 1;
}
