// lift.cpp: dz_lift, one-call Hensel lifting. It checks the problem (degrees, images that
// fit A(x, alpha), coprimality, a leading coefficient that survives at alpha), sizes and
// allocates the workspace, runs the quartic, the cubic or the series lifting, brings the
// factors to powers of y in the frame of A and verifies that they multiply to A.
#include <math.h>

#include <algorithm>

#include "internal/kernels.h"
#include "internal/thresholds.h"
#include "safe/safe_bivar.h"
#include "safe/safe_internal.h"

namespace dz {
namespace safe {
namespace {

// One lifting problem after loading: A reduced, images reduced and of exact degree.
struct LiftProblem {
    std::vector<int64_t> A;           // (dx + 1)*(dy + 1) residues
    int dx = 0, dy = 0, n = 0;
    std::vector<int> D;               // image degrees
    std::vector<int64_t> F;           // the images back to back
    std::vector<int64_t> off;         // offset of image k in F
    int64_t alpha = 0, p = 0;
    bool constant_lc = true;          // leading coefficient in x free of y
    std::vector<int64_t> factors;     // n blocks of (dx + 1)*(dy + 1): the result
    int64_t frame() const { return (int64_t)(dx + 1) * (dy + 1); }
};

int load_images(LiftProblem &P, const int64_t *F, const int *D, dz_error *err) {
    if (D == nullptr || F == nullptr) return fail(err, DZ_EINVAL, "the images F or their degrees D are null");
    int64_t sum = 0;
    for (int k = 0; k < P.n; k++) {
        if (D[k] < 1 || D[k] > P.dx)
            return fail(err, DZ_EINVAL, "image %d has degree %d, outside 1 .. %d", k, D[k], P.dx);
        sum += D[k];
    }
    if (sum != P.dx)
        return fail(err, DZ_EINVAL, "the image degrees add up to %lld, A has degree %d in x", (long long)sum, P.dx);
    P.D.assign(D, D + P.n);
    P.F.resize((size_t)(sum + P.n));
    for (int64_t i = 0; i < sum + P.n; i++) {
        int64_t r = F[i] % P.p;
        P.F[(size_t)i] = r < 0 ? r + P.p : r;
    }
    for (int k = 0, o = 0; k < P.n; o += D[k] + 1, k++) {
        P.off.push_back(o);
        if (P.F[(size_t)(o + D[k])] == 0)
            return fail(err, DZ_EINVAL, "image %d has a zero leading coefficient (degree %d given)", k, D[k]);
    }
    return DZ_OK;
}

// A(x, alpha), into V (dx + 1 entries).
void eval_at_alpha(const LiftProblem &P, std::vector<int64_t> &V) {
    V.assign((size_t)P.dx + 1, 0);
    const Reciprocal1 r = recip1(P.p);
    for (int j = P.dy; j >= 0; j--)
        for (int i = 0; i <= P.dx; i++)
            V[(size_t)i] = muladd64s(V[(size_t)i], P.alpha, P.A[(size_t)j * (P.dx + 1) + i], P.p, r);
}

// Checks the leading coefficient and that prod F_k = c*A(x, alpha); returns c via *c.
int check_images(LiftProblem &P, int64_t *c, dz_error *err) {
    bool top = false;
    for (int j = 0; j <= P.dy; j++) {
        const int64_t v = P.A[(size_t)j * (P.dx + 1) + P.dx];
        top = top || v != 0;
        if (j > 0 && v != 0) P.constant_lc = false;
    }
    if (!top) return fail(err, DZ_EINVAL, "A does not have degree %d in x (its column %d is zero)", P.dx, P.dx);
    std::vector<int64_t> V, Q((size_t)P.dx + 1, 0), T((size_t)P.dx + 1, 0);
    eval_at_alpha(P, V);
    if (V[(size_t)P.dx] == 0)
        return fail(err, DZ_EINVAL, "the leading coefficient of A in x vanishes at y = alpha");
    Q[0] = 1;
    int dq = 0;
    for (int k = 0; k < P.n; k++) dq = polmul64s(Q.data(), P.F.data() + P.off[(size_t)k], Q.data(), dq, P.D[(size_t)k], P.p);
    *c = mul64s(V[(size_t)P.dx], unit_inverse(Q[(size_t)P.dx], P.p), P.p);
    for (int i = 0; i <= P.dx; i++)
        if (mul64s(*c, Q[(size_t)i], P.p) != V[(size_t)i])
            return fail(err, DZ_EINVAL, "the product of the images is not A(x, alpha) up to a constant "
                                        "(coefficient %d differs)", i);
    return DZ_OK;
}

int check_coprime(const LiftProblem &P, dz_error *err) {
    std::vector<int64_t> U, V;
    for (int a = 0; a < P.n; a++)
        for (int b = a + 1; b < P.n; b++) {
            U.assign(P.F.begin() + P.off[(size_t)a], P.F.begin() + P.off[(size_t)a] + P.D[(size_t)a] + 1);
            V.assign(P.F.begin() + P.off[(size_t)b], P.F.begin() + P.off[(size_t)b] + P.D[(size_t)b] + 1);
            U.resize((size_t)P.dx + 1);
            V.resize((size_t)P.dx + 1);
            if (polgcd64s(U.data(), V.data(), P.D[(size_t)a], P.D[(size_t)b], P.p) > 0)
                return fail(err, DZ_ENOTCOPRIME, "images %d and %d have a common factor", a, b);
        }
    return DZ_OK;
}

// The quartic road: F_0 scaled by c so that the images multiply to A(x, alpha).
void run_quartic(LiftProblem &P, int64_t c) {
    const int n = P.n, dfx = P.D[0], dx = P.dx, dy = P.dy;
    std::vector<int64_t> F = P.F;
    polscamul64s(c, F.data(), dfx, P.p);
    const int64_t w1 = 4 * (int64_t)n * dfx + dfx + 5, w2 = 4 * (int64_t)n * (dfx + 1), w3 = 32 * (int64_t)(dy + 1),
                  w4 = 2 * (int64_t)(dfx + 1) + 4 * ((int64_t)n * dfx + 1) + 4 * (int64_t)(dx + 1);
    int64_t w = w1 > w2 ? w1 : w2;
    w = w > w3 ? w : w3;
    w = w > w4 ? w : w4;
    std::vector<int64_t> W((size_t)w);
    P.factors.assign((size_t)(n * P.frame()), 0);
    HenselLiftQuartic(P.A.data(), dx, dy, F.data(), n, dfx, P.factors.data(), P.alpha, W.data(), P.p);
    if (P.alpha != 0)
        for (int k = 0; k < n; k++) ExpandOutBivar(P.factors.data() + k * P.frame(), dx, dy, P.alpha, P.p);
}

// The degree in y of A's leading coefficient in x.
int lc_degree(const LiftProblem &P) {
    int d = 0;
    for (int j = 0; j <= P.dy; j++)
        if (P.A[(size_t)j * (P.dx + 1) + P.dx] != 0) d = j;
    return d;
}

// Whether the cubic lifting can run on P (images of equal degrees, n >= 2): with a step to
// make (dz = dy + (n - 1)*deg lc > 0) it interpolates at m + 1 distinct points, m = dx or
// dx + 1, which needs p > m.
bool cubic_applies(const LiftProblem &P) {
    const int64_t dz = (int64_t)P.dy + (int64_t)(P.n - 1) * lc_degree(P);
    const int64_t m = P.dx % 2 == 0 ? P.dx : (int64_t)P.dx + 1;
    return P.n >= 2 && (dz == 0 || P.p > m);
}

// The automatic choice's limits of the cubic lifting: its workspace (words), and the
// smallest dy for which its cost model below holds.
using dz::thresholds::kAutoCubicMinDy;
using dz::thresholds::kAutoCubicWords;

// Whether the cubic lifting is expected to beat the series road on P (images of equal
// degrees dfx, a leading coefficient in x of degree dl >= 1 in y): a fit of the measured
// ratio series/cubic over createProblem2 problems and factors with leading coefficients of
// lower degree (n = 2 .. 12, dfx = 2 .. 32, dy up to 384),
//   ratio ~ 0.40 * n^0.29 * dfx^0.13 * (dy + 1)^1.18 / (dz + 1)^0.83,  dz = dy + (n - 1)*dl,
// taken when it predicts a gain of 10% at least and dy >= 16 (below, the fit errs: such
// problems take about 0.1 ms and the series road is as fast). The cubic lifting's steps
// grow with dz, the series road's with dy: many factors with leading coefficients of high
// degree, or small problems, stay on the series road.
bool cubic_is_faster(const LiftProblem &P) {
    const double n = P.n, dfx = P.D[0], dy = P.dy, dz = (double)P.dy + (double)(P.n - 1) * lc_degree(P);
    namespace t = dz::thresholds;
    const double log_ratio = t::kAutoCubicFit0 + t::kAutoCubicFitN * log(n) + t::kAutoCubicFitDfx * log(dfx) +
                             t::kAutoCubicFitDy * log(dy + 1) - t::kAutoCubicFitDz * log(dz + 1);
    return P.dy >= kAutoCubicMinDy && log_ratio > log(t::kAutoCubicGain);
}

// The cubic road; false when the core found no factorisation (its messages are silenced
// by the guard of the layer).
bool run_cubic(LiftProblem &P) {
    const int n = P.n, dfx = P.D[0];
    // The shift of lc^(n-1) takes 32*(deg + 1) words of scratch, added on top of the size.
    const int64_t dL = (int64_t)(n - 1) * lc_degree(P);
    std::vector<int64_t> W((size_t)(allocateSpaceCubic(n, P.dx, P.dy, dfx) + 32 * (dL + 1)));
    std::vector<int64_t> L((size_t)(2 * n * P.frame()), 0), dLx((size_t)n * (P.dy + 1)), dLy((size_t)n);
    int rc = HenselLiftCubic(P.A.data(), P.dx, P.dy, dLx.data(), dLy.data(), P.F.data(), n, dfx, L.data(),
                             (uint64_t)P.alpha, W.data(), (uint64_t)P.p);
    if (rc != 0) return false;
    P.factors.assign((size_t)(n * P.frame()), 0);
    for (int k = 0; k < n; k++)
        for (int64_t i = 0; i < P.frame(); i++) P.factors[(size_t)(k * P.frame() + i)] = L[(size_t)(2 * k * P.frame() + i)];
    return true;
}

// The series road, for images of any degrees and any leading coefficient lc(y) of A in x:
// the monic images are lifted as power series in y - alpha to sigma = dy + 1 rows,
// multiplied by lc (which makes them polynomials, lc/lc(f_k) times the factors f_k),
// brought to powers of y and made primitive in x. Each factor is scaled so that the top
// y-coefficient of its leading coefficient in x is 1; factor 0 then takes the content of A.
struct SeriesRoad {
    LiftProblem &P;
    std::vector<int64_t> lc, lcs; // lc(y) in powers of y and of y - alpha
    int dl = 0, sigma = 0;
    explicit SeriesRoad(LiftProblem &problem) : P(problem) {}

