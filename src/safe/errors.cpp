// errors.cpp: the error record and texts of the safe layer, the checks that its routines
// share (modulus, input polynomials, output room), the primality test and the generator
// whose state the caller holds.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "internal/kernels.h"
#include "safe/safe_internal.h"

namespace dz {
namespace safe {

// Returns the code it is given, so that a check can report and return in one statement. With a
// null err the text is dropped and the code still reaches the caller.
int fail(dz_error *err, int code, const char *fmt, ...) {
    if (err) {
        err->code = code;
        va_list ap;
        va_start(ap, fmt);
        // A message longer than the record is cut off and still terminated.
        vsnprintf(err->message, sizeof err->message, fmt, ap);
        va_end(ap);
    }
    return code;
}

int ok(dz_error *err) {
    if (err) {
        err->code = DZ_OK;
        err->message[0] = 0;
    }
    return DZ_OK;
}

// The match is on the exact text, so rewording a message at its source would turn its code into
// DZ_EINVAL.
int code_of_fatal(const char *line) {
    if (strcmp(line, "out of memory") == 0) return DZ_ENOMEM;
    if (strcmp(line, "division by zero") == 0) return DZ_EZERODIV;
    return DZ_EINVAL;
}

std::vector<int64_t> Poly::copy(int64_t room) const {
    // The room is a minimum: with d = 3, a room of 10 gives four coefficients and six zeros, while
    // a room of 2 still gives four words.
    std::vector<int64_t> v((size_t)(room > d + 1 ? room : d + 1), 0);
    for (int i = 0; i <= d; i++) v[(size_t)i] = c[i];
    return v;
}

int check_modulus(int64_t p, bool prime, dz_error *err) {
    if (p < 2) return fail(err, DZ_EINVAL, "the modulus p = %lld is below 2", (long long)p);
    if (prime && !dz_is_prime(p))
        return fail(err, DZ_EINVAL, "the modulus p = %lld is not prime", (long long)p);
    return DZ_OK;
}

int load(const int64_t *A, int dA, int64_t p, const char *name, Poly &P, dz_error *err) {
    if (dA < -1 || dA > DZ_MAX_DEGREE)
        return fail(err, DZ_EINVAL, "the degree of %s (%d) is outside -1 .. %d", name, dA, DZ_MAX_DEGREE);
    if (dA >= 0 && A == nullptr) return fail(err, DZ_EINVAL, "%s is a null pointer", name);
    bool reduced = true;
    for (int i = 0; i <= dA && reduced; i++) reduced = A[i] >= 0 && A[i] < p;
    // Coefficients already in 0 .. p - 1 are borrowed, not copied: P.c then points at the caller's
    // array, which must stay alive and unchanged while P is in use. Otherwise P.own holds the
    // residues.
    if (reduced) {
        P.c = A;
    } else {
        P.own.resize((size_t)dA + 1);
        for (int i = 0; i <= dA; i++) {
            int64_t r = A[i] % p;
            P.own[(size_t)i] = r < 0 ? r + p : r;
        }
        P.c = P.own.data();
    }
    // Reduction can clear the top coefficients, so the degree is taken afterwards: {1, 14} mod 7
    // becomes {1, 0}, of degree 0.
    P.d = trim_degree(P.c, dA);
    return DZ_OK;
}

int check_room(const void *out, int64_t n, int64_t need, const char *name, bool optional, dz_error *err) {
    // A null optional output skips the room test, but an optional output that is given must still
    // be large enough.
    if (out == nullptr) {
        if (optional) return DZ_OK;
        return fail(err, DZ_EINVAL, "the output %s is a null pointer", name);
    }
    if (n < need)
        return fail(err, DZ_EINVAL, "the output %s has room for %lld entries, the result needs %lld", name,
                    (long long)n, (long long)need);
    return DZ_OK;
}

void store(const int64_t *src, int d, int64_t *out, int *dout) {
    if (out)
        for (int i = 0; i <= d; i++) out[i] = src[i];
    if (dout) *dout = d;
}

int64_t unit_inverse(int64_t a, int64_t p) {
    // Extended Euclid on (a, p); 0 when gcd(a, p) != 1.
    int64_t r0 = p, r1 = a, s0 = 0, s1 = 1;
    // Each remainder stays congruent to its s times a mod p. For a = 3, p = 7 the remainders 7, 3,
    // 1 go with s = 0, 1, -2, and -2 + 7 = 5 is the inverse.
    while (r1 != 0) {
        int64_t q = r0 / r1, t = r0 - q * r1;
        r0 = r1;
        r1 = t;
        // q*s1 can exceed 64 bits, hence the wide type. Reducing keeps s between -p and p, so one
        // addition of p at the end is enough.
        __int128 s = (__int128)s0 - ((__int128)q * s1) % p;
        s0 = s1;
        s1 = (int64_t)(s % p);
    }
    if (r0 != 1) return 0;
    return s0 < 0 ? s0 + p : s0;
}

namespace {

// a^e mod n for any 64-bit n >= 2.
uint64_t pow_any(uint64_t a, uint64_t e, uint64_t n) {
    uint64_t r = 1 % n;
    a %= n;
    // Square and multiply over the bits of e, lowest first: 3^5 mod 7 multiplies in 3 and then 4,
    // giving 5.
    while (e) {
        if (e & 1) r = (uint64_t)((u128)r * a % n);
        a = (uint64_t)((u128)a * a % n);
        e >>= 1;
    }
    return r;
}

// One strong-probable-prime round of n (odd, > 3) to the base a.
bool strong_round(uint64_t n, uint64_t a) {
    a %= n;
    // A base that is a multiple of n tells nothing about n. Without this line the prime 73 would
    // be rejected, since it divides the base 28178.
    if (a == 0) return true;
    uint64_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        s++;
    }
    uint64_t x = pow_any(a, d, n);
    if (x == 1 || x == n - 1) return true;
    // Squares up to s - 1 times in search of n - 1. For n = 41 and a = 2, d = 5 and s = 3: x
    // starts at 32, and 32^2 = 1024 is 40 mod 41, so the round passes.
    for (int i = 1; i < s; i++) {
        x = (uint64_t)((u128)x * x % n);
        if (x == n - 1) return true;
    }
    return false;
}

} // namespace
} // namespace safe
} // namespace dz

