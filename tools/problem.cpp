// problem.cpp: residues, small dense polynomial routines, the checks of a lifting problem,
// the verification of lifted factors and the print syntaxes, all independent of the library
// (the estimate of the fast verification's work comes from verify.h).
#include "problem.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "verify.h"

namespace dzlift {

// ---------------------------------------------------------------- residues

int64_t mulmod(int64_t a, int64_t b, int64_t p) {
    // The unsigned 128-bit intermediate holds the product of two residues below 2^63 in full,
    // where a 64-bit one would overflow. The remainder is below p, so the cast back to a signed
    // word keeps its value.
    return (int64_t)((unsigned __int128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}

// Both operands must already be reduced: their sum is then below 2p, so one subtraction is enough.
// With p = 7, 5 + 4 = 9 gives 2.
int64_t addmod(int64_t a, int64_t b, int64_t p) {
    // Added as unsigned words because two residues near 2^63 overflow int64_t, while their sum
    // still fits in 64 unsigned bits.
    uint64_t s = (uint64_t)a + (uint64_t)b;
    return (int64_t)(s >= (uint64_t)p ? s - (uint64_t)p : s);
}

// Takes reduced operands. When a < b, p is added before b is taken away, in unsigned words since a
// + p can pass 2^63: with p = 7, 2 - 5 becomes 2 + 7 - 5 = 4.
int64_t submod(int64_t a, int64_t b, int64_t p) { return a >= b ? a - b : (int64_t)((uint64_t)a + (uint64_t)p - (uint64_t)b); }

// Binary powering from the lowest bit of e: a runs through the squares and r collects those whose
// bit is set. For e = 5 (binary 101) r becomes a, then a * a^4. An exponent of 0 gives 1 % p.
int64_t powmod(int64_t a, uint64_t e, int64_t p) {
    int64_t r = 1 % p;
    a %= p;
    while (e) {
        if (e & 1) r = mulmod(r, a, p);
        a = mulmod(a, a, p);
        e >>= 1;
    }
    return r;
}

// By Fermat's little theorem a^(p-2) * a = 1 for a prime p and a non-zero a. For p = 2 the
// exponent is 0 and the result is 1, the inverse of 1. A zero argument is not detected, so callers
// pass leading coefficients of trimmed polynomials.
int64_t invmod(int64_t a, int64_t p) { return powmod(a, (uint64_t)p - 2, p); }

// Trial division by twelve small primes, then a Miller-Rabin test with the same primes as bases.
// These bases are known to leave no composite undetected in the whole 64-bit range, so the answer
// is not probabilistic.
bool is_prime(uint64_t n) {
    if (n < 2) return false;
    static const uint64_t small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    for (uint64_t q : small) {
        if (n == q) return true;
        if (n % q == 0) return false;
    }
    // Here n is odd and not divisible by any of the bases. n - 1 is split as d * 2^s with d odd:
    // for n = 41, 40 = 5 * 2^3.
    uint64_t d = n - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        ++s;
    }
    auto mul = [n](uint64_t a, uint64_t b) { return (uint64_t)((unsigned __int128)a * b % n); };
    for (uint64_t a : small) {
        // Computes x = a^d mod n with the 64-bit modulus n, which mulmod's signed arguments could
        // not carry.
        uint64_t x = 1, b = a % n, e = d;
        while (e) {
            if (e & 1) x = mul(x, b);
            b = mul(b, b);
            e >>= 1;
        }
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        // Squares x up to s - 1 times, looking for -1. A prime n must reach it unless a^d was
        // already 1 or -1. For n = 41 and a = 2, x = 32 and its square is 40 = n - 1, so this base
        // raises no objection.
        for (int r = 1; r < s; ++r) {
            x = mul(x, x);
            if (x == n - 1) {
                composite = false;
                break;
            }
        }
        if (composite) return false;
    }
    return true;
}

// ---------------------------------------------------------------- polynomials in x

int deg(const Poly &f) { return (int)f.size() - 1; }

// The zero polynomial ends up as an empty vector, whose deg is -1. Code that reads back() as the
// leading coefficient depends on this form.
void trim(Poly &f) {
    while (!f.empty() && f.back() == 0) f.pop_back();
}

// The vector has deg f + deg g + 1 coefficients. Zero coefficients of f are skipped, which saves a
// pass over g for each.
Poly polymul(const Poly &f, const Poly &g, int64_t p) {
    if (f.empty() || g.empty()) return Poly();
    Poly h(f.size() + g.size() - 1, 0);
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == 0) continue;
        for (size_t j = 0; j < g.size(); ++j) h[i + j] = addmod(h[i + j], mulmod(f[i], g[j], p), p);
    }
    trim(h);
    return h;
}