    void leading() {
        lc.assign((size_t)P.dy + 1, 0);
        for (int j = 0; j <= P.dy; j++) lc[(size_t)j] = P.A[(size_t)j * (P.dx + 1) + P.dx];
        dl = poldeg64s(lc.data(), P.dy);
        // lc*L_k = (lc / lc(f_k))*f_k has y-degree sum_{j != k} deg lc(f_j) + deg f_k, at
        // most deg_y A: dy + 1 terms determine it.
        sigma = P.dy + 1;
        lcs = lc;
        TaylorShift2(lcs.data(), dl, P.alpha, P.p);
    }

    // G = lc * (series of one factor, rows of w words) mod (y - alpha)^sigma.
    void times_lc(const int64_t *L, int w, std::vector<int64_t> &G) const {
        G.assign((size_t)sigma * w, 0);
        const Reciprocal1 r = recip1(P.p);
        for (int t = 0; t < sigma; t++)
            for (int s = 0; s <= dl && s <= t; s++)
                if (lcs[(size_t)s] != 0)
                    for (int i = 0; i < w; i++)
                        G[(size_t)(t * w + i)] = muladd64s(lcs[(size_t)s], L[(int64_t)(t - s) * w + i],
                                                           G[(size_t)(t * w + i)], P.p, r);
    }

