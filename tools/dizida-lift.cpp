// dizida-lift.cpp: the command-line lifting tool. Without arguments it makes a random
// lifting problem, lifts it with both algorithms, verifies the factors independently and
// reports sizes and times; with --input it reads a problem in the library's print syntax,
// checks it, lifts it and prints the factors. See docs/dizida-lift.md.
#include <dizida2.h>
#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "lifting.h"
#include "problem.h"
#include "reader.h"

#ifndef DZ_VERSION
#define DZ_VERSION "unknown"
#endif

using namespace dzlift;

namespace {

const char *const kProg = "dizida-lift";
const int64_t kDefaultPrime = 4611686018427387847LL; // 2^62 - 57

// createProblem2 takes about (n*dfx + 1)^2 words of workspace.
const int64_t kMaxGeneratorWords = int64_t(1) << 26;

enum ExitStatus { kVerified = 0, kFailed = 1, kUsage = 2, kRejected = 3 };

enum class Algo { Auto, Quartic, Cubic, Both };

struct Options {
    int n = 4, dfx = 25, dfy = 25;
    int64_t p = kDefaultPrime;
    int64_t alpha = 0;
    bool alpha_set = false;
    uint64_t seed = 1;
    bool lc = false;
    Algo algo = Algo::Auto;
    int repeat = 1;
    bool print = false;
    bool input_set = false;
    std::string input;
    std::vector<std::string> generator_options; // given, and meaningless with --input
};

void usage(FILE *to) {
    fprintf(to,
            "Usage: %s [OPTION]...\n"
            "Hensel lifting of a bivariate factorisation modulo a prime p: from A(x, y) and the\n"
            "images f_j(x, alpha) of its factors, find the factors f_j(x, y).\n"
            "\n"
            "Without --input, makes a random problem, lifts it, verifies the factors (their\n"
            "product is A, their values at y = alpha are the images) and reports the times.\n"
            "\n"
            "Random problems:\n"
            "  --n N              number of factors (default 4)\n"
            "  --dfx D            degree of every factor in x (default 25)\n"
            "  --dfy D            degree of every factor in y (default 25)\n"
            "  --p P              the prime, 2 <= P < 2^63 (default 2^62 - 57)\n"
            "  --alpha A          the value of y of the images, 0 <= A < P (default: random, non-zero)\n"
            "  --seed S           seed of the random problem (default 1)\n"
            "  --generator monic|lc\n"
            "                     monic factors (createProblem, default) or factors whose leading\n"
            "                     coefficient in x depends on y (createProblem2; the quartic\n"
            "                     lifting is skipped for these)\n"
            "\n"
            "Problems from a file:\n"
            "  --input FILE       read p, alpha, A and F from FILE ('-': standard input) and print\n"
            "                     the lifted factors; format:\n"
            "                       p := 101; alpha := 0;\n"
            "                       A := 1*x^2*y^0+4*x^1*y^1+3*x^1+3*x^0*y^2+5*x^0*y^1+2;\n"
            "                       F := [1*x^1+1, 1*x^1+2];\n"
            "\n"
            "Both:\n"
            "  --algo quartic|cubic|both\n"
            "                     the lifting(s) to run (default: both for random problems; for a\n"
            "                     file the quartic one, or the cubic one when the leading\n"
            "                     coefficient of A in x depends on y or n = 2)\n"
            "  --repeat K         run every lifting K times; report the median and the range\n"
            "  --print            print the problem and the factors as statements p := ...;\n"
            "                     alpha := ...; A := ...; F := [...]; factors := [...]; that\n"
            "                     --input reads back (report lines then start with '#')\n"
            "  --help             show this help and exit\n"
            "  --version          show the version and exit\n"
            "\n"
            "Exit status: 0 when every lifting that ran was verified; 1 when one failed or did not\n"
            "verify; 2 for a usage error or a malformed input; 3 when the input is not a valid\n"
            "lifting problem (or no lifting applies to it).\n",
            kProg);
}

// Ends a run: output that could not be written (a full disk, a closed pipe) makes the run
// a failure, never a success with a cut-off answer.
int finish(int status) {
    errno = 0;
    const bool flush_failed = fflush(stdout) != 0;
    const int e = errno;
    if (flush_failed || ferror(stdout)) {
        // errno tells why only when this flush failed; an earlier failure left the flag.
        fprintf(stderr, "%s: cannot write the output%s%s\n", kProg, flush_failed && e ? ": " : "",
                flush_failed && e ? strerror(e) : "");
        return kFailed;
    }
    return status;
}

[[noreturn]] void usage_error(const std::string &msg) {
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProg, msg.c_str(), kProg);
    exit(kUsage);
}

