// test_roots.cpp: powers modulo a polynomial, the random splitter and the root finder:
// the printed lines, the order of the roots, and the set of roots of random products of
// linear factors against a plain model (and FLINT where installed).
#include <gtest/gtest.h>

#include <pthread.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dizida2.h"
#include "internal/kernels.h"
#include "poly/itch.h"
#include "support/child.h"
#include "support/random.h"
#include "support/modarith.h"

#ifdef DZ_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif

namespace {

using Poly = std::vector<int64_t>;

// P63 is 2^63 - 25, so the sum of two residues can pass the int64_t range; the plain models below
// add with addm, not with +.
const int64_t P7 = 7, P101 = 101, P31 = 2147483647LL, P63 = 9223372036854775783LL;
const uint64_t MULT = dz::kGeneratorMult;

using dztest::mulm;
using dztest::addm;


// Plain schoolbook product, one reduction per term.
Poly mul_plain(const Poly &a, const Poly &b, int64_t p) {
    // Both factors need at least one coefficient: two empty vectors would wrap the size_t length.
    // High zeros are not trimmed, so callers that need the degree use deg().
    Poly c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) c[i + j] = addm(c[i + j], mulm(a[i], b[j], p), p);
    return c;
}

// Plain remainder of a by a monic-or-not b.
Poly rem_plain(Poly a, const Poly &b, int64_t p) {
    // Long division from the top: step k subtracts q * b * x^(k - db), which cancels a[k]. The
    // last entry of b must be non-zero, since it is inverted. When a is shorter than b the loop
    // does not run and the resize pads a with zeros.
    int db = (int)b.size() - 1;
    int64_t inv = modinv64s(b[db], p);
    for (int k = (int)a.size() - 1; k >= db; k--) {
        int64_t q = mulm(a[k], inv, p);
        // The extra % p turns p - 0 = p back into 0, so addm gets a proper residue when the
        // product is zero.
        for (int j = 0; j <= db; j++) a[k - db + j] = addm(a[k - db + j], (p - mulm(q, b[j], p)) % p, p);
    }
    // The remainder takes db entries, high zeros included. A constant divisor would give an empty
    // vector, so one zero entry stands for the zero remainder.
    a.resize(db > 0 ? db : 1);
    if (db == 0) a[0] = 0;
    return a;
}

// Gives -1 for the zero polynomial, the same convention as the degrees returned by polpowmod64s.
int deg(const Poly &a) {
    int d = (int)a.size() - 1;
    while (d >= 0 && a[d] == 0) d--;
    return d;
}

// Replaces the numbers of the timing lines by T after checking their "%10lu" shape: every
// "time = " or "time=" followed by spaces, digits and " ms".
std::string mask_times(const std::string &out) {
    std::string res;
    // Everything before last is already in res; the text from last to i is still pending and is
    // copied at the next masked field or at the end.
    size_t last = 0, i = 0;
    while (i < out.size()) {
        size_t head = 0;
        for (const char *h : {"time = ", "time="})
            if (out.compare(i, strlen(h), h) == 0) {
                head = strlen(h);
                break;
            }
        size_t j = i + head, k = j;
        // The field runs from j to k, padding and digits together, so k - j is its printed width;
        // d marks the first digit, and k == d means there was none.
        if (head != 0) {
            while (k < out.size() && out[k] == ' ') k++;
            size_t d = k;
            while (k < out.size() && out[k] >= '0' && out[k] <= '9') k++;
            // A heading without a number and " ms" after it is not a timing field and stays in the
            // text as it is.
            if (k == d || out.compare(k, 3, " ms") != 0) head = 0;
        }
        if (head == 0) {
            i++;
            continue;
        }
        EXPECT_GE(k - j, 10u) << "a timing field narrower than %10lu: " << out.substr(i, k + 3 - i);
        res += out.substr(last, i - last) + out.substr(i, head) + "T ms";
        // Skips the three characters of " ms" as well: "time=" with a padded 5 and " ms" becomes
        // "time=T ms", and the scan goes on right after it.
        last = i = k + 3;
    }
    return res + out.substr(last);
}

