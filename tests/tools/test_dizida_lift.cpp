// test_dizida_lift.cpp: end-to-end runs of the built dizida-lift: the default run, the
// round trip of --print through --input, malformed and invalid inputs (message, position,
// exit status, and no factors printed), hand-written problems with known factors, and the
// options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "problem.h"
#include "reader.h"
#include "tools/tool_run.h"

using namespace dzlift;

namespace {

using dztest::slurp;
using dztest::ToolRun;

// Creates an empty file with a unique name and returns that name; the caller removes the file. The
// tag becomes part of the name as it is, so tests can put line breaks or control characters into
// it.
std::string temp_path(const char *tag) {
    const char *dir = getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/dizida-lift-" + tag + "-XXXXXX";
    // mkstemp replaces the six X in place, so it needs a writable buffer with a terminating zero.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    // Only the name is wanted. The file stays in existence, which reserves the name until it is
    // opened again.
    if (fd >= 0) close(fd);
    return buf.data();
}

// Runs the tool with args, standard input taken from in; standard output goes to out_path
// when it is given (its text is then not kept).
ToolRun run_tool(const std::vector<std::string> &args, const std::string &in = "", const char *out_path = nullptr) {
    std::string pin = temp_path("in"), pout = temp_path("out"), perr = temp_path("err");
    {
        // The block ends the stream's life, so the text is flushed before the child opens the
        // file.
        std::ofstream f(pin, std::ios::binary);
        f << in;
    }
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // There is no O_CREAT: temp_path has already created the files, and an out_path such as
        // /dev/full exists as a device.
        int i = open(pin.c_str(), O_RDONLY), o = open(out_path ? out_path : pout.c_str(), O_WRONLY | O_TRUNC), e = open(perr.c_str(), O_WRONLY | O_TRUNC);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        // The arguments go to execv directly and not through a shell, so spaces, line breaks and
        // empty strings arrive unchanged. The pointers refer to the strings in args, which outlive
        // the call.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(DZ_LIFT_TOOL));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(DZ_LIFT_TOOL, argv.data());
        // Reached only when execv fails. _exit ends the child at once, so it does not go on
        // running the remaining tests as a second copy of this program.
        _exit(127);
    }
    int st = 0;
    // The files are read only after the tool has ended, when its output is complete.
    waitpid(pid, &st, 0);
    ToolRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // With an out_path nothing was written to this file, so r.out is empty and says nothing about
    // what the tool printed.
    r.out = slurp(pout);
    r.err = slurp(perr);
    unlink(pin.c_str());
    unlink(pout.c_str());
    unlink(perr.c_str());
    return r;
}

// Feeds a problem text through standard input; '--input -' selects it, and extra options follow.
ToolRun run_input(const std::string &text, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--input", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tool(args, text);
}

// Each search resumes one character after the last match, so overlapping matches count too. A
// plain 'verified' is also found inside 'not verified', which is why some callers include the two
// spaces in front.
int count(const std::string &s, const std::string &what) {
    int n = 0;
    for (size_t k = s.find(what); k != std::string::npos; k = s.find(what, k + 1)) ++n;
    return n;
}

// The statements of an output (the lines that are not comments).
std::string statements(const std::string &out) {
    // Dropping the comment lines removes the report with its times, which change from run to run,
    // and leaves text that can be compared exactly.
    std::istringstream in(out);
    std::string line, s;
    while (std::getline(in, line))
        if (line.empty() || line[0] != '#') s += line + "\n";
    return s;
}

// The factors an output prints, read back with the reader.
std::vector<Bivar> printed_factors(const std::string &out, int64_t p) {
    // Plain output holds no more than the factors, so p, alpha, A and F are put in front to make a
    // complete problem. Apart from p these are fillers; p matters because the coefficients are
    // read modulo p.
    std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := 1; F := [x];\n" + statements(out);
    ProblemText pt;
    Diagnostic d;
    EXPECT_TRUE(read_problem(text, pt, d)) << d.message << "\n" << text;
    return pt.factors;
}

// Uses the problem reader as a parser for one polynomial: the expression is given as A and read
// back from there. F is a filler that need not fit A.
Bivar bivar_of(const std::string &expr, int64_t p) {
    ProblemText pt;
    Diagnostic d;
    std::string text = "p := " + std::to_string(p) + "; alpha := 0; A := " + expr + "; F := [x];";
    EXPECT_TRUE(read_problem(text, pt, d)) << d.message;
    return pt.A;
}

} // namespace

