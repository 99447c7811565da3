// dizida-factor.cpp: the command-line factorisation tool. It reads p and A(x, y) in the
// library's print syntax (a file or standard input), factors A with polfactorbivar64s,
// verifies the product with its own schoolbook arithmetic and prints the factorisation as
// statements the reader reads back. Without input it factors a random product of dense
// factors and reports the times of the phases. See docs/bfactor.md.
#include <dizida2.h>
#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reader.h"

using dzlift::Diagnostic;
using dzlift::Document;
using dzlift::Expr;
using dzlift::Statement;

namespace {

const char *const kProg = "dizida-factor";
enum ExitStatus { kVerified = 0, kFailed = 1, kUsage = 2, kRejected = 3, kRefused = 4 };

using u128 = unsigned __int128;

// A dense bivariate polynomial: dy + 1 rows of dx + 1 words (zero: dx = dy = -1).
struct Poly2 {
    // A zero polynomial keeps both degrees at -1 and c empty. In the other cases c holds the rows
    // for y^0 to y^dy, with dx + 1 words in each.
    int dx = -1, dy = -1;
    std::vector<int64_t> c;
    // The word of x^i*y^j is at j*(dx + 1) + i: with dx = 2, x*y^3 is word 3*3 + 1 = 10. The
    // stride depends on dx, so changing dx without moving the words misreads them, and trim
    // therefore copies into a new polynomial.
    int64_t &at(int i, int j) { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
    int64_t at(int i, int j) const { return c[(size_t)j * (size_t)(dx + 1) + (size_t)i]; }
};

// n, d and p describe the random product and are not read when an input is given, since p then
// comes from the file. The seed serves both modes, because run and run_random both hand it to
// factor.
struct Options {
    bool json = false, input_set = false;
    std::string input;
    int n = 4, d = 20;
    int64_t p = 4611686018427387847LL; // 2^62 - 57
    uint64_t seed = 1;
};

// interpret fills this in order: p first, then A, then the claim. mult[k] belongs to factors[k],
// and read_claim keeps the two vectors equally long.
struct Input {
    int64_t p = 0;
    Poly2 A;
    bool claimed = false; // unit and factors (with their multiplicities) given
    int64_t unit = 0;
    std::vector<Poly2> factors;
    std::vector<int64_t> mult;
};

struct Factorisation {
    // The return value of the library call: the number of factors when it is not negative, -1 for
    // A = 0, and -2 when no evaluation point was found. run tells these cases apart.
    int status = 0;
    int64_t unit = 0;
    std::vector<Poly2> factors;
    std::vector<int> mult;
    // Entries 0 to 3 are seconds (squarefree, univariate, lifting, recombination). Entries 4 and 5
    // are the number of local factors and the precision, stored as doubles and cast back to int
    // when printed.
    double T[6] = {0, 0, 0, 0, 0, 0};
    double total = 0;
};

void usage(FILE *to) {
    fprintf(to,
            "Usage: %s [OPTION]... [FILE]\n"
            "Factorisation of a bivariate polynomial A(x, y) modulo a prime p.\n"
            "\n"
            "With FILE (or --input FILE; '-' is standard input) reads 'p := ...; A := ...;' and\n"
            "prints 'unit := u; factors := [[f1, e1], ...];', A being u times the product of the\n"
            "factors f to their multiplicities e, verified before printing. An input that also\n"
            "gives unit and factors (or factors as a plain list with 'multiplicities := [...];')\n"
            "is checked against the factorisation found (as multisets).\n"
            "Without input, factors a random product of N dense factors of degree D in x and y.\n"
            "\n"
            "  --input FILE   the input ('-': standard input)\n"
            "  --json         print the result as one JSON object\n"
            "  --n N          random product: number of factors (default 4)\n"
            "  --d D          random product: degree of each factor in x and in y (default 20)\n"
            "  --p P          random product: the prime (default 2^62 - 57)\n"
            "  --seed S       seed of the random product and of the factorisation (default 1)\n"
            "  --help         show this help and exit\n"
            "\n"
            "Exit status: 0 verified; 1 the product does not verify (or differs from the\n"
            "factorisation given in the input); 2 usage error or malformed input; 3 input that\n"
            "is well formed but not valid (p not a prime below 2^63, sizes too large); 4 no\n"
            "evaluation point in Z_p (p too small for the degrees).\n",
            kProg);
}

// Ends the process at once with status 2, for mistakes on the command line. Mistakes in the input
// text go through fail_at instead, which keeps a position for the message printed by main.
[[noreturn]] void usage_error(const std::string &msg) {
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProg, msg.c_str(), kProg);
    exit(kUsage);
}

uint64_t parse_uint(const char *opt, const char *s, uint64_t lo, uint64_t hi) {
    char *end = nullptr;
    // strtoull reports overflow through errno while returning the largest value, which is a legal
    // --seed, so errno must be zero beforehand.
    errno = 0;
    unsigned long long v = strtoull(s, &end, 10);
    // The tests refuse an empty argument, trailing characters as in "12x", overflow, a leading
    // minus (strtoull would wrap it round to a large number), and values outside [lo, hi].
    if (!*s || *end || errno || s[0] == '-' || v < lo || v > hi)
        usage_error(std::string(opt) + ": expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// Miller-Rabin with the first twelve primes as bases, which is known to decide every n below 2^64,
// so the answer is exact and needs no random bases.
bool is_prime(uint64_t n) {
    if (n < 2) return false;
    // Small factors settle small n: 37 returns true and 35 returns false. What passes is odd and
    // above 37, so the bases below are non-zero modulo n.
    for (uint64_t q : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37})
        if (n % q == 0) return n == q;
    // Writes n - 1 as d*2^s with d odd. For n = 41 this is 40 = 5*2^3, so d = 5 and s = 3.
    uint64_t d = n - 1;
    int s = 0;
    while (!(d & 1)) d >>= 1, s++;
    for (uint64_t a : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
        // Computes a^d mod n by square and multiply. The products go through 128 bits because two
        // factors below 2^64 overflow one word.
        uint64_t x = 1, b = a, e = d;
        for (; e; e >>= 1, b = (uint64_t)((u128)b * b % n))
            if (e & 1) x = (uint64_t)((u128)x * b % n);
        if (x == 1 || x == n - 1) continue;
        bool comp = true;
        // Looks for n - 1 among at most s - 1 further squarings; if it does not turn up, a proves
        // n composite. For n = 41 and a = 2, 2^5 = 32 and 32^2 = 1024 = 40 mod 41, so this base
        // passes at r = 1.
        for (int r = 1; r < s && comp; r++) {
            x = (uint64_t)((u128)x * x % n);
            if (x == n - 1) comp = false;
        }
        if (comp) return false;
    }
    return true;
}

// Both operands must be non-negative, as the casts would turn a negative one into a huge number.
// The result lies in [0, p) and fits int64_t because p is below 2^63.
int64_t mulm(int64_t a, int64_t b, int64_t p) { return (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p); }
int64_t addm(int64_t a, int64_t b, int64_t p) { return (int64_t)(((u128)(uint64_t)a + (uint64_t)b) % (uint64_t)p); }

// Brings a polynomial to its normal form, with the smallest dx and dy that hold its non-zero
// terms. verify compares word by word and needs this. For x + y^2 stored with dx = dy = 3, the
// result has dx = 1, dy = 2 and 6 words instead of 16.
void trim(Poly2 &a) {
    int dx = -1, dy = -1;
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++)
            if (a.at(i, j)) dx = std::max(dx, i), dy = std::max(dy, j);
    Poly2 t;
    t.dx = dx, t.dy = dy;
    // Without a non-zero term dx and dy are still -1, so c becomes empty and the result is the
    // zero polynomial.
    t.c.assign(dx < 0 ? 0 : (size_t)(dx + 1) * (size_t)(dy + 1), 0);
    for (int j = 0; j <= dy; j++)
        for (int i = 0; i <= dx; i++) t.at(i, j) = a.at(i, j);
    a = std::move(t);
}

// Schoolbook product (the verification does not use the library).
Poly2 mul(const Poly2 &a, const Poly2 &b, int64_t p) {
    Poly2 c;
    // A zero operand gives the default Poly2. Adding the degrees would be wrong here, since -1
    // stands for zero and is not a degree.
    if (a.dx < 0 || b.dx < 0) return c;
    c.dx = a.dx + b.dx, c.dy = a.dy + b.dy;
    c.c.assign((size_t)(c.dx + 1) * (size_t)(c.dy + 1), 0);
    for (int j = 0; j <= a.dy; j++)
        for (int i = 0; i <= a.dx; i++) {
            // One term of a is multiplied by the whole of b, so the cost is the number of non-zero
            // terms of a times the size of b.
            int64_t u = a.at(i, j);
            if (!u) continue;
            for (int l = 0; l <= b.dy; l++)
                for (int k = 0; k <= b.dx; k++) c.at(i + k, j + l) = addm(c.at(i + k, j + l), mulm(u, b.at(k, l), p), p);
        }
    // With trimmed operands and a prime p the added degrees are already exact. Trimming keeps the
    // normal form when an operand carries a zero leading row or column.
    trim(c);
    return c;
}

bool fail_at(Diagnostic &err, dzlift::Pos pos, const std::string &msg, int status) {
    // The status stored here becomes the exit status of main. Returning false lets a caller report
    // and leave in one statement.
    err.pos = pos;
    err.message = msg;
    err.status = status;
    return false;
}

// An expression in x and y as a dense polynomial modulo p, by the reader's own expansion (products,
// powers and parentheses), within its limits; budget and work are shared by the whole input.
struct Limits {
    int64_t budget = dzlift::kMaxTotalDenseWords;
    double work = 0;
};

bool to_poly(const Expr &e, int64_t p, const std::string &what, Poly2 &out, Diagnostic &err, Limits &lim) {
    dzlift::Bivar b;
    // p must be known before this call, because coefficients are reduced while the expression is
    // expanded. On failure err has been filled by the reader and out is left as it was.
    if (!dzlift::read_bivar(e, p, true, what, b, lim.budget, lim.work, err)) return false;
    out.dx = b.dx, out.dy = b.dy;
    // The words are taken over without rearranging, so Bivar must use the row layout that
    // Poly2::at expects.
    out.c = std::move(b.c);
    return true;
}

// A non-negative integer written alone (no x, no y, one number).
bool to_integer(const Expr &e, const char *what, u128 limit, u128 &v, Diagnostic &err) {
    if (e.terms.size() != 1 || e.terms[0].negative || e.terms[0].ex || e.terms[0].ey || e.terms[0].numbers.size() != 1)
        return fail_at(err, e.pos, std::string(what) + " must be a non-negative integer", kUsage);
    v = 0;
    // The limit is tested after each digit, so v is below 2^63 before the next one and 10*v + 9
    // cannot overflow 128 bits, however long the number. The limit itself is excluded: p stays
    // below 2^63 and a multiplicity below 2^31.
    for (char ch : e.terms[0].numbers[0]) {
        v = v * 10 + (u128)(ch - '0');
        if (v >= limit) return fail_at(err, e.pos, std::string(what) + " is too large", kRejected);
    }
    return true;
}

// Returns a pointer into doc, valid as long as doc is, or null. Once check_names has passed, names
// are unique and p and A exist, so interpret uses those results without a null test.
const Statement *find(const Document &doc, const std::string &name) {
    for (const auto &st : doc.statements)
        if (st.name == name) return &st;
    return nullptr;
}

// The claimed factorisation comes as "unit := u; factors := [[f1, e1], [f2, e2], ...];" (as
// printed), or as a plain list of factors with "multiplicities := [e1, e2, ...];" beside it.
bool check_names(const Document &doc, Diagnostic &err) {
    const char *known[] = {"p", "A", "unit", "factors", "multiplicities"};
    for (size_t k = 0; k < doc.statements.size(); k++) {
        const Statement &st = doc.statements[k];
        bool ok = false;
        for (const char *n : known) ok = ok || st.name == n;
        if (!ok) return fail_at(err, st.pos, "unknown name '" + st.name + "' (expected p, A, unit, factors or multiplicities)", kUsage);
        // The quadratic search stays small: a name that is unknown or repeated ends the loop, so
        // at most five statements can precede the current one.
        for (size_t j = 0; j < k; j++)
            if (doc.statements[j].name == st.name) return fail_at(err, st.pos, "'" + st.name + "' is given twice", kUsage);
        bool list = st.name == "factors" || st.name == "multiplicities";
        if (st.is_list != list) return fail_at(err, st.value_pos, "'" + st.name + (list ? "' must be a list" : "' must not be a list"), kUsage);
        if (st.nested && st.name != "factors")
            return fail_at(err, st.value_pos, "'" + st.name + "' must be a list of numbers, not of lists", kUsage);
    }
    if (!find(doc, "p")) return fail_at(err, doc.end, "'p' is missing", kUsage);
    if (!find(doc, "A")) return fail_at(err, doc.end, "'A' is missing", kUsage);
    const Statement *sf = find(doc, "factors");
    bool pairs = sf && sf->nested;
    // Counts which of the three claim statements are present. Pairs need exactly two (unit and
    // factors), a plain list needs three, and zero means no claim; unit alone counts 1 and is
    // refused.
    int claimed = (find(doc, "unit") != nullptr) + (sf != nullptr) + (find(doc, "multiplicities") != nullptr);
    // Tested before the counts, so that pairs with separate multiplicities get a message of their
    // own. It also means that a count of two below must be unit and factors.
    if (const Statement *sm = find(doc, "multiplicities"); pairs && sm)
        return fail_at(err, sm->pos, "factors := [[f1, e1], ...] carries the multiplicities: give no multiplicities", kUsage);
    if (pairs && claimed != 2)
        return fail_at(err, doc.end, "unit and factors go together (factors := [[f1, e1], ...])", kUsage);
    if (!pairs && claimed != 0 && claimed != 3)
        return fail_at(err, doc.end, "unit and factors go together (factors := [[f1, e1], ...])", kUsage);
    return true;
}

bool read_multiplicity(const Expr &e, Input &in, Diagnostic &err) {
    u128 m;
    if (!to_integer(e, "a multiplicity", (u128)1 << 31, m, err)) return false;
    in.mult.push_back((int64_t)m);
    return true;
}

// The claimed factors and multiplicities, in either form.
bool read_claim(const Document &doc, Input &in, Diagnostic &err, Limits &lim) {
    // Not null here: interpret calls this function only when unit is present, and check_names then
    // guarantees factors as well.
    const Statement *sf = find(doc, "factors");
    if (sf->nested) {
        for (const auto &g : sf->groups) {
            if (g.size() != 2) {
                // An empty element has no expression to point at, so the message falls back to the
                // start of the whole list.
                dzlift::Pos at = g.empty() ? sf->value_pos : g[0].pos;
                return fail_at(err, at, "each element of factors is a pair [factor, multiplicity]", kUsage);
            }
            // The new entry is added before it is read, so size() is the factor's number counted
            // from 1 in messages and back() is where the polynomial goes.
            in.factors.emplace_back();
            if (!to_poly(g[0], in.p, "factor " + std::to_string(in.factors.size()), in.factors.back(), err, lim)) return false;
            if (!read_multiplicity(g[1], in, err)) return false;
        }
        return true;
    }
    for (const Expr &e : sf->items) {
        in.factors.emplace_back();
        if (!to_poly(e, in.p, "factor " + std::to_string(in.factors.size()), in.factors.back(), err, lim)) return false;
    }
    const Statement *sm = find(doc, "multiplicities");
    // multiset reads one multiplicity per factor by index, so unequal lengths must stop here.
    if (sm->items.size() != in.factors.size())
        return fail_at(err, sm->value_pos, "as many multiplicities as factors are needed", kUsage);
    for (const Expr &e : sm->items)
        if (!read_multiplicity(e, in, err)) return false;
    return true;
}

bool interpret(const Document &doc, Input &in, Diagnostic &err) {
    if (!check_names(doc, err)) return false;
    // p is read and proved prime before the polynomials, since they are reduced modulo p and
    // multiset inverts by Fermat's theorem.
    const Statement *sp = find(doc, "p");
    u128 pv;
    if (!to_integer(sp->items[0], "p", (u128)1 << 63, pv, err)) return false;
    if (!is_prime((uint64_t)pv)) return fail_at(err, sp->value_pos, "p must be a prime below 2^63", kRejected);
    in.p = (int64_t)pv;
    Limits lim;
    if (!to_poly(find(doc, "A")->items[0], in.p, "A", in.A, err, lim)) return false;
    const Statement *su = find(doc, "unit");
    // check_names has tied unit and factors together, so a missing unit means that there is no
    // claim at all.
    if (!su) return true;
    in.claimed = true;
    Poly2 u;
    if (!to_poly(su->items[0], in.p, "unit", u, err, lim)) return false;
    if (u.dx > 0 || u.dy > 0) return fail_at(err, su->value_pos, "unit must be a constant", kUsage);
    // A unit that reduces to zero has no words, so c[0] may be read only when the degree is 0.
    in.unit = u.dx < 0 ? 0 : u.c[0];
    return read_claim(doc, in, err, lim);
}

Factorisation factor(const Poly2 &A, uint64_t seed, int64_t p) {
    Factorisation f;
    int nx = std::max(A.dx, 0), ny = std::max(A.dy, 0);
    // Room for the factors laid end to end. Their degrees add up to at most nx and ny, and there
    // are at most nx + ny non-constant ones, so the sum of (dx + 1)*(dy + 1) stays within this
    // size. For A = x*y the factors x and y take 2 + 2 words and the buffer has 4 + 2.
    std::vector<int64_t> F((size_t)(nx + 1) * (size_t)(ny + 1) + (size_t)(nx + ny));
    std::vector<int> DX((size_t)(nx + ny) + 1), DY(DX.size()), E(DX.size());
    auto t0 = std::chrono::steady_clock::now();
    // The vector of a zero A is empty and its data() may be null, so the library gets the address
    // of a zero word instead, with both degrees -1.
    int64_t zero = 0;
    f.status = polfactorbivar64s_phases(A.dx < 0 ? &zero : A.c.data(), A.dx, A.dy, &f.unit, F.data(), DX.data(),
                                        DY.data(), E.data(), f.T, seed, p);
    f.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t off = 0;
    // A negative status skips the loop and leaves no factors. Otherwise factor k starts where
    // factor k - 1 ended, and its length follows from its own degrees, so the factors have to be
    // cut out in order.
    for (int k = 0; k < f.status; k++) {
        Poly2 g;
        g.dx = DX[(size_t)k], g.dy = DY[(size_t)k];
        g.c.assign(F.begin() + (long)off, F.begin() + (long)off + (long)((g.dx + 1) * (g.dy + 1)));
        off += g.c.size();
        f.factors.push_back(g);
        f.mult.push_back(E[(size_t)k]);
    }
    return f;
}

// unit * prod factors^mult == A.
bool verify(const Poly2 &A, int64_t unit, const std::vector<Poly2> &fs, const std::vector<int64_t> &mult, int64_t p) {
    Poly2 prod;
    // The product starts as the constant polynomial unit. trim turns a unit of 0 into the zero
    // polynomial, the form in which a zero A is stored.
    prod.dx = prod.dy = 0;
    prod.c = {unit % p};
    trim(prod);
    for (size_t k = 0; k < fs.size(); k++)
        for (int64_t e = 0; e < mult[k]; e++) {
            prod = mul(prod, fs[k], p);
            // Modulo a prime the degrees of non-zero polynomials add, so a product that has
            // outgrown A cannot come back to it. Leaving here also bounds the work and memory when
            // the factors are wrong.
            if (prod.dx > A.dx || prod.dy > A.dy) return false;
        }
    // Comparing the words is enough because both sides are trimmed: the same polynomial has the
    // same degrees and the same layout.
    return prod.dx == A.dx && prod.dy == A.dy && prod.c == A.c;
}

std::string format(const Poly2 &a) {
    if (a.dx < 0) return "0";
    std::string s;
    // Terms run by falling power of x, then of y, and a coefficient of 1 is written out, so x*y +
    // 1 gives "1*x*y + 1". A trimmed polynomial has exactly one such text, which multiset relies
    // on.
    for (int i = a.dx; i >= 0; i--)
        for (int j = a.dy; j >= 0; j--) {
            int64_t c = a.at(i, j);
            if (!c) continue;
            if (!s.empty()) s += " + ";
            s += std::to_string(c);
            if (i) s += "*x" + (i > 1 ? "^" + std::to_string(i) : std::string());
            if (j) s += "*y" + (j > 1 ? "^" + std::to_string(j) : std::string());
        }
    return s;
}

void print_text(const Factorisation &f) {
    printf("unit := %lld;\nfactors := [", (long long)f.unit);
    for (size_t k = 0; k < f.factors.size(); k++)
        printf("%s[%s, %d]", k ? ",\n  " : "", format(f.factors[k]).c_str(), f.mult[k]);
    printf("];\n");
}

void print_json(const Factorisation &f, int64_t p, const Poly2 &A, bool verified) {
    printf("{\"p\": %lld, \"dx\": %d, \"dy\": %d, \"unit\": %lld, \"verified\": %s, \"factors\": [", (long long)p, A.dx,
           A.dy, (long long)f.unit, verified ? "true" : "false");
    // The factor texts consist of digits, x, y, spaces and the signs + * ^, so they need no
    // escaping inside JSON strings.
    for (size_t k = 0; k < f.factors.size(); k++)
        printf("%s{\"factor\": \"%s\", \"multiplicity\": %d, \"dx\": %d, \"dy\": %d}", k ? ", " : "",
               format(f.factors[k]).c_str(), f.mult[k], f.factors[k].dx, f.factors[k].dy);
    printf("], \"seconds\": {\"total\": %.6f, \"squarefree\": %.6f, \"univariate\": %.6f, \"lifting\": %.6f, "
           "\"recombination\": %.6f}, \"local_factors\": %d, \"precision\": %d}\n",
           f.total, f.T[0], f.T[1], f.T[2], f.T[3], (int)f.T[4], (int)f.T[5]);
}

// Sorted (text of factor, multiplicity) pairs, to compare factorisations as multisets.
std::vector<std::pair<std::string, int64_t>> multiset(const std::vector<Poly2> &fs, const std::vector<int64_t> &m,
                                                      int64_t p) {
    std::vector<std::pair<std::string, int64_t>> v;
    for (size_t k = 0; k < fs.size(); k++) {
        // Works on a copy scaled to leading coefficient 1, so factors that differ by a constant
        // compare equal. Modulo 7, 2*x + 4 has leading coefficient 2 with inverse 4 and becomes x
        // + 2.
        Poly2 g = fs[k];
        if (g.dx >= 0) {
            int64_t l = 0;
            // Takes the coefficient of the highest power of x and, within it, of the highest power
            // of y that is not zero.
            for (int j = g.dy; j >= 0 && !l; j--) l = g.at(g.dx, j);
            // The inverse is l^(p-2) by Fermat's theorem. For p = 2 the exponent is 0 and inv
            // stays 1, which is right because 1 is the only unit.
            int64_t inv = 1, b = l, e = p - 2;
            for (; e; e >>= 1, b = mulm(b, b, p))
                if (e & 1) inv = mulm(inv, b, p);
            for (auto &c : g.c) c = mulm(c, inv, p);
        }
        v.push_back({format(g), m[k]});
    }
    std::sort(v.begin(), v.end());
    return v;
}

Poly2 random_product(const Options &o) {
    std::mt19937_64 g(o.seed);
    Poly2 A;
    A.dx = A.dy = 0;
    A.c = {1};
    for (int k = 0; k < o.n; k++) {
        Poly2 f;
        f.dx = f.dy = o.d;
        f.c.resize((size_t)(o.d + 1) * (size_t)(o.d + 1));
        for (auto &v : f.c) v = (int64_t)(g() % (uint64_t)o.p);
        // A random top coefficient could be 0. Setting it to 1 gives each factor degree exactly d
        // in x and y, so A has degree n*d in both: 80 with the defaults.
        if (f.at(o.d, o.d) == 0) f.at(o.d, o.d) = 1;
        A = mul(A, f, o.p);
    }
    return A;
}

int run(const Options &o, const Input &in, const std::string &source) {
    Factorisation f = factor(in.A, o.seed, in.p);
    if (f.status == -2) {
        fprintf(stderr, "%s: %s: no value of x or y in Z_%lld keeps the degree and squarefreeness of a part of A; "
                        "p is too small for these degrees\n", kProg, source.c_str(), (long long)in.p);
        return kRefused;
    }
    if (f.status == -1) f.status = 0, f.unit = 0; // A = 0: unit 0, no factors
    // Widens the multiplicities to int64_t, the type that verify and multiset share with the ones
    // read from the input.
    std::vector<int64_t> m(f.mult.begin(), f.mult.end());
    bool ok = in.A.dx < 0 ? f.factors.empty() : verify(in.A, f.unit, f.factors, m, in.p);
    // The check comes before any printing, so a wrong product leaves standard output empty.
    if (!ok) {
        fprintf(stderr, "%s: %s: the product of the factors is not A\n", kProg, source.c_str());
        return kFailed;
    }
    if (o.json)
        print_json(f, in.p, in.A, ok);
    else
        print_text(f);
    // The claim is compared after printing: when it differs, the factorisation found is still on
    // standard output and only the message and exit status 1 tell of the difference.
    if (in.claimed && (in.unit != f.unit || multiset(in.factors, in.mult, in.p) != multiset(f.factors, m, in.p))) {
        fprintf(stderr, "%s: %s: the factorisation given in the input differs from the one found\n", kProg, source.c_str());
        return kFailed;
    }
    return kVerified;
}

int run_random(const Options &o) {
    Input in;
    in.p = o.p;
    auto t0 = std::chrono::steady_clock::now();
    in.A = random_product(o);
    double made = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Factorisation f = factor(in.A, o.seed, in.p);
    std::vector<int64_t> m(f.mult.begin(), f.mult.end());
    // The status is tested first, since a negative one comes without factors. Unlike run, this
    // mode reports its times even when the product does not verify, and says so on the last line.
    bool ok = f.status >= 0 && verify(in.A, f.unit, f.factors, m, in.p);
    if (o.json) {
        print_json(f, in.p, in.A, ok);
        return ok ? kVerified : kFailed;
    }
    printf("problem:        product of %d dense factors of degree %d in x and y (seed %llu, made in %.3f s)\n", o.n,
           o.d, (unsigned long long)o.seed, made);
    printf("                A of degree %d in x and %d in y, p = %lld\n", in.A.dx, in.A.dy, (long long)in.p);
    printf("factors:        %d found, %d local factors, lifted to precision %d\n", f.status, (int)f.T[4], (int)f.T[5]);
    printf("squarefree:     %8.3f ms\nunivariate:     %8.3f ms\nlifting:        %8.3f ms\nrecombination:  %8.3f ms\n",
           1e3 * f.T[0], 1e3 * f.T[1], 1e3 * f.T[2], 1e3 * f.T[3]);
    printf("total:          %8.3f ms  %s\n", 1e3 * f.total, ok ? "verified" : "NOT VERIFIED");
    return ok ? kVerified : kFailed;
}

Options parse_options(int argc, char **argv) {
    Options o;
    static const struct option longs[] = {{"input", required_argument, nullptr, 'i'}, {"json", no_argument, nullptr, 'j'},
                                          {"n", required_argument, nullptr, 'n'},     {"d", required_argument, nullptr, 'd'},
                                          {"p", required_argument, nullptr, 'p'},     {"seed", required_argument, nullptr, 's'},
                                          {"help", no_argument, nullptr, 'h'},        {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages, as usage_error words them in the tool's style.
    opterr = 0;
    int c;
    // The empty string means that there are no short options. A lone "-" counts as an operand, not
    // an option, and so reaches the FILE handling below as standard input.
    while ((c = getopt_long(argc, argv, "", longs, nullptr)) != -1) {
        switch (c) {
        case 'i': o.input = optarg, o.input_set = true; break;
        case 'j': o.json = true; break;
        case 'n': o.n = (int)parse_uint("--n", optarg, 1, 64); break;
        case 'd': o.d = (int)parse_uint("--d", optarg, 1, 400); break;
        case 'p':
            // The upper bound makes the cast to int64_t exact. The primality test runs here
            // because the random mode does not go through interpret.
            o.p = (int64_t)parse_uint("--p", optarg, 2, (uint64_t)INT64_MAX);
            if (!is_prime((uint64_t)o.p)) usage_error("--p: not a prime");
            break;
        case 's': o.seed = parse_uint("--seed", optarg, 0, UINT64_MAX); break;
        case 'h': usage(stdout); exit(0);
        default: usage_error(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc) {
        // One input at most: either --input or a single operand, not both.
        if (o.input_set || optind + 1 < argc) usage_error("more than one input");
        o.input = argv[optind], o.input_set = true;
    }
    return o;
}

bool read_text(const std::string &path, std::string &text) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin.rdbuf()), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

} // namespace

int main(int argc, char **argv) {
    Options o = parse_options(argc, argv);
    if (!o.input_set) return run_random(o);
    std::string text, source = o.input == "-" ? "standard input" : o.input;
    if (!read_text(o.input, text)) {
        fprintf(stderr, "%s: cannot read %s: %s\n", kProg, source.c_str(), strerror(errno));
        return kUsage;
    }
    Document doc;
    Diagnostic err;
    Input in;
    // interpret runs only on a document that parsed. Both leave position, message and exit status
    // in err, so one report serves both.
    if (!dzlift::parse_document(text, doc, err) || !interpret(doc, in, err)) {
        fprintf(stderr, "%s: %s:%d:%d: %s\n", kProg, source.c_str(), err.pos.line, err.pos.col, err.message.c_str());
        return err.status;
    }
    return run(o, in, source);
}
