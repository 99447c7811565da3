// reader.h: the reader of lifting problems written in the library's print syntax.
//
// A problem is a sequence of statements `name := value;`:
//
//   p := 101;                       # the prime
//   alpha := 3;                     # the value of y at which the images are known
//   A := 1*x^2*y^1+1*x^1+0;         # the polynomial in x and y
//   F := [3*x^1+1, 1*x^1];          # the images f_j(x, alpha)
//   factors := [ ... ];             # optional: the factors, as dizida-lift --print writes them
//
// An expression is a sum of terms separated by + or -, the first one optionally signed; a
// term is a product (*) of factors; a factor is an integer, x, y or a parenthesised
// expression, with an optional exponent (^k, or **k): "(x - 1)^3*(y + 2)". Spaces,
// tabs and line breaks may stand between any two tokens, and # starts a comment that runs to
// the end of the line. Integers may have any number of digits; coefficients are reduced
// modulo p, so statements may come in any order.
//
// Reading is done in two stages: parse_document checks the syntax and keeps every term with
// its position; interpret gives the statements their meaning (which names, which shapes,
// which values). Both report the first problem found with its line and column.
#ifndef DZ_TOOLS_READER_H
#define DZ_TOOLS_READER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace dzlift {

// A place in the input: line and column, both counted from 1 (columns in bytes).
struct Pos {
    int line = 1;
    int col = 1;
};

// What went wrong, and where. status is the exit status the tool uses for it: 2 for input
// that is malformed (syntax, names, shapes), 3 for a well-formed input whose values do not
// make a lifting problem (p not a prime in range, alpha not a residue, sizes too large).
struct Diagnostic {
    Pos pos;
    std::string message;
    int status = 2;
};

// One term as written: its sign, the integers it multiplies (decimal digit strings) and the
// total exponents of x and y.
struct Term {
    Pos pos;
    bool negative = false;
    std::vector<std::string> numbers;
    int64_t ex = 0;
    int64_t ey = 0;
};

// One step of an expression in postfix order: push a monomial term (its sign is off), or
// combine the values on top of the stack.
struct Op {
    enum Kind { Push, Add, Sub, Mul, Neg, Pow };
    Kind kind = Push;
    Pos pos;          // where the operand or the operator stands
    Term term;        // Push: the monomial
    int64_t exponent = 0; // Pow: the power the top value is raised to
};

// An expression. program computes it in postfix order, always; when the expression is a
// plain sum of monomial terms (no parentheses, no power of an integer), flat is set and terms
// holds them as written, which is how the library's printers write polynomials.
struct Expr {
    Pos pos;
    bool flat = true;
    std::vector<Term> terms;
    std::vector<Op> program;
};

struct Statement {
    Pos pos;       // where the name starts
    std::string name;
    Pos value_pos; // where the value starts
    bool is_list = false;
    std::vector<Expr> items; // the one expression, or the elements of the list
    // A list of lists (one level deep, "[[a, b], [c]]"): its elements are in groups and
    // items is empty. "[]" is a plain empty list.
    bool nested = false;
    std::vector<std::vector<Expr>> groups;
};

struct Document {
    std::vector<Statement> statements;
    Pos end; // the position just past the last character
};

// The largest exponent accepted for x or y in one term.
constexpr int64_t kMaxExponent = 1000000;
// The largest number of coefficients a dense polynomial read from the input may take.
constexpr int64_t kMaxDenseWords = int64_t(1) << 24;
// The largest number of coefficients of all dense polynomials of one input together (A, the
// images and the factors), so that a long list of large images cannot exhaust the memory.
constexpr int64_t kMaxTotalDenseWords = int64_t(1) << 25;
// The largest number of parts (statements, terms and the integers of the terms) one input
// may have: each takes some tens of bytes while the input is read.
constexpr int64_t kMaxParts = int64_t(1) << 23;
// The largest number of coefficient products (and words written by sums) spent on
// expanding the products and powers of one input (each step is sized before it is done, so
// that an input is refused at once).
constexpr double kMaxExpansionWork = 2e9;
// The largest input read, in bytes (which also keeps lines and columns within an int).
constexpr int64_t kMaxInputBytes = int64_t(1) << 30;

// Parses text. Returns true and fills doc, or returns false and describes the first error.
bool parse_document(const std::string &text, Document &doc, Diagnostic &err);

// A dense bivariate polynomial in the library's layout: dy + 1 rows of dx + 1 residues, the
// coefficient of x^i*y^j at j*(dx + 1) + i. The zero polynomial has dx = dy = -1 and no
// words. Polynomials made by the reader are trimmed: dx and dy are the exact degrees.
struct Bivar {
    int dx = -1;
    int dy = -1;
    std::vector<int64_t> c;
    int64_t at(int i, int j) const { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    bool zero() const { return dx < 0; }
};

// Drops the zero rows and columns at the top of b, so that dx and dy are its exact degrees.
void trim(Bivar &b);

// A dense polynomial in x, trimmed: entry i multiplies x^i; the zero polynomial is empty.
using Poly = std::vector<int64_t>;

// The meaning of a document.
struct ProblemText {
    int64_t p = 0;
    int64_t alpha = 0;
    Bivar A;
    std::vector<Poly> F;
    std::vector<Pos> F_pos; // where each image starts
    bool has_factors = false;
    std::vector<Bivar> factors;
};

// One expression as a dense polynomial modulo p, trimmed: sums of terms read directly, products,
// powers and parentheses expanded (each step sized first). A term with y is refused unless
// allow_y; what names the polynomial in messages. The coefficients taken are subtracted from
// budget (all polynomials of one input share kMaxTotalDenseWords), the expansion's products
// added to work (held to kMaxExpansionWork).
bool read_bivar(const Expr &e, int64_t p, bool allow_y, const std::string &what, Bivar &out, int64_t &budget,
                double &work, Diagnostic &err);

// Gives the statements of doc their meaning: p, alpha, A and F are required, factors is
// optional, nothing else is allowed and nothing may be given twice. p must be an integer
// with 2 <= p < 2^63 (primality is checked with the rest of the problem), alpha an integer
// with 0 <= alpha < p, A a polynomial in x and y, F a non-empty list of polynomials in x,
// factors a list of polynomials in x and y.
bool interpret(const Document &doc, ProblemText &out, Diagnostic &err);

// Both stages together.
bool read_problem(const std::string &text, ProblemText &out, Diagnostic &err);

// The residue of a decimal digit string modulo p (p >= 1).
int64_t digits_mod(const std::string &digits, int64_t p);

} // namespace dzlift

#endif // DZ_TOOLS_READER_H
