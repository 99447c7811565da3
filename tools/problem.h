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

// Bivariate polynomials (trimmed).
void trim(Bivar &b);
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
    std::string error;              // when !ok: the precondition that failed
    std::vector<std::string> notes; // changes made to the problem (image rescaled)
    int n = 0, dfx = 0, dx = 0, dy = 0;
    int dlc = 0;              // degree in y of the leading coefficient of A in x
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
constexpr double kMaxProductWork = 1e9;
constexpr double kMaxQuarticWork = 6e9;
constexpr double kMaxCubicWork = 1e10;

// Checks everything that the liftings need of their input, before any of them is called:
// p a prime below 2^63 and alpha a residue; A non-zero; every image non-zero, of degree at
// least 1, and all of one degree dfx with n*dfx = deg_x A; lc(alpha) != 0 for the leading
// coefficient lc(y) of A in x; the product of the images equal to A(x, alpha) up to a
// non-zero constant c (when c != 1 the first image is multiplied by 1/c, and a note says
// so); the images pairwise coprime. Then what each lifting needs in addition: the quartic
// one a leading coefficient that does not depend on y and n >= 2, the cubic one n >= 2 and
// p > dx + 1 (distinct interpolation points).
Plan check_problem(Problem &pr);

// Checks lifted factors against the problem, with the code of this file only: the product
// of the factors is A, and each factor at y = alpha is its image. Returns "" when both hold,
// else what failed.
std::string verify_factors(const Problem &pr, const std::vector<Bivar> &factors);

} // namespace dzlift

#endif // DZ_TOOLS_PROBLEM_H