    // G (sigma rows of w words, powers of y) divided by its content in y; the new y-degree.
    int primitive(std::vector<int64_t> &G, int w) const {
        std::vector<int64_t> col((size_t)sigma), g, h;
        int dg = -1;
        for (int i = 0; i < w; i++) {
            for (int t = 0; t < sigma; t++) col[(size_t)t] = G[(size_t)(t * w + i)];
            int dc = poldeg64s(col.data(), sigma - 1);
            if (dc < 0) continue;
            if (dg < 0) {
                g.assign(col.begin(), col.begin() + dc + 1);
                dg = dc;
            } else if (dg > 0) {
                h.assign(col.begin(), col.begin() + dc + 1);
                const size_t m = (size_t)(dc > dg ? dc : dg) + 1;
                g.resize(m);
                h.resize(m);
                dg = polgcd64s(g.data(), h.data(), dg, dc, P.p);
                g.resize((size_t)dg + 1);
            }
        }
        int top = -1;
        for (int i = 0; i < w; i++) {
            for (int t = 0; t < sigma; t++) col[(size_t)t] = G[(size_t)(t * w + i)];
            int dc = poldeg64s(col.data(), sigma - 1);
            if (dc >= 0 && dg > 0) {
                poldiv64s(col.data(), g.data(), dc, dg, P.p); // exact: the quotient at dg
                for (int t = 0; t < sigma; t++) G[(size_t)(t * w + i)] = t <= dc - dg ? col[(size_t)(t + dg)] : 0;
                dc -= dg;
            }
            if (dc > top) top = dc;
        }
        return top;
    }

