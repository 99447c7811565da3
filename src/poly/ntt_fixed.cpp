// ntt_fixed.cpp: cyclic products of a fixed length on the vector engine (ntt_fixed.h).
#include "poly/ntt_fixed.h"

namespace dz {

namespace {

// Every entry of a cyclic product of length n sums at most n products of residues; the
// primes are chosen for twice that, as the plain transform products do.
int primes_for(int64_t p, int64_t n) { return ntt52::primes_needed(p, 2 * n); }

} // namespace

bool CyclicProducts::usable(int64_t p, int64_t n) {
    return n >= 16 && (n & (n - 1)) == 0 && ntt52::available() && primes_for(p, n) > 0;
}

CyclicProducts::CyclicProducts(int64_t p, int64_t n) : E_(p, primes_for(p, n), n) {}

void CyclicProducts::transform(const int64_t *A, int64_t la, uint64_t *V) const { E_.load_forward(V, A, la); }

void CyclicProducts::mul(const int64_t *A, int64_t la, const uint64_t *V, int64_t count, int64_t *C) {
    E_.load_forward(E_.X, A, la);
    E_.multiply_inverse(V);
    E_.residues(count, C);
}

void CyclicProducts::mul(const int64_t *A, int64_t la, const int64_t *B, int64_t lb, int64_t count, int64_t *C) {
    E_.load_forward(E_.X, A, la);
    E_.load_forward(E_.Y, B, lb);
    E_.multiply_inverse(E_.Y);
    E_.residues(count, C);
}

void CyclicProducts::sqr(const int64_t *A, int64_t la, int64_t count, int64_t *C) {
    E_.load_forward(E_.X, A, la);
    E_.multiply_inverse(E_.X);
    E_.residues(count, C);
}

} // namespace dz