TEST(DizidaLift, DefaultRunLiftsAndVerifiesWithBothAlgorithms) {
    ToolRun r = run_tool({});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The degrees of the four factors add up: 4*25 = 100 in x and in y.
    EXPECT_NE(r.out.find("4 factors of degree 25 in x and 25 in y"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A of degree 100 in x and 100 in y"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("p = 4611686018427387847"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quartic:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cubic:"), std::string::npos) << r.out;
    // One line for each algorithm. The two leading spaces keep 'not verified' from matching.
    EXPECT_EQ(count(r.out, "  verified\n"), 2) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(DizidaLift, PrintedProblemsReadBackToTheSameFactors) {
    // The sets vary what could upset the round trip: a small prime, alpha fixed at 0, leading
    // coefficients that depend on y, and a prime just below 2^63.
    const std::vector<std::vector<std::string>> configs = {
        {"--n", "3", "--dfx", "4", "--dfy", "3", "--seed", "5", "--p", "1000003"},
        {"--n", "2", "--dfx", "3", "--dfy", "2", "--seed", "6", "--alpha", "0"},
        {"--n", "3", "--dfx", "3", "--dfy", "2", "--seed", "7", "--generator", "lc"},
        {"--n", "5", "--dfx", "2", "--dfy", "4", "--seed", "8", "--p", "9223372036854775783"},
    };
    for (const auto &cfg : configs) {
        std::vector<std::string> args = cfg;
        args.push_back("--print");
        ToolRun a = run_tool(args);
        ASSERT_EQ(a.status, 0) << a.out << a.err;
        ASSERT_NE(a.out.find("factors := ["), std::string::npos) << a.out;
        // The printed text contains the factors as well, so on reading it back the tool compares
        // its own result with them and reports whether they agree.
        ToolRun b = run_input(a.out, {"--print", "--algo", "both"});
        ASSERT_EQ(b.status, 0) << b.out << b.err;
        EXPECT_EQ(statements(a.out), statements(b.out));
        EXPECT_NE(b.out.find("the same as those given in the input"), std::string::npos) << b.out;
        // Without --print only the factors are printed, and they are the same.
        ToolRun c = run_input(a.out);
        ASSERT_EQ(c.status, 0) << c.err;
        std::string st = statements(c.out);
        // rfind with position 0 matches at the start and nowhere else, so this says that the
        // statements begin with the factors.
        EXPECT_EQ(st.rfind("factors := [", 0), 0u) << st;
        // The shorter output must occur word for word within the longer one, formatting included.
        EXPECT_NE(statements(a.out).find(st), std::string::npos) << st;
    }
}

TEST(DizidaLift, HandWrittenProblemsGiveTheirKnownFactors) {
    struct Case {
        const char *text;
        int64_t p;
        std::vector<const char *> factors;
        const char *algo; // what the report names
    };
    // F holds the factors evaluated at y = alpha. At alpha = 5, x + 1 + y becomes x + 6 and x + 2
    // + 3*y becomes x + 17, while A and the expected factors stay as they were.
    const Case cases[] = {
        // (x + 1 + y)(x + 2 + 3y) at alpha = 0, and at alpha = 5.
        {"p := 101; alpha := 0;\nA := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2;\nF := [x + 1, x + 2];", 101,
         {"x + 1 + y", "x + 2 + 3*y"}, "cubic:"},
        {"p := 101; alpha := 5;\nA := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2;\nF := [x + 6, x + 17];", 101,
         {"x + 1 + y", "x + 2 + 3*y"}, "cubic:"},
        // p = 3 <= m = 4 with a step to make: the cubic lifting cannot interpolate, the
        // quartic one is the default.
        {"p := 3; alpha := 0;\nA := (x^2 + 1 + y)*(x^2 + x + 2);\nF := [x^2 + 1, x^2 + x + 2];", 3,
         {"x^2 + y + 1", "x^2 + x + 2"}, "quartic:"},
        // (1 + x*y)*x at alpha = 3: the leading coefficient y depends on y, so the cubic lifting.
        {"p := 101; alpha := 3;\nA := x^2*y + x;\nF := [3*x + 1, x];", 101, {"x*y + 1", "x"}, "cubic:"},
    };
    for (const Case &c : cases) {
        ToolRun r = run_input(c.text);
        ASSERT_EQ(r.status, 0) << c.text << "\n" << r.out << r.err;
        // No algorithm is asked for here, so the name in the report shows which one the tool chose
        // by itself.
        EXPECT_NE(r.out.find(c.algo), std::string::npos) << r.out;
        std::vector<Bivar> got = printed_factors(r.out, c.p);
        // Must hold before the loop, which indexes both lists. Factors are compared by position,
        // so they have to come out in the order of their images.
        ASSERT_EQ(got.size(), c.factors.size()) << r.out;
        for (size_t j = 0; j < got.size(); ++j)
            EXPECT_TRUE(same(got[j], bivar_of(c.factors[j], c.p))) << r.out;
        // Both liftings, where both apply, agree.
        ToolRun b = run_input(c.text, {"--algo", "both"});
        EXPECT_EQ(b.status, 0) << b.out << b.err;
    }
}

TEST(DizidaLift, ThreeFactorsWithALargePrime) {
    const int64_t p = 9223372036854775783LL;
    // All three are monic in x, which lets the quartic lifting run as well as the cubic one.
    std::vector<Bivar> f = {bivar_of("x^2 + y", p), bivar_of("x^2 + 2 + y^2", p), bivar_of("x^2 + x + 3*y", p)};
    Bivar a = bivar_mul(bivar_mul(f[0], f[1], p), f[2], p);
    std::string text = "p := " + std::to_string(p) + ";\nalpha := 1;\nA := " + format_bivar(a, 60, "   ") + ";\nF := [";
    // The images are computed from the factors at y = 1, the alpha in the text: x^2 + 1, x^2 + 3
    // and x^2 + x + 3. This way they fit A by construction.
    for (size_t j = 0; j < f.size(); ++j) text += (j ? ", " : "") + format_poly(eval_y(f[j], 1, p));
    text += "];\n";
    // Each algorithm is named by itself, so a failure of one cannot be covered by the other.
    for (const char *algo : {"quartic", "cubic"}) {
        ToolRun r = run_input(text, {"--algo", algo});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::vector<Bivar> got = printed_factors(r.out, p);
        ASSERT_EQ(got.size(), 3u);
        for (size_t j = 0; j < 3; ++j) EXPECT_TRUE(same(got[j], f[j])) << algo << "\n" << r.out;
    }
}

TEST(DizidaLift, MalformedInputsArePositionedAndExitWith2) {
    struct Case {
        const char *text;
        const char *message; // a part of standard error
    };
    const Case cases[] = {
        {"", "<stdin>:1:1: expected a statement 'p := ...;' (p is not given)"},
        {"p := 101;\nalpha := 0;\nA := x^2 + 2*x + 1 + y\nF := [x + 1, x + 1];\n",
         "<stdin>:4:1: expected '*', '+', '-' or ';', found 'F'"},
        {"p := 101; alpha := 0; A := x^2 + 3x; F := [x, x];", "<stdin>:1:35: expected '*', '+', '-' or ';', found 'x'"},
        {"p := 101; alpha := 0; A := x^2; F := [x, x*y];", "<stdin>:1:42: expected a polynomial in x for image 2 of F"},
        {"p := 101; alpha := 0; A := x^2; F := x;", "<stdin>:1:38: expected a list [f1, f2, ...]"},
        {"p := 101; alpha := 0; A := x^2; F := [x, x]; B := 1;", "<stdin>:1:46: unknown name 'B'"},
        {"p := 101; alpha := 0; A := x^^2; F := [x, x];", "<stdin>:1:30: expected an exponent"},
        {"p := 101; alpha := 0; A := x^2; F := [x, x]\n", "<stdin>:2:1: expected ';' after the list given to 'F'"},
        {"p := 101;\xff", "<stdin>:1:10: unexpected character (byte 0xff, outside ASCII)"},
        // '**' is '^', but a power is not raised again without parentheses.
        {"p := 101; alpha := 0; A := x**2**2; F := [x, x];",
         "<stdin>:1:32: expected '*', '+', '-' or ';', found '**' (a power cannot be raised again without parentheses"},
        {"p := 2**61 - 1; alpha := 0; A := x^2; F := [x, x];", "(p is written as a plain integer, such as 101)"},
        {"p := 101; alpha := 0; A := (x + y; F := [x, x];", "<stdin>:1:34: expected '*', '+', '-' or ')', found ';'"},
    };
    for (const Case &c : cases) {
        ToolRun r = run_input(c.text);
        EXPECT_EQ(r.status, 2) << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
        // No factors and no report may appear for text that could not be read.
        EXPECT_EQ(r.out, "") << c.text;
    }
}

// These texts all parse; what fails is the problem they describe, hence status 3 and not 2.
TEST(DizidaLift, ProblemsThatDoNotFitAreRejectedBeforeLifting) {
    struct Case {
        const char *text;
        const char *message;
        int status;
    };
    // For example, (x + 1)*(x + 2) = x^2 + 3*x + 2 is no multiple of x^2 + 3*x + 1, and x^2*y -
    // 2*x^2 has the leading coefficient y - 2, which is zero at alpha = 2.
    const Case cases[] = {
        {"p := 100; alpha := 0; A := x^2 + x; F := [x, x + 1];", "p = 100 is not a prime", 3},
        {"p := 9223372036854775808; alpha := 0; A := x^2 + x; F := [x, x + 1];", "p must be a prime with 2 <= p < 2^63", 3},
        {"p := 101; alpha := 101; A := x^2 + x; F := [x, x + 1];", "alpha must be a residue modulo p", 3},
        {"p := 101; alpha := 0; A := x^3 + x; F := [x, x + 1];", "add up to 2, but A has degree 3 in x", 3},
        {"p := 101; alpha := 0; A := x^3 + x; F := [x, x^2 + 1];", "the images must all have the same degree", 3},
        {"p := 101; alpha := 0; A := x^2 + 3*x + 1; F := [x + 1, x + 2];", "the product of the images is not A(x, alpha)", 3},
        {"p := 101; alpha := 2; A := x^2*y - 2*x^2 + x + y; F := [x + 1, x];", "vanishes at y = alpha", 3},
        {"p := 101; alpha := 0; A := x^2 + 2*x + 1 + y; F := [x + 1, x + 1];", "images 1 and 2 are not coprime", 3},
        {"p := 101; alpha := 0; A := x^2 + x; F := [x^2 + x, 5];", "image 2 is a constant", 3},
    };
    for (const Case &c : cases) {
        ToolRun r = run_input(c.text);
        EXPECT_EQ(r.status, c.status) << c.text << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
        EXPECT_EQ(r.out.find("factors"), std::string::npos) << c.text << "\n" << r.out;
    }
    // The quartic lifting forced on a leading coefficient that depends on y: nothing runs.
    ToolRun q = run_input("p := 101; alpha := 3;\nA := x^2*y + x;\nF := [3*x + 1, x];", {"--algo", "quartic"});
    // Asking for nothing but an algorithm that does not apply is a refusal with status 3. The
    // reason is part of the report on standard output, unlike the messages above.
    EXPECT_EQ(q.status, 3);
    EXPECT_NE(q.out.find("quartic:  skipped (the leading coefficient of A in x depends on y"), std::string::npos) << q.out;
    EXPECT_EQ(q.out.find("factors :="), std::string::npos);
}

TEST(DizidaLift, NonCoprimeImagesOfARandomProblem) {
    // Over p = 5 the 4 images of degree 25 share factors.
    ToolRun r = run_tool({"--p", "5"});
    // The default sizes are kept, so p alone is what makes this random problem unusable.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("are not coprime"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(DizidaLift, ImagesWithoutAFactorisationAreReportedNotPrinted) {
    // A = x^2 - y does not factor, though A(x, 1) = (x - 1)(x + 1).
    ToolRun r = run_input("p := 101; alpha := 1; A := x^2 - y; F := [x - 1, x + 1];", {"--algo", "both"});
    // Status 1 stands for a lifting that ran and gave no valid factors. The images do multiply to
    // A(x, 1), so the checks made beforehand, which end in status 3, cannot catch this.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("quartic:  FAILED: the factors do not verify"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cubic:    FAILED: the lifting failed (HenselLiftCubic returned -1: Error: sum of degrees not "
                         "equal to 1)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("factors :="), std::string::npos) << r.out;
}

TEST(DizidaLift, ScaledImagesAndSingleImages) {
    // The images multiply to 2*A(x, 0): the first one is rescaled, with a note.
    ToolRun r = run_input("p := 101; alpha := 0; A := x^2 + 4*x*y + 3*x + 3*y^2 + 5*y + 2; F := [2*x + 2, x + 2];");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // (2*x + 2)*(x + 2) = 2*(x^2 + 3*x + 2), so c = 2. Dividing the first image by 2 gives x + 1,
    // which lifts to x + 1 + y as it would have without the scaling.
    EXPECT_NE(r.err.find("c = 2; the first image is multiplied by 1/c"), std::string::npos) << r.err;
    std::vector<Bivar> got = printed_factors(r.out, 101);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(same(got[0], bivar_of("x + 1 + y", 101)));
    // One image: A is its own factor.
    ToolRun s = run_input("p := 101; alpha := 2; A := x^2 + y; F := [x^2 + 2];");
    EXPECT_EQ(s.status, 0) << s.out << s.err;
    // The image is A at y = 2, so there is nothing to split and the lifted factor must be A
    // itself.
    got = printed_factors(s.out, 101);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(same(got[0], bivar_of("x^2 + y", 101)));
}

TEST(DizidaLift, ReportLinesStayCommentsWhateverTheFileName) {
    // The report names the file; a line break in its name must not end the comment, or
    // the output would no longer read back.
    std::string path = temp_path("name\nA := 5;");
    {
        std::ofstream f(path, std::ios::binary);
        // A = x*(x + y), whose factors at y = 2 are x and x + 2.
        f << "p := 7; alpha := 2; A := x^2 + x*y; F := [x, x + 2];";
    }
    // With --print the statements include A, so a second 'A := ' that slipped in from the file
    // name could be counted.
    ToolRun a = run_tool({"--input", path, "--print"});
    // The file is removed before the assertions, since a failing ASSERT leaves the test at once.
    unlink(path.c_str());
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    // Were the line break copied as it is, the rest of the name would start a line of its own and
    // survive as a second statement for A.
    EXPECT_EQ(count(statements(a.out), "A := "), 1) << a.out;
    ToolRun b = run_input(a.out);
    EXPECT_EQ(b.status, 0) << a.out << b.err;
    EXPECT_NE(b.out.find("the same as those given in the input"), std::string::npos) << b.out;
}

TEST(DizidaLift, OutputThatCannotBeWrittenIsAFailure) {
    struct Case {
        std::vector<std::string> args;
        std::string in;
    };
    // One case for each kind of output: the report, a printed problem, the factors of a given
    // problem, the help and the version.
    const Case cases[] = {
        {{}, ""},
        {{"--n", "2", "--dfx", "2", "--dfy", "1", "--print"}, ""},
        {{"--input", "-"}, "p := 7; alpha := 2; A := x^2 + x*y; F := [x, x + 2];"},
        {{"--help"}, ""},
        {{"--version"}, ""},
    };
    for (const Case &c : cases) {
        // On Linux /dev/full can be opened, but writing to it fails as on a full disk.
        ToolRun r = run_tool(c.args, c.in, "/dev/full");
        // The first case has no arguments, so args[0] must not be touched there. The text of r.out
        // is not checked because it was not kept.
        EXPECT_EQ(r.status, 1) << (c.args.empty() ? "" : c.args[0]) << "\n" << r.err;
        EXPECT_NE(r.err.find("dizida-lift: cannot write the output"), std::string::npos) << r.err;
    }
}

TEST(DizidaLift, Options) {
    ToolRun h = run_tool({"--help"});
    EXPECT_EQ(h.status, 0);
    // Each option has to be mentioned in the help; its wording is left open.
    for (const char *o : {"--n", "--dfx", "--dfy", "--p", "--alpha", "--seed", "--generator", "--algo", "--repeat",
                          "--print", "--input", "--version"})
        EXPECT_NE(h.out.find(o), std::string::npos) << o;
    ToolRun v = run_tool({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("dizida-lift ", 0), 0u) << v.out;

    struct Bad {
        std::vector<std::string> args;
        const char *message;
    };
    // Errors on the command line give status 2, even where the same value in an input text gives
    // 3, as for a p that is not prime. The bound named for lc is n*dfx = 5*30 = 150, which p = 101
    // does not exceed.
    const Bad bad[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--n"}, "option '--n' needs a value"},
        {{"--n", "1"}, "--n: expected an integer from 2 to 1000, got '1'"},
        {{"--dfx", "x"}, "--dfx: expected an integer"},
        {{"--p", "100"}, "--p: 100 is not a prime"},
        {{"--p", "101", "--alpha", "101"}, "--alpha: 101 is not a residue modulo p"},
        {{"--generator", "odd"}, "--generator: expected 'monic' or 'lc'"},
        {{"--algo", "linear"}, "--algo: expected 'quartic', 'cubic' or 'both'"},
        {{"--repeat", "0"}, "--repeat: expected an integer from 1"},
        {{"--input", "-", "--seed", "3"}, "--seed describes a random problem and cannot be combined with --input"},
        {{"--generator", "lc", "--p", "101", "--n", "5", "--dfx", "30"}, "--generator lc needs p > n*dfx = 150"},
        {{"--n", "1000", "--dfx", "1000"}, "the problem is too large"},
        // Sizes within the degree limits whose making and verification would take minutes.
        {{"--n", "2", "--dfx", "500", "--dfy", "500"}, "would take too long (about "},
        {{"--n", "3", "--dfx", "400", "--dfy", "400"}, "would take too long"},
        {{"--generator", "lc", "--n", "2", "--dfx", "5000", "--dfy", "0"}, "too large for --generator lc"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--input", "/nonexistent/problem.txt"}, "cannot read /nonexistent/problem.txt"},
    };
    for (const Bad &b : bad) {
        ToolRun r = run_tool(b.args);
        // Every entry has at least one argument, so args[0] can be used in the failure text.
        EXPECT_EQ(r.status, 2) << b.args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << b.args[0] << "\n" << r.err;
    }

    // --generator lc: the quartic lifting is skipped with its reason, the cubic one verifies.
    ToolRun lc = run_tool({"--generator", "lc", "--n", "3", "--dfx", "5", "--dfy", "4"});
    // One skipped algorithm is no failure as long as another one verifies its factors.
    EXPECT_EQ(lc.status, 0) << lc.out << lc.err;
    EXPECT_NE(lc.out.find("quartic:  skipped (the leading coefficient of A in x depends on y"), std::string::npos);
    // Counts 'verified' without the spaces, so a line for the skipped algorithm that contained the
    // word would be noticed.
    EXPECT_EQ(count(lc.out, "verified"), 1) << lc.out;
    ToolRun lcq = run_tool({"--generator", "lc", "--n", "3", "--dfx", "5", "--dfy", "4", "--algo", "quartic"});
    // The same problem with the quartic lifting alone has nothing left to run, so the skip turns
    // into a refusal.
    EXPECT_EQ(lcq.status, 3) << lcq.out;

    // --repeat: median and range over the runs (standard error is no terminal: no bar).
    ToolRun rep = run_tool({"--n", "3", "--dfx", "4", "--dfy", "4", "--repeat", "3", "--algo", "cubic"});
    EXPECT_EQ(rep.status, 0) << rep.out << rep.err;
    EXPECT_NE(rep.out.find("cubic:    median "), std::string::npos) << rep.out;
    EXPECT_NE(rep.out.find(", 3 runs)  verified"), std::string::npos) << rep.out;
    // When a single algorithm is requested, the report must not mention the other, not even as
    // skipped.
    EXPECT_EQ(rep.out.find("quartic"), std::string::npos) << rep.out;
    // Standard error goes to a file here, so a progress bar would show up as text.
    EXPECT_EQ(rep.err, "");

    // The seed decides the problem; --alpha fixes the point.
    ToolRun s1 = run_tool({"--n", "2", "--dfx", "2", "--dfy", "1", "--seed", "9", "--print"});
    ToolRun s2 = run_tool({"--n", "2", "--dfx", "2", "--dfy", "1", "--seed", "9", "--print"});
    ToolRun s3 = run_tool({"--n", "2", "--dfx", "2", "--dfy", "1", "--seed", "10", "--print", "--alpha", "17"});
    // Statements are compared and not whole outputs, because the report holds times that differ
    // between equal runs.
    EXPECT_EQ(statements(s1.out), statements(s2.out));
    EXPECT_NE(statements(s1.out), statements(s3.out));
    // The chosen alpha must appear in the printed problem, or reading it back would use another
    // point.
    EXPECT_NE(s3.out.find("alpha := 17;"), std::string::npos);
}

// Whether s writes an exponent 1 ("^1" not followed by a digit).
bool has_exponent_one(const std::string &s) {
    // The character after the match decides: 'x^12' is passed over because a digit follows, while
    // 'x^1*y' and a '^1' at the very end count.
    for (size_t k = s.find("^1"); k != std::string::npos; k = s.find("^1", k + 1))
        if (k + 2 >= s.size() || s[k + 2] < '0' || s[k + 2] > '9') return true;
    return false;
}

TEST(DizidaLift, ReadableOutputReadsBackToTheSameFactors) {
    // Random problems printed in each syntax and read back: the same problem, the same factors.
    const std::vector<std::vector<std::string>> syntaxes = {{}, {"--signed"}, {"--format", "library"}};
    const std::vector<std::vector<std::string>> configs = {
        {"--n", "3", "--dfx", "4", "--dfy", "3", "--p", "1000003"},
        {"--n", "2", "--dfx", "5", "--dfy", "2", "--p", "7", "--alpha", "3", "--algo", "quartic"},
        {"--n", "4", "--dfx", "2", "--dfy", "2", "--generator", "lc", "--p", "9223372036854775783"},
    };
    // The seed rises with every run, so the nine combinations use nine different problems, 20 to
    // 28, that are the same each time the test runs.
    int seed = 20;
    for (const auto &cfg : configs)
        for (const auto &syn : syntaxes) {
            std::vector<std::string> args = cfg;
            args.insert(args.end(), {"--seed", std::to_string(seed++), "--print"});
            args.insert(args.end(), syn.begin(), syn.end());
            ToolRun a = run_tool(args);
            ASSERT_EQ(a.status, 0) << a.out << a.err;
            // Without options the readable form is printed, in which x^1 is written x and a power
            // of 0 is left out.
            if (syn.empty()) {
                EXPECT_FALSE(has_exponent_one(a.out)) << a.out;
                EXPECT_EQ(a.out.find("^0"), std::string::npos) << a.out;
            }
            // The library format writes its exponents out, so an exponent 1 is expected there;
            // this also shows that has_exponent_one can find one.
            if (!syn.empty() && syn[0] == "--format") {
                EXPECT_TRUE(has_exponent_one(a.out)) << a.out;
            }
            // Both algorithms are requested even for the lc problems, where the quartic one is
            // skipped and the cubic one has to succeed.
            ToolRun b = run_input(a.out, {"--algo", "both"});
            ASSERT_EQ(b.status, 0) << a.out << b.out << b.err;
            EXPECT_NE(b.out.find("the same as those given in the input"), std::string::npos) << b.out;
        }
    // The shapes of the readable syntax.
    ToolRun r = run_input("p := 101; alpha := 3; A := x^2*y + x; F := [3*x + 1, x];");
    // Each factor after the first starts on a line of its own, indented by two spaces, and a
    // coefficient of 1 is not written.
    EXPECT_NE(r.out.find("factors := [x*y + 1,\n  x];"), std::string::npos) << r.out;
    ToolRun s = run_input("p := 101; alpha := 0; A := (x - 1)*(x + 1 - y); F := [x - 1, x + 1];", {"--signed"});
    // With --signed a residue above p/2 is shown as a negative number: modulo 101 the constant -1
    // is stored as 100 but printed as '- 1'.
    EXPECT_NE(s.out.find("factors := [x - 1,\n  x - y + 1];"), std::string::npos) << s.out;
}

TEST(DizidaLift, ProductsAndPowersInTheInputAreTheExpandedForm) {
    struct Case {
        const char *written, *expanded;
    };
    // The expected forms pin down how signs and powers bind. In -(x + y)^2 + 2*x*y the minus
    // applies after the square, leaving -x^2 - y^2, and 2^3*x - (x*(y - 1)) = 8*x - x*y + x = 9*x
    // - x*y. A zeroth power gives 1.
    const Case cases[] = {
        {"(x+y)*(x+2*y+1)", "x^2 + 3*x*y + 2*y^2 + x + y"},
        {"(x - 1)^3*(y + 2)", "x^3*y + 2*x^3 - 3*x^2*y - 6*x^2 + 3*x*y + 6*x - y - 2"},
        {"(x - 1)**3*(y + 2)", "x^3*y + 2*x^3 - 3*x^2*y - 6*x^2 + 3*x*y + 6*x - y - 2"},
        {"-(x + y)^2 + 2*x*y", "-x^2 - y^2"},
        {"2^3*x - (x*(y - 1))", "9*x - x*y"},
        {"(2*x)^2 - 4*x**2 + (y - y)^5", "0"},
        {"((x))^0 + (y^2)^2*x", "1 + x*y^4"},
        {"(x + y)^2 - (x - y)^2", "4*x*y"},
        // A flat start, then parentheses or a power of an integer in a later term.
        {"x^2 + 2*x*(y + 1)", "x^2 + 2*x*y + 2*x"},
        {"-3*x*y^2*(x - 1)^2 + 5", "-3*x^3*y^2 + 6*x^2*y^2 - 3*x*y^2 + 5"},
        {"1 - 2 - x*2^2*y", "-1 - 4*x*y"},
        {"y - x*(-x)", "y + x^2"},
        {"-x*3 - (y)", "-3*x - y"},
    };
    for (const Case &c : cases) {
        // Both texts are reduced modulo 101 and compared as polynomials, so the order of the terms
        // does not matter.
        Bivar a = bivar_of(c.written, 101), b = bivar_of(c.expanded, 101);
        EXPECT_TRUE(same(a, b)) << c.written << " vs " << c.expanded << ": " << format_readable(a, 101, true);
    }
    // A problem written as a product lifts to its factors.
    ToolRun r = run_input("p := 101; alpha := 2; A := (x^2 + y*x + 1)*(x^2 + 3)^1; F := [(x + 1)**2, x^2 + 3];");
    // At alpha = 2 the factor x^2 + y*x + 1 becomes x^2 + 2*x + 1, which the image gives as (x +
    // 1)**2. The second run states the same problem fully expanded.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ToolRun t = run_input("p := 101; alpha := 2; A := x^4 + x^3*y + 4*x^2 + 3*x*y + 3; F := [x^2 + 2*x + 1, x^2 + 3];");
    EXPECT_EQ(t.status, 0) << t.out << t.err;
    // Identical statements show that nothing of the written form reaches the result.
    EXPECT_EQ(statements(r.out), statements(t.out));
    EXPECT_NE(r.out.find("factors := [x^2 + x*y + 1,\n  x^2 + 3];"), std::string::npos) << r.out;
    // Expansion is bounded before the work: sizes, then the work of the products.
    ToolRun big = run_input("p := 101; alpha := 0; A := (x + y)^100000; F := [x];");
    // The degree of the power is known from the exponent, so the refusal can name it without
    // expanding anything.
    EXPECT_EQ(big.status, 3);
    EXPECT_NE(big.err.find("A is too large: expanding it gives degree 100000 in x and 100000 in y"), std::string::npos)
        << big.err;
    ToolRun work = run_input("p := 101; alpha := 0; A := (x + y + 1)^3000; F := [x];");
    // Degree 3000 is refused with another message: here it is the work of the multiplications, and
    // not the degree, that exceeds its limit.
    EXPECT_EQ(work.status, 3);
    EXPECT_NE(work.err.find("expanding its products and powers would take more than"), std::string::npos) << work.err;
}

// Parses a JSON text with Python's reader and prints the values asked for, one a line.
std::string json_query(const std::string &json, const std::string &expr) {
    // The text goes through a file, so its quotes and line breaks never meet the shell.
    std::string path = temp_path("json");
    {
        std::ofstream f(path, std::ios::binary);
        f << json;
    }
    // The Python program stands in single quotes for the shell, so expr may use double quotes but
    // no single ones. print puts one space between values and shows them in Python's own spelling,
    // such as True and None.
    std::string cmd = "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expr + ")' " + path;
    FILE *pipe = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t k;
    while (pipe && (k = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, k);
    // pclose returns the status of the command, so text that is not valid JSON makes Python fail
    // and the check below with it. A failed popen counts as -1.
    int st = pipe ? pclose(pipe) : -1;
    unlink(path.c_str());
    EXPECT_EQ(st, 0) << json;
    return out;
}

TEST(DizidaLift, JsonResultIsReadByAJsonReader) {
    ToolRun r = run_tool({"--n", "3", "--dfx", "3", "--dfy", "2", "--p", "1000003", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Standard output must be a single JSON value with no report lines around it, or the reader
    // would reject it.
    EXPECT_EQ(json_query(r.out, "d[\"p\"], d[\"verified\"], [l[\"status\"] for l in d[\"liftings\"]], len(d[\"factors\"])"),
              "1000003 True ['verified', 'verified'] 3\n");
    // Its factors are x*y + 1 and x. In the JSON a term is [coefficient, exponent of x, exponent
    // of y], so x*y + 1 reads [[1, 1, 1], [1, 0, 0]] and x reads [[1, 1, 0]].
    const char *text = "p := 101; alpha := 3; A := x^2*y + x; F := [3*x + 1, x];";
    ToolRun f = run_input(text, {"--json", "--signed"});
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    EXPECT_EQ(json_query(f.out, "d[\"alpha\"], d[\"factors\"], d[\"liftings\"][0][\"algorithm\"], d[\"verify_seconds\"] >= 0"),
              "3 [[[1, 1, 1], [1, 0, 0]], [[1, 1, 0]]] cubic True\n");
    ToolRun n = run_input(text, {"--json", "--no-verify"});
    // Skipped verification is neither success nor failure: verified is false, the status says why,
    // and the time is null, which is not the same as 0 seconds.
    EXPECT_EQ(json_query(n.out, "d[\"verified\"], d[\"liftings\"][0][\"status\"], d[\"verify_seconds\"]"),
              "False not verified None\n");
    ToolRun bad = run_input("p := 101; alpha := 1; A := x^2 - y; F := [x - 1, x + 1];", {"--json"});
    EXPECT_EQ(bad.status, 1);
    // A failed lifting still prints valid JSON, with null in place of the factors, and the exit
    // status is 1 as in the plain report.
    EXPECT_EQ(json_query(bad.out, "d[\"verified\"], d[\"factors\"], d[\"liftings\"][0][\"status\"]"), "False None failed\n");
}

TEST(DizidaLift, NoVerifyAndForce) {
    ToolRun r = run_tool({"--n", "3", "--dfx", "4", "--dfy", "4", "--no-verify"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Both algorithms run and both are marked as unchecked, while the exit status remains 0.
    EXPECT_EQ(count(r.out, "  not verified\n"), 2) << r.out;
    EXPECT_EQ(r.out.find("verify:"), std::string::npos) << r.out;
    ToolRun v = run_tool({"--n", "3", "--dfx", "4", "--dfy", "4"});
    EXPECT_NE(v.out.find("verify:   "), std::string::npos) << v.out;

    // A verification estimated too long is refused with the estimate; --force waives it, and
    // the next check speaks (these images do not fit A).
    const char *big = "p := 1000003; alpha := 0; A := x^3000*y^3000 + x^3000 + 1; F := [x^1500, x^1500 + 1];";
    // The refusal comes from an estimate made beforehand, so this returns quickly in spite of the
    // degrees.
    ToolRun a = run_input(big);
    EXPECT_EQ(a.status, 3);
    EXPECT_NE(a.err.find("would take too long (about "), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("--force runs it anyway"), std::string::npos) << a.err;
    ToolRun b = run_input(big, {"--force"});
    EXPECT_EQ(b.status, 3);
    // At y = 0 A is x^3000 + 1, but x^1500*(x^1500 + 1) = x^3000 + x^1500. Getting this message
    // shows that --force lifts the time limit and nothing else.
    EXPECT_NE(b.err.find("the product of the images is not A(x, alpha)"), std::string::npos) << b.err;

    // Sizes for which no lifting applies are refused before the problem is made, with why.
    ToolRun s = run_tool({"--n", "200", "--dfx", "1", "--dfy", "5"});
    EXPECT_EQ(s.status, 3);
    // When neither algorithm can take the problem, the reason is given for each of them
    // separately.
    EXPECT_NE(s.err.find("quartic: the problem is too large: the quartic lifting would take minutes (about"),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("cubic: the problem is too large for the cubic lifting's workspace ("), std::string::npos)
        << s.err;
    EXPECT_EQ(s.out, "");
    ToolRun w = run_tool({"--n", "1000", "--dfx", "20", "--dfy", "0", "--algo", "cubic"});
    EXPECT_EQ(w.status, 3);
    // With one algorithm requested, its reason is given alone, in parentheses after the general
    // message.
    EXPECT_NE(w.err.find("no requested lifting applies to this problem (cubic: "), std::string::npos) << w.err;
}

TEST(DizidaLift, NewMessages) {
    // The cubic lifting at p <= m with no step to make (dz = 0) runs.
    ToolRun c = run_input("p := 2; alpha := 0; A := x^2 + x; F := [x, x + 1];", {"--algo", "cubic"});
    // p = 2 equals the degree 2 of A, where interpolation would lack points, but A does not
    // contain y and so none is needed.
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_NE(c.out.find("factors := [x,\n  x + 1];"), std::string::npos) << c.out;
    // A zero A is refused before any lifting.
    ToolRun z = run_input("p := 101; alpha := 0; A := (x + 1) - (1 + x); F := [x, x + 1];");
    // The terms of A cancel only once the parentheses are expanded, so the test for zero has to
    // look at the expanded form.
    EXPECT_EQ(z.status, 3);
    EXPECT_NE(z.err.find("not a valid lifting problem: A is zero"), std::string::npos) << z.err;
    // The system's reason for an input that cannot be read.
    ToolRun d = run_tool({"--input", "/tmp"});
    EXPECT_EQ(d.status, 2);
    // On Linux a directory can be opened for reading and fails only when it is read, so the error
    // has to be caught at that point too.
    EXPECT_NE(d.err.find("cannot read /tmp: Is a directory"), std::string::npos) << d.err;
    // Control characters of a file name are escaped in the report and in messages.
    std::string path = temp_path("tab\tbell\a");
    {
        std::ofstream f(path, std::ios::binary);
        f << "p := 7; alpha := 2; A := x^2 + x*y; F := [x, x + 2];";
    }
    ToolRun e = run_tool({"--input", path});
    unlink(path.c_str());
    EXPECT_EQ(e.status, 0) << e.err;
    // The tab has a short escape and the bell is written as a hexadecimal byte. The checks that
    // follow make sure that neither raw character is printed as well.
    EXPECT_NE(e.out.find("tab\\tbell\\x07"), std::string::npos) << e.out;
    EXPECT_EQ(e.out.find('\a'), std::string::npos);
    EXPECT_EQ(e.out.find('\t'), std::string::npos);
    // -h and -V.
    ToolRun h = run_tool({"-h"});
    // The short forms must act like --help and --version.
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("monic factors"), std::string::npos);
    EXPECT_NE(h.out.find("factors whose leading coefficient"), std::string::npos);
    EXPECT_EQ(h.out.find("createProblem"), std::string::npos);
    EXPECT_EQ(h.out.find("n = 2"), std::string::npos);
    ToolRun v = run_tool({"-V"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("dizida-lift ", 0), 0u) << v.out;
}

// Out of memory while lifting or printing: standard output stays valid input or empty, and
// the failure is told on standard error. (Not under the address sanitizer, which cannot run
// in a small address space.)
TEST(DizidaLift, OutOfMemoryLeavesStandardOutputEmpty) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs a large address space";
#else
    std::string out = temp_path("oom-out"), err = temp_path("oom-err");
    // ulimit -v counts in KiB and binds only the shell started for this command, so the test
    // program keeps its own memory. exec replaces that shell with the tool, whose exit status
    // system then returns.
    for (int kib : {60000, 120000}) {
        std::string cmd = "ulimit -v " + std::to_string(kib) + "; exec " + std::string(DZ_LIFT_TOOL) +
                          " --n 8 --dfx 50 --dfy 50 --print >" + out + " 2>" + err;
        int st = system(cmd.c_str());
        // The tool has to end by itself with a message; an exception that nobody caught would
        // abort it with a signal.
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1) << slurp(err);
        // Not even part of a problem may be printed, since truncated text could be mistaken for
        // input.
        EXPECT_EQ(slurp(out), "") << kib;
        EXPECT_NE(slurp(err).find("out of memory"), std::string::npos) << slurp(err);
    }
    unlink(out.c_str());
    unlink(err.c_str());
#endif
}

// --threads: the cubic lifting on 1, 2 and all cores gives the same factors and report
// (the times aside), for monic problems, leading coefficients in y and files; a problem
// of 4 factors of degree 32 is large enough for the library to start a team.
TEST(DizidaLift, ThreadsGiveTheSameFactors) {
    const std::vector<std::vector<std::string>> problems = {
        {"--n", "4", "--dfx", "32", "--dfy", "32"},
        {"--generator", "lc", "--n", "3", "--dfx", "20", "--dfy", "12", "--p", "1000003"},
        {"--n", "2", "--dfx", "2", "--dfy", "1", "--p", "101"},
    };
    for (const std::vector<std::string> &pb : problems) {
        std::vector<std::string> base = pb;
        // The cubic algorithm is named so that the quartic one does not run as well; the count of
        // one 'verified' below relies on it.
        for (const char *a : {"--algo", "cubic", "--print"}) base.push_back(a);
        // The reference run leaves out --threads, so the loop also shows that the default gives
        // the same result as an explicit 1.
        ToolRun one = run_tool(base);
        ASSERT_EQ(one.status, 0) << pb[1] << "\n" << one.out << one.err;
        for (const char *t : {"1", "2", "0"}) {
            std::vector<std::string> args = base;
            args.push_back("--threads");
            args.push_back(t);
            ToolRun r = run_tool(args);
            EXPECT_EQ(r.status, 0) << t << "\n" << r.out << r.err;
            EXPECT_EQ(statements(r.out), statements(one.out)) << t;
            EXPECT_EQ(count(r.out, "verified"), 1) << r.out;
            EXPECT_EQ(r.err, "");
            // The same problem read back lifts to the same factors, which it compares.
            ToolRun back = run_input(statements(one.out), {"--threads", t});
            // The printed statements carry the factors of the reference run, so here the tool
            // itself compares them with what it lifts on t threads.
            EXPECT_EQ(back.status, 0) << back.out << back.err;
            EXPECT_NE(back.out.find("# factors:  the same as those given in the input"), std::string::npos) << back.out;
        }
    }
    // A problem without a factorisation fails with the library's same message.
    const char *none = "p := 101; alpha := 1; A := x^2 - y; F := [x - 1, x + 1];";
    ToolRun f1 = run_input(none), f2 = run_input(none, {"--threads", "2"});
    EXPECT_EQ(f1.status, 1);
    EXPECT_EQ(f2.status, 1);
    // The name in front of this text differs, HenselLiftCubic in one run and
    // HenselLiftCubicThreads in the other, so the comparison starts after it.
    const size_t at1 = f1.out.find(" returned -1: "), at2 = f2.out.find(" returned -1: ");
    ASSERT_NE(at1, std::string::npos) << f1.out;
    ASSERT_NE(at2, std::string::npos) << f2.out;
    EXPECT_NE(f2.out.find("HenselLiftCubicThreads returned -1: "), std::string::npos) << f2.out;
    // Cuts both reports at the end of the line: the code and the message must agree, whatever
    // follows them.
    EXPECT_EQ(f1.out.substr(at1, f1.out.find('\n', at1) - at1), f2.out.substr(at2, f2.out.find('\n', at2) - at2));
}

TEST(DizidaLift, ThreadsInJsonHelpAndBadValues) {
    ToolRun h = run_tool({"--help"});
    EXPECT_NE(h.out.find("--threads N"), std::string::npos);
    const char *text = "p := 101; alpha := 3; A := x^2*y + x; F := [3*x + 1, x];";
    ToolRun d = run_input(text, {"--json"}), two = run_input(text, {"--json", "--threads", "2"});
    // Without the option the JSON still states the number of threads, 1.
    EXPECT_EQ(json_query(d.out, "d[\"threads\"], d[\"factors\"]"), "1 [[[1, 1, 1], [1, 0, 0]], [[1, 1, 0]]]\n");
    EXPECT_EQ(json_query(two.out, "d[\"threads\"], d[\"factors\"]"), "2 [[[1, 1, 1], [1, 0, 0]], [[1, 1, 0]]]\n");
    ToolRun all = run_input(text, {"--json", "--threads", "0"});
    // 0 asks for all cores, and the JSON must give the number actually used. That depends on the
    // machine, so no more than a lower bound can be checked.
    EXPECT_EQ(json_query(all.out, "d[\"threads\"] >= 1"), "True\n");
    // One value just below the range and one just above it, then text, an empty argument and a
    // fraction. The empty one reaches the tool because no shell is involved, and is quoted back as
    // ''.
    for (const char *bad : {"-1", "x", "1025", "", "2.5"}) {
        ToolRun r = run_tool({"--threads", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find(std::string("--threads: expected an integer from 0 to 1024, got '") + bad + "'"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
    }
}
