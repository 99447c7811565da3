// dizida-lift.cpp: the command-line lifting tool. Without arguments it makes a random
// lifting problem, lifts it with both algorithms, verifies the factors and reports sizes and
// times; with --input it reads a problem (the library's print syntax, or sums, products and
// powers as people write them), checks it, lifts it and prints the factors readably, or as
// JSON. The options parser is one table: a new option is one entry and one case. See
// docs/dizida-lift.md.
#include <dizida2.h>
#include <errno.h>
#include <getopt.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "lifting.h"
#include "problem.h"
#include "reader.h"
#include "verify.h"

#ifndef DZ_VERSION
// Used when the build does not define DZ_VERSION itself; --version prints it for the tool and for
// the library.
#define DZ_VERSION "unknown"
#endif

using namespace dzlift;

namespace {

const char *const kProg = "dizida-lift";
const int64_t kDefaultPrime = 4611686018427387847LL; // 2^62 - 57

// createProblem2 takes about (n*dfx + 1)^2 words of workspace.
const int64_t kMaxGeneratorWords = int64_t(1) << 26;

// The most threads --threads takes (the library uses no more than the cores anyway).
const int kMaxThreads = 1024;

enum ExitStatus { kVerified = 0, kFailed = 1, kUsage = 2, kRejected = 3 };

// The order matters: parse_options casts 1 + the index of the choice "quartic, cubic, both" to
// this type, and Auto stays for the case where --algo is not given.
enum class Algo { Auto, Quartic, Cubic, Both };

// parse_options casts the index of the choice to this type, so the order must match its list
// "readable, library".
enum class Format { Readable, Library };

struct Options {
    int n = 4, dfx = 25, dfy = 25;
    int64_t p = kDefaultPrime;
    // Filled from the command line only once p is known. While alpha_set is false, prepare draws a
    // random value instead.
    int64_t alpha = 0;
    bool alpha_set = false;
    uint64_t seed = 1;
    bool lc = false;
    Algo algo = Algo::Auto;
    int repeat = 1;
    int threads = 1; // of the cubic lifting; 0: all the cores the tool may run on
    bool print = false;
    bool verify = true;
    bool force = false;
    bool json = false;
    bool symmetric = false;
    Format format = Format::Readable;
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
            "Without --input, makes a random problem, lifts it with both algorithms, verifies the\n"
            "factors (their product is A, their values at y = alpha are the images) and reports\n"
            "the times.\n"
            "\n"
            "Random problems:\n"
            "  --n N              number of factors (default 4)\n"
            "  --dfx D            degree of every factor in x (default 25)\n"
            "  --dfy D            degree of every factor in y (default 25)\n"
            "  --p P              the prime, 2 <= P < 2^63 (default 2^62 - 57)\n"
            "  --alpha A          the value of y of the images, 0 <= A < P (default: random, non-zero)\n"
            "  --seed S           seed of the random problem (default 1)\n"
            "  --generator monic|lc\n"
            "                     monic factors (default), or factors whose leading coefficient\n"
            "                     in x depends on y (the quartic lifting does not apply to these)\n"
            "\n"
            "Problems from a file:\n"
            "  --input FILE       read p, alpha, A and F from FILE ('-': standard input) and print\n"
            "                     the lifted factors; for example:\n"
            "                       p := 101; alpha := 0;\n"
            "                       A := (x + y + 1)*(x + 3*y + 2);\n"
            "                       F := [x + 1, x + 2];\n"
            "                     (products, powers (^ or **) and parentheses are expanded)\n"
            "\n"
            "Lifting and output:\n"
            "  --algo quartic|cubic|both\n"
            "                     the lifting(s) to run. Default for random problems: both. For a\n"
            "                     file: the cubic one, the faster; the quartic one when the cubic\n"
            "                     one does not apply (p too small for its interpolation points,\n"
            "                     or the problem too large for it)\n"
            "  --repeat K         run every lifting K times; report the median and the range\n"
            "  --threads N        threads of the cubic lifting (default 1; 0: all cores); the\n"
            "                     factors and messages are the same for every N\n"
            "  --no-verify        do not verify the factors (for benchmarks: the report then\n"
            "                     says 'not verified')\n"
            "  --force            run problems that the tool estimates to take too long\n"
            "  --print            print the problem and the factors as statements p := ...;\n"
            "                     alpha := ...; A := ...; F := [...]; factors := [...]; that\n"
            "                     --input reads back (report lines then start with '#')\n"
            "  --format readable|library\n"
            "                     how polynomials are printed: 'x*y + 1' (default), or the\n"
            "                     library's own print syntax '1*x^1*y^1+1'\n"
            "  --signed           print coefficients as symmetric residues (x - 1, not x + 100)\n"
            "  --json             write the result as one JSON object instead of the report\n"
            "  -h, --help         show this help and exit\n"
            "  -V, --version      show the version and exit\n"
            "\n"
            "Exit status: 0 when every lifting that ran was verified; 1 when one failed or did not\n"
            "verify; 2 for a usage error or a malformed input; 3 when the input is not a valid\n"
            "lifting problem (or no lifting applies to it).\n",
            kProg);
}

