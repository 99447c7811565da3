// test_alggcd.cpp: the monic gcd over Z_p[z]/(M(z)) against a plain Euclid over the
// extension written here, the report of a factor of M, and the gcd through a change of basis.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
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
using dztest::subm;
int64_t invm(int64_t a, int64_t p) { return powmod64s(a, p - 2, p); }

int deg(const Vec &a) {
    int d = (int)a.size() - 1;
    while (d >= 0 && a[d] == 0) d--;
    return d;
}

// ---- plain univariate helpers over Z_p (test side) ----------------------------------------

Vec pmul(const Vec &a, const Vec &b, int64_t p) {
    if (a.empty() || b.empty()) return {};
    Vec c(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) c[i + j] = addm(c[i + j], mulm(a[i], b[j], p), p);
    return c;
}

// a mod b, the result resized to deg b entries.
Vec prem(Vec a, const Vec &b, int64_t p) {
    int db = deg(b);
    int64_t inv = invm(b[db], p);
    for (int k = deg(a); k >= db; k--) {
        int64_t q = mulm(a[k], inv, p);
        for (int j = 0; j <= db; j++) a[k - db + j] = subm(a[k - db + j], mulm(q, b[j], p), p);
    }
    a.resize((size_t)db, 0);
    return a;
}

// ---- the extension K = Z_p[z]/(M), elements as s residues ----------------------------------

struct Ext {
    Vec M;
    int s;
    int64_t p;

    Vec mul(const Vec &a, const Vec &b) const { return prem(pmul(a, b, p), M, p); }
    Vec add(const Vec &a, const Vec &b) const {
        Vec c(s);
        for (int i = 0; i < s; i++) c[i] = addm(a[i], b[i], p);
        return c;
    }
    Vec sub(const Vec &a, const Vec &b) const {
        Vec c(s);
        for (int i = 0; i < s; i++) c[i] = subm(a[i], b[i], p);
        return c;
    }
    bool zero(const Vec &a) const { return deg(a) < 0; }
    Vec one() const {
        Vec c(s, 0);
        c[0] = 1;
        return c;
    }
    // The inverse by Gaussian elimination on the matrix of multiplication by a.
    Vec inv(const Vec &a) const {
        std::vector<Vec> m((size_t)s, Vec((size_t)s + 1, 0)); // rows, augmented
        for (int j = 0; j < s; j++) {
            Vec zj((size_t)s, 0); // z^j
            zj[j] = 1;
            Vec col = mul(a, zj);
            for (int i = 0; i < s; i++) m[i][j] = col[i];
        }
        m[0][s] = 1;
        for (int c = 0; c < s; c++) {
            int r = c;
            while (r < s && m[r][c] == 0) r++;
            EXPECT_LT(r, s) << "not invertible";
            if (r == s) return one();
            std::swap(m[r], m[c]);
            int64_t iv = invm(m[c][c], p);
            for (auto &x : m[c]) x = mulm(x, iv, p);
            for (int r2 = 0; r2 < s; r2++)
                if (r2 != c && m[r2][c] != 0) {
                    int64_t f = m[r2][c];
                    for (int k = 0; k <= s; k++) m[r2][k] = subm(m[r2][k], mulm(f, m[c][k], p), p);
                }
        }
        Vec x(s);
        for (int i = 0; i < s; i++) x[i] = m[i][s];
        return x;
    }
};

using KPoly = std::vector<Vec>; // coefficient i of x^i, each s residues

int kdeg(const Ext &K, const KPoly &a) {
    int d = (int)a.size() - 1;
    while (d >= 0 && K.zero(a[d])) d--;
    return d;
}

KPoly kmulpoly(const Ext &K, const KPoly &a, const KPoly &b) {
    KPoly c(a.size() + b.size() - 1, Vec(K.s, 0));
    for (size_t i = 0; i < a.size(); i++)
        for (size_t j = 0; j < b.size(); j++) c[i + j] = K.add(c[i + j], K.mul(a[i], b[j]));
    return c;
}

KPoly kmonic(const Ext &K, KPoly a) {
    int d = kdeg(K, a);
    a.resize((size_t)d + 1);
    Vec iv = K.inv(a[d]);
    for (auto &c : a) c = K.mul(c, iv);
    return a;
}

