// mul_narrow.cpp: the schoolbook product for moduli p <= kNarrowMax, eight output columns
// at a time in vector registers (32-by-32-bit multiplications into 64-bit lanes).
//
// Columns k0 .. k0 + 7 of A*B receive, for every i, A[i] times B[k0 - i .. k0 - i + 7]:
// one broadcast and one unaligned load per i. B is copied into a zero-padded buffer so
// that no lane needs a bounds test. Each lane takes four products (each below 2^62)
// before its upper half is moved into a second lane sum; at the end each column is folded
// into one 64-bit word with the constants 2^32 and 2^64 mod p, then reduced once.
//
// The blocks run from the top columns down and each is stored after it was summed, so C
// may be the same array as A (B is read from the copy).
#include <stdlib.h>
#include <string.h>

#include "internal/buffer.h"
#include "internal/cpu.h"
#include "poly/mul.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DZ_NARROW_SIMD 1
#endif

namespace {

struct Block {
    const int64_t *A; // la entries
    const int64_t *Bz; // B[0], with 8 zero entries below and above
    int la, lb;
    uint64_t c32, c64; // 2^32 mod p and 2^64 mod p
};

#ifdef DZ_NARROW_SIMD

// L0, L1 += a * q[0 .. 7], lane by lane (the low halves of the lanes multiplied).
__attribute__((target("avx2"), always_inline)) inline void lanes_avx2(__m256i &L0, __m256i &L1, int64_t a,
                                                                       const int64_t *q) {
    const __m256i av = _mm256_set1_epi64x(a);
    L0 = _mm256_add_epi64(L0, _mm256_mul_epu32(av, _mm256_loadu_si256((const __m256i *)q)));
    L1 = _mm256_add_epi64(L1, _mm256_mul_epu32(av, _mm256_loadu_si256((const __m256i *)(q + 4))));
}

// out[j] = a 64-bit word congruent to column k0 + j, j = 0 .. 7.
__attribute__((target("avx2"))) void block_avx2(const Block &b, int k0, uint64_t *out) {
    const int ilo = k0 - (b.lb - 1) > 0 ? k0 - (b.lb - 1) : 0, ihi = k0 + 7 < b.la - 1 ? k0 + 7 : b.la - 1;
    const __m256i mask = _mm256_set1_epi64x(0xFFFFFFFFLL);
    __m256i L0 = _mm256_setzero_si256(), L1 = L0, H0 = L0, H1 = L0;
    const int64_t *Bk = b.Bz + k0;
    int i = ilo;
    for (; i + 3 <= ihi; i += 4) {
        for (int u = 0; u < 4; u++) lanes_avx2(L0, L1, b.A[i + u], Bk - (i + u));
        H0 = _mm256_add_epi64(H0, _mm256_srli_epi64(L0, 32));
        H1 = _mm256_add_epi64(H1, _mm256_srli_epi64(L1, 32));
        L0 = _mm256_and_si256(L0, mask);
        L1 = _mm256_and_si256(L1, mask);
    }
    for (; i <= ihi; i++) lanes_avx2(L0, L1, b.A[i], Bk - i);
    H0 = _mm256_add_epi64(H0, _mm256_srli_epi64(L0, 32));
    H1 = _mm256_add_epi64(H1, _mm256_srli_epi64(L1, 32));
    L0 = _mm256_and_si256(L0, mask);
    L1 = _mm256_and_si256(L1, mask);
    // H*2^32 + L = (H >> 32)*2^64 + (H mod 2^32)*2^32 + L
    const __m256i c32 = _mm256_set1_epi64x((long long)b.c32), c64 = _mm256_set1_epi64x((long long)b.c64);
    __m256i X0 = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(H0, 32), c64),
                                                   _mm256_mul_epu32(H0, c32)),
                                  L0);
    __m256i X1 = _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(H1, 32), c64),
                                                   _mm256_mul_epu32(H1, c32)),
                                  L1);
    _mm256_storeu_si256((__m256i *)out, X0);
    _mm256_storeu_si256((__m256i *)(out + 4), X1);
}

// L[0 .. 3] += a * q[0 .. 7], two lanes a register.
inline void lanes_sse2(__m128i *L, int64_t a, const int64_t *q) {
    const __m128i av = _mm_set1_epi64x(a);
    for (int v = 0; v < 4; v++)
        L[v] = _mm_add_epi64(L[v], _mm_mul_epu32(av, _mm_loadu_si128((const __m128i *)(q + 2 * v))));
}