// Ends a run that printed with stdio (--help, --version): output that could not be written
// (a full disk, a closed pipe) makes the run a failure, never a success with a cut-off answer.
int finish(int status) {
    // Cleared so that a reason left by an earlier call is not reported as the cause of this flush
    // failing.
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
    // Twenty digits are enough for 2^64 - 1 = 18446744073709551615 and keep v far inside 128 bits.
    // Signs and blanks fail the digit test below, so nothing wraps round as it could with
    // strtoull.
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

// The index of arg among the choices of opt.
int parse_choice(const char *opt, const char *arg, std::initializer_list<const char *> choices) {
    int k = 0;
    std::string list;
    for (const char *c : choices) {
        if (strcmp(arg, c) == 0) return k;
        // The list for the error message grows during the search and is complete only if nothing
        // matched. Three choices read "'quartic', 'cubic' or 'both'", two read "'monic' or 'lc'".
        list += (k == 0 ? "'" : k + 1 == (int)choices.size() ? " or '" : ", '") + std::string(c) + "'";
        ++k;
    }
    usage_error(std::string(opt) + ": expected " + list + ", got '" + arg + "'");
}

// The checks of the options of a random problem that need no work: sizes, the prime, and
// the liftings that can apply to the problem's sizes (refused here, before it is made).
void check_random_options(Options &o, uint64_t alpha_raw) {
    if (!is_prime((uint64_t)o.p)) usage_error("--p: " + std::to_string(o.p) + " is not a prime");
    // alpha is compared with p here and not while parsing, because --p may follow --alpha on the
    // command line.
    if (o.alpha_set) {
        if (alpha_raw >= (uint64_t)o.p)
            usage_error("--alpha: " + std::to_string(alpha_raw) + " is not a residue modulo p (0 <= alpha < p)");
        o.alpha = (int64_t)alpha_raw;
    }
    const int64_t dx = (int64_t)o.n * o.dfx, dy = (int64_t)o.n * o.dfy;
    // The two degree bounds are tested first, so the product is formed only for degrees within
    // kMaxDegree. The defaults give degree 4*25 = 100 in x and y, or 101*101 = 10201 coefficients.
    if (dx > kMaxDegree || dy > kMaxDegree || (dx + 1) * (dy + 1) > kMaxProblemWords)
        usage_error("the problem is too large: A would have degree " + std::to_string(dx) + " in x and " +
                    std::to_string(dy) + " in y (at most " + std::to_string(kMaxDegree) + " each, and " +
                    std::to_string(kMaxProblemWords) + " coefficients)");
    // An estimate of time, not a limit of size: --force waives this test, while the bounds before
    // and after it still hold.
    const double make = make_seconds(o.n, o.dfx, o.dfy);
    if (!o.force && make > kMaxMakeSeconds)
        usage_error("the problem is too large: making " + std::to_string(o.n) + " factors of degree " +
                    std::to_string(o.dfx) + " in x and " + std::to_string(o.dfy) + " in y would take too long (" +
                    duration_text(make) + "; --force runs it anyway)");
    // The limit is 2^26 = 8192^2 words, so n*dfx = 8191 just passes and 8192 is refused. The
    // product is taken in double, like the limit it is compared with.
    if (o.lc && (double)(dx + 1) * (dx + 1) > (double)kMaxGeneratorWords)
        usage_error("the problem is too large for --generator lc: its workspace grows like (n*dfx)^2, and n*dfx = " +
                    std::to_string(dx) + " (at most 8191)");
    // Interpolation at dx + 1 points needs that many different residues, so p must be at least dx
    // + 1.
    if (o.lc && o.p <= dx)
        usage_error("--generator lc needs p > n*dfx = " + std::to_string(dx) + " (it interpolates at " +
                    std::to_string(dx + 1) + " points)");
}

// The cores this process may run on (its affinity), or the processors online: what
// --threads 0 stands for.
int usable_cores() {
#ifdef CPU_COUNT
    cpu_set_t set;
    // The affinity mask is preferred because it respects limits put on this process. If the call
    // fails or the mask is empty, the count of processors below is used.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return std::min(CPU_COUNT(&set), kMaxThreads);
#endif
    // hardware_concurrency may return 0 when the number is not known; one thread is then the
    // answer.
    const unsigned h = std::thread::hardware_concurrency();
    return h > 0 ? (int)std::min<unsigned>(h, kMaxThreads) : 1;
}

Options parse_options(int argc, char **argv) {
    Options o;
    // Options without a short form start at 1000, out of the range of characters, so they cannot
    // clash with 'h' and 'V', which the short and long forms share.
    enum {
        kN = 1000, kDfx, kDfy, kP, kAlpha, kSeed, kGenerator, kAlgo, kRepeat, kPrint, kInput, kNoVerify, kForce,
        kJson, kSigned, kFormat, kThreads, kHelp = 'h', kVersion = 'V'
    };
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
        {"no-verify", no_argument, nullptr, kNoVerify},
        {"force", no_argument, nullptr, kForce},
        {"json", no_argument, nullptr, kJson},
        {"signed", no_argument, nullptr, kSigned},
        {"format", required_argument, nullptr, kFormat},
        {"threads", required_argument, nullptr, kThreads},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int c;
    uint64_t alpha_raw = 0;
    // The leading ':' makes getopt return ':' for a missing value and '?' for an unknown option,
    // so the two get different messages below.
    while ((c = getopt_long(argc, argv, ":hV", longopts, nullptr)) != -1) {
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
            // Only the range of a 63-bit residue is checked here; check_random_options compares
            // the value with p after the loop.
            alpha_raw = parse_uint("--alpha", optarg, 0, (uint64_t)INT64_MAX - 1);
            o.alpha_set = true;
            o.generator_options.push_back("--alpha");
            break;
        case kSeed:
            o.seed = parse_uint("--seed", optarg, 0, UINT64_MAX);
            o.generator_options.push_back("--seed");
            break;
        case kGenerator:
            o.lc = parse_choice("--generator", optarg, {"monic", "lc"}) == 1;
            o.generator_options.push_back("--generator");
            break;
        // The added 1 steps over Algo::Auto, which is not among the choices: "quartic" has index 0
        // and becomes Algo::Quartic.
        case kAlgo: o.algo = (Algo)(1 + parse_choice("--algo", optarg, {"quartic", "cubic", "both"})); break;
        case kRepeat: o.repeat = (int)parse_uint("--repeat", optarg, 1, 1000000); break;
        case kThreads: o.threads = (int)parse_uint("--threads", optarg, 0, kMaxThreads); break;
        case kPrint: o.print = true; break;
        case kNoVerify: o.verify = false; break;
        case kForce: o.force = true; break;
        case kJson: o.json = true; break;
        case kSigned: o.symmetric = true; break;
        case kFormat: o.format = (Format)parse_choice("--format", optarg, {"readable", "library"}); break;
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
    // The names were collected as they were given, so an option set to its default value is
    // refused too. Testing after the loop makes the order of the options irrelevant.
    if (o.input_set && !o.generator_options.empty())
        usage_error(o.generator_options[0] + " describes a random problem and cannot be combined with --input");
    if (o.json && o.print) usage_error("--json and --print cannot be combined (both write standard output)");
    if (!o.input_set) check_random_options(o, alpha_raw);
    // Zero is replaced here, so the lifting and the JSON output both see the real number of
    // threads.
    if (o.threads == 0) o.threads = usable_cores();
    return o;
}

// A name as the report shows it: every control character escaped (\n, \t, \xNN), so
// that a file name can neither end a comment line nor move the terminal's cursor.
std::string printable(const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    std::string t;
    // The byte is unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8
    // names pass unchanged. An escape byte 0x1b becomes the four characters \x1b.
    for (unsigned char c : s) {
        if (c == '\n')
            t += "\\n";
        else if (c == '\t')
            t += "\\t";
        else if (c < 0x20 || c == 0x7f)
            t += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else
            t += (char)c;
    }
    return t;
}

// Standard output, built in memory and written once at the end, so that it is valid input
// or nothing: report lines (comments when statements follow), then the statements.
struct Output {
    bool comment = false;
    bool quiet = false; // --json: the report is not written
    std::string text;
    // With comment set, a line gets the prefix "# ", so the statements that follow can be read
    // back with the report still above them. With quiet set the line is dropped.
    void line(const std::string &s) {
        if (quiet) return;
        text += comment ? "# " : "";
        text += s;
        text += '\n';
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

// Takes a copy, because sorting must not disturb the caller's order: the JSON output lists the
// times run by run. An even count averages the middle two, so 4, 1, 3, 2 gives 2.5, and no times
// give 0.
double median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    size_t k = t.size();
    return k == 0 ? 0 : k % 2 ? t[k / 2] : (t[k / 2 - 1] + t[k / 2]) / 2;
}

std::string timing_text(std::vector<double> t) {
    if (t.empty()) return "";
    if (t.size() == 1) return seconds_text(t[0]);
    std::sort(t.begin(), t.end());
    return "median " + seconds_text(median(t)) + " (range " + seconds_text(t.front()) + " .. " +
           seconds_text(t.back()) + ", " + std::to_string(t.size()) + " runs)";
}

double now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences of two calls are
    // usable as durations. The value alone has no meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A progress bar on standard error, drawn only when it is a terminal. It moves by phases
// (making the problem, checking it, every lifting run, every verification), each weighted
// by its estimated time, and names the phase that runs.
struct Progress {
    bool on = false;
    // done adds up the estimates of finished phases, not measured times, so the bar moves in the
    // proportions that start was given.
    double total = 0, done = 0, current = 0;
    void start(double estimated_total) {
        // A total of zero or less becomes 1, so begin can divide by it. start may be called again
        // to restart the bar with a better estimate, as run_tool does for a file.
        total = estimated_total > 0 ? estimated_total : 1;
        done = 0;
        on = isatty(2) != 0;
    }
    void begin(const std::string &what, double estimate) {
        current = estimate;
        if (!on) return;
        const int width = 30;
        // Capped at the full width, as the finished phases can add up to more than the total. With
        // 3 of 6 seconds done, 15 marks and 15 blanks are drawn.
        int fill = (int)(std::min(1.0, done / total) * width);
        // Goes back to the start of the line and clears it before drawing, so a long phase name
        // leaves no remains behind a shorter one.
        fprintf(stderr, "\r\033[K[%.*s%*s] %s...", fill, "##############################", width - fill, "",
                what.c_str());
        fflush(stderr);
    }
    void end() { done += current; }
    // Wipes the bar. It has to come before a message on standard error, or the two would share a
    // line.
    void finish() {
        if (on) fprintf(stderr, "\r\033[K");
        fflush(stderr);
        on = false;
    }
};

// The record of one lifting. choose sets name, wanted, applicable and why_not; lift sets ran, the
// outcome and one time per run; report_runs, settle_status and the JSON output read it.
struct AlgoRun {
    const char *name;
    bool wanted = false;
    bool applicable = false;
    std::string why_not;
    bool ran = false;
    bool lifted = false;   // every run returned factors
    bool verified = false; // and they verified
    std::string failure;
    std::vector<double> times;
    std::vector<Bivar> factors;
};

// Everything one run of the tool works on.
struct Run {
    Options o;
    Output out;
    Progress bar;
    Problem pr;
    Plan pl;
    std::string source; // the input's name as shown
    bool has_given = false;
    std::vector<Bivar> given_factors;
    // Entry 0 is the quartic lifting and entry 1 the cubic one. lift and estimated_seconds choose
    // by this index, so the order is fixed.
    AlgoRun runs[2];
    // The factors to print: those of the first lifting that succeeded, or A itself when n = 1.
    // They count only while have_result is true.
    std::vector<Bivar> result;
    bool have_result = false;
    bool result_verified = false;
    double verify_seconds = -1; // -1: no verification ran
    ProductRoute route = ProductRoute::Interpolation;
    int status = kVerified;
};

// Reads the whole input; on failure says why on standard error and returns the exit status.
int read_input(Run &r, std::string &text) {
    const Options &o = r.o;
    FILE *f = o.input == "-" ? stdin : fopen(o.input.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "%s: cannot read %s: %s\n", kProg, r.source.c_str(), strerror(errno));
        return kUsage;
    }
    char buf[65536];
    size_t k;
    bool too_large = false;
    errno = 0;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0) {
        // Tested before appending, so text does not grow past kMaxInputBytes even when the input
        // has no end.
        if ((int64_t)(text.size() + k) > kMaxInputBytes) {
            too_large = true;
            break;
        }
        text.append(buf, k);
    }
    // Saved at once, because fclose may change errno before the message is written.
    const int e = errno;
    const bool bad = ferror(f);
    if (f != stdin) fclose(f);
    if (bad) {
        fprintf(stderr, "%s: cannot read %s: %s\n", kProg, r.source.c_str(), strerror(e ? e : EIO));
        return kUsage;
    }
    if (too_large) {
        fprintf(stderr, "%s: %s: the input is too large (more than %lld bytes)\n", kProg, r.source.c_str(),
                (long long)kMaxInputBytes);
        return kRejected;
    }
    // Success is -1 because 0 is a real exit status. load_problem, plan_random and prepare use the
    // same convention, and their callers test for st >= 0.
    return -1;
}

// The problem of a file: read and interpreted. Returns -1, or the exit status of a failure.
int load_problem(Run &r) {
    r.source = r.o.input == "-" ? std::string("<stdin>") : printable(r.o.input);
    std::string text;
    int st = read_input(r, text);
    if (st >= 0) return st;
    ProblemText pt;
    Diagnostic d;
    r.bar.begin("reading the input", 0);
    if (!read_problem(text, pt, d)) {
        // The bar is cleared first so that the message starts on a clean line.
        r.bar.finish();
        fprintf(stderr, "%s: %s:%d:%d: %s\n", kProg, r.source.c_str(), d.pos.line, d.pos.col, d.message.c_str());
        return d.status;
    }
    r.pr.p = pt.p;
    r.pr.alpha = pt.alpha;
    r.pr.A = std::move(pt.A);
    r.pr.F = std::move(pt.F);
    r.has_given = pt.has_factors;
    r.given_factors = std::move(pt.factors);
    return -1;
}

// Which liftings the options ask for, on a problem with the plan pl.
void choose(Run &r) {
    Algo algo = r.o.algo;
    // A random problem compares both liftings. A file gets the cubic one if it applies, otherwise
    // the quartic one; if neither applies the cubic one is chosen, so that its reason is the one
    // reported.
    if (algo == Algo::Auto) {
        if (!r.o.input_set)
            algo = Algo::Both;
        else
            algo = r.pl.cubic || !r.pl.quartic ? Algo::Cubic : Algo::Quartic;
    }
    r.runs[0].name = "quartic";
    r.runs[1].name = "cubic";
    r.runs[0].wanted = algo == Algo::Quartic || algo == Algo::Both;
    r.runs[1].wanted = algo == Algo::Cubic || algo == Algo::Both;
    r.runs[0].applicable = r.pl.quartic;
    r.runs[0].why_not = r.pl.quartic_why;
    r.runs[1].applicable = r.pl.cubic;
    r.runs[1].why_not = r.pl.cubic_why;
}

// For a random problem: the liftings that its sizes allow, before any work. Returns -1, or
// exit status 3 when none of the requested ones applies.
int plan_random(Run &r) {
    const Options &o = r.o;
    r.pl.n = o.n;
    r.pl.dfx = o.dfx;
    r.pl.dx = o.n * o.dfx;
    r.pl.dy = o.n * o.dfy;
    // The leading coefficient of A in x is the product of n leading coefficients of degree dfy, so
    // its degree is n*dfy, which is dy.
    r.pl.dlc = o.lc ? r.pl.dy : 0; // the generator's leading coefficients have degree dfy
    // With n = 4 and dfy = 25, dy is 100; the lc generator gives dlc = 100 and dz = 100 + 3*100 =
    // 400, while the monic one gives dlc = 0 and dz = 100.
    r.pl.dz = r.pl.dy + (o.n - 1) * r.pl.dlc;
    plan_sizes(r.pl, o.p, o.force);
    choose(r);
    std::string why;
    // One wanted lifting that applies is enough to go on. The reasons collected so far are used
    // only if the loop ends without finding one.
    for (const AlgoRun &a : r.runs) {
        if (!a.wanted) continue;
        if (a.applicable) return -1;
        why += std::string(why.empty() ? "" : "; ") + a.name + ": " + a.why_not;
    }
    fprintf(stderr, "%s: no requested lifting applies to this problem (%s)\n", kProg, why.c_str());
    return kRejected;
}

void report_head(Run &r) {
    const Options &o = r.o;
    const Plan &pl = r.pl;
    char buf[512];
    // snprintf stops at the size of buf, so a very long file name is cut in the report and does
    // not overrun it.
    if (o.input_set)
        snprintf(buf, sizeof buf, "problem:  %d images of degree %d from %s", pl.n, pl.dfx, r.source.c_str());
    else
        snprintf(buf, sizeof buf, "problem:  %d factors of degree %d in x and %d in y (generator %s, seed %llu)", o.n,
                 o.dfx, o.dfy, o.lc ? "lc" : "monic", (unsigned long long)o.seed);
    r.out.line(buf);
    if (pl.dlc == 0)
        snprintf(buf, sizeof buf, "          A of degree %d in x and %d in y, leading coefficient in x constant", pl.dx,
                 pl.dy);
    else
        snprintf(buf, sizeof buf, "          A of degree %d in x and %d in y, leading coefficient in x of degree %d in y",
                 pl.dx, pl.dy, pl.dlc);
    r.out.line(buf);
    snprintf(buf, sizeof buf, "          p = %lld, alpha = %lld", (long long)r.pr.p, (long long)r.pr.alpha);
    r.out.line(buf);
}

// Verifies factors, timing it; "" when they verify.
std::string verify(Run &r, const std::vector<Bivar> &factors) {
    // The last argument is dy/n rounded up, the average degree in y of a factor: dy = 101 with n =
    // 4 gives 104/4 = 26. It serves the estimate for the bar and not the verification itself.
    const double est = fast_verify_work(r.pr.p, r.pl.n, r.pl.dfx, (r.pl.dy + r.pl.n - 1) / r.pl.n);
    r.bar.begin("verifying the factors", est / kProductWorkPerSecond);
    const double t0 = now();
    std::string v = verify_factors_fast(r.pr, factors, &r.route);
    const double t = now() - t0;
    r.bar.end();
    // Adds up the time of all verifications in this run; the first one replaces the mark -1.
    r.verify_seconds = r.verify_seconds < 0 ? t : r.verify_seconds + t;
    return v;
}

bool same_factors(const std::vector<Bivar> &a, const std::vector<Bivar> &b) {
    // Compares by position: factor j belongs to image j of F, so the same factors in another order
    // count as different.
    if (a.size() != b.size()) return false;
    for (size_t j = 0; j < a.size(); ++j)
        if (!same(a[j], b[j])) return false;
    return true;
}

// The runs of one lifting: the first one's factors are verified (unless the other lifting
// already verified the very same factors), every later run must give them again.
void lift(Run &r, int a) {
    AlgoRun &run = r.runs[a];
    // run_tool starts the quartic lifting first, so in practice the cubic one is what profits from
    // factors that the other has already verified.
    const AlgoRun &other = r.runs[1 - a];
    run.ran = true;
    const double est = (a == 0 ? quartic_work(r.pl.n, r.pl.dx, r.pl.dy)
                               : cubic_work(r.pl.n, r.pl.dx, r.pl.dy, r.pl.dlc)) / kLiftWorkPerSecond;
    for (int k = 0; k < r.o.repeat; ++k) {
        r.bar.begin(std::string(run.name) + " lifting" +
                        (r.o.repeat > 1 ? ", run " + std::to_string(k + 1) + " of " + std::to_string(r.o.repeat) : ""),
                    est);
        double secs = 0;
        LiftOutcome lo = a == 0 ? lift_quartic(r.pr, r.pl, secs) : lift_cubic(r.pr, r.pl, secs, r.o.threads);
        r.bar.end();
        run.times.push_back(secs);
        if (!lo.ok) {
            run.failure = "the lifting failed (" + lo.failure + ")";
            return;
        }
        if (k > 0) {
            // Later runs are compared with the first one's factors rather than verified again,
            // which keeps --repeat cheap and still notices a result that changes.
            if (!same_factors(lo.factors, run.factors)) {
                run.lifted = run.verified = false;
                run.failure = "run " + std::to_string(k + 1) + " gave other factors than run 1";
                return;
            }
            continue;
        }
        run.lifted = true;
        // Verification is skipped when it is switched off, or when the other lifting verified and
        // gave identical factors, since the answer would be the same.
        if (r.o.verify && !(other.verified && same_factors(lo.factors, other.factors))) {
            std::string v = verify(r, lo.factors);
            if (!v.empty()) {
                // Every precondition was checked: A has no factorisation with these images,
                // or the lifting went wrong.
                run.lifted = false;
                run.failure = "the factors do not verify: " + v + " (A may have no factorisation with these images)";
                if (!lo.failure.empty()) run.failure += " (the library said: " + lo.failure + ")";
                return;
            }
        }
        // Reached when the factors passed, when they equal verified ones, or when verification is
        // off; in the last case the run counts as lifted but not verified.
        run.verified = r.o.verify;
        run.factors = std::move(lo.factors);
    }
}

void report_runs(Run &r) {
    for (AlgoRun &a : r.runs) {
        if (!a.wanted) continue;
        std::string label = std::string(a.name) + ":";
        // Pads the label to ten characters, the width of "problem:  ", so that the columns of the
        // report line up.
        label.resize(10, ' ');
        if (!a.applicable)
            r.out.line(label + "skipped (" + a.why_not + ")");
        else if (a.lifted)
            r.out.line(label + timing_text(a.times) + (a.verified ? "  verified" : "  not verified"));
        else
            r.out.line(label + "FAILED: " + a.failure);
        // The first lifting that succeeded supplies the result, so the quartic one wins when both
        // did.
        if (a.lifted && !r.have_result) {
            r.result = a.factors;
            r.have_result = true;
            r.result_verified = a.verified;
        }
    }
    // Two answers to one problem cannot both be accepted. Clearing the flags of the cubic run
    // makes settle_status turn this into exit status 1, while the quartic factors stay as the
    // result.
    if (r.runs[0].lifted && r.runs[1].lifted && !same_factors(r.runs[0].factors, r.runs[1].factors)) {
        r.out.line("the two liftings gave different factors");
        r.runs[1].lifted = r.runs[1].verified = false;
    }
    if (r.verify_seconds >= 0)
        r.out.line("verify:   " + seconds_text(r.verify_seconds) + "  (the product of the factors by " +
                   (r.route == ProductRoute::Interpolation ? "evaluation and interpolation)"
                                                           : "Kronecker substitution)"));
}

// n = 1: A is its own factor (the image was scaled to A(x, alpha) by the checks).
void single_factor(Run &r) {
    // Works on a copy, so trimming does not alter the A that verify compares with and that --print
    // writes.
    r.result.push_back(r.pr.A);
    trim(r.result[0]);
    if (r.o.verify) {
        std::string v = verify(r, r.result);
        if (!v.empty()) {
            r.out.line("lifting:  FAILED: " + v);
            // have_result stays false as well, so no factors are printed for a failed check.
            r.result.clear();
            r.status = kFailed;
            return;
        }
    }
    r.out.line(std::string("lifting:  n = 1, nothing to lift: the factor is A itself  ") +
               (r.o.verify ? "verified" : "not verified"));
    r.have_result = true;
    r.result_verified = r.o.verify;
}

void settle_status(Run &r) {
    // With n = 1 nothing is lifted, and without this the run would be taken for one to which no
    // lifting applies.
    bool any_ran = r.pl.n == 1;
    for (const AlgoRun &a : r.runs) {
        if (a.ran) any_ran = true;
        if (a.ran && !a.lifted) r.status = kFailed;
    }
    // plan_random has already refused such random problems before making them; for a file this is
    // where the case is found, after the problem has been checked.
    if (!any_ran) {
        std::string why;
        for (const AlgoRun &a : r.runs)
            if (a.wanted) why += std::string(why.empty() ? "" : "; ") + a.name + ": " + a.why_not;
        fprintf(stderr, "%s: no requested lifting applies to this problem (%s)\n", kProg, why.c_str());
        r.status = kRejected;
    }
    // A claim in the file is compared only when there is a result. A difference turns a verified
    // run into a failed one and leaves other statuses as they are.
    if (r.has_given && r.have_result) {
        bool agree = same_factors(r.given_factors, r.result);
        r.out.line(agree ? "factors:  the same as those given in the input"
                         : "factors:  DIFFERENT from those given in the input");
        if (!agree && r.status == kVerified) r.status = kFailed;
    }
}

std::string show(const Run &r, const Bivar &b, const std::string &indent) {
    if (r.o.format == Format::Library) return format_bivar(b, 100, indent);
    return format_readable(b, r.pr.p, r.o.symmetric, 100, indent);
}

std::string show(const Run &r, const Poly &f, const std::string &indent) {
    if (r.o.format == Format::Library) return format_poly(f, 100, indent);
    return format_readable_poly(f, r.pr.p, r.o.symmetric, 100, indent);
}

void write_statements(Run &r) {
    std::string &t = r.out.text;
    if (r.o.print) {
        t += "p := " + std::to_string(r.pr.p) + ";\nalpha := " + std::to_string(r.pr.alpha) + ";\n";
        t += "A := " + show(r, r.pr.A, "  ") + ";\nF := [";
        for (size_t j = 0; j < r.pr.F.size(); ++j) t += (j ? ",\n  " : "") + show(r, r.pr.F[j], "    ");
        t += "];\n";
    }
    // The factors are printed for a file even without --print. A random problem without --print
    // leaves just the report.
    if ((r.o.print || r.o.input_set) && r.have_result) {
        t += "factors := [";
        for (size_t j = 0; j < r.result.size(); ++j) t += (j ? ",\n  " : "") + show(r, r.result[j], "    ");
        t += "];\n";
    } else if (r.o.print) {
        t += "# no verified factors\n";
    }
}

std::string json_string(const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    std::string t = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            t += std::string("\\") + (char)c;
        else if (c < 0x20 || c >= 0x7f)
            t += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
        else
            t += (char)c;
    }
    return t + "\"";
}