extern "C" {

const char *dz_strerror(int code) {
    switch (code) {
    case DZ_OK: return "success";
    case DZ_EINVAL: return "invalid argument";
    case DZ_EZERODIV: return "division by zero";
    case DZ_ENOMEM: return "out of memory";
    case DZ_ENOTCOPRIME: return "the images are not pairwise coprime";
    case DZ_ENOTINVERTIBLE: return "not invertible";
    case DZ_ENOLIFT: return "the images do not lift to a factorisation";
    case DZ_EUNSUPPORTED: return "not supported";
    default: return "unknown error code";
    }
}

int dz_is_prime(int64_t p) {
    if (p < 2) return 0;
    static const uint64_t small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    for (uint64_t q : small) {
        // Equality comes before divisibility, or the small primes would count as composite. What
        // gets past the loop is odd and above 37, as strong_round needs.
        if ((uint64_t)p == q) return 1;
        if ((uint64_t)p % q == 0) return 0;
    }
    // These seven bases decide primality for every n < 2^64.
    static const uint64_t bases[] = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};
    for (uint64_t a : bases)
        if (!dz::safe::strong_round((uint64_t)p, a)) return 0;
    return 1;
}

int64_t dz_random(uint64_t *state, int64_t n) {
    // splitmix64: a fixed increment and a fixed mixing of the new state.
    uint64_t z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The state has already advanced here, so a call with n < 1 also uses up one step of the
    // sequence.
    if (n < 1) return 0;
    // The high half of the 128-bit product scales z to 0 .. n - 1: z = 2^63 with n = 10 gives 5.
    return (int64_t)((dz::u128)z * (uint64_t)n >> 64);
}

} // extern "C"
