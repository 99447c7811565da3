// problem.h: the lifting problem as dizida-lift sees it, the checks it makes before any
// library routine is called, the independent verification of lifted factors, and the
// printing of polynomials in the library's print syntax.
//
// Everything here is plain arithmetic modulo p written for clarity (schoolbook products,
// Euclid's gcd): it shares no code with the library, so that it can check the library.
#ifndef DZ_TOOLS_PROBLEM_H
#define DZ_TOOLS_PROBLEM_H

#include <stdint.h>

#include <string>
#include <vector>

#include "reader.h"

namespace dzlift {

// Residues modulo p (p < 2^63).
int64_t mulmod(int64_t a, int64_t b, int64_t p);
int64_t addmod(int64_t a, int64_t b, int64_t p);
int64_t submod(int64_t a, int64_t b, int64_t p);
int64_t powmod(int64_t a, uint64_t e, int64_t p);
// The inverse of a non-zero residue modulo the prime p.
int64_t invmod(int64_t a, int64_t p);
// Deterministic for every 64-bit n.
bool is_prime(uint64_t n);

// Dense polynomials in x (trimmed; see reader.h).
int deg(const Poly &f);
void trim(Poly &f);
Poly polymul(const Poly &f, const Poly &g, int64_t p);
// The monic gcd of f and g (empty when both are zero).
Poly polygcd(Poly f, Poly g, int64_t p);

// Bivariate polynomials (trimmed; trim is in reader.h).
Bivar bivar_mul(const Bivar &f, const Bivar &g, int64_t p);
// b(x, alpha).
Poly eval_y(const Bivar &b, int64_t alpha, int64_t p);
// The coefficient of x^i of b as a polynomial in y (trimmed).
Poly column(const Bivar &b, int i);
bool same(const Bivar &f, const Bivar &g);

// The library's print syntax: "c*x^i+...+c0" for one variable, "c*x^i*y^j+...+c0" for two
// (highest power of y first, zero terms left out, the constant always written), "0" for zero.
// Long expressions are broken after a '+' every wrap columns or so (0: never); indent is
// written at the start of every continuation line.
std::string format_poly(const Poly &f, size_t wrap = 0, const std::string &indent = "");
std::string format_bivar(const Bivar &b, size_t wrap = 0, const std::string &indent = "");

// The readable syntax, as a computer algebra system writes it: terms by falling total
// degree (and falling degree in x within one degree), joined by " + ", no unit coefficients,
// no zero terms, no "^1": "x*y + 1", "3*x^2 + 4*y + 5", "0" for zero. Coefficients are
// residues in [0, p); with symmetric, residues above p/2 are written c - p after a
// " - " ("3*x^2 - y + 5", "-x + 1"). The reader reads both back to the same polynomial.
// wrap and indent as above (lines are broken before a " + " or " - ").
std::string format_readable(const Bivar &b, int64_t p, bool symmetric, size_t wrap = 0,
                            const std::string &indent = "");
std::string format_readable_poly(const Poly &f, int64_t p, bool symmetric, size_t wrap = 0,
                                 const std::string &indent = "");

// A lifting problem: A(x, y) modulo the prime p, and the images F_j(x) = f_j(x, alpha).
struct Problem {
    int64_t p = 0;
    int64_t alpha = 0;
    Bivar A;
    std::vector<Poly> F;
};

// What check_problem found out.
struct Plan {
    bool ok = false;
    bool force = false;             // the limits on running time were waived
    std::string error;              // when !ok: the precondition that failed
    std::vector<std::string> notes; // changes made to the problem (image rescaled)
    int n = 0, dfx = 0, dx = 0, dy = 0;
    int dlc = 0;              // degree in y of the leading coefficient of A in x
    int dz = 0;               // the cubic lifting's target degree in y: dy + (n - 1)*dlc
    bool quartic = false;     // the quartic lifting may be called
    std::string quartic_why;  // why not
    bool cubic = false;       // the cubic lifting may be called
    std::string cubic_why;    // why not
};

// The largest problem the tool takes on: words of a dense A, and words of the cubic
// lifting's workspace (estimated from the sizes of its regions).
constexpr int64_t kMaxProblemWords = int64_t(1) << 24;
// The largest degree in x or in y (the checks and the verification are quadratic in it).
constexpr int kMaxDegree = 20000;

// Estimates of the work of a problem, in coefficient operations, so that a problem that would
// take minutes is refused at once instead of running without a word.
//
// The product of n factors of degree dfx in x and fdy in y taken one after the other by
// schoolbook, as the problem generators and verify_factors do it.
double product_work(int n, int dfx, int fdy);
// The two liftings of a problem with n factors, A of degrees dx and dy and a leading
// coefficient of degree dlc in y (measured: a few 10^8 of these units per second).
double quartic_work(int n, int dx, int dy);
double cubic_work(int n, int dx, int dy, int dlc);
// The limits: about ten seconds for the products, and well under a minute per lifting.
// They bound running time only: --force waives them (check_problem's force).
constexpr double kMaxProductWork = 1e9;
constexpr double kMaxQuarticWork = 6e9;
constexpr double kMaxCubicWork = 1e10;
// Measured rates of these units: schoolbook products, and the liftings.
constexpr double kProductWorkPerSecond = 1e8;
constexpr double kLiftWorkPerSecond = 3e8;
// The estimated seconds of making a random problem of n factors of degrees dfx and fdy with
// the library's generators (measured: their products run at about 2*10^9 units of
// product_work a second, and their checks of the images grow like (n*dfx)^2), and the limit.
double make_seconds(int n, int dfx, int fdy);
constexpr double kMaxMakeSeconds = 10;
// The estimate of a running time for messages: "about 12 s", "about 3.5 min".
std::string duration_text(double seconds);

// Which liftings fit the tool's limits, from the sizes alone (pl.n, dx, dy, dlc, dz, dfx
// filled in): sets pl.quartic, pl.cubic and their reasons. check_problem calls it; the tool
// calls it on the sizes of a random problem before making it. p decides whether the cubic
// lifting's points are distinct; force waives the limits on time (not those on memory).
void plan_sizes(Plan &pl, int64_t p, bool force);

// Checks everything that the liftings need of their input, before any of them is called:
// p a prime below 2^63 and alpha a residue; A non-zero; every image non-zero, of degree at
// least 1, and all of one degree dfx with n*dfx = deg_x A; lc(alpha) != 0 for the leading
// coefficient lc(y) of A in x; the product of the images equal to A(x, alpha) up to a
// non-zero constant c (when c != 1 the first image is multiplied by 1/c, and a note says
// so); the images pairwise coprime. Then what each lifting needs in addition: the quartic
// one a leading coefficient that does not depend on y and n >= 2, the cubic one n >= 2 and,
// when it has a step to make (dz > 0), p > m (m = dx rounded up to even: m + 1 distinct
// interpolation points). Limits on time (the verification, each lifting) say how long the
// tool estimates; force waives them.
Plan check_problem(Problem &pr, bool force = false);

// What every verification checks before the product: as many factors as images, none zero,
// each at y = alpha its image, their degrees adding up to dx of A in x and to at most dy of
// A in y. Returns "" when these hold, else what failed; sx and sy receive the sums of the
// degrees in x and in y as far as they were formed.
std::string check_factor_images(const Problem &pr, const std::vector<Bivar> &factors, int64_t &sx, int64_t &sy);

// Checks lifted factors against the problem, with the code of this file only: the product
// of the factors is A, and each factor at y = alpha is its image. Returns "" when both hold,
// else what failed.
std::string verify_factors(const Problem &pr, const std::vector<Bivar> &factors);

} // namespace dzlift

#endif // DZ_TOOLS_PROBLEM_H