std::string json_number(double v) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A factor as a list of [coefficient, i, j] terms, in the readable order.
std::string json_factor(const Run &r, const Bivar &b) {
    std::string t = "[";
    bool first = true;
    const uint64_t p = (uint64_t)r.pr.p;
    // Walks the terms by falling total degree and, within one degree, by falling power of x. For
    // dx = dy = 1 the order of (i, j) is (1,1), (1,0), (0,1), (0,0).
    for (int d = b.dx + b.dy; d >= 0; --d)
        for (int i = std::min(d, b.dx); i >= 0 && d - i <= b.dy; --i) {
            const int64_t c = b.at(i, d - i);
            if (c == 0) continue;
            // With --signed, residues above p/2 are written as negative numbers: for p = 101, 50
            // stays 50, 51 becomes -50 and 100 becomes -1.
            std::string cs = r.o.symmetric && (uint64_t)c > p / 2 ? "-" + std::to_string(p - (uint64_t)c)
                                                                          : std::to_string(c);
            t += (first ? "[" : ", [") + cs + ", " + std::to_string(i) + ", " + std::to_string(d - i) + "]";
            first = false;
        }
    return t + "]";
}

std::string json_result(const Run &r) {
    std::string t = "{\"p\": " + std::to_string(r.pr.p) + ", \"alpha\": " + std::to_string(r.pr.alpha);
    t += ", \"source\": " + (r.o.input_set ? json_string(r.source) : std::string("\"random\""));
    t += ", \"n\": " + std::to_string(r.pl.n) + ", \"dx\": " + std::to_string(r.pl.dx) +
         ", \"dy\": " + std::to_string(r.pl.dy) + ", \"dlc\": " + std::to_string(r.pl.dlc);
    t += ", \"threads\": " + std::to_string(r.o.threads);
    t += ", \"liftings\": [";
    bool first = true;
    for (const AlgoRun &a : r.runs) {
        if (!a.wanted) continue;
        // The order of the tests matters: a skipped lifting has lifted false too and would
        // otherwise be called failed.
        const char *st = !a.applicable ? "skipped" : !a.lifted ? "failed" : a.verified ? "verified" : "not verified";
        t += std::string(first ? "" : ", ") + "{\"algorithm\": \"" + a.name + "\", \"status\": \"" + st + "\"";
        if (!a.applicable) t += ", \"reason\": " + json_string(a.why_not);
        if (a.applicable && !a.lifted) t += ", \"reason\": " + json_string(a.failure);
        t += ", \"seconds\": [";
        for (size_t k = 0; k < a.times.size(); ++k) t += (k ? ", " : "") + json_number(a.times[k]);
        t += "]";
        if (!a.times.empty()) t += ", \"median_seconds\": " + json_number(median(a.times));
        t += "}";
        first = false;
    }
    t += "], \"verify_seconds\": " + (r.verify_seconds >= 0 ? json_number(r.verify_seconds) : std::string("null"));
    // Includes the final status, so a result that verified but differs from the factors in the
    // file is reported as false. settle_status must therefore have run before.
    t += ", \"verified\": " + std::string(r.have_result && r.result_verified && r.status == kVerified ? "true" : "false");
    t += ", \"factors\": ";
    if (!r.have_result) return t + "null}\n";
    t += "[";
    for (size_t j = 0; j < r.result.size(); ++j) t += (j ? ", " : "") + json_factor(r, r.result[j]);
    return t + "]}\n";
}