    // Factor k from its series; false when it cannot be a factor of A.
    bool factor(const int64_t *L, int k) {
        const int w = P.D[(size_t)k] + 1;
        std::vector<int64_t> G;
        times_lc(L, w, G);
        ExpandOutBivar(G.data(), w - 1, sigma - 1, P.alpha, P.p);
        return place(G, k);
    }

    // G (sigma rows of w = D[k] + 1 words, powers of y) made primitive and scaled into
    // block k of the factors (zero on entry); false when it cannot be a factor of A.
    bool place(std::vector<int64_t> &G, int k) {
        const int w = P.D[(size_t)k] + 1;
        const int dyk = primitive(G, w);
        if (dyk < 0 || dyk > P.dy) return false;
        int64_t lead = 0;
        for (int t = dyk; t >= 0 && lead == 0; t--) lead = G[(size_t)(t * w + w - 1)];
        if (lead == 0) return false;
        const int64_t s = unit_inverse(lead, P.p);
        int64_t *out = P.factors.data() + k * P.frame();
        for (int t = 0; t <= dyk; t++)
            for (int i = 0; i < w; i++) out[(int64_t)t * (P.dx + 1) + i] = mul64s(G[(size_t)(t * w + i)], s, P.p);
        return true;
    }

    bool run() {
        leading();
        std::vector<int64_t> F = P.F; // monic images
        for (int k = 0; k < P.n; k++) {
            int64_t *f = F.data() + P.off[(size_t)k];
            monic64s(f, P.D[(size_t)k], P.p);
        }
        std::vector<int64_t> L((size_t)sigma * (P.dx + P.n));
        if (HenselLiftSeries64s(P.A.data(), P.dx, P.dy, F.data(), P.D.data(), P.n, sigma, P.alpha, L.data(), P.p) != 0)
            return false;
        P.factors.assign((size_t)(P.n * P.frame()), 0);
        int64_t o = 0;
        for (int k = 0; k < P.n; k++) {
            if (!factor(L.data() + o, k)) return false;
            o += (int64_t)sigma * (P.D[(size_t)k] + 1);
        }
        return content_to_first();
    }

    // The factors of another lifting (in P.factors, powers of y) brought to the same
    // normalisation; false when they cannot be factors of A.
    bool normalise() {
        leading();
        std::vector<int64_t> given = P.factors, G;
        std::fill(P.factors.begin(), P.factors.end(), 0);
        for (int k = 0; k < P.n; k++) {
            const int w = P.D[(size_t)k] + 1;
            const int64_t *f = given.data() + k * P.frame();
            G.assign((size_t)sigma * w, 0);
            for (int t = 0; t < sigma; t++)
                for (int i = 0; i < w; i++) G[(size_t)(t * w + i)] = f[(int64_t)t * (P.dx + 1) + i];
            if (!place(G, k)) return false;
        }
        return content_to_first();
    }