struct RootsRun {
    std::string lines; // output with timing numbers masked
    // Stays -1 if the child never reached its final printf, which tells a failed run from one that
    // found no roots.
    int count = -1;
    Poly roots;
};

// Runs polroots64s in a child (it prints and resets the generator) and brings back the
// lines, the count and the roots.
RootsRun run_roots(const Poly &f, int64_t p) {
    int dF = (int)f.size() - 1;
    std::string out = dztest::capture_stdout([&] {
        Poly F = f;
        // At least one entry, so that a constant polynomial still hands over a real buffer.
        Poly R((size_t)std::max(dF, 1));
        Poly W((size_t)dz::roots_itch(dF));
        int k = polroots64s(F.data(), dF, R.data(), W.data(), p);
        // The results travel back as text, since the child's memory is lost. The '@' separates
        // them from the library's own lines, and the reader stops after count numbers, so the
        // generator state behind them is ignored.
        printf("@%d", k);
        for (int i = 0; i < k; i++) printf(" %lld", (long long)R[i]);
        printf(" seed=%llu mult=%llu\n", (unsigned long long)seed, (unsigned long long)mult);
    });
    RootsRun r;
    size_t at = out.rfind('@');
    if (at == std::string::npos) return r;
    r.lines = mask_times(out.substr(0, at));
    std::istringstream is(out.substr(at + 1));
    is >> r.count;
    for (int i = 0; i < r.count; i++) {
        long long v;
        is >> v;
        r.roots.push_back(v);
    }
    return r;
}

// ---- the printed lines and the order of the roots on small cases --------------------------

struct SmallCase {
    const char *name;
    int64_t p;
    // Coefficients from the constant term up: {6, 0, 1} is x^2 - 1 modulo 7.
    Poly f;
    std::vector<int64_t> roots; // in order
    const char *lines;
};

// The power line shows just the degree of x^(p-1) mod f, which does not tell whether roots exist.
// For x^2 + 1 modulo 7, x^6 = (-1)^3 = -1 is a constant like the 1 of x^2 - 1, but subtracting 1
// leaves -2, which has no factor in common with f. A power of x is taken out first, which gives
// the second deg(f) line and puts root 0 at the front; degree -1 is a zero remainder.
const SmallCase kSmall[] = {
    {"x^2-1 mod 7", 7, {6, 0, 1}, {6, 1},
     "roots: deg(f)=2\n"
     "Roots: powmod: x^(p-1) mod f = x^0 + ... time = T ms\n"
     "Roots: def(f)=2  #roots=2\n"
     "Roots: split time=T ms\n"},
    {"x^2+1 mod 7", 7, {1, 0, 1}, {},
     "roots: deg(f)=2\n"
     "Roots: powmod: x^(p-1) mod f = x^0 + ... time = T ms\n"
     "Roots: def(f)=2  #roots=0\n"},
    {"x^3-x mod 7", 7, {0, 6, 0, 1}, {0, 6, 1},
     "roots: deg(f)=3\n"
     "roots: deg(f)=2\n"
     "Roots: powmod: x^(p-1) mod f = x^0 + ... time = T ms\n"
     "Roots: def(f)=2  #roots=2\n"
     "Roots: split time=T ms\n"},
    {"5x^2 mod 7", 7, {0, 0, 5}, {0},
     "roots: deg(f)=2\n"
     "roots: deg(f)=0\n"
     "Roots: powmod: x^(p-1) mod f = x^-1 + ... time = T ms\n"
     "Roots: def(f)=0  #roots=0\n"},
    {"(x-1)^2(x-2) mod 7", 7, {5, 5, 3, 1}, {1, 2},
     "roots: deg(f)=3\n"
     "Roots: powmod: x^(p-1) mod f = x^2 + ... time = T ms\n"
     "Roots: def(f)=3  #roots=2\n"
     "Roots: split time=T ms\n"},
    {"x-3 mod 7", 7, {4, 1}, {3},
     "roots: deg(f)=1\n"
     "Roots: powmod: x^(p-1) mod f = x^0 + ... time = T ms\n"
     "Roots: def(f)=1  #roots=1\n"
     "Roots: split time=T ms\n"},
    {"constant 3 mod 7", 7, {3}, {},
     "roots: deg(f)=0\n"
     "Roots: powmod: x^(p-1) mod f = x^-1 + ... time = T ms\n"
     "Roots: def(f)=0  #roots=0\n"},
    {"x+1 mod 2", 2, {1, 1}, {1},
     "roots: deg(f)=1\n"
     "Roots: powmod: x^(p-1) mod f = x^0 + ... time = T ms\n"
     "Roots: def(f)=1  #roots=1\n"
     "Roots: split time=T ms\n"},
};