// While the tool works, file descriptor 1 points at standard error: whatever the library
// prints (its fatal "out of memory" stop included) goes there, and standard output, kept
// aside, receives only the output built in memory, written once at the end.
struct StdoutAside {
    int fd = 1; // where the output goes
    void start() {
        // Text that stdio still holds must go to the real standard output before descriptor 1
        // changes its target.
        fflush(stdout);
        int saved = dup(1);
        // If either call fails, fd keeps the value 1 and the output goes to standard output as
        // usual; only the separation from the library's printing is lost.
        if (saved < 0) return;
        if (dup2(2, 1) < 0) {
            close(saved);
            return;
        }
        fd = saved;
    }
};

// Writes the output built in memory; a write that fails makes the run a failure.
int write_output(int fd, const std::string &text, int status) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take just a part, as pipes often do, so the loop continues from what was done.
        // An interrupted call is repeated, and a return of 0 is treated as an I/O error so that
        // the loop cannot spin for ever.
        ssize_t k = write(fd, text.data() + done, text.size() - done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            const int e = k < 0 ? errno : EIO;
            fprintf(stderr, "%s: cannot write the output: %s\n", kProg, strerror(e));
            return kFailed;
        }
        done += (size_t)k;
    }
    return status;
}

// The estimated seconds of the liftings and the verification still to come.
double estimated_seconds(const Run &r) {
    double total = 0;
    for (int a = 0; a < 2; ++a)
        if (r.runs[a].wanted && r.runs[a].applicable)
            total += r.o.repeat * (a == 0 ? quartic_work(r.pl.n, r.pl.dx, r.pl.dy)
                                          : cubic_work(r.pl.n, r.pl.dx, r.pl.dy, r.pl.dlc)) / kLiftWorkPerSecond;
    // For a random problem this runs before the problem is made, when r.pr.p is not yet set, so p
    // comes from the options. The verification is counted once whatever --repeat says, since later
    // runs are only compared.
    if (r.o.verify) total += fast_verify_work(r.o.input_set ? r.pr.p : r.o.p, r.pl.n, r.pl.dfx,
                                              (r.pl.dy + r.pl.n - 1) / r.pl.n) / kProductWorkPerSecond;
    return total;
}

