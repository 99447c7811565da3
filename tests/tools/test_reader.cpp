// test_reader.cpp: the reader of dizida-lift's problem files: valid inputs in the library's
// print syntax and in free form, a table of malformed inputs with their positioned
// messages, round trips through the printers (the tool's and the library's), and a bounded
// fuzz loop of random mutations of valid inputs.
#include <dizida2.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "problem.h"
#include "reader.h"
#include "support/child.h"
#include "support/random.h"

using namespace dzlift;

namespace {

// The dense words of a bivariate polynomial given as (coefficient, i, j) triples.
Bivar make(std::vector<std::array<int64_t, 3>> terms) {
    // Degrees start at -1 and are raised by nonzero terms alone, so a list without any gives the
    // default Bivar, the zero polynomial.
    int dx = -1, dy = -1;
    for (auto &t : terms)
        if (t[0] != 0) {
            dx = std::max<int>(dx, (int)t[1]);
            dy = std::max<int>(dy, (int)t[2]);
        }
    Bivar b;
    if (dx < 0) return b;
    b.dx = dx;
    b.dy = dy;
    b.c.assign((size_t)(dx + 1) * (dy + 1), 0);
    // Coefficients are stored as given, neither reduced nor added up, so callers pass residues and
    // name each monomial once. For x^2*y + x the degrees are 2 and 1, and the words set are 1*3 +
    // 2 = 5 and 1.
    for (auto &t : terms) b.c[(size_t)(t[2] * (dx + 1) + t[1])] = t[0];
    return b;
}

// A final line end opens one more, empty line: "a\n" counts as 2. The reader places the end of
// input there, so the count has to include it.
int count_lines(const std::string &s) {
    int n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

// The length of line l (1-based) of s.
int line_length(const std::string &s, int l) {
    int cur = 1, len = 0;
    for (char c : s) {
        if (c == '\n') {
            if (cur == l) return len;
            ++cur;
            len = 0;
        } else {
            ++len;
        }
    }
    return cur == l ? len : -1;
}

} // namespace

TEST(Reader, LibraryPrintSyntax) {
    // The library's printer writes coefficients of 1, exponents of 1 and 0 and a final +0, all of
    // which a person would leave out; the reader has to accept them.
    const std::string text = "p := 101;\nalpha := 3;\nA := 1*x^2*y^1+1*x^1*y^0+0;\nF := [3*x^1+1, 1*x^1+0];\n";
    ProblemText pt;
    Diagnostic d;
    ASSERT_TRUE(read_problem(text, pt, d)) << d.message;
    EXPECT_EQ(pt.p, 101);
    EXPECT_EQ(pt.alpha, 3);
    EXPECT_TRUE(same(pt.A, make({{1, 2, 1}, {1, 1, 0}})));
    ASSERT_EQ(pt.F.size(), 2u);
    EXPECT_EQ(pt.F[0], (Poly{1, 3}));
    // The zero constant stays as word 0, since the index of a word is its power of x.
    EXPECT_EQ(pt.F[1], (Poly{0, 1}));
    EXPECT_FALSE(pt.has_factors);
    // Line ends of other systems and a byte-order mark change nothing.
    std::string crlf = "\xEF\xBB\xBF";
    // Each '\n' becomes "\r\n", after the three bytes of the UTF-8 mark that start the string.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ProblemText pt2;
    ASSERT_TRUE(read_problem(crlf, pt2, d)) << d.message;
    EXPECT_TRUE(same(pt2.A, pt.A));
    EXPECT_EQ(pt2.F, pt.F);
}

TEST(Reader, FreeFormAndReduction) {
    struct Case {
        const char *A;
        Bivar want;
    };
    // Coefficients are expected as residues modulo 101, so -1 is 100 and -3 is 98. For the
    // 30-digit number, 100 = -1 modulo 101, so the alternating sum of its digit pairs from the
    // right, 90 - 78 + 56 - ... + 12, gives 46.
    const Case cases[] = {
        {"x^2 + 3*x*y - 1", make({{1, 2, 0}, {3, 1, 1}, {100, 0, 0}})},
        {"-x", make({{100, 1, 0}})},
        {"+ 5*y^2*x^0", make({{5, 0, 2}})},
        {"x*x*y*2*3", make({{6, 2, 1}})},      // factors multiply, exponents add
        {"x + x + 99*x", Bivar()},             // equal monomials add up to zero
        {"123456789012345678901234567890*y", make({{46, 0, 1}})},
        {"0*x^1000000 + y", make({{1, 0, 1}})}, // zero terms take no room
        {"202", Bivar()},                      // 202 = 2*101
        {"x^0*y^0 + 7\n  - 000003*x^01", make({{8, 0, 0}, {98, 1, 0}})},
    };
    for (const Case &c : cases) {
        // A stands before p, so its coefficients are met before their modulus. The comment line
        // holds ':=' and ';', which must not be taken for a statement.
        std::string text = std::string("A := ") + c.A + ";\n# a comment; with := signs\np:=101;alpha:=0;F:=[x];";
        ProblemText pt;
        Diagnostic d;
        ASSERT_TRUE(read_problem(text, pt, d)) << c.A << ": " << d.message;
        EXPECT_TRUE(same(pt.A, c.want)) << c.A << " read as " << format_bivar(pt.A);
    }
    // The argument is 2^63 - 1 and the modulus 2^63 - 25, which leaves 24.
    EXPECT_EQ(digits_mod("9223372036854775807", 9223372036854775783LL), 24);
    // 23 nines do not fit into 64 bits, so the digits have to be reduced as they are read; the
    // modulus goes into the number 21684 times.
    EXPECT_EQ(digits_mod("99999999999999999999999", 4611686018427387847LL), 200376420521925651LL);
    EXPECT_EQ(digits_mod("0", 2), 0);
}

TEST(Reader, StatementsInAnyOrderWithFactors) {
    const std::string text = "factors := [x + y, x - 2];\nF := [x^1, 1*x^1+99];\nA := (0;\n";
    ProblemText pt;
    Diagnostic d;
    // A parenthesis left open.
    EXPECT_FALSE(read_problem(text, pt, d));
    // The error is placed at the ';' found where the parenthesis should close, not at the '('
    // itself. It is reported although p and alpha are missing too.
    EXPECT_EQ(d.pos.line, 3);
    EXPECT_EQ(d.pos.col, 8);
    // pt and d are used again after the failed read, so this read must not keep anything the first
    // one stored, such as its two factors.
    const std::string ok = "factors := [x + y, x - 2];\nF := [x^1, 1*x^1+99];\nA := x^2 + x*y;\nalpha := 0;\np := 101;";
    ASSERT_TRUE(read_problem(ok, pt, d)) << d.message;
    ASSERT_TRUE(pt.has_factors);
    ASSERT_EQ(pt.factors.size(), 2u);
    EXPECT_TRUE(same(pt.factors[0], make({{1, 1, 0}, {1, 0, 1}})));
    // -2 is stored as 99.
    EXPECT_TRUE(same(pt.factors[1], make({{1, 1, 0}, {99, 0, 0}})));
    // The position is that of the first character of the second image, the '1' in column 12.
    EXPECT_EQ(pt.F_pos[1].line, 2);
    EXPECT_EQ(pt.F_pos[1].col, 12);
}

TEST(Reader, MalformedInputsArePositioned) {
    // Lines and columns count from 1 and are compared exactly. Status 2 goes with text that does
    // not have the expected form, status 3 with values out of range and inputs that are too large;
    // an exponent above the limit is counted with the first kind.
    struct Case {
        std::string text;
        int line, col, status;
        const char *message; // a part of the message
    };
    // Inputs whose size, not syntax, is the fault: more parts than the reader keeps, and a
    // list of images that are each small enough but too large together.
    std::string ones = "p := 7; A := ";
    for (int64_t k = 0; k < kMaxParts; ++k) ones += "1+";
    // The prefix has 34 characters and each image takes 11, so image 34 starts in column 35 +
    // 11*33. An image of degree 1000000 needs 1000001 coefficients: 33 of them make 33000033,
    // still below 33554432, and the next one goes over.
    std::string images = "p := 7; alpha := 1; A := x; F := [";
    for (int k = 0; k < 40; ++k) images += "x^1000000, ";
    // Closes the list with a plain x, since a comma before ']' would be an error of its own.
    images += "x];";
    // End of input is placed one column past the last character: "p := 101" has 8 characters and
    // the error is in column 9. In x^600000*x^600000 neither exponent is too large by itself, so
    // the message points to the start of the term, where a single oversized exponent is pointed to
    // directly.
    const Case cases[] = {
        {"", 1, 1, 2, "expected a statement 'p := ...;' (p is not given)"},
        {"p := 101", 1, 9, 2, "expected '*', '+', '-' or ';', found end of input"},
        {"p = 101;", 1, 3, 2, "unexpected character '='; expected ':=' after 'p'"},
        {"p : = 101;", 1, 3, 2, "':' (not followed by '=')"},
        {"p := 101;;", 1, 10, 2, "expected a statement 'name := value;', found ';'"},
        {"p := 101;\nA := x^2 + 3x;", 2, 13, 2, "expected '*', '+', '-' or ';', found 'x'"},
        {"p := 101;\nA := x^y;", 2, 8, 2, "expected an exponent (a non-negative integer) after '^', found 'y'"},
        {"p := 101;\nA := x^-1;", 2, 8, 2, "expected an exponent"},
        {"p := 101;\nA := z;", 2, 6, 2, "expected a number, x, y or '(', found 'z'"},
        {"p := 101;\nA := x +;", 2, 9, 2, "expected a number, x, y or '(', found ';'"},
        {"p := 101;\nA := x^1000001;", 2, 8, 2, "exponent too large"},
        {"p := 101;\nA := x^600000*x^600000;", 2, 6, 2, "exponent too large"},
        {"p := 101;\nF := [x, ];", 2, 10, 2, "expected a number, x, y or '(', found ']'"},
        {"p := 101;\nF := [x x];", 2, 9, 2, "expected '*', '+', '-', ',' or ']', found 'x'"},
        {"p := 101;\nF := [x;", 2, 8, 2, "expected '*', '+', '-', ',' or ']', found ';'"},
        {"p := 101;\nF := [x] x;", 2, 10, 2, "expected ';' after the list given to 'F'"},
        {"p := 101;\nA := 1\x01;", 2, 7, 2, "unexpected character (byte 0x01, a control character)"},
        {"p := 101;\nA := 1 \xc3\xa9;", 2, 8, 2, "unexpected character (byte 0xc3, outside ASCII)"},
        {"B := 1;", 1, 1, 2, "unknown name 'B' (expected p, alpha, A, F or factors)"},
        {"p := 5;\np := 7;", 2, 1, 2, "'p' is given twice (first at line 1, column 1)"},
        {"p := x;", 1, 6, 2, "expected an integer for p, found a term with x, y or a product"},
        {"p := 1 + 2;", 1, 8, 2, "expected an integer for p, found a sum of terms"},
        {"p := [7];", 1, 6, 2, "expected an integer for p, found a list"},
        {"p := 0;", 1, 6, 3, "p must be a prime with 2 <= p < 2^63, found 0"},
        {"p := -7;", 1, 6, 3, "p must be a prime with 2 <= p < 2^63, found -7"},
        {"p := 9223372036854775808;", 1, 6, 3, "p must be a prime with 2 <= p < 2^63"},
        {"p := 101; alpha := 101;", 1, 20, 3, "alpha must be a residue modulo p (0 <= alpha < 101), found 101"},
        {"p := 101; alpha := -1;", 1, 20, 3, "alpha must be a residue modulo p"},
        {"p := 101; alpha := 1; A := [x]; F := [x];", 1, 28, 2, "expected a polynomial in x and y for A, found a list"},
        {"p := 101; alpha := 1; A := x; F := x;", 1, 36, 2, "expected a list [f1, f2, ...] of polynomials in x for F"},
        {"p := 101; alpha := 1; A := x; F := [];", 1, 36, 2, "expected at least one image in the list F"},
        {"p := 101; alpha := 1; A := x; F := [x + 2*x*y];", 1, 39, 2,
         "expected a polynomial in x for image 1 of F, found a term with y"},
        {"p := 101; alpha := 1; A := x^4000*y^4500; F := [x];", 1, 28, 3, "A is too large"},
        {"p := 101; alpha := 1; A := x; F := [x]; factors := x;", 1, 52, 2, "expected a list"},
        {"p := 101; alpha := 1; A := x; F := [[x]];", 1, 36, 2, "expected a list [f1, f2, ...] of polynomials in x for F"},
        {"p := 101; alpha := 1; A := x; F := [x]; factors := [[x], [y]];", 1, 52, 2, "expected a list [f1, f2, ...]"},
        {"p := 101; alpha := 1; A := x; F := [[x], y];", 1, 42, 2, "every element of a list of lists is a list"},
        {"p := 101; alpha := 1; A := x; F := [[x, [y]]];", 1, 41, 2, "expected"},
        {"p := 101; A := x; F := [x];", 1, 28, 2, "expected a statement 'alpha := ...;' (alpha is not given)"},
        {"p := 101; alpha := 1;\n  F := [x];\n", 3, 1, 2, "(A is not given)"},
        {ones, 1, 14 + 2 * ((int)kMaxParts / 2 - 2), 3, "the input is too large: more than 8388608 statements, terms"},
        {images, 1, 35 + 11 * 33, 3, "with image 34 of F its polynomials take more than 33554432 coefficients"},
    };
    for (const Case &c : cases) {
        ProblemText pt;
        Diagnostic d;
        const std::string &full = c.text;
        // Only the copy for failure messages is cut; the generated inputs run to hundreds or
        // millions of characters, and the reader gets them whole.
        std::string text = full.size() > 200 ? full.substr(0, 200) + "..." : full; // as shown
        // EXPECT rather than ASSERT, so one failing row does not hide those after it. pt and d are
        // new for each row, which keeps the rows independent.
        EXPECT_FALSE(read_problem(full, pt, d)) << text;
        EXPECT_EQ(d.pos.line, c.line) << text << " -> " << d.message;
        EXPECT_EQ(d.pos.col, c.col) << text << " -> " << d.message;
        EXPECT_EQ(d.status, c.status) << text << " -> " << d.message;
        EXPECT_NE(d.message.find(c.message), std::string::npos) << text << " -> " << d.message;
    }
}

// What the tool prints is read back to the same polynomials, with and without line breaks.
TEST(Reader, ReadsBackTheToolsPrinting) {
    dztest::Rng rng(7);
    for (int64_t p : dztest::test_primes()) {
        for (int trial = 0; trial < 20; ++trial) {
            Bivar a;
            a.dx = (int)rng.below(6);
            a.dy = (int)rng.below(6);
            a.c = rng.vec((a.dx + 1) * (a.dy + 1), p);
            // In about a third of the trials half of the words are cleared, which leaves gaps and
            // now and then the zero polynomial.
            if (rng.below(3) == 0)
                for (auto &w : a.c)
                    if (rng.below(2)) w = 0;
            trim(a);
            Poly f = rng.poly((int)rng.below(8), p);
            // Makes the printer write its closing +0. If f is a constant this turns it into the
            // zero polynomial, which trim empties; the reader takes a zero image, and refusing it
            // is left to check_problem.
            if (rng.below(4) == 0) f[0] = 0;
            trim(f);
            size_t wrap = rng.below(2) ? 0 : 20;
            // A and the image are broken with different indents, and the breaks fall inside
            // expressions, where the reader must treat them as plain space.
            std::string text = "p := " + std::to_string(p) + "; alpha := 0;\nA := " + format_bivar(a, wrap, "  ") +
                               ";\nF := [" + format_poly(f, wrap, " ") + "];";
            ProblemText pt;
            Diagnostic d;
            ASSERT_TRUE(read_problem(text, pt, d)) << text << "\n" << d.message;
            EXPECT_TRUE(same(pt.A, a)) << text;
            EXPECT_EQ(pt.F[0], f) << text;
        }
    }
}

// What the library's printer writes is read back too.
TEST(Reader, ReadsBackTheLibrarysPrinting) {
    dztest::Rng rng(8);
    const int64_t p = 4611686018427387847LL;
    for (int trial = 0; trial < 30; ++trial) {
        // Degrees run from -1 to 7, with -1 standing for the zero polynomial, which has no words
        // at all.
        int d = (int)rng.below(9) - 1;
        Poly f = d >= 0 ? rng.poly(d, p) : Poly();
        // Only for d > 1, because for d = 1 this would clear the leading coefficient and d would
        // no longer be the degree.
        if (d > 1 && rng.below(2)) f[1] = 0;
        // The library prints to standard output, so its text has to be captured there.
        std::string printed = dztest::capture_stdout([&] { polprint64s(f.data(), d); });
        // "...;\n": the statement's own end.
        std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := x; F := [x];\nfactors := [" +
                           printed.substr(0, printed.size() - 2) + "];";
        ProblemText pt;
        Diagnostic dg;
        ASSERT_TRUE(read_problem(text, pt, dg)) << text << "\n" << dg.message;
        // For d = -1 this stays the default Bivar. Otherwise f is taken as a polynomial of degree
        // 0 in y, whose words are the coefficients of f unchanged.
        Bivar want;
        if (!f.empty()) {
            want.dx = d;
            want.dy = 0;
            want.c = f;
            trim(want);
        }
        EXPECT_TRUE(same(pt.factors[0], want)) << printed;
    }
}

// And so is what the library's bivariate printer writes.
TEST(Reader, ReadsBackTheLibrarysBivariatePrinting) {
    dztest::Rng rng(9);
    const int64_t p = 9223372036854775783LL;
    for (int trial = 0; trial < 30; ++trial) {
        int dx = (int)rng.below(5), dy = (int)rng.below(5);
        std::vector<int64_t> w = rng.vec((dx + 1) * (dy + 1), p);
        // Clearing words can empty the leading row or column, so the printer may be given degrees
        // above the true ones; want is trimmed further down to match what is read.
        for (auto &v : w)
            if (rng.below(3) == 0) v = 0;
        std::string printed = dztest::capture_stdout([&] { polprintbivar64s(w.data(), dx, dy, "x", "y"); });
        // The ';' is added here, unlike in the test above: this printer does not end the
        // statement, and a second ';' would be rejected.
        std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := " + printed + "; F := [x];";
        ProblemText pt;
        Diagnostic dg;
        ASSERT_TRUE(read_problem(text, pt, dg)) << text << "\n" << dg.message;
        Bivar want;
        want.dx = dx;
        want.dy = dy;
        want.c = w;
        trim(want);
        EXPECT_TRUE(same(pt.A, want)) << printed;
    }
}

// Random mutations of valid inputs: every result either reads or is rejected with a
// message at a position inside the text, and nothing crashes, hangs or leaks (the sanitizer
// build runs this too).
TEST(Reader, FuzzedMutationsParseOrArePositioned) {
    // The seeds differ in form: the library's syntax; comments, factors and a number beyond 64
    // bits; and a text without spaces in which p comes last.
    const std::vector<std::string> seeds = {
        "p := 101;\nalpha := 3;\nA := 1*x^2*y^1+1*x^1*y^0+0;\nF := [3*x^1+1, 1*x^1+0];\n",
        "p := 4611686018427387847; alpha := 12345678901234;\n# comment\nA := x^4 - 2*x^2*y + y^2 + 99999999999999999999999*x;\n"
        "F := [x^2 + 3, x^2 - 5];\nfactors := [x^2 - y, x^2 + 7*y];\n",
        "A:=x*y*x;F:=[x,x^1];alpha:=0;p:=2;",
    };
    // Mostly characters the syntax uses, so that many mutations get past the first few tokens,
    // with a few such as z and _ that belong to no valid text.
    const std::string alphabet = "0123456789xy+-*^:=;[], \n\t#pAFalpha_z()";
    // The fixed seed makes a failure repeat on the next run.
    dztest::Rng rng(2024);
    int parsed = 0, rejected = 0;
    for (int iter = 0; iter < 20000; ++iter) {
        std::string s = seeds[(size_t)rng.below((int64_t)seeds.size())];
        int edits = 1 + (int)rng.below(4);
        // An earlier edit may have cut the text to nothing, and then there is no position left to
        // draw.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = (size_t)rng.below((int64_t)s.size());
            switch (rng.below(6)) {
            case 0: s[at] = alphabet[(size_t)rng.below((int64_t)alphabet.size())]; break;
            case 1: s.insert(at, 1, alphabet[(size_t)rng.below((int64_t)alphabet.size())]); break;
            case 2: s.erase(at, 1 + (size_t)rng.below(4)); break;
            // Any byte value, including 0 and those outside ASCII.
            case 3: s[at] = (char)rng.below(256); break;
            case 4: {
                size_t len = 1 + (size_t)rng.below(12);
                // Doubles up to 12 characters in place, which yields repeated signs, names and
                // brackets. substr returns a separate string, so the insertion does not read from
                // the text it is changing.
                s.insert(at, s.substr(at, len));
                break;
            }
            // Cuts the text off at a random place, even at 0, as with a file that ends too early.
            default: s.resize(at); break;
            }
        }
        if (s.size() > 4096) s.resize(4096);
        ProblemText pt;
        Diagnostic d;
        if (read_problem(s, pt, d)) {
            ++parsed;
            // What was read prints and reads back to the same thing.
            std::string again = "p := " + std::to_string(pt.p) + "; alpha := " + std::to_string(pt.alpha) +
                                "; A := " + format_bivar(pt.A, 30, " ") + "; F := [";
            // The factors are left out: they are optional, and A and F are what is compared below.
            for (size_t j = 0; j < pt.F.size(); ++j) again += (j ? ", " : "") + format_poly(pt.F[j]);
            again += "];";
            ProblemText pt2;
            ASSERT_TRUE(read_problem(again, pt2, d)) << again;
            EXPECT_TRUE(same(pt.A, pt2.A));
            EXPECT_EQ(pt.F, pt2.F);
        } else {
            ++rejected;
            ASSERT_FALSE(d.message.empty()) << s;
            ASSERT_TRUE(d.status == 2 || d.status == 3) << s;
            ASSERT_GE(d.pos.line, 1) << s;
            // The position must lie inside the text as the user sees it, counting the empty line
            // after a final line end.
            ASSERT_LE(d.pos.line, count_lines(s)) << s << "\n" << d.message;
            ASSERT_GE(d.pos.col, 1) << s;
            // One column past the end is allowed, since that is where the end of a line or of the
            // input is reported.
            ASSERT_LE(d.pos.col, line_length(s, d.pos.line) + 1) << s << "\n" << d.message;
        }
    }
    // The mutations reach both outcomes.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(rejected, 1000);
}

// a + b, trimmed.
Bivar add(const Bivar &a, const Bivar &b, int64_t p) {
    Bivar c;
    c.dx = std::max(a.dx, b.dx);
    c.dy = std::max(a.dy, b.dy);
    // Both summands are zero, so there are no words to allocate.
    if (c.dx < 0) return Bivar();
    c.c.assign((size_t)(c.dx + 1) * (c.dy + 1), 0);
    for (const Bivar *t : {&a, &b})
        for (int j = 0; j <= t->dy; ++j)
            for (int i = 0; i <= t->dx; ++i) {
                // Each summand is read through its own degrees with at() but written with the row
                // length of the sum, so the two may differ in shape. A zero summand has dy = -1
                // and adds nothing.
                int64_t &w = c.c[(size_t)j * (c.dx + 1) + i];
                w = addmod(w, t->at(i, j), p);
            }
    // Leading terms may cancel: x + 100*x is zero modulo 101.
    trim(c);
    return c;
}

// Products, powers and parentheses against the schoolbook product of the parts: random
// polynomials f, g, h written as "(f)*(g)^k - h" and variants.
TEST(Reader, ProductsAndPowersExpand) {
    dztest::Rng rng(31);
    for (int64_t p : {2LL, 101LL, 4611686018427387847LL}) {
        for (int trial = 0; trial < 25; ++trial) {
            Bivar f, g, h;
            // Any of the three may turn out zero after trimming, most often for p = 2, so products
            // and powers of zero are covered too.
            for (Bivar *b : {&f, &g, &h}) {
                b->dx = (int)rng.below(4);
                b->dy = (int)rng.below(3);
                b->c = rng.vec((b->dx + 1) * (b->dy + 1), p);
                trim(*b);
            }
            const int k = (int)rng.below(4);
            // The power starts from the constant 1, so k = 0 gives 1 even when g is zero, and the
            // reader has to follow the same rule.
            Bivar gk;
            gk.dx = gk.dy = 0;
            gk.c = {1 % p};
            for (int e = 0; e < k; ++e) gk = bivar_mul(gk, g, p);
            trim(gk);
            Bivar want = bivar_mul(f, gk, p);
            // want - h, through the dense words.
            Bivar diff;
            diff.dx = std::max(want.dx, h.dx);
            diff.dy = std::max(want.dy, h.dy);
            // If both degrees are -1, diff stays the zero polynomial and nothing is allocated.
            if (diff.dx >= 0) {
                diff.c.assign((size_t)(diff.dx + 1) * (diff.dy + 1), 0);
                // Product and h are both placed by the row length of diff, since their own degrees
                // in x may be smaller.
                for (int j = 0; j <= want.dy; ++j)
                    for (int i = 0; i <= want.dx; ++i) diff.c[(size_t)j * (diff.dx + 1) + i] = want.at(i, j);
                for (int j = 0; j <= h.dy; ++j)
                    for (int i = 0; i <= h.dx; ++i) {
                        int64_t &w = diff.c[(size_t)j * (diff.dx + 1) + i];
                        w = submod(w, h.at(i, j), p);
                    }
                trim(diff);
            }
            const char *pow = rng.below(2) ? "^" : "**";
            // f and h are written in the library's syntax and g in the readable one, so both occur
            // inside parentheses. The parentheses around h make the minus sign apply to all of its
            // terms.
            std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := (" + format_bivar(f) + ")*(" +
                               format_readable(g, p, rng.below(2) == 0) + ")" + pow + std::to_string(k) + " - (" +
                               format_bivar(h) + "); F := [x];";
            ProblemText pt;
            Diagnostic d;
            ASSERT_TRUE(read_problem(text, pt, d)) << text << "\n" << d.message;
            EXPECT_TRUE(same(pt.A, diff)) << text;
            // A flat start: "h + f*(g)^k" in the library's syntax reads as h + (f - f0) + f0*g^k,
            // f0 the constant term of f (the last term written, the only one the product takes).
            std::string flat_first = "p := " + std::to_string(p) + "; alpha := 0; A := " + format_bivar(h) + " + " +
                                     format_bivar(f) + "*(" + format_bivar(g) + ")" + pow + std::to_string(k) +
                                     "; F := [x];";
            ASSERT_TRUE(read_problem(flat_first, pt, d)) << flat_first << "\n" << d.message;
            Bivar f0, rest = f;
            // A zero f prints as 0, so f0 and rest both stay zero and the expected value is h
            // alone.
            if (!f.zero()) {
                f0.dx = f0.dy = 0;
                f0.c = {f.c[0]};
                // Removing the constant term may leave rest or f0 zero, hence the trimming before
                // they are added and multiplied.
                rest.c[0] = 0;
                trim(f0);
                trim(rest);
            }
            Bivar want2 = add(add(h, rest, p), bivar_mul(f0, gk, p), p);
            EXPECT_TRUE(same(pt.A, want2)) << flat_first;
        }
    }
}

TEST(Reader, PowersAndParenthesesTheirMessages) {
    struct Case {
        const char *text;
        int line, col, status;
        const char *message;
    };
    // (x + y)^5000 is refused for its size, as 5001*5001 = 25010001 coefficients exceed 16777216.
    // (x + y + 1)^1000 would need only 1001*1001 = 1002001, so there it is the work of expanding
    // that is over the limit. Both are reported at the '^', and p and alpha take no expressions at
    // all, not even 2^3.
    const Case cases[] = {
        {"p := 101;\nA := x**2**3;", 2, 10, 2,
         "found '**' (a power cannot be raised again without parentheses: write (x^2)^3)"},
        {"p := 101;\nA := (x + 1)^2^2;", 2, 15, 2, "a power cannot be raised again"},
        {"p := 101;\nA := x**y;", 2, 9, 2, "expected an exponent (a non-negative integer) after '**', found 'y'"},
        {"p := 101;\nA := (x + 1;", 2, 12, 2, "expected '*', '+', '-' or ')', found ';'"},
        {"p := 101;\nA := x + 1);", 2, 11, 2, "expected '*', '+', '-' or ';', found ')'"},
        {"p := 101;\nA := ();", 2, 7, 2, "expected a number, x, y or '(', found ')'"},
        {"p := 101;\nA := (x + 1)^1000001;", 2, 14, 2, "exponent too large"},
        {"p := (101);", 1, 6, 2, "expected an integer for p, found an expression with parentheses or powers"},
        {"p := 101; alpha := 2^3;", 1, 20, 2, "alpha is written as a plain integer"},
        {"p := 101; alpha := 0; A := (x + y)^5000; F := [x];", 1, 35, 3,
         "A is too large: expanding it gives degree 5000 in x and 5000 in y, more than 16777216 coefficients"},
        {"p := 101; alpha := 0; A := x; F := [(x + y)^2];", 1, 37, 2,
         "expected a polynomial in x for image 1 of F, found one with y"},
        {"p := 101; alpha := 0; A := (x + y + 1)^1000; F := [x];", 1, 39, 3,
         "expanding its products and powers would take more than"},
        // A flat term before a parenthesis is held to the dense limit like any other.
        {"p := 101; alpha := 0; A := x^1000000*y^1000000 + (x); F := [x];", 1, 28, 3,
         "A is too large: expanding it gives degree 1000000 in x and 1000000 in y"},
    };
    for (const Case &c : cases) {
        ProblemText pt;
        Diagnostic d;
        EXPECT_FALSE(read_problem(c.text, pt, d)) << c.text;
        EXPECT_EQ(d.pos.line, c.line) << c.text << " -> " << d.message;
        EXPECT_EQ(d.pos.col, c.col) << c.text << " -> " << d.message;
        EXPECT_EQ(d.status, c.status) << c.text << " -> " << d.message;
        EXPECT_NE(d.message.find(c.message), std::string::npos) << c.text << " -> " << d.message;
    }
    // Sums of large parts are counted too: 200 parts of 16 million words each.
    std::string sums = "p := 101; alpha := 0; A := 0";
    // Each part has 4001*4001 = 16008001 words, just within the limit for one polynomial, and the
    // sum is no larger; only the work added up over all 200 parts goes too far.
    for (int k = 0; k < 200; ++k) sums += " + (x^4000*y^4000 + 1)";
    sums += "; F := [x];";
    {
        ProblemText pt;
        Diagnostic d;
        EXPECT_FALSE(read_problem(sums, pt, d));
        EXPECT_EQ(d.status, 3);
        EXPECT_NE(d.message.find("expanding its products and powers would take more than"), std::string::npos)
            << d.message;
    }
    // Deep nesting is read without recursion.
    std::string deep = "p := 101; alpha := 0; A := " + std::string(100000, '(') + "x" + std::string(100000, ')') +
                       "; F := [x];";
    ProblemText pt;
    Diagnostic d;
    ASSERT_TRUE(read_problem(deep, pt, d)) << d.message;
    // The parentheses change nothing, so A is just x, of degree 1.
    EXPECT_EQ(pt.A.dx, 1);
}