TEST(Roots, SmallCasesLinesAndOrder) {
    for (const SmallCase &c : kSmall) {
        SCOPED_TRACE(c.name);
        RootsRun r = run_roots(c.f, c.p);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.count, (int)c.roots.size());
        EXPECT_EQ(r.roots, c.roots);
    }
}

TEST(Roots, GeneratorStateAfterwards) {
    // A linear factor needs no draw: the generator is left as just set.
    std::string out = dztest::capture_stdout([] {
        // Values that differ from the expected 1 and MULT, so that a missing reset shows.
        seed = 77;
        mult = 3;
        Poly F = {4, 1}, R(1), W((size_t)dz::roots_itch(1));
        polroots64s(F.data(), 1, R.data(), W.data(), 7);
        printf("@%llu %llu\n", (unsigned long long)seed, (unsigned long long)mult);
    });
    EXPECT_NE(out.find("@1 " + std::to_string(MULT) + "\n"), std::string::npos) << out;
    // No roots: the generator is not touched at all.
    out = dztest::capture_stdout([] {
        seed = 77;
        mult = 3;
        Poly F = {1, 0, 1}, R(2), W((size_t)dz::roots_itch(2));
        polroots64s(F.data(), 2, R.data(), W.data(), 7);
        printf("@%llu %llu\n", (unsigned long long)seed, (unsigned long long)mult);
    });
    EXPECT_NE(out.find("@77 3\n"), std::string::npos) << out;
}