namespace {

// f mod g, g non-zero, inv the inverse of its leading coefficient.
void polyrem(Poly &f, const Poly &g, int64_t inv, int64_t p) {
    // Each round clears the coefficient of x^k by subtracting q * x^(k-dg) * g. With p = 5, x^2 +
    // 1 modulo x + 2 first becomes 3x + 1 and then 0. If f has the smaller degree, no round runs
    // and f stays as it is.
    int dg = deg(g);
    for (int k = deg(f); k >= dg; --k) {
        int64_t q = mulmod(f[(size_t)k], inv, p);
        if (q != 0)
            for (int i = 0; i <= dg; ++i)
                f[(size_t)(k - dg + i)] = submod(f[(size_t)(k - dg + i)], mulmod(q, g[(size_t)i], p), p);
    }
    // Coefficients from x^dg upwards are now zero and are cut off; the minimum keeps a shorter f
    // from being lengthened. A constant g leaves the zero polynomial.
    f.resize((size_t)std::min<int>(deg(f) + 1, dg));
    trim(f);
}

} // namespace

// Euclid's algorithm on copies of the arguments. If f has the smaller degree, the first round
// merely swaps the two; after that the degree of g falls at every step, so the loop ends.
Poly polygcd(Poly f, Poly g, int64_t p) {
    trim(f);
    trim(g);
    while (!g.empty()) {
        polyrem(f, g, invmod(g.back(), p), p);
        std::swap(f, g);
    }
    // Scaling to leading coefficient 1 makes the result unique, so coprime inputs give exactly the
    // constant 1, of degree 0. That is what check_problem tests for.
    if (!f.empty()) {
        int64_t inv = invmod(f.back(), p);
        for (int64_t &c : f) c = mulmod(c, inv, p);
    }
    return f;
}

// ---------------------------------------------------------------- polynomials in x and y

Bivar bivar_mul(const Bivar &f, const Bivar &g, int64_t p) {
    Bivar h;
    if (f.zero() || g.zero()) return h;
    h.dx = f.dx + g.dx;
    h.dy = f.dy + g.dy;
    h.c.assign((size_t)(h.dx + 1) * (size_t)(h.dy + 1), 0);
    for (int j1 = 0; j1 <= f.dy; ++j1)
        for (int i1 = 0; i1 <= f.dx; ++i1) {
            int64_t a = f.at(i1, j1);
            if (a == 0) continue;
            for (int j2 = 0; j2 <= g.dy; ++j2) {
                // Rows hold powers of y and are h.dx + 1 words long. Starting the row at offset i1
                // lets index i2 address x^(i1+i2): with h.dx = 3, i1 = 1 and j1 + j2 = 2 it starts
                // at word 2*4 + 1 = 9.
                int64_t *row = &h.c[(size_t)(j1 + j2) * (size_t)(h.dx + 1) + (size_t)i1];
                const int64_t *grow = &g.c[(size_t)j2 * (size_t)(g.dx + 1)];
                for (int i2 = 0; i2 <= g.dx; ++i2)
                    if (grow[i2] != 0) row[i2] = addmod(row[i2], mulmod(a, grow[i2], p), p);
            }
        }
    trim(h);
    return h;
}