// Plain Euclid over K (a field): monic gcd.
KPoly kgcd(const Ext &K, KPoly a, KPoly b) {
    if (kdeg(K, a) < kdeg(K, b)) std::swap(a, b);
    while (kdeg(K, b) >= 0) {
        int db = kdeg(K, b);
        Vec iv = K.inv(b[db]);
        for (int k = kdeg(K, a); k >= db; k = std::min(k - 1, kdeg(K, a))) {
            Vec q = K.mul(a[k], iv);
            for (int j = 0; j <= db; j++) a[k - db + j] = K.sub(a[k - db + j], K.mul(q, b[j]));
        }
        a.resize((size_t)std::max(kdeg(K, a), 0) + 1, Vec(K.s, 0));
        std::swap(a, b);
    }
    return kmonic(K, a);
}

// Ben-Or: M (monic, degree s) is irreducible when gcd(z^(p^i) - z mod M, M) = 1, i <= s/2.
bool irreducible(const Vec &M, int64_t p) {
    int s = deg(M);
    Vec zq = prem({0, 1}, M, p); // z^(p^i) mod M
    if (s == 1) return true;
    zq.resize(s, 0);
    for (int i = 1; i <= s / 2; i++) {
        // zq = zq^p mod M, left to right.
        Vec r = {1};
        for (int b = 62; b >= 0; b--) {
            r = prem(pmul(r, r, p), M, p);
            if ((p >> b) & 1) r = prem(pmul(r, zq, p), M, p);
        }
        zq = r;
        Vec t = zq;
        t.resize(s, 0);
        t[1] = subm(t[1], 1, p);
        // gcd(t, M) by plain Euclid.
        Vec a = M, b = t;
        while (deg(b) >= 0) {
            Vec r2 = prem(a, b, p);
            a = b;
            b = r2;
        }
        if (deg(a) > 0) return false;
    }
    return true;
}

Vec random_irreducible(dztest::Rng &rng, int s, int64_t p) {
    for (;;) {
        Vec M = rng.vec(s + 1, p);
        M[s] = 1;
        if (irreducible(M, p)) return M;
    }
}

Vec random_elem(dztest::Rng &rng, const Ext &K, bool nonzero) {
    for (;;) {
        Vec e = rng.vec(K.s, K.p);
        if (rng.below(5) == 0) e.assign(K.s, 0); // zero coefficients now and then
        if (rng.below(4) == 0 && K.s > 1) e[K.s - 1] = 0;   // lower degree in z
        if (!nonzero || !K.zero(e)) return e;
    }
}

KPoly random_kpoly(dztest::Rng &rng, const Ext &K, int d) {
    KPoly a((size_t)d + 1);
    for (int i = 0; i <= d; i++) a[i] = random_elem(rng, K, i == d);
    return a;
}

// The library's layout: (d + 1)*s words and the degrees in z.
struct Flat {
    Vec w;
    std::vector<int> D;
    int d;
};

Flat flatten(const Ext &, const KPoly &a) {
    Flat f;
    f.d = (int)a.size() - 1;
    for (const Vec &c : a) {
        f.w.insert(f.w.end(), c.begin(), c.end());
        f.D.push_back(deg(c));
    }
    return f;
}

// Coefficients 0 .. g of the flat form, each cleared above its recorded degree.
KPoly unflatten(const Ext &K, const Vec &w, const std::vector<int> &D, int g) {
    KPoly a((size_t)g + 1, Vec(K.s, 0));
    for (int i = 0; i <= g; i++)
        for (int j = 0; j <= D[i]; j++) a[i][j] = w[(size_t)i * K.s + j];
    return a;
}

// ---- alggcd64s over fields ------------------------------------------------------------------