    // The primitive factors multiply to A / c(y) for the content c of A in x (a constant
    // when A is primitive): c = lc / (the product of their leading coefficients), exact,
    // goes into factor 0. False when the division leaves a remainder or the frame is left.
    bool content_to_first() {
        std::vector<int64_t> lp(1, 1), col((size_t)P.dy + 1);
        int dlp = 0;
        for (int k = 0; k < P.n; k++) {
            const int64_t *f = P.factors.data() + k * P.frame();
            for (int t = 0; t <= P.dy; t++) col[(size_t)t] = f[(int64_t)t * (P.dx + 1) + P.D[(size_t)k]];
            const int dc = poldeg64s(col.data(), P.dy);
            if (dc < 0 || dlp + dc > dl) return false;
            lp.resize((size_t)(dlp + dc) + 1);
            dlp = polmul64s(lp.data(), col.data(), lp.data(), dlp, dc, P.p);
        }
        std::vector<int64_t> q = lc;
        if (poldiv64s(q.data(), lp.data(), dl, dlp, P.p) >= 0) return false; // a remainder
        const int dq = dl - dlp;
        int64_t *f0 = P.factors.data();
        int top = -1;
        for (int t = 0; t <= P.dy; t++)
            if (poldeg64s(f0 + (int64_t)t * (P.dx + 1), P.dx) >= 0) top = t;
        if (top + dq > P.dy) return false;
        std::vector<int64_t> g((size_t)P.frame(), 0);
        const Reciprocal1 r = recip1(P.p);
        for (int s = 0; s <= dq; s++) {
            const int64_t qs = q[(size_t)(dlp + s)];
            if (qs == 0) continue;
            for (int t = 0; t <= top; t++)
                for (int i = 0; i <= P.dx; i++) {
                    const size_t at = (size_t)(t + s) * (P.dx + 1) + i;
                    g[at] = muladd64s(qs, f0[(int64_t)t * (P.dx + 1) + i], g[at], P.p, r);
                }
        }
        for (int64_t i = 0; i < P.frame(); i++) f0[i] = g[(size_t)i];
        return true;
    }
};

// Whether the factors multiply to A exactly; their degrees into Lx, Ly.
//
// by_degrees: the factors come from the quartic lifting of checked images (their product
// A(x, alpha), lc free of y), which makes A = prod f_k modulo (y - alpha)^(dy + 1); then
// the product equals A exactly if and only if the y-degrees of the factors add up to at
// most dy (both sides are then polynomials of degree <= dy), and no product is formed.
bool verify(const LiftProblem &P, int *Lx, int *Ly, bool by_degrees) {
    std::vector<int64_t> prod(1, 1), next, f;
    int px = 0, py = 0;
    if (by_degrees) {
        for (int k = 0; k < P.n; k++) {
            bivar_degrees(P.factors.data() + k * P.frame(), P.dx, P.dy, &Lx[k], &Ly[k]);
            if (Lx[k] < 0) return false;
            px += Lx[k];
            py += Ly[k];
        }
        return px == P.dx && py <= P.dy;
    }
    for (int k = 0; k < P.n; k++) {
        const int64_t *B = P.factors.data() + k * P.frame();
        bivar_degrees(B, P.dx, P.dy, &Lx[k], &Ly[k]);
        if (Lx[k] < 0 || px + Lx[k] > P.dx || py + Ly[k] > P.dy) return false;
        f.resize((size_t)(Lx[k] + 1) * (Ly[k] + 1));
        for (int j = 0; j <= Ly[k]; j++)
            for (int i = 0; i <= Lx[k]; i++) f[(size_t)(j * (Lx[k] + 1) + i)] = B[(int64_t)j * (P.dx + 1) + i];
        next.resize((size_t)(px + Lx[k] + 1) * (py + Ly[k] + 1));
        bivar_product(prod.data(), px, py, f.data(), Lx[k], Ly[k], next.data(), P.p);
        prod.swap(next);
        px += Lx[k];
        py += Ly[k];
    }
    for (int j = 0; j <= P.dy; j++)
        for (int i = 0; i <= P.dx; i++) {
            const int64_t v = (j <= py && i <= px) ? prod[(size_t)(j * (px + 1) + i)] : 0;
            if (v != P.A[(size_t)j * (P.dx + 1) + i]) return false;
        }
    return true;
}

// The automatic choice for images of equal degrees and a leading coefficient in x that
// depends on y: the cubic lifting where it applies and is expected to be faster than the
// series road, its factors in the series road's normalisation and verified. False when it
// is not taken or its factors do not verify: the series road then decides, so that the
// codes and the factors are those it gives. Memory that the cubic lifting needs and the series road does not (its workspace grows
// like n*dx*dy*log n) is not worth a failure either: beyond kAutoCubicWords of workspace,
// or when it cannot have its memory, the series road runs.
bool cubic_lift(LiftProblem &P, int *Lx, int *Ly) {
    if (!cubic_applies(P) || !cubic_is_faster(P)) return false;
    if (allocateSpaceCubic(P.n, P.dx, P.dy, P.D[0]) > kAutoCubicWords) return false;
    try {
        if (!run_cubic(P)) return false;
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const FatalStop &) { // the core's own "out of memory"
        return false;
    }
    SeriesRoad road(P);
    return road.normalise() && verify(P, Lx, Ly, false);
}

int check_call(const LiftProblem &P, int algorithm, bool equal, int64_t *L, int64_t nL, int *Lx, int *Ly,
               dz_error *err) {
    if (algorithm < DZ_LIFT_AUTO || algorithm > DZ_LIFT_SERIES)
        return fail(err, DZ_EINVAL, "unknown lifting algorithm %d", algorithm);
    if (Lx == nullptr || Ly == nullptr) return fail(err, DZ_EINVAL, "the degree arrays Lx or Ly are null");
    int rc = check_room(L, nL, P.n * P.frame(), "L", false, err);
    if (rc) return rc;
    if (P.n == 1 || algorithm == DZ_LIFT_SERIES || (algorithm == DZ_LIFT_AUTO && !(equal && P.constant_lc)))
        return DZ_OK;
    if (!equal) return fail(err, DZ_EINVAL, "the quartic and the cubic lifting need images of equal degrees");
    if (algorithm == DZ_LIFT_QUARTIC && !P.constant_lc)
        return fail(err, DZ_EINVAL, "the quartic lifting needs a leading coefficient in x free of y");
    if (algorithm == DZ_LIFT_CUBIC && P.dy >= 1 && P.p <= (int64_t)P.dx + 1)
        return fail(err, DZ_EINVAL, "the cubic lifting needs p > %d", P.dx + 1);
    return DZ_OK;
}

int lift(LiftProblem &P, const int64_t *F, const int *D, int algorithm, int64_t *L, int64_t nL, int *Lx,
         int *Ly, dz_error *err) {
    int rc = load_images(P, F, D, err);
    int64_t c = 1;
    if (!rc) rc = check_images(P, &c, err);
    bool equal = true;
    for (int k = 1; !rc && k < P.n; k++) equal = equal && P.D[(size_t)k] == P.D[0];
    if (!rc) rc = check_call(P, algorithm, equal, L, nL, Lx, Ly, err);
    if (!rc) rc = check_coprime(P, err);
    if (rc) return rc;
    bool quartic = false, verified = false;
    if (P.n == 1) {
        P.factors = P.A;
    } else if (algorithm == DZ_LIFT_CUBIC) {
        if (!run_cubic(P)) return fail(err, DZ_ENOLIFT, "the cubic lifting found no factors of A with these images");
    } else if (algorithm == DZ_LIFT_QUARTIC || (algorithm == DZ_LIFT_AUTO && equal && P.constant_lc)) {
        run_quartic(P, c);
        quartic = true;
    } else if (!(algorithm == DZ_LIFT_AUTO && equal && cubic_lift(P, Lx, Ly))) {
        SeriesRoad road(P);
        if (!road.run()) return fail(err, DZ_ENOLIFT, "the images do not lift to factors of A");
    } else {
        verified = true;
    }
    if (!verified && !verify(P, Lx, Ly, quartic))
        return fail(err, DZ_ENOLIFT, "the lifted factors do not multiply to A");
    for (int64_t i = 0; i < P.n * P.frame(); i++) L[i] = P.factors[(size_t)i];
    return ok(err);
}

} // namespace
} // namespace safe
} // namespace dz