// Horner's rule in y, run separately for each power of x.
Poly eval_y(const Bivar &b, int64_t alpha, int64_t p) {
    Poly f;
    if (b.zero()) return f;
    f.assign((size_t)b.dx + 1, 0);
    for (int i = 0; i <= b.dx; ++i) {
        int64_t v = 0;
        for (int j = b.dy; j >= 0; --j) v = addmod(mulmod(v, alpha, p), b.at(i, j), p);
        f[(size_t)i] = v;
    }
    // The leading coefficient in x may vanish at alpha, so the degree of the result can be below
    // b.dx.
    trim(f);
    return f;
}

// An index outside 0..b.dx gives the zero polynomial, so callers need no range test.
Poly column(const Bivar &b, int i) {
    Poly f;
    if (b.zero() || i < 0 || i > b.dx) return f;
    f.resize((size_t)b.dy + 1);
    for (int j = 0; j <= b.dy; ++j) f[(size_t)j] = b.at(i, j);
    trim(f);
    return f;
}

// Compares the stored words, so equal polynomials match only if both are trimmed and have reduced
// coefficients.
bool same(const Bivar &f, const Bivar &g) { return f.dx == g.dx && f.dy == g.dy && f.c == g.c; }

// ---------------------------------------------------------------- printing

namespace {

// Holds indent by reference, so that string must outlive the writer. The last constant is appended
// to out directly and does not trigger a line break.
struct Writer {
    std::string out;
    size_t wrap;
    const std::string &indent;
    size_t line_start = 0;
    void term(const std::string &t) {
        out += t;
        // The width is tested after the term is written, so a line can run past wrap by part of a
        // term. line_start is set before the indent is added, which makes the indent count towards
        // the next line's width.
        if (wrap && out.size() - line_start >= wrap) {
            out += '\n';
            line_start = out.size();
            out += indent;
        }
    }
};

} // namespace

std::string format_poly(const Poly &f, size_t wrap, const std::string &indent) {
    if (f.empty()) return "0";
    Writer w{std::string(), wrap, indent};
    for (int i = deg(f); i >= 1; --i)
        if (f[(size_t)i] != 0) w.term(std::to_string(f[(size_t)i]) + "*x^" + std::to_string(i) + "+");
    // Every term before this ends in '+', so the constant is written even when it is 0: 2x^2 + 3
    // gives "2*x^2+3" and x gives "1*x^1+0".
    w.out += std::to_string(f[0]);
    return w.out;
}

std::string format_bivar(const Bivar &b, size_t wrap, const std::string &indent) {
    if (b.zero()) return "0";
    Writer w{std::string(), wrap, indent};
    for (int j = b.dy; j >= 0; --j)
        for (int i = b.dx; i >= 0; --i) {
            // The constant is left to the end, where it completes the last '+'. Other terms name
            // both variables, even with exponent 0, as in "4*x^0*y^2+".
            if (i == 0 && j == 0) continue;
            int64_t c = b.at(i, j);
            if (c == 0) continue;
            w.term(std::to_string(c) + "*x^" + std::to_string(i) + "*y^" + std::to_string(j) + "+");
        }
    w.out += std::to_string(b.c[0]);
    return w.out;
}

namespace {

// Writes "c*x^i*y^j" terms joined by " + " or " - ", breaking lines before the sign.
struct ReadableWriter {
    int64_t p;
    bool symmetric;
    size_t wrap;
    const std::string &indent;
    std::string out;
    size_t line_start = 0;

    void term(int64_t c, int i, int j) {
        // With p = 7 the bound is 3: a coefficient 5 is written as minus 2, while 3 stays
        // positive.
        bool negative = symmetric && (uint64_t)c > (uint64_t)p / 2; // p = 2: 1 stays 1
        uint64_t mag = negative ? (uint64_t)p - (uint64_t)c : (uint64_t)c;
        std::string t;
        // A magnitude of 1 is dropped unless the term is the constant, which would otherwise be
        // empty text.
        if (mag != 1 || (i == 0 && j == 0)) t = std::to_string(mag);
        auto var = [&t](const char *name, int e) {
            if (e == 0) return;
            if (!t.empty()) t += '*';
            t += name;
            if (e > 1) t += "^" + std::to_string(e);
        };
        var("x", i);
        var("y", j);
        // The first term carries its minus sign without spaces and is not subject to wrapping.
        if (out.empty()) {
            out = (negative ? "-" : "") + t;
            return;
        }
        // Unlike Writer, this breaks before a term that would not fit; the 3 is the length of " +
        // " or " - ".
        if (wrap && out.size() - line_start + t.size() + 3 > wrap) {
            out += '\n';
            line_start = out.size();
            out += indent;
            out += negative ? "- " : "+ ";
        } else {
            out += negative ? " - " : " + ";
        }
        out += t;
    }
};

} // namespace