TEST(AlgGcd, AgainstPlainEuclidOverFields) {
    dztest::Rng rng(606);
    for (int64_t p : {(int64_t)7, (int64_t)101, (int64_t)9223372036854775783LL}) {
        for (int s = 1; s <= 10; s++) {
            Ext K{random_irreducible(rng, s, p), s, p};
            for (int t = 0; t < 4; t++) {
                int dg = (int)rng.below(4), da = (int)rng.below(6), db = (int)rng.below(6);
                KPoly G = random_kpoly(rng, K, dg);
                KPoly A = kmulpoly(K, G, random_kpoly(rng, K, da));
                KPoly B = kmulpoly(K, G, random_kpoly(rng, K, db));
                KPoly want = kgcd(K, A, B);
                Flat fa = flatten(K, A), fb = flatten(K, B);
                Vec W((size_t)dz::alggcd_itch(s));
                int g = alggcd64s(fa.w.data(), fa.d, fa.D.data(), fb.w.data(), fb.d, fb.D.data(),
                                  K.M.data(), s, W.data(), p);
                ASSERT_EQ(g, (int)want.size() - 1) << "p=" << p << " s=" << s;
                EXPECT_EQ(unflatten(K, fa.w, fa.D, g), want);
                EXPECT_EQ(unflatten(K, fb.w, fb.D, g), want);
                EXPECT_EQ(fa.D[g], 0);
            }
        }
    }
}

TEST(AlgGcd, NonMonicModulus) {
    // M = 3*(irreducible monic): the same field, reduction by a non-monic M.
    dztest::Rng rng(17);
    const int64_t p = 101;
    for (int s = 1; s <= 6; s++) {
        Vec M = random_irreducible(rng, s, p);
        Vec M3 = M;
        for (auto &x : M3) x = mulm(x, 3, p);
        Ext K{M, s, p};
        KPoly G = random_kpoly(rng, K, 2);
        KPoly A = kmulpoly(K, G, random_kpoly(rng, K, 3));
        KPoly B = kmulpoly(K, G, random_kpoly(rng, K, 2));
        KPoly want = kgcd(K, A, B);
        Flat fa = flatten(K, A), fb = flatten(K, B);
        Vec W((size_t)dz::alggcd_itch(s));
        int g = alggcd64s(fa.w.data(), fa.d, fa.D.data(), fb.w.data(), fb.d, fb.D.data(), M3.data(), s,
                          W.data(), p);
        ASSERT_EQ(g, (int)want.size() - 1);
        EXPECT_EQ(unflatten(K, fa.w, fa.D, g), want);
    }
}

TEST(AlgGcd, EdgeCases) {
    dztest::Rng rng(8);
    const int64_t p = 101;
    const int s = 3;
    Ext K{random_irreducible(rng, s, p), s, p};
    Vec W((size_t)dz::alggcd_itch(s));

    // One operand zero: see AlgGcdZeroOperand below.
    // Coprime: 0, and coefficient 0 is the element 1 in both arrays.
    KPoly X1 = {K.one(), K.one()};           // x + 1
    KPoly X2 = {K.sub(Vec(s, 0), K.one()), K.one()}; // x - 1
    Flat fa = flatten(K, kmulpoly(K, X1, X1));
    Flat fb = flatten(K, X2);
    int g = alggcd64s(fa.w.data(), fa.d, fa.D.data(), fb.w.data(), fb.d, fb.D.data(), K.M.data(), s, W.data(), p);
    ASSERT_EQ(g, 0);
    EXPECT_EQ(fa.D[0], 0);
    EXPECT_EQ(fa.w[0], 1);
    EXPECT_EQ(fb.D[0], 0);
    EXPECT_EQ(fb.w[0], 1);

    // dA < dB: the same as with the operands exchanged.
    KPoly G = random_kpoly(rng, K, 2);
    KPoly P1 = kmulpoly(K, G, random_kpoly(rng, K, 1)), P2 = kmulpoly(K, G, random_kpoly(rng, K, 4));
    Flat a1 = flatten(K, P1), b1 = flatten(K, P2), a2 = flatten(K, P2), b2 = flatten(K, P1);
    int g1 = alggcd64s(a1.w.data(), a1.d, a1.D.data(), b1.w.data(), b1.d, b1.D.data(), K.M.data(), s, W.data(), p);
    int g2 = alggcd64s(a2.w.data(), a2.d, a2.D.data(), b2.w.data(), b2.d, b2.D.data(), K.M.data(), s, W.data(), p);
    ASSERT_EQ(g1, g2);
    EXPECT_EQ(unflatten(K, a1.w, a1.D, g1), unflatten(K, a2.w, a2.D, g2));
    EXPECT_EQ(unflatten(K, a1.w, a1.D, g1), kgcd(K, P1, P2));
}