TEST(Roots, ZeroPolynomialIsFatal) {
    dztest::ChildResult r = dztest::run_in_child([] {
        // The zero polynomial is passed as degree -1, and roots_itch is asked for its workspace
        // with that degree too.
        int64_t F[1] = {0}, R[1];
        std::vector<int64_t> W((size_t)dz::roots_itch(-1));
        polroots64s(F, -1, R, W.data(), 7);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    // The degree line must come out before the error, so the order of the output is checked along
    // with the exit status.
    EXPECT_EQ(r.out, "roots: deg(f)=-1\ndivision by zero\n");
}

// ---- polpowmod64s -------------------------------------------------------------------------

TEST(PowMod, EdgeExponents) {
    const int64_t p = 101;
    Poly F = {3, 0, 7, 1}; // degree 3
    // n = 0: R = 1, A untouched even when dA >= dF.
    Poly A = {1, 2, 3, 4, 5}, R(3, -7), W((size_t)dz::powmod_itch(3));
    // The power zero is the constant 1, of degree 0, though A has degree 4 and would need reducing
    // for any other exponent.
    EXPECT_EQ(polpowmod64s(A.data(), 0, F.data(), 4, 3, R.data(), W.data(), p), 0);
    EXPECT_EQ(R[0], 1);
    EXPECT_EQ(A, Poly({1, 2, 3, 4, 5}));
    // n = 1 and n = -1: A mod F, and A itself holds it afterwards.
    Poly want = rem_plain({1, 2, 3, 4, 5}, F, p);
    // Exponents below zero are expected to act like 1. Worked through: the quotient terms are 5
    // and then 4 - 35 = 70 modulo 101, which leaves {94, 88, 18}.
    for (int64_t n : {1, -1, -5}) {
        // Refilled on each pass because the call leaves the remainder in A.
        A = {1, 2, 3, 4, 5};
        int d = polpowmod64s(A.data(), n, F.data(), 4, 3, R.data(), W.data(), p);
        // An assertion that stops the test: the loops below index R and want up to d.
        ASSERT_EQ(d, deg(want));
        for (int i = 0; i <= d; i++) EXPECT_EQ(R[i], want[i]);
        for (int i = 0; i <= d; i++) EXPECT_EQ(A[i], want[i]);
    }
}

TEST(PowMod, AgainstRepeatedMultiplication) {
    dztest::Rng rng(7);
    // The moduli include the primes 2^31 - 1 and 2^31 + 11, one on each side of 2^31.
    for (int64_t p : {P7, P101, P31, (int64_t)2147483659LL, P63}) {
        for (int dF : {1, 2, 5, 17, 40}) {
            Poly F = rng.poly(dF, p);
            int dA = (int)rng.below(dF + 3) - 1; // -1 .. dF + 1
            // The zero base, dA = -1, still gets one entry, so that A.data() points at real
            // storage.
            Poly A = dA >= 0 ? rng.poly(dA, p) : Poly(1, 0);
            Poly a0 = rem_plain(dA >= 0 ? A : Poly{0}, F, p);
            // The exponents mix bit patterns: 63 is all ones, 1000 is 1111101000 in binary. They
            // stay small because the model does n full multiplications.
            for (int64_t n : {2LL, 3LL, 10LL, 63LL, 1000LL}) {
                // Plain model: multiply n times, reducing each time.
                Poly m = {1};
                for (int64_t i = 0; i < n; i++) m = rem_plain(mul_plain(m, a0, p), F, p);
                // A fresh copy for each n, since the call may reduce its base in place.
                Poly Ac = A, R((size_t)std::max(dF, 1)), W((size_t)dz::powmod_itch(dF));
                int d = polpowmod64s(Ac.data(), n, F.data(), dA, dF, R.data(), W.data(), p);
                ASSERT_EQ(d, deg(m)) << "p=" << p << " dF=" << dF << " n=" << n;
                for (int i = 0; i <= d; i++) ASSERT_EQ(R[i], m[i]);
            }
        }
    }
}

// ---- polsplit64s against the splitting written out recursively -------------------------

// The splitter as a plain recursion: draw, power, gcd, divide, cofactor first, gcd last.
void split_model(int64_t *F, int d, int64_t *R, int64_t *W, int64_t p) {
    // F must be monic with d distinct non-zero roots; it is destroyed. A linear factor x + F[0]
    // has the root p - F[0], which is a proper residue just because F[0] is not 0.
    if (d == 1) {
        R[0] = p - F[0];
        return;
    }
    int g;
    for (;;) {
        // G is x + a for a random a. Its power (p - 1)/2 is 1, -1 or 0 at each root of F, so after
        // adding 1 the gcd collects the roots where it was -1. With roots 1 and 6 modulo 7 and a =
        // 2: 3^3 = -1 and 8^3 = 1, so the gcd is x - 1 and the cofactor x - 6.
        int64_t G[2] = {rand64s(p), 1};
        int r = polpowmod64s(G, (p - 1) / 2, F, 1, d, W, W + d, p);
        // A constant power has the same value at all the roots and separates nothing, so another a
        // is drawn.
        if (r == 0) continue;
        W[0] = add64s(W[0], 1, p);
        polcopy64s(F, d, W + d);
        g = polgcd64s(W, W + d, r, d, p);
        // Here 0 < g < d: the gcd divides a non-zero polynomial of degree r, and r < d. Both parts
        // are therefore smaller and the recursion ends.
        if (g > 0) break;
    }
    poldiv64s(F, W, d, g, p);
    // After the division the quotient lies in F[g..d]. The low g coefficients of the gcd go into
    // F[0..g-1] now, because the first recursive call uses W as scratch.
    polcopy64s(W, g - 1, F);
    split_model(F + g, d - g, R, W, p);
    // Puts back the gcd's leading 1. That slot held the constant term of the cofactor, so this
    // must wait until the cofactor is split.
    F[g] = 1;
    split_model(F, g, R + d - g, W, p);
}

// The monic product of x - r over the given roots.
Poly from_roots(const std::vector<int64_t> &rs, int64_t p) {
    Poly f = {1};
    // The % p maps p - 0 back to 0, so a root 0 is allowed; no roots at all give the constant 1.
    for (int64_t r : rs) f = mul_plain(f, {(p - r) % p, 1}, p);
    return f;
}

// Needs k <= p - 1, the number of non-zero residues; with a larger k the loop would never end.
std::vector<int64_t> distinct_nonzero(dztest::Rng &rng, int k, int64_t p) {
    std::set<int64_t> s;
    while ((int)s.size() < k) s.insert(1 + rng.below(p - 1));
    std::vector<int64_t> v(s.begin(), s.end());
    std::shuffle(v.begin(), v.end(), rng.g);
    return v;
}

TEST(Split, SameDrawsAndOrderAsTheRecursion) {
    dztest::Rng rng(11);
    for (int64_t p : {P7, P101, P31, P63}) {
        for (int d : {1, 2, 3, 6, 20, 57, 120}) {
            // Modulo 7 this skips the sizes 20, 57 and 120, for which there are not enough
            // distinct roots; d = 6 uses all of them.
            if (d > p - 1) continue;
            Poly f = from_roots(distinct_nonzero(rng, d, p), p);
            Poly F1 = f, F2 = f, R1((size_t)d), R2((size_t)d), W1((size_t)dz::split_itch(d)), W2(W1.size());
            seed = 12345;
            mult = MULT;
            polsplit64s(F1.data(), d, R1.data(), W1.data(), p);
            uint64_t s1 = seed;
            // Same starting state as for polsplit64s, so the model draws the same sequence; equal
            // seeds at the end then stand for an equal number of draws.
            seed = 12345;
            split_model(F2.data(), d, R2.data(), W2.data(), p);
            EXPECT_EQ(R1, R2) << "p=" << p << " d=" << d;
            EXPECT_EQ(s1, seed) << "a different number of draws, p=" << p << " d=" << d;
        }
    }
}

// Thousands of roots, split on a thread with a small stack.
void *split_big(void *arg) {
    int *ok = (int *)arg;
    const int64_t p = 65537;
    const int d = 3000;
    dztest::Rng rng(5);
    std::vector<int64_t> rs = distinct_nonzero(rng, d, p);
    // The polynomial, roots and workspace live on the heap, so the small stack has to hold just
    // the frames of the calls.
    Poly F = from_roots(rs, p), R((size_t)d), W((size_t)dz::split_itch(d));
    seed = 1;
    mult = MULT;
    polsplit64s(F.data(), d, R.data(), W.data(), p);
    std::sort(rs.begin(), rs.end());
    // The order of the roots depends on the draws, so both lists are sorted before comparing.
    std::sort(R.begin(), R.end());
    *ok = (R == rs);
    return nullptr;
}

TEST(Split, ThousandsOfRootsOnASmallStack) {
    pthread_attr_t at;
    pthread_attr_init(&at);
    pthread_attr_setstacksize(&at, 256 * 1024);
    pthread_t th;
    int ok = 0;
    ASSERT_EQ(pthread_create(&th, &at, split_big, &ok), 0);
    // The join must come before ok is read: the thread writes it through the pointer.
    pthread_join(th, nullptr);
    pthread_attr_destroy(&at);
    EXPECT_TRUE(ok);
}

// ---- polroots64s on random products ----------------------------------------------------

struct Built {
    Poly f;
    std::vector<int64_t> roots; // distinct, as a set
};

// Random products: distinct linear factors, optionally with multiplicities, a power of x,
// and a factor without roots (irreducible quadratics x^2 - c, c a non-square), scaled by a
// random non-zero constant.
Built build(dztest::Rng &rng, int64_t p, int k, bool repeated, int zero_mult, int quadratics) {
    Built b;
    // Clipped to the p - 1 non-zero residues: modulo 7 a request for 200 roots gives 6.
    b.roots = distinct_nonzero(rng, std::min<int64_t>(k, p - 1), p);
    std::vector<int64_t> all = b.roots;
    // Adds zero to two further copies of each root, for multiplicities 1 to 3; b.roots keeps one
    // of each.
    if (repeated)
        for (int64_t r : b.roots)
            for (int e = (int)rng.below(3); e > 0; e--) all.push_back(r);
    std::shuffle(all.begin(), all.end(), rng.g);
    b.f = from_roots(all, p);
    for (int q = 0; q < quadratics; q++) {
        // Euler's criterion for an odd p: c is a non-square when c^((p-1)/2) = p - 1. Modulo 7,
        // 3^3 = 27 = 6 accepts 3, while 2^3 = 1 rejects 2 = 3^2.
        int64_t c;
        do c = 1 + rng.below(p - 1);
        while (powmod64s(c, (p - 1) / 2, p) != p - 1);
        b.f = mul_plain(b.f, {p - c, 0, 1}, p);
    }
    if (zero_mult > 0) {
        // Zeros put in below the constant term multiply by x^zero_mult; the root 0 is listed once
        // whatever the power.
        b.f.insert(b.f.begin(), (size_t)zero_mult, 0);
        b.roots.push_back(0);
    }
    int64_t lc = 1 + rng.below(p - 1);
    for (auto &x : b.f) x = mulm(x, lc, p);
    return b;
}

TEST(Roots, RandomProductsAllPrimes) {
    dztest::Rng rng(2024);
    struct Shape {
        int k;
        bool repeated;
        int zero_mult, quadratics;
    };
    const Shape shapes[] = {{1, false, 0, 0},  {5, false, 0, 0},  {40, false, 0, 3},
                            {30, true, 0, 0},  {25, false, 60, 0}, {200, false, 0, 0},
                            {120, true, 7, 4}, {300, false, 1, 2}};
    for (int64_t p : {P7, P101, P31, P63}) {
        for (const Shape &sh : shapes) {
            Built b = build(rng, p, sh.k, sh.repeated, sh.zero_mult, sh.quadratics);
            RootsRun r = run_roots(b.f, p);
            // Sorted vectors rather than sets are compared, so a root reported twice fails the
            // test.
            std::vector<int64_t> got = r.roots, want = b.roots;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "p=" << p << " k=" << sh.k;
            if (sh.zero_mult > 0 && !r.roots.empty()) {
                EXPECT_EQ(r.roots[0], 0);
            }
        }
    }
}

TEST(Roots, TwoCallsSameOrder) {
    dztest::Rng rng(99);
    Built b = build(rng, P63, 60, true, 3, 2);
    RootsRun r1 = run_roots(b.f, P63), r2 = run_roots(b.f, P63);
    // 60 distinct non-zero roots and the root 0 from the factor x^3; the repeats and the two
    // quadratics add none.
    EXPECT_EQ(r1.count, 61);
    EXPECT_EQ(r1.roots, r2.roots);
    EXPECT_EQ(r1.lines, r2.lines);
}

#ifdef DZ_HAVE_FLINT
TEST(Roots, AgainstFlint) {
    dztest::Rng rng(31337);
    for (int64_t p : {P7, P101, P31, P63}) {
        for (int t = 0; t < 6; t++) {
            // Random polynomials (few roots) and random products (many).
            Poly f;
            if (t < 3) {
                f = rng.poly(1 + (int)rng.below(120), p);
            } else {
                // t = 4 has repeated roots, t = 5 a factor x^4, and t is also the number of
                // quadratics without roots.
                f = build(rng, p, 10 + (int)rng.below(150), t == 4, t == 5 ? 4 : 0, t).f;
            }
            int dF = (int)f.size() - 1;
            nmod_poly_t g;
            nmod_poly_init(g, (mp_limb_t)p);
            for (int i = 0; i <= dF; i++) nmod_poly_set_coeff_ui(g, i, (mp_limb_t)f[i]);
            nmod_poly_factor_t fac;
            nmod_poly_factor_init(fac);
            nmod_poly_roots(fac, g, 0);
            // With the last argument 0 FLINT lists each root once, as a monic factor x - r. Its
            // constant term is -r, so the root is p minus that, with % p for the root 0.
            std::vector<int64_t> want;
            for (slong i = 0; i < fac->num; i++)
                want.push_back((int64_t)((p - (int64_t)nmod_poly_get_coeff_ui(fac->p + i, 0)) % p));
            nmod_poly_factor_clear(fac);
            nmod_poly_clear(g);

            RootsRun r = run_roots(f, p);
            std::vector<int64_t> got = r.roots;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "p=" << p << " dF=" << dF;
        }
    }
}
#endif

} // namespace