std::string format_readable(const Bivar &b, int64_t p, bool symmetric, size_t wrap, const std::string &indent) {
    if (b.zero()) return "0";
    ReadableWriter w{p, symmetric, wrap, indent, std::string()};
    // Walks the antidiagonals i + j = t. Starting at min(t, dx) and stopping when t - i exceeds dy
    // keeps both indices in range: for dx = 1, dy = 2 and t = 2 it visits x*y and then y^2.
    for (int t = b.dx + b.dy; t >= 0; --t)
        for (int i = std::min(t, b.dx); i >= 0 && t - i <= b.dy; --i) {
            int64_t c = b.at(i, t - i);
            if (c != 0) w.term(c, i, t - i);
        }
    return w.out.empty() ? "0" : w.out;
}

std::string format_readable_poly(const Poly &f, int64_t p, bool symmetric, size_t wrap, const std::string &indent) {
    if (f.empty()) return "0";
    ReadableWriter w{p, symmetric, wrap, indent, std::string()};
    for (int i = deg(f); i >= 0; --i)
        if (f[(size_t)i] != 0) w.term(f[(size_t)i], i, 0);
    return w.out.empty() ? "0" : w.out;
}

// ---------------------------------------------------------------- work estimates

double product_work(int n, int dfx, int fdy) {
    // Step k multiplies the product of the first k - 1 factors by the k-th.
    const double t = (double)(dfx + 1) * (fdy + 1);
    // The product so far has degrees (k-1)*dfx and (k-1)*fdy. For n = 3, dfx = 2, fdy = 1 the
    // steps cost 3*2*6 = 36 and 5*3*6 = 90, in all 126. A single factor costs 0.
    double w = 0;
    for (int k = 2; k <= n; ++k) w += ((double)(k - 1) * dfx + 1) * ((double)(k - 1) * fdy + 1) * t;
    return w;
}

double make_seconds(int n, int dfx, int fdy) {
    const double dx = (double)n * dfx;
    return product_work(n, dfx, fdy) / 2e9 + dx * dx / 1e8;
}

double quartic_work(int n, int dx, int dy) {
    const double X = dx + 1.0, Y = dy + 1.0;
    return n * X * Y * Y + X * X * Y;
}

double cubic_work(int n, int dx, int dy, int dlc) {
    // The lifting goes to degree dz = dy + (n - 1)*dlc in y.
    const double Z = dy + (double)(n - 1) * dlc + 1.0;
    // When dlc = 0, Z is dy + 1. Otherwise the larger target degree enters squared, so a
    // high-degree leading coefficient quickly dominates the estimate.
    return (dx + 1.0) * Z * Z + (double)n * (dx + 1.0) * (dy + 1.0);
}

namespace {

std::string num(int64_t v) { return std::to_string(v); }

} // namespace

// Seconds are rounded up so that a short run is not shown as 0 s. The unit changes at 90 s ("about
// 1.5 min") and at 5400 s ("about 1.5 h").
std::string duration_text(double seconds) {
    char buf[64];
    if (seconds < 90)
        snprintf(buf, sizeof buf, "about %.0f s", ceil(seconds));
    else if (seconds < 5400)
        snprintf(buf, sizeof buf, "about %.1f min", seconds / 60);
    else
        snprintf(buf, sizeof buf, "about %.1f h", seconds / 3600);
    return buf;
}

namespace {

// A word is 8 bytes, so the limit of 2^28 words is shown as "2.0 GiB".
std::string gib(double words) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.1f GiB", words * 8 / (1024.0 * 1024 * 1024));
    return buf;
}

