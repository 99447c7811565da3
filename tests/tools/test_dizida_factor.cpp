// test_dizida_factor.cpp: end-to-end runs of the built dizida-factor: the default run,
// factorisations read from standard input and files, the round trip of the output (read
// back by the tools' reader, multiplied out, and fed back with the input for a check),
// JSON, the refusal for a too-small p, and malformed or invalid inputs with their positions
// and exit statuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader.h"
#include "tools/tool_run.h"

namespace {

using dztest::slurp;
using dztest::ToolRun;

// Runs the tool with the arguments (no shell quoting needed for them) and stdin text.
ToolRun run(const std::string &args, const std::string &in) {
    // An unset and an empty TMPDIR both fall back to /tmp.
    const char *dir = getenv("TMPDIR");
    // The process id keeps test programs that run side by side apart. Calls within one process
    // reuse the same names, so they must follow one another.
    std::string base = std::string(dir && *dir ? dir : "/tmp") + "/dizida-factor-test-" + std::to_string(getpid());
    {
        // The inner block closes the stream, so the text is on disk before the shell opens the
        // file.
        std::ofstream f(base + ".in", std::ios::binary);
        f << in;
    }
    // The arguments are pasted into a shell command as they are, so a space separates them and a
    // shell metacharacter would take effect.
    std::string cmd = std::string(DZ_FACTOR_TOOL) + " " + args + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
    int st = system(cmd.c_str());
    ToolRun r;
    // A tool killed by a signal has no exit status; -1 stands for that and matches no expected
    // status.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    return r;
}

using u128 = unsigned __int128;

// The statements of text: unit * prod factors^multiplicities as a dense map, modulo p.
std::vector<int64_t> multiply_out(const std::string &text, int64_t p, int dx, int dy) {
    dzlift::Document doc;
    dzlift::Diagnostic err;
    EXPECT_TRUE(dzlift::parse_document(text, doc, err)) << err.message;
    std::vector<std::vector<int64_t>> fs;
    std::vector<int> fdx, fdy, mult;
    int64_t unit = 0;
    // Turns one parsed factor into a dense array and records its degrees. The largest exponents
    // among the terms fix the size, so a constant gets a single entry.
    auto dense = [&](const dzlift::Expr &e) {
        int a = 0, b = 0;
        for (const auto &t : e.terms) a = std::max(a, (int)t.ex), b = std::max(b, (int)t.ey);
        std::vector<int64_t> c((size_t)(a + 1) * (size_t)(b + 1), 0);
        for (const auto &t : e.terms) {
            int64_t v = 1;
            // A term may carry several integers, held as digit strings. Each is reduced modulo p
            // before it is multiplied in, so the 128-bit product cannot overflow for p below 2^63.
            for (const auto &n : t.numbers) v = (int64_t)((u128)v * (u128)dzlift::digits_mod(n, p) % (u128)p);
            // The second reduction keeps a zero coefficient at 0 instead of p.
            if (t.negative) v = (p - v) % p;
            // Rows are indexed by the exponent of y and are a + 1 wide. The value is stored and
            // not added, so a factor has to list each monomial once.
            c[(size_t)t.ey * (size_t)(a + 1) + (size_t)t.ex] = v;
        }
        fs.push_back(c);
        fdx.push_back(a);
        fdy.push_back(b);
    };
    for (const auto &st : doc.statements) {
        if (st.name == "unit") unit = dzlift::digits_mod(st.items[0].terms[0].numbers[0], p);
        if (st.name == "multiplicities")
            for (const auto &e : st.items) mult.push_back(std::stoi(e.terms[0].numbers[0]));
        // Factors come in two forms: a flat list, whose multiplicities stand in a statement of
        // their own, or a list of [factor, multiplicity] pairs. Both end up in the same parallel
        // arrays.
        if (st.name != "factors") continue;
        EXPECT_TRUE(st.nested || st.groups.empty()) << text;
        for (const auto &e : st.items) dense(e);
        for (const auto &g : st.groups) {
            EXPECT_EQ(g.size(), 2u) << text;
            dense(g[0]);
            mult.push_back(std::stoi(g[1].terms[0].numbers[0]));
        }
    }
    // The loop below indexes mult by factor, so the two arrays have to be equally long.
    EXPECT_EQ(fs.size(), mult.size());
    std::vector<int64_t> prod((size_t)(dx + 1) * (size_t)(dy + 1), 0);
    // The product starts as the constant unit. cx and cy hold the degrees reached so far, which
    // keeps the loops off the part of the array that is still zero.
    prod[0] = unit;
    int cx = 0, cy = 0;
    for (size_t k = 0; k < fs.size(); k++)
        for (int e = 0; e < mult[k]; e++) {
            // Each multiplication writes to a fresh array, since the old coefficients are still
            // being read while the new ones are added up.
            std::vector<int64_t> nx(prod.size(), 0);
            for (int j = 0; j <= cy; j++)
                for (int i = 0; i <= cx; i++) {
                    int64_t u = prod[(size_t)j * (size_t)(dx + 1) + (size_t)i];
                    if (!u) continue;
                    for (int l = 0; l <= fdy[k]; l++)
                        for (int m = 0; m <= fdx[k]; m++) {
                            // A term beyond dx would land in the next row and one beyond dy past
                            // the end of the array, so the test is failed and the loop left before
                            // the index is formed.
                            if (i + m > dx || j + l > dy) {
                                ADD_FAILURE() << "product beyond the degrees of A";
                                return prod;
                            }
                            int64_t &t = nx[(size_t)(j + l) * (size_t)(dx + 1) + (size_t)(i + m)];
                            // With p below 2^63 the product stays below 2^126, so adding t before
                            // the single reduction still fits in 128 bits.
                            t = (int64_t)(((u128)u * (u128)fs[k][(size_t)l * (size_t)(fdx[k] + 1) + (size_t)m] + (u128)t) % (u128)p);
                        }
                }
            prod = nx;
            cx += fdx[k];
            cy += fdy[k];
        }
    return prod;
}

// With no arguments the tool makes its own problem, so the empty standard input plays no part in
// what is checked. The second run asks for the JSON form of a smaller problem.
TEST(DizidaFactor, DefaultRunVerifies) {
    ToolRun r = run("", "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("4 found"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("verified"), std::string::npos);
    EXPECT_NE(r.out.find("lifting:"), std::string::npos);
    ToolRun j = run("--json --n 2 --d 6 --seed 5", "");
    EXPECT_EQ(j.status, 0);
    EXPECT_NE(j.out.find("\"verified\": true"), std::string::npos) << j.out;
}

// Inputs with known factorisations: the output multiplies out to A, and the output fed back
// after the input is accepted (and a wrong one is not).
TEST(DizidaFactor, RoundTrip) {
    // dx and dy are the degrees of A and size the dense arrays compared below. The first input,
    // for example, is y*(x - 1)*(x*y + y + 1), and x^2 + y^2 over p = 2 is (x + y)^2, so repeated
    // factors are covered too.
    struct Case {
        const char *text;
        int64_t p;
        int dx, dy;
        int nfactors;
    } cases[] = {
        {"p := 101;\nA := x^2*y^2 - y^2 + x*y - y;\n", 101, 2, 2, 3},
        {"# a comment\np := 7; A := 3*x^3 + 3*y * 1 + 0;", 7, 3, 1, 1},
        {"p := 2; A := x^2 + y^2;", 2, 2, 2, 1},
        {"p := 1000003; A := x^4*y^2 + 2*x^2*y + 1;", 1000003, 4, 2, 1},
        {"p := 4611686018427387847; A := x^3*y^3 - 1;", 4611686018427387847LL, 3, 3, 3},
        {"p := 3; A := x^3 - y^3*x^3 + 2;", 3, 3, 3, 2},
    };
    for (const auto &c : cases) {
        ToolRun r = run("-", c.text);
        ASSERT_EQ(r.status, 0) << c.text << r.err;
        // The product of what was printed is A.
        dzlift::Document doc;
        dzlift::Diagnostic err;
        ASSERT_TRUE(dzlift::parse_document(c.text, doc, err));
        // A is read straight from the input text, without the factoring code, and laid out just as
        // multiply_out lays out its result.
        std::vector<int64_t> want((size_t)(c.dx + 1) * (size_t)(c.dy + 1), 0);
        for (const auto &st : doc.statements)
            if (st.name == "A")
                for (const auto &t : st.items[0].terms) {
                    int64_t v = 1;
                    for (const auto &n : t.numbers) v = (int64_t)((u128)v * (u128)dzlift::digits_mod(n, c.p) % (u128)c.p);
                    if (t.negative) v = (c.p - v) % c.p;
                    int64_t &w = want[(size_t)t.ey * (size_t)(c.dx + 1) + (size_t)t.ex];
                    // Terms are added up here, so like monomials in the input combine, unlike in
                    // the dense factors above.
                    w = (int64_t)(((u128)w + (u128)v) % (u128)c.p);
                }
        EXPECT_EQ(multiply_out(r.out, c.p, c.dx, c.dy), want) << c.text << r.out;
        // Input and output are joined into one document: p and A come from the first part, the
        // claimed unit and factors from the second, and the tool checks the claim.
        ToolRun back = run("-", std::string(c.text) + "\n" + r.out);
        EXPECT_EQ(back.status, 0) << back.err;
    }
    // x^2*y^2 - ... factored as something else: refused with status 1.
    for (const char *claim : {"unit := 1; factors := [x*y + y]; multiplicities := [1];",
                              "unit := 1; factors := [[x*y + y, 1]];", "unit := 1; factors := [[x + 1, 1], [y, 2]];"}) {
        // A = y*(x + 1). The first two claims do multiply out to A, yet x*y + y is not
        // irreducible, so they differ from the factorisation; the third has y squared and a
        // different product.
        ToolRun bad = run("-", std::string("p := 101; A := x*y + y; ") + claim);
        EXPECT_EQ(bad.status, 1) << claim;
        EXPECT_NE(bad.err.find("differs"), std::string::npos) << bad.err;
    }
    // The same claims, right: both forms are read.
    for (const char *claim : {"unit := 1; factors := [x + 1, y]; multiplicities := [1, 1];",
                              "unit := 1; factors := [[y, 1], [x + 1, 1]];"}) {
        // The two claims list the factors in opposite orders, and both must be accepted.
        ToolRun good = run("-", std::string("p := 101; A := x*y + y; ") + claim);
        EXPECT_EQ(good.status, 0) << claim << good.err;
    }
}

// Products, powers and parentheses are expanded as the reader does for dizida-lift: the
// factorisation is that of the expanded polynomial (they were once read as their flat terms
// only, which made A zero).
TEST(DizidaFactor, ProductsInTheInputExpand) {
    // Each pair holds the same polynomial, first as a product and then expanded by hand.
    const char *pairs[][2] = {
        {"p := 5; A := (x + 1)^2*(y + x);", "p := 5; A := x^2*y + x^3 + 2*x*y + 2*x^2 + y + x;"},
        {"p := 101; A := (x*y + 1)^3*(x - y)^2 + 0*x;",
         "p := 101; A := x^5*y^3 - 2*x^4*y^4 + x^3*y^5 + 3*x^4*y^2 - 6*x^3*y^3 + 3*x^2*y^4 + 3*x^3*y - 6*x^2*y^2"
         " + 3*x*y^3 + x^2 - 2*x*y + y^2;"},
    };
    for (const auto &pr : pairs) {
        ToolRun a = run("-", pr[0]), b = run("-", pr[1]);
        EXPECT_EQ(a.status, 0) << pr[0] << a.err;
        // The printed text must match exactly, so the order and the scaling of the factors may not
        // depend on how A was written.
        EXPECT_EQ(a.out, b.out) << pr[0];
        // Two runs that both took A for zero would also agree, so a zero unit is excluded
        // separately.
        EXPECT_EQ(a.out.find("unit := 0;"), std::string::npos) << a.out;
    }
    // A claimed factor may itself be in parentheses, and the pairs need not be in the order the
    // tool prints.
    ToolRun claim = run("-", "p := 101; A := (x*y + 1)^3*(x - y)^2; unit := 1; factors := [[x - y, 2], [(x*y + 1), 3]];");
    EXPECT_EQ(claim.status, 0) << claim.err;
}

TEST(DizidaFactor, RefusalForSmallP) {
    // lc in x is y^2 + y and lc in y is x^2 + x: both vanish on all of Z_2.
    ToolRun r = run("-", "p := 2; A := x^2*y + x^2*y^2 + x*y^2 + 1;");
    // Status 4 sets this refusal apart from malformed input (2) and invalid values (3): the
    // problem is well formed, but the field has too few points.
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("too small"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // The same polynomial over a larger prime goes through, so it was p and not A that caused the
    // refusal.
    ToolRun ok = run("-", "p := 101; A := x^2*y + x^2*y^2 + x*y^2 + 1;");
    EXPECT_EQ(ok.status, 0);
}

// Zero is reported as unit 0. A constant is reduced modulo p, 7 becoming 2 modulo 5, and has an
// empty list of factors.
TEST(DizidaFactor, ZeroAndConstants) {
    ToolRun z = run("-", "p := 5; A := 0;");
    EXPECT_EQ(z.status, 0);
    EXPECT_NE(z.out.find("unit := 0;"), std::string::npos) << z.out;
    ToolRun c = run("-", "p := 5; A := 7;");
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(c.out.find("unit := 2;"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("factors := [];"), std::string::npos) << c.out;
}

// Status 2 goes with text that cannot be read as a problem, status 3 with readable values that are
// not acceptable, such as a p that is not prime.
TEST(DizidaFactor, MalformedAndInvalidInputs) {
    struct Case {
        const char *text;
        int status;
        const char *where; // "line:col"
        const char *message;
    } cases[] = {
        {"p := 101; A := x +* y;", 2, "1:19", "expected"},
        {"p := 101;", 2, "1:10", "'A' is missing"},
        {"A := x;", 2, "1:8", "'p' is missing"},
        {"p := 101; A := x; q := 3;", 2, "1:19", "unknown name"},
        {"p := 101; A := x; A := y;", 2, "1:19", "given twice"},
        {"p := 100; A := x;", 3, "1:6", "prime"},
        {"p := 9223372036854775808; A := x;", 3, "1:6", "too large"},
        {"p := x; A := x;", 2, "1:6", "non-negative integer"},
        {"p := 101; A := [x];", 2, "1:16", "must not be a list"},
        {"p := 101;\n A := x; unit := 1;", 2, "2:20", "go together"},
        {"p := 101; A := x^1000000*y^1000000;", 3, "1:16", "too large"},
        {"p := 101; A := x; unit := 1; factors := [x]; multiplicities := [1, 2];", 2, "1:64", "as many"},
        {"p := 101; A := x; unit := 1; factors := [[x, 1]]; multiplicities := [1];", 2, "1:51", "give no multiplicities"},
        {"p := 101; A := x; factors := [[x, 1]];", 2, "1:39", "go together"},
        {"p := 101; A := x; unit := 1; factors := [[x]];", 2, "1:43", "pair [factor, multiplicity]"},
        {"p := 101; A := x; unit := 1; factors := [[x, 1], x];", 2, "1:50", "every element of a list of lists"},
        {"p := 101; A := x; unit := 1; factors := [[x, y]];", 2, "1:46", "multiplicity"},
        {"p := 101; A := x; unit := 1; factors := [x]; multiplicities := [[1]];", 2, "1:64", "not of lists"},
    };
    for (const auto &c : cases) {
        ToolRun r = run("-", c.text);
        EXPECT_EQ(r.status, c.status) << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("standard input:") + c.where + ":"), std::string::npos) << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
        // A refused input must leave standard output empty, so that nothing can be taken for a
        // result.
        EXPECT_TRUE(r.out.empty()) << c.text;
    }
    ToolRun u = run("--bogus", "");
    EXPECT_EQ(u.status, 2);
    // An input file that cannot be opened shares status 2 with an unknown option, so the message
    // is checked too.
    ToolRun f = run("/nonexistent/file", "");
    EXPECT_EQ(f.status, 2);
    EXPECT_NE(f.err.find("cannot read"), std::string::npos);
}

} // namespace