// Makes or reads the problem, checks it; -1 when it is ready to lift, else the exit status.
int prepare(Run &r) {
    const Options &o = r.o;
    if (o.input_set) {
        int st = load_problem(r);
        if (st >= 0) return st;
    } else {
        // The plan is made from the sizes alone, so a problem that no requested lifting can handle
        // is refused before time is spent on making it.
        int st = plan_random(r);
        if (st >= 0) return st;
        const double make = make_seconds(o.n, o.dfx, o.dfy);
        r.bar.start(make + estimated_seconds(r));
        r.bar.begin("making the problem", make);
        // Seeding comes before both the draw of alpha and the making of the problem, so that
        // --seed governs the two of them.
        seed_generator(o.seed);
        int64_t alpha = o.alpha_set ? o.alpha : random_alpha(o.p);
        r.pr = generate_problem(o.n, o.dfx, o.dfy, alpha, o.p, o.lc);
        r.bar.end();
    }
    r.bar.begin("checking the problem", 0);
    // Random problems are checked as well as files, and the plan computed from the real
    // polynomials replaces the one that plan_random derived from the sizes.
    r.pl = check_problem(r.pr, o.force);
    if (!r.pl.ok) {
        r.bar.finish();
        if (o.input_set)
            fprintf(stderr, "%s: %s: not a valid lifting problem: %s\n", kProg, r.source.c_str(), r.pl.error.c_str());
        else
            fprintf(stderr,
                    "%s: the random problem is not a valid lifting problem: %s (try another --seed or a larger --p)\n",
                    kProg, r.pl.error.c_str());
        return kRejected;
    }
    for (const std::string &note : r.pl.notes) fprintf(stderr, "%s: note: %s\n", kProg, note.c_str());
    // Called again for a random problem, because the new plan may allow other liftings than the
    // first.
    choose(r);
    return -1;
}

