// test_safe.cpp: the dz_ layer: univariate routines against the naive references on
// random inputs (unreduced coefficients included), roots against known answers, liftings
// against the problem generators, and every error path: its code, its message, and that
// nothing is printed and the process goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "dizida2.h"
#include "internal/fatal.h"
#include "poly/naive_poly.h"
#include "support/child.h"
#include "support/random.h"

namespace {

using naive::Poly;

const int64_t P62 = 4611686018427387847LL;

// A random polynomial of degree exactly d (empty for d < 0), entries in [0, p).
Poly random_poly(dztest::Rng &g, int d, int64_t p) {
    Poly A = g.vec(d + 1, p);
    // The top entry is drawn from 1..p-1, because a zero there would lower the degree; for p = 2
    // it can only be 1.
    if (d >= 0) A[(size_t)d] = 1 + g.below(p - 1);
    return A;
}

// A copy of A with entries moved by random multiples of p (some negative).
Poly unreduced(dztest::Rng &g, const Poly &A, int64_t p) {
    Poly B = A;
    for (auto &x : B) {
        // k is -1, 0 or 1. With p = 7, the entry 3 becomes -4, stays 3 or becomes 10.
        int64_t k = (int64_t)g.below(3) - 1;
        if (k < 0 && x > 0) x -= p;
        // The bound is tested before adding, since x + p could overflow. A modulus of INT64_MAX -
        // 24 lets only entries up to 24 be raised.
        if (k > 0 && x <= INT64_MAX - p) x += p;
    }
    return B;
}

// The buffers are larger than the results, so only the part given by the reported degree d is
// compared.
Poly out(const std::vector<int64_t> &C, int d) { return naive::take(C.data(), d); }

TEST(SafePoly, ProductsDivisionAndGcdsMatchTheNaiveRoutines) {
    dztest::Rng g(7);
    for (int64_t p : dztest::test_primes())
        for (int t = 0; t < 30; t++) {
            // Degrees start at -1, so zero polynomials take part as either operand. The largest
            // product has degree 38 + 28 = 66 and fits in the 80 words.
            const int da = (int)g.below(40) - 1, db = (int)g.below(30) - 1;
            Poly A = random_poly(g, da, p), B = random_poly(g, db, p);
            Poly uA = unreduced(g, A, p), uB = unreduced(g, B, p);
            dz_error e;
            std::vector<int64_t> C(80), Q(80), R(80), G(80), S(80), T(80);
            // -9 is no degree a routine could report, so an output left unwritten shows up.
            int dC = -9, dQ = -9, dR = -9, dG = -9, dS = -9, dT = -9;
            // The routine gets the unreduced copies and the reference the reduced ones; they are
            // congruent modulo p, so the answers must agree exactly.
            ASSERT_EQ(dz_mul(uA.data(), da, uB.data(), db, C.data(), 80, &dC, p, &e), DZ_OK) << e.message;
            EXPECT_EQ(out(C, dC), naive::mul(A, B, p));
            ASSERT_EQ(dz_gcd(uA.data(), da, uB.data(), db, G.data(), 80, &dG, p, &e), DZ_OK) << e.message;
            EXPECT_EQ(out(G, dG), naive::gcd(A, B, p));
            ASSERT_EQ(dz_xgcd(uA.data(), da, uB.data(), db, G.data(), 80, &dG, S.data(), 80, &dS, T.data(), 80,
                              &dT, p, &e), DZ_OK) << e.message;
            EXPECT_EQ(out(G, dG), naive::gcd(A, B, p));
            // Cofactors are not unique, so S and T are checked through S*A + T*B = G instead of
            // against a reference pair.
            EXPECT_EQ(naive::add(naive::mul(out(S, dS), A, p), naive::mul(out(T, dT), B, p), p), out(G, dG));
            // A zero divisor has no quotient to compare, so only the error code is checked and the
            // round ends here.
            if (db < 0) {
                EXPECT_EQ(dz_divrem(A.data(), da, B.data(), db, Q.data(), 80, &dQ, R.data(), 80, &dR, p, &e),
                          DZ_EZERODIV);
                continue;
            }
            ASSERT_EQ(dz_divrem(uA.data(), da, uB.data(), db, Q.data(), 80, &dQ, R.data(), 80, &dR, p, &e), DZ_OK)
                << e.message;
            Poly nq, nr;
            naive::divrem(A, B, nq, nr, p);
            EXPECT_EQ(out(Q, dQ), nq);
            EXPECT_EQ(out(R, dR), nr);
        }
}

TEST(SafePoly, InverseAndPowerModuloM) {
    dztest::Rng g(8);
    for (int64_t p : dztest::test_primes())
        for (int t = 0; t < 20; t++) {
            const int dm = 1 + (int)g.below(20), da = (int)g.below(30);
            Poly M = random_poly(g, dm, p), A = random_poly(g, da, p);
            std::vector<int64_t> S(40), Rr(40);
            int dS = -9, dR = -9;
            dz_error e;
            Poly Ared = naive::rem(A, M, p);
            int rc = dz_invmod(A.data(), da, M.data(), dm, S.data(), 40, &dS, p, &e);
            // A is invertible modulo M exactly when its remainder is nonzero and shares no
            // nonconstant factor with M. A may have a higher degree than M, hence the reduction
            // first.
            if (Ared.empty() || naive::deg(naive::gcd(Ared, M, p)) > 0) {
                EXPECT_EQ(rc, DZ_ENOTINVERTIBLE);
            } else {
                ASSERT_EQ(rc, DZ_OK) << e.message;
                EXPECT_EQ(naive::rem(naive::mul(out(S, dS), A, p), M, p), Poly{1});
            }
            const int64_t ex = g.below(50);
            ASSERT_EQ(dz_powmod(A.data(), da, ex, M.data(), dm, Rr.data(), 40, &dR, p, &e), DZ_OK) << e.message;
            // Exponent 0 must give 1 modulo M, which is where this plain repeated multiplication
            // starts; ex stays below 50 to keep it short.
            Poly want = naive::rem(Poly{1}, M, p);
            for (int64_t i = 0; i < ex; i++) want = naive::rem(naive::mul(want, A, p), M, p);
            EXPECT_EQ(out(Rr, dR), want) << "p=" << p << " e=" << ex;
        }
}

TEST(SafeRoots, KnownRootsForEveryModulusAndSeed) {
    dztest::Rng g(9);
    for (int64_t p : dztest::test_primes())
        for (int t = 0; t < 8; t++) {
            // There are only p distinct residues, so k is capped at p; without the cap the search
            // for distinct roots would never end for p = 2 and k = 3.
            const int k = (int)std::min<int64_t>(p, 1 + g.below(12));
            std::vector<int64_t> roots;
            while ((int)roots.size() < k) {
                int64_t r = g.below(p);
                if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
            }
            std::sort(roots.begin(), roots.end());
            Poly F{1 + g.below(p - 1)};
            // The factor is x - r with its constant term in [0, p); the final % p turns p into 0
            // when r = 0.
            for (int64_t r : roots) F = naive::mul(F, Poly{(p - r) % p, 1}, p);
            // The result is F^2 times one more x - roots[0]: each root becomes double and the
            // smallest triple. Roots 2 and 5 give degree 5.
            F = naive::mul(F, naive::mul(F, Poly{roots[0] == 0 ? 0 : p - roots[0], 1}, p), p); // repeated roots
            std::vector<int64_t> R((size_t)naive::deg(F) + 1);
            int nr = -1;
            dz_error e;
            for (uint64_t seed : {0ULL, 1ULL, 99ULL}) {
                ASSERT_EQ(dz_roots(F.data(), naive::deg(F), R.data(), (int64_t)R.size(), &nr, seed, p, &e), DZ_OK)
                    << e.message;
                // Roots must come back in ascending order and once each, whatever their
                // multiplicity and whichever seed was used: 2, 2, 2, 5, 5 is reported as 2, 5.
                EXPECT_EQ(std::vector<int64_t>(R.begin(), R.begin() + nr), roots) << "p=" << p;
            }
        }
}

TEST(SafeScalar, PrimalityAndTheCallerHeldGenerator) {
    for (int64_t p : dztest::test_primes()) EXPECT_EQ(dz_is_prime(p), 1) << p;
    // 561 = 3*11*17 is a Carmichael number, and the next two large values are strong pseudoprimes
    // to several small prime bases, so a weak test would accept them. The last is 2^63 - 1,
    // divisible by 7.
    for (int64_t c : {0LL, 1LL, 4LL, 561LL, 3215031751LL, 3825123056546413051LL, 9223372036854775807LL})
        EXPECT_EQ(dz_is_prime(c), 0) << c;
    uint64_t s1 = 5, s2 = 5;
    for (int i = 0; i < 100; i++) {
        // The two states start equal and are advanced in turn; a state shared behind the calls
        // would make the sequences differ.
        int64_t a = dz_random(&s1, 1000), b = dz_random(&s2, 1000);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(a >= 0 && a < 1000);
    }
}

// One error case: the call, the code it must give, a word its message must contain.
struct ErrorCase {
    const char *name;
    // A plain function pointer, so the lambdas cannot capture anything; their common inputs and
    // outputs therefore live at namespace scope. The record is a parameter so that each call can
    // also be made with a null one.
    int (*call)(dz_error *);
    int code;
    const char *word;
};

// one is the polynomial 1 + x, not the constant 1, when passed with degree 1; zero has a declared
// degree of 1 but no nonzero coefficient.
const int64_t one[] = {1, 1}, zero[] = {0, 0};
int64_t sink[64];
int dsink;

// Each row breaks one condition. In "small output" the product of two linear polynomials needs 3
// words and gets 2.
const ErrorCase error_cases[] = {
    {"p below 2", [](dz_error *e) { return dz_mul(one, 1, one, 1, sink, 64, &dsink, 1, e); }, DZ_EINVAL, "below 2"},
    {"p not prime", [](dz_error *e) { return dz_gcd(one, 1, one, 1, sink, 64, &dsink, 91, e); }, DZ_EINVAL, "prime"},
    {"negative degree", [](dz_error *e) { return dz_mul(one, -2, one, 1, sink, 64, &dsink, 7, e); }, DZ_EINVAL, "degree"},
    {"null input", [](dz_error *e) { return dz_mul(nullptr, 1, one, 1, sink, 64, &dsink, 7, e); }, DZ_EINVAL, "null"},
    {"small output", [](dz_error *e) { return dz_mul(one, 1, one, 1, sink, 2, &dsink, 7, e); }, DZ_EINVAL, "room"},
    {"division by zero", [](dz_error *e) { return dz_divrem(one, 1, zero, 1, sink, 64, &dsink, sink, 64, &dsink, 7, e); }, DZ_EZERODIV, "zero"},
    {"non-unit leading coefficient", [](dz_error *e) {
         // The divisor is 1 + 3x modulo 9, and 3 has no inverse there. The composite modulus
         // itself is not what this call reports, unlike 91 in the dz_gcd row.
         const int64_t B[] = {1, 3};
         return dz_divrem(one, 1, B, 1, sink, 64, &dsink, sink, 64, &dsink, 9, e); }, DZ_EZERODIV, "unit"},
    {"powmod by zero", [](dz_error *e) { return dz_powmod(one, 1, 3, zero, 0, sink, 64, &dsink, 7, e); }, DZ_EZERODIV, "zero"},
    {"negative exponent", [](dz_error *e) { return dz_powmod(one, 1, -1, one, 1, sink, 64, &dsink, 7, e); }, DZ_EINVAL, "negative"},
    {"not invertible", [](dz_error *e) {
         const int64_t M[] = {0, 1, 1}; // x*(x + 1), shares x + 1 with A
         return dz_invmod(one, 1, M, 2, sink, 64, &dsink, 7, e); }, DZ_ENOTINVERTIBLE, "gcd"},
    {"inverse modulo a constant", [](dz_error *e) { return dz_invmod(one, 1, one, 0, sink, 64, &dsink, 7, e); }, DZ_EINVAL, "degree"},
    {"inverse of zero", [](dz_error *e) { return dz_invmod(zero, 1, one, 1, sink, 64, &dsink, 7, e); }, DZ_ENOTINVERTIBLE, "zero"},
    {"roots of zero", [](dz_error *e) { return dz_roots(zero, 1, sink, 64, &dsink, 0, 7, e); }, DZ_EINVAL, "zero"},
    {"bivariate degrees", [](dz_error *e) { int a, b; return dz_mul_bivar(one, 1, -1, one, 1, 0, sink, 64, &a, &b, 7, e); }, DZ_EINVAL, "degrees"},
};

TEST(SafeErrors, EveryPathGivesItsCodeAndPrintsNothing) {
    for (const ErrorCase &c : error_cases) {
        dz_error e{};
        EXPECT_EQ(c.call(&e), c.code) << c.name;
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_NE(std::string(e.message).find(c.word), std::string::npos) << c.name << ": " << e.message;
        EXPECT_EQ(c.call(nullptr), c.code) << c.name << " without a record";
        // The child catches what the call writes, and a call that ended the process with a failure
        // would show in the exit status.
        auto r = dztest::run_in_child([&c] { c.call(nullptr); });
        EXPECT_TRUE(r.exited && r.status == 0) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    EXPECT_STREQ(dz_strerror(DZ_OK), "success");
    // Codes from 1 up to DZ_EUNSUPPORTED must each have a text of their own kind, so a new code in
    // that range needs one too.
    for (int code = 1; code <= DZ_EUNSUPPORTED; code++) EXPECT_STRNE(dz_strerror(code), "unknown error code");
    EXPECT_STREQ(dz_strerror(-3), "unknown error code");
}

TEST(SafeErrors, TheTrapTurnsAFatalStopIntoAnException) {
    bool caught = false;
    try {
        // The trap lasts for the try block only: unwinding destroys it, so the child started
        // further down runs without one.
        dz::FatalTrap trap;
        dz::fatal("out of memory");
    } catch (const dz::FatalStop &s) {
        caught = std::string(s.line) == "out of memory";
    }
    EXPECT_TRUE(caught);
    // Without a trap the stop is the old one: the line and exit status 1.
    auto r = dztest::run_in_child([] { poldiv64s(sink, one, 1, -1, 7); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "division by zero\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Limits the address space to what is mapped now plus `extra` bytes.
void limit_address_space(long extra) {
    // The first field of statm is the total mapped size in pages, hence the multiplication by the
    // page size below.
    long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    // Leaving with status 4 prints nothing, so the caller's comparison of the output fails instead
    // of the test running without a limit.
    if (f == nullptr || fscanf(f, "%ld", &pages) != 1) _exit(4);
    fclose(f);
    const rlim_t cap = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + (rlim_t)extra;
    struct rlimit lim = {cap, cap};
    // The limit holds for the whole process and the hard limit is lowered as well, so this belongs
    // in a child process.
    setrlimit(RLIMIT_AS, &lim);
}

TEST(SafeErrors, MemoryExhaustionIsAnErrorCode) {
    // Both failures in one child: the layer's own copy (dz_gcd) and an allocation inside the
    // core (the scratch of the product), with the inputs and the output allocated before.
    auto r = dztest::run_in_child([] {
        // With d = 2^22 each input takes about 32 MiB and the output about 64 MiB, so the 8 MiB
        // left by the limit cannot hold even one more copy of an input.
        const int d = 1 << 22;
        std::vector<int64_t> A((size_t)d + 1, 3), B((size_t)d + 1, 5), C((size_t)2 * d + 1, 1);
        int dc = 0;
        dz_error e1, e2;
        // The limit comes after the vectors are allocated; set earlier, it would make their own
        // construction fail.
        limit_address_space(8 << 20);
        int r1 = dz_gcd(A.data(), d, B.data(), d, C.data(), 2 * d + 1, &dc, 7, &e1);
        int r2 = dz_mul(A.data(), d, B.data(), d, C.data(), 2 * d + 1, &dc, 7, &e2);
        printf("%d %d %s", r1, r2, e2.message);
    });
    EXPECT_TRUE(r.exited);
    // Both calls must return code 3, and reaching the printf at all shows that the process
    // survived both failures.
    EXPECT_EQ(r.out, "3 3 out of memory");
}
#endif

} // namespace