// The largest workspace of one lifting, in words (2 GiB).
constexpr double kMaxLiftWords = 16.0 * (double)kMaxProblemWords;

} // namespace

// The tests run from what the lifting needs mathematically to memory and then time, and the first
// that fails supplies the reason. Just the time tests look at force. A reason is meaningful only
// while its flag is false.
void plan_sizes(Plan &pl, int64_t p, bool force) {
    const int n = pl.n, dx = pl.dx, dy = pl.dy;
    const std::string waive = "; --force runs it anyway)";
    // The quartic lifting's factors and partial products take about 2*n frames of A.
    const double quartic_words = 2.0 * n * (dx + 1) * (dy + 1);
    const double qw = quartic_work(n, dx, dy);
    pl.quartic = false;
    if (pl.dlc > 0) {
        pl.quartic_why = "the leading coefficient of A in x depends on y; the quartic lifting needs a constant one";
    } else if (n < 2) {
        pl.quartic_why = "the quartic lifting needs at least 2 factors";
    } else if (quartic_words > kMaxLiftWords) {
        pl.quartic_why = "the problem is too large for the quartic lifting's memory (" + gib(quartic_words) +
                         ", at most " + gib(kMaxLiftWords) + ")";
    } else if (!force && qw > kMaxQuarticWork) {
        pl.quartic_why = "the problem is too large: the quartic lifting would take minutes (" +
                         duration_text(qw / kLiftWorkPerSecond) + waive;
    } else {
        pl.quartic = true;
    }
    // For dx = 5, m is 6 and 7 points are needed; the residues modulo p supply p distinct ones,
    // hence the test p > m below.
    const int64_t m = dx % 2 == 0 ? dx : dx + 1;
    // The cubic lifting's workspace grows like 4*(dx + 2)*n*(dy + 1)*(log2(n) + 1).
    int lg = 0;
    while ((int64_t(1) << lg) < n) ++lg;
    // lg is log2(n) rounded up: 2 for n = 4, 3 for n = 5. The leading floating-point factors make
    // these products doubles, so large sizes do not overflow int.
    const double cubic_words = 4.0 * (dx + 2) * n * (dy + 1) * (lg + 1) + 2.0 * n * (dx + 1) * (dy + 1) +
                               (double)(dx + 2) * (dx + 2) * 2;
    const double cw = cubic_work(n, dx, dy, pl.dlc);
    pl.cubic = false;
    if (n < 2) {
        pl.cubic_why = "the cubic lifting needs at least 2 factors";
    } else if (pl.dz > 0 && p <= m) {
        pl.cubic_why = "the cubic lifting needs p > " + num(m) + " (it interpolates at " + num(m + 1) +
                       " distinct points)";
    } else if (cubic_words > kMaxLiftWords) {
        pl.cubic_why = "the problem is too large for the cubic lifting's workspace (" + gib(cubic_words) +
                       ", at most " + gib(kMaxLiftWords) + ")";
    } else if (!force && cw > kMaxCubicWork) {
        pl.cubic_why = "the problem is too large: the cubic lifting would take minutes (" +
                       duration_text(cw / kLiftWorkPerSecond) + waive;
    } else {
        pl.cubic = true;
    }
}

// ---------------------------------------------------------------- checks