TEST(AlgGcd, BothZeroIsFatal) {
    dztest::ChildResult r = dztest::run_in_child([] {
        int64_t M[3] = {1, 0, 1}, W[3];
        alggcd64s(nullptr, -1, nullptr, nullptr, -1, nullptr, M, 2, W, 7);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "inputs must be non-zero\n");
}

TEST(AlgGcd, RecordedZeroLeadingCoefficientIsFatal) {
    // M = z^2 + 1 mod 7; the operand of larger degree (made monic first) or the other one
    // (made monic in the loop) with DA[dA] = -1 stops the process.
    struct Case {
        const char *name;
        int dA, dB;
        std::vector<int> DA, DB;
    };
    const Case cases[] = {
        {"larger operand", 1, 0, {0, -1}, {0}},
        {"smaller operand", 1, 1, {0, 0}, {1, -1}},
        {"smaller operand first", 0, 1, {-1}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dztest::ChildResult r = dztest::run_in_child([&] {
            int64_t M[3] = {1, 0, 1}, W[3];
            Vec A((size_t)(c.dA + 1) * 2, 1), B((size_t)(c.dB + 1) * 2, 1);
            std::vector<int> DA = c.DA, DB = c.DB;
            alggcd64s(A.data(), c.dA, DA.data(), B.data(), c.dB, DB.data(), M, 2, W, 7);
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "inputs must be non-zero\n");
    }
}

TEST(AlgGcd, SEqualsOneAgreesWithPolgcd) {
    dztest::Rng rng(3);
    for (int64_t p : {(int64_t)7, (int64_t)2147483647LL, (int64_t)9223372036854775783LL}) {
        for (int t = 0; t < 20; t++) {
            int da = (int)rng.below(12), db = (int)rng.below(12);
            Vec A = rng.poly(da, p), B = rng.poly(db, p);
            Vec c = rng.poly((int)rng.below(4), p);
            A = pmul(A, c, p);
            B = pmul(B, c, p);
            da = deg(A);
            db = deg(B);
            Vec A1 = A, B1 = B;
            int want = polgcd64s(A1.data(), B1.data(), da, db, p);
            std::vector<int> DA(da + 1), DB(db + 1);
            for (int i = 0; i <= da; i++) DA[i] = A[i] ? 0 : -1;
            for (int i = 0; i <= db; i++) DB[i] = B[i] ? 0 : -1;
            Vec M = {(int64_t)rng.below(p), 1}, W(2);
            int g = alggcd64s(A.data(), da, DA.data(), B.data(), db, DB.data(), M.data(), 1, W.data(), p);
            ASSERT_EQ(g, want);
            for (int i = 0; i <= g; i++) EXPECT_EQ(DA[i] < 0 ? 0 : A[i], A1[i]);
        }
    }
}

// ---- reducible M: a leading coefficient that is a zero divisor ---------------------------

TEST(AlgGcd, ZeroDivisorReportsFactorOfM) {
    const int64_t p = 101;
    // M = (z - 3)(z - 5), A with leading coefficient z - 3: -1 and W = z - 3.
    {
        Vec M = pmul({p - 3, 1}, {p - 5, 1}, p);
        Vec A = {1, 2, 7, 0, p - 3, 1}; // (1 + 2z) + (7)x + (z - 3)x^2
        std::vector<int> DA = {1, 0, 1};
        Vec B = {4, 1, 9, 0}; // (4 + z) + 9x
        std::vector<int> DB = {1, 0};
        Vec W(3, -1);
        int g = alggcd64s(A.data(), 2, DA.data(), B.data(), 1, DB.data(), M.data(), 2, W.data(), p);
        EXPECT_EQ(g, -1);
        EXPECT_EQ(W[0], p - 3);
        EXPECT_EQ(W[1], 1);
    }
    // M = M1*M2 (degrees 2 and 3), a leading coefficient c*M1 mod M met in a later remainder:
    // -2 and W = M1. B = x - 1, A = (x - 1)*Q + r with lc(r) = M1, so the remainder of A by
    // B carries the zero divisor.
    {
        Vec M1 = {2, 0, 1}, M2 = {5, 1, 0, 1};
        Vec M = pmul(M1, M2, p);
        const int s = 5;
        Ext K{M, s, p}; // not a field; only products are used here
        Vec m1 = M1;
        m1.resize(s, 0);
        KPoly Bk = {K.sub(Vec(s, 0), K.one()), K.one()}; // x - 1
        KPoly Q = {K.one(), Vec{3, 1, 0, 0, 0}, K.one()}; // x^2 + (z + 3)x + 1
        KPoly A = kmulpoly(K, Bk, Q);
        // A(1) = m1 so that the remainder of A by x - 1 is the constant m1: add m1 - A(1).
        Vec a1(s, 0);
        for (auto &c : A) a1 = K.add(a1, c);
        A[0] = K.sub(A[0], K.sub(a1, m1));
        Flat fa = flatten(K, A), fb = flatten(K, Bk);
        Vec W((size_t)dz::alggcd_itch(s));
        int g = alggcd64s(fa.w.data(), fa.d, fa.D.data(), fb.w.data(), fb.d, fb.D.data(), M.data(), s,
                          W.data(), p);
        EXPECT_EQ(g, -2);
        EXPECT_EQ(Vec(W.begin(), W.begin() + 3), M1);
    }
}

// ---- monic ----------------------------------------------------------------------------------

TEST(Monic, InvertibleAndNot) {
    const int64_t p = 101;
    const int s = 2;
    Vec M = pmul({p - 3, 1}, {p - 5, 1}, p);
    Vec G(s + 1), S(s + 1), T1(2 * s + 1), T2(3 * s + 3);
    // Leading coefficient 2 (a unit): every coefficient divided by 2.
    Vec A = {4, 6, 2, 0};
    std::vector<int> DA = {1, 0};
    EXPECT_EQ(monic(A.data(), 1, DA.data(), M.data(), s, G.data(), S.data(), T1.data(), T2.data(), p), 0);
    EXPECT_EQ(DA, std::vector<int>({1, 0}));
    EXPECT_EQ(A[0], 2);
    EXPECT_EQ(A[1], 3);
    EXPECT_EQ(A[2], 1);
    // Leading coefficient 2(z - 5): e = 1, G = z - 5, A unchanged.
    A = {4, 6, p - 10, 2};
    DA = {1, 1};
    Vec A0 = A;
    EXPECT_EQ(monic(A.data(), 1, DA.data(), M.data(), s, G.data(), S.data(), T1.data(), T2.data(), p), 1);
    EXPECT_EQ(G[0], p - 5);
    EXPECT_EQ(G[1], 1);
    EXPECT_EQ(A, A0);
}

// ---- alggcdphi64s ---------------------------------------------------------------------------

// Inverse of an s x s matrix by Gauss-Jordan elimination; empty when singular.
Vec mat_inverse(const Vec &m, int s, int64_t p) {
    std::vector<Vec> a((size_t)s, Vec(2 * (size_t)s, 0));
    for (int i = 0; i < s; i++) {
        for (int j = 0; j < s; j++) a[i][j] = m[(size_t)i * s + j];
        a[i][s + i] = 1;
    }
    for (int c = 0; c < s; c++) {
        int r = c;
        while (r < s && a[r][c] == 0) r++;
        if (r == s) return {};
        std::swap(a[r], a[c]);
        int64_t iv = invm(a[c][c], p);
        for (auto &x : a[c]) x = mulm(x, iv, p);
        for (int r2 = 0; r2 < s; r2++)
            if (r2 != c && a[r2][c] != 0) {
                int64_t f = a[r2][c];
                for (int k = 0; k < 2 * s; k++) a[r2][k] = subm(a[r2][k], mulm(f, a[c][k], p), p);
            }
    }
    Vec inv((size_t)s * s);
    for (int i = 0; i < s; i++)
        for (int j = 0; j < s; j++) inv[(size_t)i * s + j] = a[i][s + j];
    return inv;
}

Vec matvec(const Vec &m, const Vec &x, int s, int64_t p) {
    Vec y(s, 0);
    for (int i = 0; i < s; i++)
        for (int j = 0; j < s; j++) y[i] = addm(y[i], mulm(m[(size_t)i * s + j], x[j], p), p);
    return y;
}

TEST(AlgGcdPhi, AgreesWithAlggcd) {
    dztest::Rng rng(909);
    for (int64_t p : {(int64_t)101, (int64_t)9223372036854775783LL}) {
        for (int s : {1, 2, 4, 7}) {
            Ext K{random_irreducible(rng, s, p), s, p};
            for (int mode = 0; mode < 2; mode++) {
                // Phi: a random invertible matrix, or the power basis of a generator t
                // (from phimapping; a random element of a field of prime degree s > 1 that is
                // not in Z_p generates it, and for s = 1 t = 1 does).
                Vec Phi, PhiInv;
                do {
                    if (mode == 0) {
                        Phi = rng.vec(s * s, p);
                    } else {
                        Vec t = random_elem(rng, K, true);
                        if (s == 1) t = {1};
                        Phi.assign((size_t)s * s, 0);
                        Vec W(2 * s - 1);
                        int D[1] = {s};
                        std::string out = dztest::capture_stdout([&] {
                            phimapping(K.M.data(), s, t.data(), 1, D, Phi.data(), W.data(), p);
                            fwrite(Phi.data(), 8, Phi.size(), stdout);
                        });
                        // the child printed its line, then the matrix as raw words
                        size_t nl = out.find('\n');
                        ASSERT_NE(nl, std::string::npos);
                        ASSERT_EQ(out.size() - nl - 1, Phi.size() * 8);
                        memcpy(Phi.data(), out.data() + nl + 1, Phi.size() * 8);
                    }
                    PhiInv = mat_inverse(Phi, s, p);
                } while (PhiInv.empty());

                KPoly G = random_kpoly(rng, K, (int)rng.below(3));
                KPoly A = kmulpoly(K, G, random_kpoly(rng, K, (int)rng.below(4)));
                KPoly B = kmulpoly(K, G, random_kpoly(rng, K, (int)rng.below(4)));
                Flat fa = flatten(K, A), fb = flatten(K, B);
                Vec W((size_t)dz::alggcd_itch(s));
                int want = alggcd64s(fa.w.data(), fa.d, fa.D.data(), fb.w.data(), fb.d, fb.D.data(),
                                     K.M.data(), s, W.data(), p);
                KPoly wantk = unflatten(K, fa.w, fa.D, want);
                // The same operands in the caller's basis: c = PhiInv * (power-basis vector).
                Vec ca, cb;
                for (const Vec &c : A) {
                    Vec v = matvec(PhiInv, c, s, p);
                    ca.insert(ca.end(), v.begin(), v.end());
                }
                for (const Vec &c : B) {
                    Vec v = matvec(PhiInv, c, s, p);
                    cb.insert(cb.end(), v.begin(), v.end());
                }
                int g = alggcdphi64s(ca.data(), (int)A.size() - 1, cb.data(), (int)B.size() - 1, K.M.data(),
                                     s, Phi.data(), PhiInv.data(), W.data(), p);
                ASSERT_EQ(g, want) << "p=" << p << " s=" << s << " mode=" << mode;
                for (int i = 0; i <= g; i++) {
                    Vec ci(ca.begin() + (size_t)i * s, ca.begin() + (size_t)(i + 1) * s);
                    EXPECT_EQ(ci, matvec(PhiInv, wantk[i], s, p)) << "coefficient " << i;
                }
            }
        }
    }
}

// ---- one operand zero: the gcd in both operands, buffers of exactly the documented size ----

// An array of exactly n entries on the heap (no spare capacity), so that the sanitizers see a
// write one past the end.
template <class T> struct Exact {
    std::unique_ptr<T[]> a;
    size_t n;
    explicit Exact(size_t n_) : a(new T[n_ ? n_ : 1]), n(n_) {}
    T *data() { return a.get(); }
};

struct ZeroCase {
    bool phi;    // alggcdphi64s (with a random change of basis) instead of alggcd64s
    bool a_zero; // A is the zero operand (else B)
    int s;
    int d;       // degree of the non-zero operand
    int64_t p;
};

TEST(AlgGcdZeroOperand, GcdStandsInBothOperands) {
    const ZeroCase cases[] = {
        {false, false, 3, 4, 101}, {false, true, 3, 4, 101}, {false, false, 1, 0, 7},
        {false, true, 1, 0, 7},    {false, true, 5, 6, 9223372036854775783LL},
        {true, false, 3, 3, 101},  {true, true, 3, 3, 101},  {true, true, 1, 0, 7},
        {true, false, 4, 5, 9223372036854775783LL}, {true, true, 4, 5, 9223372036854775783LL},
    };
    dztest::Rng rng(12);
    for (const ZeroCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "phi=" << c.phi << " a_zero=" << c.a_zero << " s=" << c.s
                                        << " d=" << c.d << " p=" << c.p);
        const int s = c.s;
        Ext K{random_irreducible(rng, s, c.p), s, c.p};
        KPoly X = random_kpoly(rng, K, c.d);
        const KPoly want = kmonic(K, X);
        const size_t words = (size_t)(c.d + 1) * s;
        // The non-zero operand X and the zero operand Z, both exactly big enough for the gcd.
        Exact<int64_t> x(words), z(words);
        Exact<int> dxs((size_t)c.d + 1), dzs((size_t)c.d + 1);
        Vec Phi, PhiInv;
        if (c.phi) {
            do {
                Phi = rng.vec((size_t)s * s, c.p);
                PhiInv = mat_inverse(Phi, s, c.p);
            } while (PhiInv.empty());
        }
        for (int i = 0; i <= c.d; i++) {
            // alggcdphi64s takes coefficients in the caller's basis: PhiInv * power basis.
            Vec v = c.phi ? matvec(PhiInv, X[i], s, c.p) : X[i];
            for (int j = 0; j < s; j++) x.data()[(size_t)i * s + j] = v[j];
            dxs.data()[i] = deg(X[i]);
        }
        for (size_t i = 0; i < words; i++) z.data()[i] = 12345; // stale words
        Exact<int64_t> W((size_t)s + 1);
        int64_t *A = c.a_zero ? z.data() : x.data(), *B = c.a_zero ? x.data() : z.data();
        int *DA = c.a_zero ? dzs.data() : dxs.data(), *DB = c.a_zero ? dxs.data() : dzs.data();
        const int dA = c.a_zero ? -1 : c.d, dB = c.a_zero ? c.d : -1;
        int g = c.phi ? alggcdphi64s(A, dA, B, dB, K.M.data(), s, Phi.data(), PhiInv.data(), W.data(), c.p)
                      : alggcd64s(A, dA, DA, B, dB, DB, K.M.data(), s, W.data(), c.p);
        ASSERT_EQ(g, c.d);
        if (!c.phi) {
            // Both operands hold the gcd, with its degrees.
            Vec aw(A, A + words), bw(B, B + words);
            EXPECT_EQ(unflatten(K, aw, std::vector<int>(DA, DA + g + 1), g), want);
            EXPECT_EQ(unflatten(K, bw, std::vector<int>(DB, DB + g + 1), g), want);
        } else {
            // A holds it in the caller's basis, B in the power basis (words above each
            // degree stale, so compare the images of A's coefficients).
            for (int i = 0; i <= g; i++) {
                Vec ai(A + (size_t)i * s, A + (size_t)(i + 1) * s);
                EXPECT_EQ(ai, matvec(PhiInv, want[i], s, c.p)) << "coefficient " << i;
                Vec bi(B + (size_t)i * s, B + (size_t)(i + 1) * s);
                const int db = deg(want[i]);
                bi.resize((size_t)(db + 1));
                Vec wi = want[i];
                wi.resize((size_t)(db + 1));
                EXPECT_EQ(bi, wi) << "coefficient " << i << " of B";
            }
        }
    }
}

} // namespace
