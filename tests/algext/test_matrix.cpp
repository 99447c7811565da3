// test_matrix.cpp: the change-of-basis matrix from monomials in generators to the power
// basis, matrix-vector products, transposition and printing.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "algext/itch.h"
#include "dizida2.h"
#include "support/child.h"
#include "support/random.h"
#include "support/modarith.h"

namespace {

using Vec = std::vector<int64_t>;

using dztest::mulm;
using dztest::addm;

// a*b mod M (M monic of degree s), s residues in and out.
Vec mulmod(const Vec &a, const Vec &b, const Vec &M, int64_t p) {
    int s = (int)M.size() - 1;
    // The product has degree at most 2s - 2, so 2s words hold it and the top one stays zero.
    Vec c(2 * (size_t)s, 0);
    for (int i = 0; i < s; i++)
        for (int j = 0; j < s; j++) c[i + j] = addm(c[i + j], mulm(a[i], b[j], p), p);
    // Reduction runs from the highest power down, because cancelling z^k adds terms at lower
    // powers that later passes must still see. Example: with M = 7 + z^2 + z^5 and p = 101, z^5
    // has q = 1 and becomes 94 + 100*z^2.
    for (int k = 2 * s - 1; k >= s; k--) {
        int64_t q = c[k];
        // Adding (p - q)*M subtracts q*M without negative values. M is monic, so the step j = s
        // brings c[k] itself to zero. When q is 0 the factor is p, not a residue.
        for (int j = 0; j <= s; j++) c[k - s + j] = addm(c[k - s + j], mulm(p - q, M[j], p) % p, p);
    }
    c.resize(s);
    return c;
}

// The defaults double as the failure state: if the child's output has an unexpected size, Phi and
// line stay empty and ret stays -1, which expect_timing_line rejects.
struct PhiRun {
    Vec Phi;
    std::string line;
    int ret = -1;
};

// Runs phimapping in a child (it prints) and brings back its matrix, line and result.
PhiRun run_phi(const Vec &M, int s, const Vec &T, int k, const std::vector<int> &D, int64_t p) {
    std::string out = dztest::capture_stdout([&] {
        // The fill value -5 is no residue, so a cell that phimapping leaves unwritten shows up in
        // the comparison with the expected matrix.
        Vec Phi((size_t)s * s, -5), W((size_t)dz::phimapping_itch(s));
        int r = phimapping(M.data(), s, T.data(), k, D.data(), Phi.data(), W.data(), p);
        // The result and the matrix follow the printed line as raw bytes on the same stream, so
        // their order here must match the offsets used when unpacking below.
        fwrite(&r, sizeof r, 1, stdout);
        fwrite(Phi.data(), 8, Phi.size(), stdout);
    });
    PhiRun res;
    // The first newline ends the text. Later bytes equal to a newline belong to the binary part,
    // which is why its extent is checked by exact size and not by searching.
    size_t nl = out.find('\n');
    if (nl == std::string::npos || out.size() != nl + 1 + sizeof(int) + (size_t)s * s * 8) return res;
    res.line = out.substr(0, nl + 1);
    memcpy(&res.ret, out.data() + nl + 1, sizeof(int));
    res.Phi.resize((size_t)s * s);
    memcpy(res.Phi.data(), out.data() + nl + 1 + sizeof(int), res.Phi.size() * 8);
    return res;
}

// Whether s[i ..] starts with one or more digits, a point, exactly three digits and tail;
// advances i past them.
bool seconds_field(const std::string &s, size_t &i, const std::string &tail) {
    // The scan works on a copy, so i is unchanged when the field does not match.
    size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') j++;
    if (j == i || j >= s.size() || s[j] != '.') return false;
    for (int k = 1; k <= 3; k++)
        if (j + k >= s.size() || s[j + k] < '0' || s[j + k] > '9') return false;
    j += 4;
    // The digit checks above guarantee j <= s.size(), so compare cannot throw. Example: on
    // "12.345s\n" from 0 with tail "s\n", j is 6 here and i ends at 8.
    if (s.compare(j, tail.size(), tail) != 0) return false;
    i = j + tail.size();
    return true;
}

// The whole line is "phi time=<d+>.<ddd>s  trans=<d+>.<ddd>s\n".
bool is_timing_line(const std::string &s) {
    const std::string head = "phi time=";
    if (s.compare(0, head.size(), head) != 0) return false;
    size_t i = head.size();
    // Evaluation order matters: the first call moves i to the start of the second field, and the
    // last test rejects trailing text.
    return seconds_field(s, i, "s  trans=") && seconds_field(s, i, "s\n") && i == s.size();
}

void expect_timing_line(const PhiRun &r) {
    EXPECT_TRUE(is_timing_line(r.line)) << r.line;
    // phimapping returns the number of characters printed, newline included.
    EXPECT_EQ(r.ret, (int)r.line.size());
}

TEST(PhiMapping, OneGeneratorZIsTheIdentity) {
    const int64_t p = 101;
    for (int s : {1, 2, 5, 9}) {
        Vec M(s + 1, 3);
        M[s] = 1;
        Vec T(s, 0);
        if (s > 1) T[1] = 1;
        else T[0] = p - 3; // z = -3 in Z_p[z]/(z + 3)
        // With D = {s} the monomials are z^0 to z^(s-1), already reduced, so column m is the m-th
        // unit vector whatever the lower words of M are.
        PhiRun r = run_phi(M, s, T, 1, {s}, p);
        expect_timing_line(r);
        Vec I((size_t)s * s, 0);
        for (int i = 0; i < s; i++) I[(size_t)i * s + i] = 1;
        if (s == 1) I[0] = 1;
        EXPECT_EQ(r.Phi, I) << "s=" << s;
    }
}

TEST(PhiMapping, NoGenerators) {
    const int s = 4;
    Vec M = {1, 2, 3, 4, 1}, T;
    PhiRun r = run_phi(M, s, T, 0, {}, 101);
    expect_timing_line(r);
    Vec want((size_t)s * s, 0);
    // The empty product is the single monomial 1, which fills column 0; the remaining columns are
    // zero.
    want[0] = 1;
    EXPECT_EQ(r.Phi, want);
}

TEST(PhiMapping, ColumnsAreTheReducedMonomials) {
    dztest::Rng rng(55);
    // The last prime lies just below 2^63, where a plain sum of two residues can overflow int64_t.
    for (int64_t p : {(int64_t)101, (int64_t)2147483647LL, (int64_t)9223372036854775783LL}) {
        // Generator counts whose product is s, or less than s (the other columns stay 0).
        struct Shape {
            int s;
            std::vector<int> D;
        };
        const Shape shapes[] = {{6, {2, 3}}, {6, {3, 2}}, {8, {2, 2, 2}}, {12, {2, 3, 2}}, {7, {2, 3}}, {5, {1, 4}}};
        for (const Shape &sh : shapes) {
            int s = sh.s, k = (int)sh.D.size();
            Vec M = rng.vec(s + 1, p);
            M[s] = 1;
            // Generator i occupies words i*s to (i+1)*s - 1.
            Vec T = rng.vec(s * k, p);
            PhiRun r = run_phi(M, s, T, k, sh.D, p);
            expect_timing_line(r);
            ASSERT_EQ(r.Phi.size(), (size_t)s * s);
            // Monomial of index m: exponents e_i with the last generator fastest.
            int total = 1;
            for (int d : sh.D) total *= d;
            for (int m = 0; m < s; m++) {
                Vec mono(s, 0);
                mono[0] = 1;
                if (m < total) {
                    // The index is read as a mixed-radix number, last digit first. Example: D =
                    // {2, 3}, m = 5 gives e = 2 for generator 1, then e = 1 for generator 0, so
                    // the column is t0*t1^2.
                    int rest = m;
                    for (int i = k - 1; i >= 0; i--) {
                        int e = rest % sh.D[i];
                        rest /= sh.D[i];
                        Vec t(T.begin() + (size_t)i * s, T.begin() + (size_t)(i + 1) * s);
                        for (int c = 0; c < e; c++) mono = mulmod(mono, t, M, p);
                    }
                } else {
                    mono.assign(s, 0);
                }
                for (int i = 0; i < s; i++)
                    ASSERT_EQ(r.Phi[(size_t)i * s + m], mono[i]) << "p=" << p << " s=" << s << " column " << m;
            }
        }
    }
}

TEST(PhiMapping, TooManyMonomialsStayInsideTheMatrix) {
    // 3*3 = 9 monomials for s = 5: only the first 5 are formed (Phi has exactly s*s words).
    const int64_t p = 101;
    const int s = 5;
    Vec M = {7, 0, 1, 0, 0, 1}, T = {0, 1, 0, 0, 0, 3, 0, 1, 0, 0};
    PhiRun r = run_phi(M, s, T, 2, {3, 3}, p);
    expect_timing_line(r);
    ASSERT_EQ(r.Phi.size(), (size_t)s * s);
    // Columns 0..4: 1, t1, t1^2, t0, t0*t1 with t0 = z, t1 = 3 + z^2.
    Vec t0 = {0, 1, 0, 0, 0}, t1 = {3, 0, 1, 0, 0}, one = {1, 0, 0, 0, 0};
    // Column 2 is 9 + 6z^2 + z^4 and column 4 is 3z + z^3; both stay below degree 5, so M does not
    // alter them.
    Vec cols[5] = {one, t1, mulmod(t1, t1, M, p), t0, mulmod(t0, t1, M, p)};
    for (int m = 0; m < s; m++)
        for (int i = 0; i < s; i++) EXPECT_EQ(r.Phi[(size_t)i * s + m], cols[m][i]);
}

TEST(Matrix, VecMulAgainstPlain) {
    dztest::Rng rng(1);
    for (int64_t p : {(int64_t)7, (int64_t)2147483659LL, (int64_t)9223372036854775783LL}) {
        for (int n : {1, 2, 3, 8, 33}) {
            // y starts at -1, which is no residue, so a row left unwritten fails the comparison.
            Vec A = rng.vec(n * n, p), x = rng.vec(n, p), y(n, -1);
            matrixvecmul64s(A.data(), x.data(), n, y.data(), p);
            for (int i = 0; i < n; i++) {
                int64_t s = 0;
                for (int j = 0; j < n; j++) s = addm(s, mulm(A[(size_t)i * n + j], x[j], p), p);
                EXPECT_EQ(y[i], s);
            }
        }
    }
    // For n = 0 the output must stay untouched, and null inputs are accepted.
    Vec y = {42};
    matrixvecmul64s(nullptr, nullptr, 0, y.data(), 7);
    EXPECT_EQ(y[0], 42);
}

TEST(Matrix, Transpose) {
    for (int n : {0, 1, 2, 5}) {
        Vec A((size_t)n * n);
        // Each cell holds its own index, so after the in-place transpose cell (i, j) must hold j*n
        // + i. Example: for n = 5, cell (0, 1) goes from 1 to 5.
        for (size_t i = 0; i < A.size(); i++) A[i] = (int64_t)i;
        transpose(A.data(), n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) EXPECT_EQ(A[(size_t)i * n + j], j * n + i);
    }
}

TEST(Matrix, Print) {
    EXPECT_EQ(dztest::capture_stdout([] {
                  int64_t A[4] = {1, 2, 3, 4};
                  printmatrix(A, 2, 2);
              }),
              "[1,2]\n[3,4]\n");
    // The arguments are rows, then columns: 1, 3 prints one line of three values.
    EXPECT_EQ(dztest::capture_stdout([] {
                  int64_t A[3] = {-1, 0, 9};
                  printmatrix(A, 1, 3);
              }),
              "[-1,0,9]\n");
    // Zero rows print nothing, while zero columns still print an empty pair of brackets for each
    // row.
    EXPECT_EQ(dztest::capture_stdout([] { printmatrix(nullptr, 0, 3); }), "");
    EXPECT_EQ(dztest::capture_stdout([] { printmatrix(nullptr, 2, 0); }), "[]\n[]\n");
}

} // namespace