Plan check_problem(Problem &pr, bool force) {
    // The order of the checks matters: inverses need p prime, degrees need trimmed polynomials,
    // and comparing the product with A(x, alpha) needs matching degrees and lc(alpha) != 0. pr is
    // changed in place by trimming and possibly by rescaling the first image.
    Plan pl;
    pl.force = force;
    const int64_t p = pr.p;
    auto fail = [&pl](std::string msg) {
        pl.ok = false;
        pl.error = std::move(msg);
        return pl;
    };
    // p < 2 is tested first, because a negative p cast to unsigned would look like a large number.
    if (p < 2 || !is_prime((uint64_t)p)) return fail("p = " + num(p) + " is not a prime (p must be a prime with 2 <= p < 2^63)");
    if (pr.alpha < 0 || pr.alpha >= p) return fail("alpha = " + num(pr.alpha) + " is not a residue modulo p (0 <= alpha < p)");
    trim(pr.A);
    for (Poly &f : pr.F) trim(f);
    if (pr.A.zero()) return fail("A is zero");
    // First among the checks that involve alpha: when lc(alpha) = 0 the images lose degree,
    // and this is the reason to give, not their degrees.
    Poly lc = column(pr.A, pr.A.dx);
    int64_t lc_alpha = 0;
    for (int j = deg(lc); j >= 0; --j) lc_alpha = addmod(mulmod(lc_alpha, pr.alpha, p), lc[(size_t)j], p);
    if (lc_alpha == 0) {
        // format_poly writes its variable as x, but this coefficient is a polynomial in y, so the
        // letter is exchanged. A text over 80 characters gives way to its degree.
        std::string shown = format_poly(lc);
        std::replace(shown.begin(), shown.end(), 'x', 'y');
        if (shown.size() > 80) shown = "of degree " + num(deg(lc)) + " in y,";
        return fail("the leading coefficient of A in x, " + shown + " vanishes at y = alpha");
    }
    const int n = (int)pr.F.size();
    if (n == 0) return fail("there are no images");
    for (int j = 0; j < n; ++j) {
        if (pr.F[(size_t)j].empty()) return fail("image " + num(j + 1) + " is zero");
        if (deg(pr.F[(size_t)j]) < 1)
            return fail("image " + num(j + 1) + " is a constant; every image must have degree at least 1 in x");
    }
    const int dfx = deg(pr.F[0]);
    for (int j = 1; j < n; ++j)
        if (deg(pr.F[(size_t)j]) != dfx)
            return fail("the images must all have the same degree (the liftings take images of one degree): image 1 "
                        "has degree " + num(dfx) + ", image " + num(j + 1) + " has degree " + num(deg(pr.F[(size_t)j])));
    const int dx = pr.A.dx, dy = pr.A.dy;
    if ((int64_t)n * dfx != dx)
        return fail("the degrees of the images add up to " + num((int64_t)n * dfx) + ", but A has degree " + num(dx) +
                    " in x");
    // The area limit also rules out two large degrees together: dx = dy = 4095 gives exactly 2^24
    // words and is accepted, while both at 20000 are refused. This limit holds even with force.
    if (dx > kMaxDegree || dy > kMaxDegree || (int64_t)(dx + 1) * (dy + 1) > kMaxProblemWords)
        return fail("the problem is too large: A has degree " + num(dx) + " in x and " + num(dy) + " in y");
    // The verification multiplies the factors; with the degree of A in y shared out evenly.
    const double vw = fast_verify_work(p, n, dfx, (dy + n - 1) / n);
    if (!force && vw > kMaxProductWork)
        return fail("the problem is too large: verifying the factors of A (degree " + num(dx) + " in x and " + num(dy) +
                    " in y, " + num(n) + " factors) would take too long (" +
                    duration_text(vw / kProductWorkPerSecond) + "; --force runs it anyway)");
    // The sizes are stored only once the limits are passed; a plan that failed earlier keeps them
    // at 0. With n = 3, dy = 4 and dlc = 2, dz is 4 + 2*2 = 8.
    pl.n = n;
    pl.dlc = deg(lc);
    pl.dz = dy + (n - 1) * pl.dlc;
    pl.dfx = dfx;
    pl.dx = dx;
    pl.dy = dy;

    Poly a_alpha = eval_y(pr.A, pr.alpha, p);
    Poly prod{1};
    for (const Poly &f : pr.F) prod = polymul(prod, f, p);
    // Both have degree dx: the images' degrees add up to dx and lc(alpha) != 0.
    int64_t c = mulmod(prod.back(), invmod(a_alpha.back(), p), p);
    // c is the ratio of the two leading coefficients, so if the products agree up to a constant it
    // must be this one. With p = 7 and leading coefficients 6 and 2, c = 6 * 4 mod 7 = 3.
    for (int i = 0; i <= dx; ++i)
        if (prod[(size_t)i] != mulmod(c, a_alpha[(size_t)i], p))
            return fail("the product of the images is not A(x, alpha), nor a constant multiple of it (the images do "
                        "not fit A)");
    // c is non-zero, being a quotient of leading coefficients. Scaling one image scales the
    // product once, and the change stays in pr, so lifting and verification both see the rescaled
    // image.
    if (c != 1) {
        int64_t ci = invmod(c, p);
        for (int64_t &v : pr.F[0]) v = mulmod(v, ci, p);
        pl.notes.push_back("the images multiply to c*A(x, alpha) with c = " + num(c) +
                           "; the first image is multiplied by 1/c");
    }
    // Image i is coprime to every later one when it is coprime to their product, taken
    // modulo image i: n gcds and about dx^2 operations in all, instead of n^2/2 gcds.
    for (int i = 0; i + 1 < n; ++i) {
        const Poly &fi = pr.F[(size_t)i];
        const int64_t inv = invmod(fi.back(), p);
        Poly r{1};
        // Stops early when r becomes zero, which means that fi divides the product. The gcd below
        // is then fi itself, of degree at least 1, and the search for the offending pair begins.
        for (int j = i + 1; j < n && !r.empty(); ++j) {
            r = polymul(r, pr.F[(size_t)j], p);
            polyrem(r, fi, inv, p);
        }
        if (deg(polygcd(fi, r, p)) == 0) continue;
        // Reached only when fi shares a factor with the product of the later images. An
        // irreducible common factor divides at least one of them, so this loop finds a pair to
        // name in the message.
        for (int j = i + 1; j < n; ++j) {
            Poly g = polygcd(fi, pr.F[(size_t)j], p);
            if (deg(g) > 0)
                return fail("images " + num(i + 1) + " and " + num(j + 1) + " are not coprime (their gcd has degree " +
                            num(deg(g)) + ")");
        }
    }
    // ok says that the problem itself is valid; plan_sizes may still refuse either lifting or
    // both.
    pl.ok = true;
    plan_sizes(pl, p, pl.force);
    return pl;
}