// The same with the two-lane registers every x86-64 processor has.
void block_sse2(const Block &b, int k0, uint64_t *out) {
    const int ilo = k0 - (b.lb - 1) > 0 ? k0 - (b.lb - 1) : 0, ihi = k0 + 7 < b.la - 1 ? k0 + 7 : b.la - 1;
    const __m128i mask = _mm_set1_epi64x(0xFFFFFFFFLL);
    __m128i L[4], H[4];
    for (int v = 0; v < 4; v++) L[v] = H[v] = _mm_setzero_si128();
    const int64_t *Bk = b.Bz + k0;
    int i = ilo;
    for (; i + 3 <= ihi; i += 4) {
        for (int u = 0; u < 4; u++) lanes_sse2(L, b.A[i + u], Bk - (i + u));
        for (int v = 0; v < 4; v++) {
            H[v] = _mm_add_epi64(H[v], _mm_srli_epi64(L[v], 32));
            L[v] = _mm_and_si128(L[v], mask);
        }
    }
    for (; i <= ihi; i++) lanes_sse2(L, b.A[i], Bk - i);
    const __m128i c32 = _mm_set1_epi64x((long long)b.c32), c64 = _mm_set1_epi64x((long long)b.c64);
    for (int v = 0; v < 4; v++) {
        H[v] = _mm_add_epi64(H[v], _mm_srli_epi64(L[v], 32));
        L[v] = _mm_and_si128(L[v], mask);
        __m128i X = _mm_add_epi64(
            _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(H[v], 32), c64), _mm_mul_epu32(H[v], c32)), L[v]);
        _mm_storeu_si128((__m128i *)(out + 2 * v), X);
    }
}

#endif

// Portable form of the block, with 64-bit words.
void block_scalar(const Block &b, int k0, uint64_t *out) {
    const int ilo = k0 - (b.lb - 1) > 0 ? k0 - (b.lb - 1) : 0, ihi = k0 + 7 < b.la - 1 ? k0 + 7 : b.la - 1;
    uint64_t L[8] = {0}, H[8] = {0};
    int n = 0;
    for (int i = ilo; i <= ihi; i++) {
        const int64_t *q = b.Bz + k0 - i;
        const uint64_t a = (uint64_t)b.A[i];
        for (int j = 0; j < 8; j++) L[j] += a * (uint64_t)q[j];
        if (++n == 4) {
            for (int j = 0; j < 8; j++) {
                H[j] += L[j] >> 32;
                L[j] &= 0xFFFFFFFFu;
            }
            n = 0;
        }
    }
    for (int j = 0; j < 8; j++) {
        H[j] += L[j] >> 32;
        L[j] &= 0xFFFFFFFFu;
        out[j] = (H[j] >> 32) * b.c64 + (H[j] & 0xFFFFFFFFu) * b.c32 + L[j];
    }
}

} // namespace

namespace dz {

void mul_narrow_blocks(const int64_t *A, int dA, const int64_t *B, int dB, int64_t *C, const Reciprocal1 &r) {
    const int la = dA + 1, lb = dB + 1, n = dA + dB + 1;
    int64_t stackbuf[kNarrowBufferLen + 16];
    Buffer<int64_t> heap(lb <= kNarrowBufferLen ? 0 : lb + 16);
    int64_t *buf = lb <= kNarrowBufferLen ? stackbuf : heap.get();
    memset(buf, 0, 8 * sizeof(int64_t));
    memcpy(buf + 8, B, (size_t)lb * sizeof(int64_t));
    memset(buf + 8 + lb, 0, 8 * sizeof(int64_t));
    const uint64_t c32 = (uint64_t)rec_reduce64((uint64_t)1 << 32, r);
    Block b = {A, buf + 8, la, lb, c32, (uint64_t)mulrec((int64_t)c32, (int64_t)c32, r)};
    void (*blk)(const Block &, int, uint64_t *) = block_scalar;
#ifdef DZ_NARROW_SIMD
    __builtin_cpu_init(); // idempotent; makes the test safe however early we are called
    blk = dz::cpu::avx2() ? block_avx2 : block_sse2;
#endif
    uint64_t out[8];
    for (int k0 = n - 8;; k0 -= 8) {
        blk(b, k0, out);
        for (int j = 7; j >= 0; j--)
            if (k0 + j >= 0) C[k0 + j] = rec_reduce64(out[j], r);
        if (k0 <= 0) break;
    }
}

} // namespace dz