extern "C" {

int dz_lift(const int64_t *A, int dx, int dy, const int64_t *F, const int *D, int n, int64_t alpha,
            int algorithm, int64_t *L, int64_t nL, int *Lx, int *Ly, int64_t p, dz_error *err) {
    using namespace dz::safe;
    return guarded(err, [&]() {
        LiftProblem P;
        int rc = check_modulus(p, true, err);
        if (!rc && (n < 1 || dx < 1 || dy < 0 || dx > DZ_MAX_DEGREE || dy > DZ_MAX_DEGREE))
            rc = fail(err, DZ_EINVAL, "a lifting needs n >= 1 images, dx >= 1 and dy >= 0 (got %d, %d, %d)", n, dx, dy);
        if (!rc && (int64_t)n * (dx + 1) * (dy + 1) > DZ_MAX_FRAME)
            rc = fail(err, DZ_EINVAL, "the factors would need more words than one frame");
        if (!rc) rc = load_bivar(A, dx, dy, p, "A", P.A, err);
        if (rc) return rc;
        P.dx = dx;
        P.dy = dy;
        P.n = n;
        P.p = p;
        P.alpha = alpha % p < 0 ? alpha % p + p : alpha % p;
        return lift(P, F, D, algorithm, L, nL, Lx, Ly, err);
    });
}

} // extern "C"
