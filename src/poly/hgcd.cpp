// hgcd.cpp: the half-gcd and the gcd routes built on it (see hgcd.h).
//
// hgcd(a, b), deg a = n > deg b, m = ceil(n/2): the matrix M = E(q_k)...E(q_1), E(q) =
// [[0, 1], [1, -q]], of the Euclidean steps on (a, b) up to the first remainder of degree
// below m, so that M*(a, b) = (r_k, r_(k+1)) with deg r_k >= m > deg r_(k+1). The steps
// of the top half come from the top halves a div x^m, b div x^m (their quotients agree
// with those of a, b while the degrees stay high), the rest from a second call on the
// top of the middle pair.
#include "poly/hgcd.h"

#include <stdlib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "dizida2.h"
#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "poly/ntt.h"

namespace {

// std::allocator through the library's array(), so that exhausted memory ends the process
// with the library's line.
template <class T> struct DzAlloc {
    typedef T value_type;
    DzAlloc() = default;
    template <class U> DzAlloc(const DzAlloc<U> &) {}
    T *allocate(size_t n) { return (T *)array((int64_t)((n * sizeof(T) + 7) / 8)); }
    void deallocate(T *q, size_t) { free(q); }
    bool operator==(const DzAlloc &) const { return true; }
    bool operator!=(const DzAlloc &) const { return false; }
};

// A polynomial trimmed to its degree (size = degree + 1; empty for zero).
typedef std::vector<int64_t, DzAlloc<int64_t>> Pol;

inline int deg(const Pol &a) { return (int)a.size() - 1; }
inline void trim(Pol &a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

struct Ring {
    int64_t p;

    Pol mul(const Pol &a, const Pol &b) const {
        if (a.empty() || b.empty()) return Pol();
        Pol c(a.size() + b.size() - 1);
        polmul64s(a.data(), b.data(), c.data(), deg(a), deg(b), p);
        trim(c);
        return c;
    }
    // a + b, or a - b
    Pol add(const Pol &a, const Pol &b, bool minus) const {
        Pol c(a.size() > b.size() ? a.size() : b.size());
        for (size_t i = 0; i < c.size(); i++) {
            const int64_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
            c[i] = minus ? dz::sub_mod(x, y, p) : dz::add_mod(x, y, p);
        }
        trim(c);
        return c;
    }
    // q, r with a = q*b + r, deg r < deg b (b non-zero).
    void divrem(const Pol &a, const Pol &b, Pol &q, Pol &r) const {
        if (deg(a) < deg(b)) {
            q.clear();
            r = a;
            return;
        }
        Pol t = a;
        const int dr = poldiv64s(t.data(), b.data(), deg(a), deg(b), p);
        q.assign(t.begin() + deg(b), t.end());
        trim(q);
        r.assign(t.begin(), t.begin() + (dr + 1));
    }
};

inline Pol shr(const Pol &a, int k) { return deg(a) < k ? Pol() : Pol(a.begin() + k, a.end()); }

// A 2x2 matrix of polynomials; (a, b) -> (m00*a + m01*b, m10*a + m11*b).
struct Mat {
    Pol m[2][2];
    static Mat identity() {
        Mat I;
        I.m[0][0] = Pol(1, 1);
        I.m[1][1] = Pol(1, 1);
        return I;
    }
};

// X*Y
Mat mat_mul(const Ring &R, const Mat &X, const Mat &Y) {
    Mat Z;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            Z.m[i][j] = R.add(R.mul(X.m[i][0], Y.m[0][j]), R.mul(X.m[i][1], Y.m[1][j]), false);
    return Z;
}

// (a, b) = M*(a, b)
void apply(const Ring &R, const Mat &M, Pol &a, Pol &b) {
    Pol a2 = R.add(R.mul(M.m[0][0], a), R.mul(M.m[0][1], b), false);
    Pol b2 = R.add(R.mul(M.m[1][0], a), R.mul(M.m[1][1], b), false);
    a.swap(a2);
    b.swap(b2);
}

// One Euclidean step (a, b) = (b, a mod b), M = E(q)*M (M may be null).
void step(const Ring &R, Pol &a, Pol &b, Mat *M) {
    Pol q, r;
    R.divrem(a, b, q, r);
    a.swap(b);
    b.swap(r);
    if (M) {
        // E(q)*M: rows (M1, M0 - q*M1)
        for (int j = 0; j < 2; j++) {
            Pol low = R.add(M->m[0][j], R.mul(q, M->m[1][j]), true);
            M->m[0][j].swap(M->m[1][j]);
            M->m[1][j].swap(low);
        }
    }
}

// The half-gcd matrix of (a, b), deg a > deg b (see the top of the file).
Mat hgcd(const Ring &R, Pol a, Pol b) {
    const int n = deg(a), m = (n + 1) / 2;
    if (deg(b) < m) return Mat::identity();
    if (n < dz::thresholds::kHgcdBase) {
        Mat M = Mat::identity();
        while (deg(b) >= m) step(R, a, b, &M);
        return M;
    }
    Mat M = hgcd(R, shr(a, m), shr(b, m));
    apply(R, M, a, b);
    if (deg(b) < m) return M;
    step(R, a, b, &M);
    if (deg(b) < m) return M;
    const int k = 2 * m - deg(a);
    return mat_mul(R, hgcd(R, shr(a, k), shr(b, k)), M);
}

// Reduces (a, b) down the remainder sequence until b is zero or of degree below the
// crossover, with the matrix of all steps in M when it is given.
void reduce(const Ring &R, Pol &a, Pol &b, Mat *M, int until) {
    if (deg(a) < deg(b)) {
        a.swap(b);
        if (M) { // the rows of M exchange
            M->m[0][0].swap(M->m[1][0]);
            M->m[0][1].swap(M->m[1][1]);
        }
    }
    if (deg(a) == deg(b)) step(R, a, b, M);
    while (deg(b) >= until) {
        Mat H = hgcd(R, a, b);
        apply(R, H, a, b);
        if (M) *M = mat_mul(R, H, *M);
        if (b.empty()) break;
        step(R, a, b, M);
    }
}

// dst[0 .. size) = x (nothing for the zero polynomial, whose data may be null).
inline void store(int64_t *dst, const Pol &x) {
    if (!x.empty()) memcpy(dst, x.data(), x.size() * sizeof(int64_t));
}

} // namespace

namespace dz {

int hgcd_cutoff(int64_t p, bool ext) {
    namespace t = thresholds;
    const bool narrow = dz::is_narrow(p);
    if (ntt_vector_engine())
        return ext ? (narrow ? t::kHgcdGcdExtNarrow : t::kHgcdGcdExtWide) : (narrow ? t::kHgcdGcdNarrow : t::kHgcdGcdWide);
    return ext ? (narrow ? t::kHgcdGcdExtNarrowScalar : t::kHgcdGcdExtWideScalar)
               : (narrow ? t::kHgcdGcdNarrowScalar : t::kHgcdGcdWideScalar);
}

int hgcd_gcd(int64_t *A, int64_t *B, int dA, int dB, int64_t p, int until) {
    const Ring R{p};
    Pol a(A, A + dA + 1), b(B, B + dB + 1);
    reduce(R, a, b, nullptr, until);
    store(A, a);
    if (b.empty()) {
        monic64s(A, deg(a), p);
        return deg(a);
    }
    store(B, b);
    return polgcd64s(A, B, deg(a), deg(b), p);
}

void hgcd_gcdext(int64_t *A, int64_t *B, int dA, int dB, int64_t *G, int64_t *S, int64_t *T, int *dG, int *dS,
                 int *dT, int64_t p, int until) {
    const Ring R{p};
    Pol a(A, A + dA + 1), b(B, B + dB + 1);
    Mat M = Mat::identity();
    reduce(R, a, b, &M, until);
    // (s, t) with s*a + t*b = monic gcd, then S = s*M00 + t*M10, T = s*M01 + t*M11.
    Pol s, t, g;
    if (b.empty()) { // g = a / lc(a): s = 1/lc(a), t = 0
        const int64_t inv = modinv64s(a.back(), p);
        g = a;
        polscamul64s(inv, g.data(), deg(g), p);
        s = Pol(1, inv);
    } else {
        const int da = deg(a), db = deg(b), m = (da > db ? da : db) + 1;
        Pol G2((size_t)m), S2((size_t)db + 1), T2((size_t)da + 1), W((size_t)(m + da + 1));
        int dg, ds, dt;
        polgcdext64s(a.data(), b.data(), da, db, G2.data(), S2.data(), T2.data(), &dg, &ds, &dt, W.data(), p);
        g.assign(G2.begin(), G2.begin() + (dg + 1));
        s.assign(S2.begin(), S2.begin() + (ds + 1));
        t.assign(T2.begin(), T2.begin() + (dt + 1));
    }
    store(G, g);
    *dG = deg(g);
    if (S) {
        Pol x = R.add(R.mul(s, M.m[0][0]), R.mul(t, M.m[1][0]), false);
        store(S, x);
        *dS = deg(x);
    }
    if (T) {
        Pol x = R.add(R.mul(s, M.m[0][1]), R.mul(t, M.m[1][1]), false);
        store(T, x);
        *dT = deg(x);
    }
}

} // namespace dz