// ---------------------------------------------------------------- verification

std::string check_factor_images(const Problem &pr, const std::vector<Bivar> &factors, int64_t &sx, int64_t &sy) {
    const int64_t p = pr.p;
    if (factors.size() != pr.F.size())
        return "there are " + num((int64_t)factors.size()) + " factors for " + num((int64_t)pr.F.size()) + " images";
    // Set after the count check, so a wrong number of factors leaves the caller's sums untouched.
    sx = 0;
    sy = 0;
    for (size_t j = 0; j < factors.size(); ++j) {
        if (factors[j].zero()) return "factor " + num((int64_t)j + 1) + " is zero";
        sx += factors[j].dx;
        sy += factors[j].dy;
    }
    for (size_t j = 0; j < factors.size(); ++j) {
        Poly v = eval_y(factors[j], pr.alpha, p);
        // Exact equality of trimmed vectors, so a factor that is off by a constant multiple fails,
        // as does one lifted from another image.
        if (v != pr.F[j]) return "factor " + num((int64_t)j + 1) + " at y = alpha is not image " + num((int64_t)j + 1);
    }
    // A smaller sum in y passes here and is left to the comparison of the product with A.
    if (sx != pr.A.dx || sy > pr.A.dy) return "the degrees of the factors do not add up to those of A";
    return "";
}

std::string verify_factors(const Problem &pr, const std::vector<Bivar> &factors) {
    const int64_t p = pr.p;
    int64_t sx = 0, sy = 0;
    const std::string why = check_factor_images(pr, factors, sx, sy);
    if (!why.empty()) return why;
    // check_problem refuses a problem without images and the counts have just been matched, so a
    // first factor exists. The degree sums were bounded as well, which keeps the product no larger
    // than A.
    Bivar prod = factors[0];
    for (size_t j = 1; j < factors.size(); ++j) prod = bivar_mul(prod, factors[j], p);
    // pr is const, so a copy is trimmed; same needs both sides in that form.
    Bivar a = pr.A;
    trim(a);
    if (!same(prod, a)) return "the product of the factors is not A";
    return "";
}

} // namespace dzlift