int run_tool(Run &r, StdoutAside &aside) {
    // Report lines must be comments whenever statements may follow them on the same output, which
    // is the case with --print and with a file.
    r.out.comment = r.o.print || r.o.input_set;
    r.out.quiet = r.o.json;
    // The size of a file's problem is unknown until it is read, so the bar starts with a token
    // total and is restarted below with the real estimate.
    if (r.o.input_set) r.bar.start(1);
    int st = prepare(r);
    if (st >= 0) return st;
    report_head(r);
    if (r.o.input_set) r.bar.start(estimated_seconds(r));
    if (r.pl.n == 1) {
        single_factor(r);
    } else {
        for (int a = 0; a < 2; ++a)
            if (r.runs[a].wanted && r.runs[a].applicable) lift(r, a);
        report_runs(r);
    }
    // The bar is removed before settle_status, which may write to standard error. settle_status in
    // turn precedes the output, because it adds a report line and fixes the status that the JSON
    // shows.
    r.bar.finish();
    settle_status(r);
    if (r.o.json)
        r.out.text = json_result(r);
    else
        write_statements(r);
    return write_output(aside.fd, r.out.text, r.status);
}

} // namespace

int main(int argc, char **argv) try {
    Run r;
    // The options are parsed before standard output is set aside, so --help and --version write to
    // it directly and end there.
    r.o = parse_options(argc, argv);
    StdoutAside aside;
    aside.start();
    return run_tool(r, aside);
} catch (const std::bad_alloc &) {
    // Nothing was written to standard output yet: it is built in memory first.
    fprintf(stderr, "\n%s: out of memory\n", kProg);
    return kFailed;
}