// A decimal integer in [lo, hi], the whole argument.
uint64_t parse_uint(const char *opt, const char *arg, uint64_t lo, uint64_t hi) {
    std::string s(arg);
    bool ok = !s.empty() && s.size() <= 20;
    unsigned __int128 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        v = v * 10 + (unsigned)(c - '0');
    }
    if (!ok || v < lo || v > hi)
        usage_error(std::string(opt) + ": expected an integer from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", got '" + s + "'");
    return (uint64_t)v;
}

Options parse_options(int argc, char **argv) {
    Options o;
    enum { kN = 1000, kDfx, kDfy, kP, kAlpha, kSeed, kGenerator, kAlgo, kRepeat, kPrint, kInput, kHelp, kVersion };
    static const struct option longopts[] = {
        {"n", required_argument, nullptr, kN},
        {"dfx", required_argument, nullptr, kDfx},
        {"dfy", required_argument, nullptr, kDfy},
        {"p", required_argument, nullptr, kP},
        {"alpha", required_argument, nullptr, kAlpha},
        {"seed", required_argument, nullptr, kSeed},
        {"generator", required_argument, nullptr, kGenerator},
        {"algo", required_argument, nullptr, kAlgo},
        {"repeat", required_argument, nullptr, kRepeat},
        {"print", no_argument, nullptr, kPrint},
        {"input", required_argument, nullptr, kInput},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    uint64_t alpha_raw = 0;
    while ((c = getopt_long(argc, argv, ":", longopts, nullptr)) != -1) {
        switch (c) {
        case kN:
            o.n = (int)parse_uint("--n", optarg, 2, 1000);
            o.generator_options.push_back("--n");
            break;
        case kDfx:
            o.dfx = (int)parse_uint("--dfx", optarg, 1, kMaxDegree);
            o.generator_options.push_back("--dfx");
            break;
        case kDfy:
            o.dfy = (int)parse_uint("--dfy", optarg, 0, kMaxDegree);
            o.generator_options.push_back("--dfy");
            break;
        case kP:
            o.p = (int64_t)parse_uint("--p", optarg, 2, (uint64_t)INT64_MAX);
            o.generator_options.push_back("--p");
            break;
        case kAlpha:
            alpha_raw = parse_uint("--alpha", optarg, 0, (uint64_t)INT64_MAX - 1);
            o.alpha_set = true;
            o.generator_options.push_back("--alpha");
            break;
        case kSeed:
            o.seed = parse_uint("--seed", optarg, 0, UINT64_MAX);
            o.generator_options.push_back("--seed");
            break;
        case kGenerator:
            if (strcmp(optarg, "monic") == 0)
                o.lc = false;
            else if (strcmp(optarg, "lc") == 0)
                o.lc = true;
            else
                usage_error(std::string("--generator: expected 'monic' or 'lc', got '") + optarg + "'");
            o.generator_options.push_back("--generator");
            break;
        case kAlgo:
            if (strcmp(optarg, "quartic") == 0)
                o.algo = Algo::Quartic;
            else if (strcmp(optarg, "cubic") == 0)
                o.algo = Algo::Cubic;
            else if (strcmp(optarg, "both") == 0)
                o.algo = Algo::Both;
            else
                usage_error(std::string("--algo: expected 'quartic', 'cubic' or 'both', got '") + optarg + "'");
            break;
        case kRepeat: o.repeat = (int)parse_uint("--repeat", optarg, 1, 1000000); break;
        case kPrint: o.print = true; break;
        case kInput:
            o.input_set = true;
            o.input = optarg;
            break;
        case kHelp:
            usage(stdout);
            exit(finish(0));
        case kVersion:
            printf("%s %s (dizida2 %s)\n", kProg, DZ_VERSION, DZ_VERSION);
            exit(finish(0));
        case ':': usage_error(std::string("option '") + argv[optind - 1] + "' needs a value");
        default: usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    if (optind < argc) usage_error(std::string("unexpected argument '") + argv[optind] + "'");
    if (o.input_set && !o.generator_options.empty())
        usage_error(o.generator_options[0] + " describes a random problem and cannot be combined with --input");
    if (!o.input_set) {
        if (!is_prime((uint64_t)o.p)) usage_error("--p: " + std::to_string(o.p) + " is not a prime");
        if (o.alpha_set) {
            if (alpha_raw >= (uint64_t)o.p)
                usage_error("--alpha: " + std::to_string(alpha_raw) + " is not a residue modulo p (0 <= alpha < p)");
            o.alpha = (int64_t)alpha_raw;
        }
        const int64_t dx = (int64_t)o.n * o.dfx, dy = (int64_t)o.n * o.dfy;
        if (dx > kMaxDegree || dy > kMaxDegree || (dx + 1) * (dy + 1) > kMaxProblemWords)
            usage_error("the problem is too large: A would have degree " + std::to_string(dx) + " in x and " +
                        std::to_string(dy) + " in y (at most " + std::to_string(kMaxDegree) + " each, and " +
                        std::to_string(kMaxProblemWords) + " coefficients)");
        if (product_work(o.n, o.dfx, o.dfy) > kMaxProductWork)
            usage_error("the problem is too large: making " + std::to_string(o.n) + " factors of degree " +
                        std::to_string(o.dfx) + " in x and " + std::to_string(o.dfy) +
                        " in y, and verifying the lifted ones, would take too long");
        if (o.lc && (double)(dx + 1) * (dx + 1) > (double)kMaxGeneratorWords)
            usage_error("the problem is too large for --generator lc: its workspace grows like (n*dfx)^2, and n*dfx = " +
                        std::to_string(dx) + " (at most 8191)");
        if (o.lc && o.p <= dx)
            usage_error("--generator lc needs p > n*dfx = " + std::to_string(dx) + " (it interpolates at " +
                        std::to_string(dx + 1) + " points)");
    }
    return o;
}

// Report lines: plain, or as comments when standard output carries statements.
struct Reporter {
    bool comment = false;
    void line(const std::string &s) const {
        std::string t = s;
        // A line break inside (a file name may have one) must not end the comment.
        if (comment)
            for (size_t k = t.find('\n'); k != std::string::npos; k = t.find('\n', k + 1)) t.insert(k + 1, "# ");
        printf("%s%s\n", comment ? "# " : "", t.c_str());
        fflush(stdout);
    }
};

std::string seconds_text(double s) {
    char buf[64];
    if (s < 1.0)
        snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
    else
        snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

std::string timing_text(std::vector<double> t) {
    if (t.empty()) return "";
    if (t.size() == 1) return seconds_text(t[0]);
    std::sort(t.begin(), t.end());
    size_t k = t.size();
    double med = k % 2 ? t[k / 2] : (t[k / 2 - 1] + t[k / 2]) / 2;
    return "median " + seconds_text(med) + " (range " + seconds_text(t.front()) + " .. " + seconds_text(t.back()) +
           ", " + std::to_string(k) + " runs)";
}

// A progress bar on standard error, drawn only when it is a terminal.
struct Progress {
    bool on = false;
    int total = 0, done = 0;
    void start(int n) {
        total = n;
        done = 0;
        on = n > 1 && isatty(2);
        draw("");
    }
    void step(const char *what) {
        ++done;
        draw(what);
    }
    void draw(const char *what) {
        if (!on) return;
        const int width = 30;
        int fill = total ? done * width / total : width;
        fprintf(stderr, "\r[%.*s%*s] %d/%d %s", fill, "##############################", width - fill, "", done, total,
                what);
        fflush(stderr);
    }
    void finish() {
        if (on) fprintf(stderr, "\r%*s\r", 60, "");
        fflush(stderr);
        on = false;
    }
};

struct AlgoRun {
    const char *name;
    bool wanted = false;
    bool applicable = false;
    std::string why_not;
    bool ran = false;
    bool verified = false;
    std::string failure;
    std::vector<double> times;
    std::vector<Bivar> factors;
};

} // namespace

int main(int argc, char **argv) try {
    Options o = parse_options(argc, argv);
    Reporter rep;
    rep.comment = o.print || o.input_set;

    Problem pr;
    std::string source;
    std::vector<Bivar> given_factors;
    bool has_given = false;
    if (o.input_set) {
        source = o.input == "-" ? std::string("<stdin>") : o.input;
        std::string text;
        {
            FILE *f = o.input == "-" ? stdin : fopen(o.input.c_str(), "rb");
            if (!f) {
                fprintf(stderr, "%s: cannot read %s: %s\n", kProg, o.input.c_str(), strerror(errno));
                return kUsage;
            }
            char buf[65536];
            size_t k;
            bool too_large = false;
            while ((k = fread(buf, 1, sizeof buf, f)) > 0) {
                if ((int64_t)(text.size() + k) > kMaxInputBytes) {
                    too_large = true;
                    break;
                }
                text.append(buf, k);
            }
            bool bad = ferror(f);
            if (f != stdin) fclose(f);
            if (bad) {
                fprintf(stderr, "%s: cannot read %s\n", kProg, source.c_str());
                return kUsage;
            }
            if (too_large) {
                fprintf(stderr, "%s: %s: the input is too large (more than %lld bytes)\n", kProg, source.c_str(),
                        (long long)kMaxInputBytes);
                return kRejected;
            }
        }
        ProblemText pt;
        Diagnostic d;
        if (!read_problem(text, pt, d)) {
            fprintf(stderr, "%s: %s:%d:%d: %s\n", kProg, source.c_str(), d.pos.line, d.pos.col, d.message.c_str());
            return d.status;
        }
        pr.p = pt.p;
        pr.alpha = pt.alpha;
        pr.A = std::move(pt.A);
        pr.F = std::move(pt.F);
        has_given = pt.has_factors;
        given_factors = std::move(pt.factors);
    } else {
        seed_generator(o.seed);
        int64_t alpha = o.alpha_set ? o.alpha : random_alpha(o.p);
        pr = generate_problem(o.n, o.dfx, o.dfy, alpha, o.p, o.lc);
    }

    Plan pl = check_problem(pr);
    if (!pl.ok) {
        if (o.input_set)
            fprintf(stderr, "%s: %s: not a valid lifting problem: %s\n", kProg, source.c_str(), pl.error.c_str());
        else
            fprintf(stderr,
                    "%s: the random problem is not a valid lifting problem: %s (try another --seed or a larger --p)\n",
                    kProg, pl.error.c_str());
        return kRejected;
    }
    for (const std::string &note : pl.notes) fprintf(stderr, "%s: note: %s\n", kProg, note.c_str());

    // The report's head.
    {
        char buf[512];
        if (o.input_set)
            snprintf(buf, sizeof buf, "problem:  %d images of degree %d from %s", pl.n, pl.dfx, source.c_str());
        else
            snprintf(buf, sizeof buf, "problem:  %d factors of degree %d in x and %d in y (generator %s, seed %llu)", o.n,
                     o.dfx, o.dfy, o.lc ? "lc" : "monic", (unsigned long long)o.seed);
        rep.line(buf);
        if (pl.dlc == 0)
            snprintf(buf, sizeof buf, "          A of degree %d in x and %d in y, leading coefficient in x constant", pl.dx,
                     pl.dy);
        else
            snprintf(buf, sizeof buf, "          A of degree %d in x and %d in y, leading coefficient in x of degree %d in y",
                     pl.dx, pl.dy, pl.dlc);
        rep.line(buf);
        snprintf(buf, sizeof buf, "          p = %lld, alpha = %lld", (long long)pr.p, (long long)pr.alpha);
        rep.line(buf);
    }

    AlgoRun runs[2];
    runs[0].name = "quartic";
    runs[1].name = "cubic";
    runs[0].applicable = pl.quartic;
    runs[0].why_not = pl.quartic_why;
    runs[1].applicable = pl.cubic;
    runs[1].why_not = pl.cubic_why;
    std::vector<Bivar> result;
    bool have_result = false;

    if (pl.n == 1) {
        // One image: A is its own factor (the image was scaled to A(x, alpha) above).
        result.push_back(pr.A);
        trim(result[0]);
        std::string v = verify_factors(pr, result);
        if (!v.empty()) {
            rep.line("lifting:  FAILED: " + v);
            return finish(kFailed);
        }
        rep.line("lifting:  n = 1, nothing to lift: the factor is A itself  verified");
        have_result = true;
    } else {
        Algo algo = o.algo;
        if (algo == Algo::Auto) algo = o.input_set ? (pl.quartic ? Algo::Quartic : Algo::Cubic) : Algo::Both;
        runs[0].wanted = algo == Algo::Quartic || algo == Algo::Both;
        runs[1].wanted = algo == Algo::Cubic || algo == Algo::Both;
        int todo = 0;
        for (AlgoRun &r : runs)
            if (r.wanted && r.applicable) todo += o.repeat;
        Progress bar;
        bar.start(todo);
        for (int a = 0; a < 2; ++a) {
            AlgoRun &r = runs[a];
            if (!r.wanted || !r.applicable) continue;
            r.ran = true;
            for (int k = 0; k < o.repeat; ++k) {
                double secs = 0;
                LiftOutcome out = a == 0 ? lift_quartic(pr, pl, secs) : lift_cubic(pr, pl, secs);
                bar.step(r.name);
                r.times.push_back(secs);
                if (!out.ok) {
                    r.failure = "the lifting failed (" + out.failure + ")";
                    break;
                }
                if (k == 0) {
                    std::string v = verify_factors(pr, out.factors);
                    if (!v.empty()) {
                        // Every precondition was checked: A has no factorisation with these
                        // images, or the lifting went wrong.
                        r.failure = "the factors do not verify: " + v + " (A may have no factorisation with these images)";
                        if (!out.failure.empty()) r.failure += " (the library said: " + out.failure + ")";
                        break;
                    }
                    r.factors = std::move(out.factors);
                    r.verified = true;
                } else {
                    bool same_all = out.factors.size() == r.factors.size();
                    for (size_t j = 0; same_all && j < r.factors.size(); ++j)
                        same_all = same(out.factors[j], r.factors[j]);
                    if (!same_all) {
                        r.verified = false;
                        r.failure = "run " + std::to_string(k + 1) + " gave other factors than run 1";
                        break;
                    }
                }
            }
        }
        bar.finish();
        for (AlgoRun &r : runs) {
            std::string label = std::string(r.name) + ":";
            label.resize(10, ' ');
            if (!r.wanted) continue;
            if (!r.applicable) {
                rep.line(label + "skipped (" + r.why_not + ")");
                continue;
            }
            if (r.verified)
                rep.line(label + timing_text(r.times) + "  verified");
            else
                rep.line(label + "FAILED: " + r.failure);
            if (r.verified && !have_result) {
                result = r.factors;
                have_result = true;
            }
        }
        if (runs[0].verified && runs[1].verified) {
            bool agree = true;
            for (size_t j = 0; j < runs[0].factors.size(); ++j) agree = agree && same(runs[0].factors[j], runs[1].factors[j]);
            if (!agree) {
                rep.line("the two liftings gave different factors");
                runs[1].verified = false;
            }
        }
    }

    int status = kVerified;
    bool any_ran = pl.n == 1;
    for (const AlgoRun &r : runs) {
        if (r.ran) any_ran = true;
        if (r.ran && !r.verified) status = kFailed;
    }
    if (!any_ran) {
        fprintf(stderr, "%s: no lifting applies to this problem\n", kProg);
        status = kRejected;
    }
    if (has_given && have_result) {
        bool agree = given_factors.size() == result.size();
        for (size_t j = 0; agree && j < result.size(); ++j) agree = same(given_factors[j], result[j]);
        rep.line(agree ? "factors:  the same as those given in the input"
                       : "factors:  DIFFERENT from those given in the input");
        if (!agree && status == kVerified) status = kFailed;
    }

    const size_t wrap = 100;
    if (o.print) {
        printf("p := %lld;\nalpha := %lld;\n", (long long)pr.p, (long long)pr.alpha);
        printf("A := %s;\n", format_bivar(pr.A, wrap, "  ").c_str());
        printf("F := [");
        for (size_t j = 0; j < pr.F.size(); ++j)
            printf("%s%s", j ? ",\n  " : "", format_poly(pr.F[j], wrap, "    ").c_str());
        printf("];\n");
    }
    if ((o.print || o.input_set) && have_result) {
        printf("factors := [");
        for (size_t j = 0; j < result.size(); ++j)
            printf("%s%s", j ? ",\n  " : "", format_bivar(result[j], wrap, "    ").c_str());
        printf("];\n");
    } else if (o.print) {
        printf("# no verified factors\n");
    }
    return finish(status);
} catch (const std::bad_alloc &) {
    fflush(stdout);
    fprintf(stderr, "%s: out of memory\n", kProg);
    return kFailed;
}
