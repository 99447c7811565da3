// flint_lift.h: lifting problems for the benchmarks, in both representations.
//
// make_problem draws a createProblem problem (monic factors, images coprime) from a fixed
// generator state; FlintLift holds the same problem in FLINT's n_bpoly form (y is gen0, x
// is gen1; images as bpolys of length 1) with fresh working copies made by reset(), since
// FLINT's liftings overwrite A and the factors. Everything here is set-up: benchmarks call
// reset() and the zero-filling of L outside the timed region.
#ifndef DZ_BENCH_FLINT_LIFT_H
#define DZ_BENCH_FLINT_LIFT_H

#include <stdint.h>
#include <string.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <flint/flint.h>
#include <flint/n_poly.h>
#include <flint/nmod_mpoly_factor.h>

#include "dizida2.h"

namespace dzbench {

struct LiftProblem {
    int n = 0, dfx = 0, dfy = 0, dx = 0, dy = 0;
    int64_t alpha = 0, p = 0;
    std::vector<int64_t> A, F;
};

// Workspace words of HenselLiftQuartic.
inline int64_t quartic_workspace(int n, int dfx, int dx, int dy) {
    int64_t w = 4LL * n * dfx + dfx + 5;
    int64_t t = 4LL * n * (dfx + 1);
    if (t > w) w = t;
    t = 32LL * (dy + 1);
    if (t > w) w = t;
    t = 2LL * (dfx + 1) + 4LL * ((int64_t)n * dfx + 1) + 4LL * (dx + 1);
    if (t > w) w = t;
    return w;
}

// A createProblem problem; the generator state is advanced until the images are coprime.
inline LiftProblem make_problem(int n, int dfx, int dfy, int64_t alpha, int64_t p, uint64_t s = 12345) {
    LiftProblem q;
    q.n = n;
    q.dfx = dfx;
    q.dfy = dfy;
    q.dx = n * dfx;
    q.dy = n * dfy;
    q.alpha = alpha;
    q.p = p;
    q.A.assign((size_t)(q.dx + 1) * (q.dy + 1), 0);
    q.F.assign((size_t)n * (dfx + 1), 0);
    for (;; s += 2) {
        seed = s;
        mult = 0x5851F42D4C957F2BULL;
        createProblem(q.A.data(), q.F.data(), n, dfx, dfy, q.dx, q.dy, alpha, p);
        std::vector<int64_t> Q((size_t)dfx * n * (n - 1) / 2 + n), W((size_t)(4LL * n * dfx + dfx + 5));
        if (MultiEEA(q.F.data(), dfx, n, Q.data(), W.data(), p) == 0) return q;
    }
}

// The problem in FLINT's form, with working copies for one lifting call.
struct FlintLift {
    nmod_t mod;
    n_bpoly_t A0, A; // master and working copy of A
    std::vector<n_bpoly_struct> B0, B; // master and working images
    n_poly_bpoly_stack_t St;
    int n, dx;
    mp_limb_t alpha;

    explicit FlintLift(const LiftProblem &q) : n(q.n), dx(q.dx), alpha((mp_limb_t)q.alpha) {
        nmod_init(&mod, (mp_limb_t)q.p);
        n_bpoly_init(A0);
        n_bpoly_init(A);
        for (int k = 0; k <= q.dy; k++)
            for (int j = 0; j <= q.dx; j++) {
                int64_t c = q.A[(size_t)k * (q.dx + 1) + j];
                if (c != 0) n_bpoly_set_coeff(A0, k, j, (mp_limb_t)c);
            }
        B0.resize(n);
        B.resize(n);
        for (int i = 0; i < n; i++) {
            n_bpoly_init(&B0[i]);
            n_bpoly_init(&B[i]);
            for (int j = 0; j <= q.dfx; j++) {
                int64_t c = q.F[(size_t)i * (q.dfx + 1) + j];
                if (c != 0) n_bpoly_set_coeff(&B0[i], 0, j, (mp_limb_t)c);
            }
        }
        n_poly_stack_init(St->poly_stack);
        n_bpoly_stack_init(St->bpoly_stack);
    }
    ~FlintLift() {
        n_poly_stack_clear(St->poly_stack);
        n_bpoly_stack_clear(St->bpoly_stack);
        for (int i = 0; i < n; i++) {
            n_bpoly_clear(&B0[i]);
            n_bpoly_clear(&B[i]);
        }
        n_bpoly_clear(A0);
        n_bpoly_clear(A);
    }
    FlintLift(const FlintLift &) = delete;
    FlintLift &operator=(const FlintLift &) = delete;

    // Fresh working copies of A and the images.
    void reset() {
        n_bpoly_set(A, A0);
        for (int i = 0; i < n; i++) n_bpoly_set(&B[i], &B0[i]);
    }
    // FLINT's linear lifting (two factors through the two-factor routine); 1 on success.
    int linear() {
        if (n == 2) return n_bpoly_mod_hlift2(A, &B[0], &B[1], alpha, dx, mod, St);
        return n_bpoly_mod_hlift(n, A, B.data(), alpha, dx, mod, St);
    }
    // Coefficient of x^j*y^k of the working factor i (in powers of y, after a lifting).
    int64_t coeff(int i, int k, int j) const {
        const n_bpoly_struct *b = &B[i];
        if (k >= b->length) return 0;
        const n_poly_struct *c = b->coeffs + k;
        if (j >= c->length) return 0;
        return (int64_t)c->coeffs[j];
    }
};

// Whether the quartic factors L (powers of y - alpha) equal FLINT's lifted factors.
inline bool same_factors(const LiftProblem &q, const std::vector<int64_t> &L, const FlintLift &fl) {
    const int64_t fr = (int64_t)(q.dx + 1) * (q.dy + 1);
    std::vector<int64_t> f((size_t)fr);
    for (int i = 0; i < q.n; i++) {
        memcpy(f.data(), L.data() + i * fr, sizeof(int64_t) * (size_t)fr);
        ExpandOutBivar(f.data(), q.dx, q.dy, q.alpha, q.p);
        for (int k = 0; k <= q.dy; k++)
            for (int j = 0; j <= q.dx; j++)
                if (f[(size_t)k * (q.dx + 1) + j] != fl.coeff(i, k, j)) return false;
    }
    return true;
}


// The benchmarks' fixed prime (2^62 - 57) and alpha.
const int64_t kLiftP = 4611686018427387847LL;
const int64_t kLiftAlpha = 1234567891011LL;

// One createProblem problem per shape, made on first use and shared by every benchmark of
// the program (its set-up stays outside the timed regions).
inline const LiftProblem &cached_problem(int n, int dfx, int dfy) {
    typedef std::tuple<int, int, int> Key;
    static std::map<Key, std::unique_ptr<LiftProblem>> cache;
    auto &slot = cache[Key(n, dfx, dfy)];
    if (!slot) slot.reset(new LiftProblem(make_problem(n, dfx, dfy, kLiftAlpha, kLiftP)));
    return *slot;
}

} // namespace dzbench

#endif // DZ_BENCH_FLINT_LIFT_H
