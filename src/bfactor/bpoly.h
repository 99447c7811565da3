// bpoly.h: the small dense polynomial types of the bivariate factorisation (univariate
// vectors and bivariate frames that own their memory) and the operations on them that the
// lifting, the squarefree split, the recombination and the driver share.
#ifndef DZ_BFACTOR_BPOLY_H
#define DZ_BFACTOR_BPOLY_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace dz {
namespace bf {

// A dense univariate polynomial, trimmed: entry i multiplies the i-th power; zero is empty.
using Poly = std::vector<int64_t>;

inline int deg(const Poly &a) { return (int)a.size() - 1; }
void trim(Poly &a);
Poly pmul(const Poly &a, const Poly &b, int64_t p);
// q = a / b when b divides a exactly (true), false otherwise. b must not be zero.
bool pdivexact(const Poly &a, const Poly &b, Poly &q, int64_t p);
// Remainder of a modulo b (b not zero).
Poly prem(const Poly &a, const Poly &b, int64_t p);
// Monic gcd (zero when both are zero).
Poly pgcd(const Poly &a, const Poly &b, int64_t p);
int64_t peval(const Poly &a, int64_t x, int64_t p);
Poly pderiv(const Poly &a, int64_t p);
void pmonic(Poly &a, int64_t p);
// The series a * b truncated to n terms (a and b taken as series, of any length).
void series_mul(const int64_t *a, int la, const int64_t *b, int lb, int64_t *c, int n, int64_t p);

// A dense bivariate polynomial: dy + 1 rows of dx + 1 words, the coefficient of x^i*y^j at
// j*(dx + 1) + i (the library's layout). Zero has dx = dy = -1 and no words.
struct BPoly {
    int dx = -1, dy = -1;
    std::vector<int64_t> c;
    BPoly() = default;
    BPoly(int dx_, int dy_) : dx(dx_), dy(dy_), c((size_t)(dx_ + 1) * (size_t)(dy_ + 1), 0) {}
    int64_t &at(int i, int j) { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    int64_t at(int i, int j) const { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    bool zero() const { return dx < 0; }
    bool operator==(const BPoly &o) const { return dx == o.dx && dy == o.dy && c == o.c; }
};

// Trims the frame to the exact degrees (zero becomes dx = dy = -1).
void btrim(BPoly &a);
BPoly bfrom(const int64_t *A, int dx, int dy);
// The coefficient of x^i as a polynomial in y, and the coefficient of y^j as one in x.
Poly bcol(const BPoly &a, int i);
Poly brow(const BPoly &a, int j);
BPoly bmul(const BPoly &a, const BPoly &b, int64_t p);
// q = a / b when b divides a exactly (true); b must not be zero.
bool bdivexact(const BPoly &a, const BPoly &b, BPoly &q, int64_t p);
BPoly bderiv_x(const BPoly &a, int64_t p);
BPoly bderiv_y(const BPoly &a, int64_t p);
BPoly btranspose(const BPoly &a);
// a(x, beta) and a(beta, y).
Poly beval_y(const BPoly &a, int64_t beta, int64_t p);
Poly beval_x(const BPoly &a, int64_t beta, int64_t p);
// a(x, y + alpha).
BPoly bshift_y(const BPoly &a, int64_t alpha, int64_t p);
// The gcd of the coefficients of the powers of x (a monic polynomial in y), and of the
// powers of y (a monic polynomial in x).
Poly bcontent_y(const BPoly &a, int64_t p);
Poly bcontent_x(const BPoly &a, int64_t p);
// a divided by a polynomial in y (resp. x) that divides each of its coefficients.
BPoly bdiv_poly_y(const BPoly &a, const Poly &c, int64_t p);
BPoly bdiv_poly_x(const BPoly &a, const Poly &c, int64_t p);
// a made primitive in x (its content in y divided out).
BPoly bprimitive_x(const BPoly &a, int64_t p);
// The leading coefficient in lex order x > y (nonzero a), and a scaled to make it 1.
int64_t blead(const BPoly &a);
void bnormalise(BPoly &a, int64_t p);
// A total order of normalised polynomials: by dx, then dy, then the words.
bool bless(const BPoly &a, const BPoly &b);
// Monic gcd (normalised) of two nonzero polynomials.
BPoly bgcd(const BPoly &a, const BPoly &b, int64_t p);
// For a primitive in x and y and d != 0 (a derivative of a): a = g * h with g a nonconstant
// divisor of a that divides d (gcd(a, d) itself where Z_p has too few points, a divisor of it
// otherwise); false when gcd(a, d) is constant. With squared, a = g^2 * h when *squared
// comes back true (h may then be constant), which is tried first. d_is_dx: d is da/dx (its
// images at points of y are then the derivatives of those of a).
bool bsplit_gcd(const BPoly &a, const BPoly &d, BPoly &g, BPoly &h, int64_t p, bool *squared = nullptr,
                bool d_is_dx = false);

// A small deterministic random source (splitmix64) for the evaluation points.
struct Rand {
    uint64_t s;
    explicit Rand(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int64_t below(int64_t n) { return (int64_t)(next() % (uint64_t)n); }
};

} // namespace bf
} // namespace dz

#endif // DZ_BFACTOR_BPOLY_H
