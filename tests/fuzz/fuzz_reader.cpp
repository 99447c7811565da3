// fuzz_reader.cpp: libFuzzer target for dizida-lift's reader of problem files.
//
// Any input: the reader returns, with a diagnostic inside the text when it refuses. An input
// it accepts is written back in the print syntax and read again, which must give the very
// same problem (p, alpha, A, the images and the factors); a small accepted problem then
// goes through the tool's checks, which must not fail on the way.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "problem.h"
#include "reader.h"

namespace {

[[noreturn]] void fail(const char *what, const std::string &text) {
    fprintf(stderr, "fuzz_reader: %s\n--- text ---\n%s\n---\n", what, text.c_str());
    abort();
}

// The problem in the print syntax, as a file dizida-lift reads.
std::string write_problem(const dzlift::ProblemText &pt) {
    std::string t = "p := " + std::to_string(pt.p) + ";\nalpha := " + std::to_string(pt.alpha) + ";\n";
    t += "A := " + dzlift::format_bivar(pt.A, 90, "  ") + ";\nF := [";
    for (size_t j = 0; j < pt.F.size(); ++j) t += (j ? ",\n  " : "") + dzlift::format_poly(pt.F[j], 90, "  ");
    t += "];\n";
    if (pt.has_factors) {
        t += "factors := [";
        for (size_t j = 0; j < pt.factors.size(); ++j)
            t += (j ? ",\n  " : "") + dzlift::format_bivar(pt.factors[j], 90, "  ");
        t += "];\n";
    }
    return t;
}

bool same_bivar(const dzlift::Bivar &a, const dzlift::Bivar &b) {
    return a.dx == b.dx && a.dy == b.dy && a.c == b.c;
}

bool same_problem(const dzlift::ProblemText &a, const dzlift::ProblemText &b) {
    if (a.p != b.p || a.alpha != b.alpha || !same_bivar(a.A, b.A) || a.F != b.F) return false;
    if (a.has_factors != b.has_factors || a.factors.size() != b.factors.size()) return false;
    for (size_t j = 0; j < a.factors.size(); ++j)
        if (!same_bivar(a.factors[j], b.factors[j])) return false;
    return true;
}

// Every residue of a polynomial read modulo p lies in [0, p), and it is trimmed.
void check_bivar(const dzlift::Bivar &b, int64_t p, const std::string &text) {
    if (b.zero()) {
        if (!b.c.empty() || b.dy != -1) fail("zero polynomial with words", text);
        return;
    }
    if ((int64_t)b.c.size() != (int64_t)(b.dx + 1) * (b.dy + 1)) fail("polynomial of the wrong size", text);
    for (int64_t c : b.c)
        if (c < 0 || c >= p) fail("coefficient not reduced modulo p", text);
}

// The tool's checks on an accepted problem small enough to check in a moment.
void check_small(const dzlift::ProblemText &pt) {
    if (pt.A.c.size() > 4096 || pt.F.size() > 16) return;
    for (const dzlift::Poly &f : pt.F)
        if (f.size() > 512) return;
    dzlift::Problem pr;
    pr.p = pt.p;
    pr.alpha = pt.alpha;
    pr.A = pt.A;
    pr.F = pt.F;
    dzlift::Plan pl = dzlift::check_problem(pr);
    if (pl.ok && pt.has_factors && pt.factors.size() == pr.F.size()) (void)dzlift::verify_factors(pr, pt.factors);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    dzlift::ProblemText pt;
    dzlift::Diagnostic err;
    if (!dzlift::read_problem(text, pt, err)) {
        if (err.pos.line < 1 || err.pos.col < 1 || err.message.empty() || (err.status != 2 && err.status != 3))
            fail("refused without a proper diagnostic", text);
        return 0;
    }
    check_bivar(pt.A, pt.p, text);
    for (const dzlift::Bivar &f : pt.factors) check_bivar(f, pt.p, text);
    for (const dzlift::Poly &f : pt.F) {
        if (!f.empty() && f.back() == 0) fail("image not trimmed", text);
        for (int64_t c : f)
            if (c < 0 || c >= pt.p) fail("image coefficient not reduced modulo p", text);
    }
    const std::string back = write_problem(pt);
    dzlift::ProblemText again;
    if (!dzlift::read_problem(back, again, err)) fail(("written back, refused: " + err.message).c_str(), back);
    if (!same_problem(pt, again)) fail("written back, read as another problem", back);
    check_small(pt);
    return 0;
}
