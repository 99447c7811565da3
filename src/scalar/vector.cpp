// vector.cpp: allocation that stops on exhausted memory, and plain vector operations
// (copy, fill, clear, print) on arrays of words.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dizida2.h"
#include "internal/fatal.h"

extern "C" {

// Stops through dz::fatal when memory runs out, so callers need no null check for n > 0. With n =
// 0 a null is no error, as malloc may return it. The words are uninitialised.
int64_t *array(int64_t n) {
    int64_t *A = (int64_t *)malloc((size_t)n * sizeof(int64_t));
    if (A == nullptr && n > 0) dz::fatal("out of memory");
    return A;
}

int *arrayint(int64_t n) {
    int *A = (int *)malloc((size_t)n * sizeof(int));
    if (A == nullptr && n > 0) dz::fatal("out of memory");
    return A;
}

void veccopy64s(const int64_t *A, int n, int64_t *B) {
    for (int i = 0; i < n; i++) B[i] = A[i];
}

void vecfill64s(int64_t a, int64_t *A, int n) {
    for (int i = 0; i < n; i++) A[i] = a;
}

void cleanArray64s(int64_t *A, int n) {
    // The guard matters because a negative n would turn into a huge size_t.
    if (n > 0) memset(A, 0, (size_t)n * sizeof(int64_t));
}

void vecprint64s(const int64_t *A, int n) {
    putchar('[');
    for (int i = 0; i < n; i++) printf(i ? ", %lld" : "%lld", (long long)A[i]);
    putchar(']');
}

void vecprint32s(const int *A, int n) {
    putchar('[');
    for (int i = 0; i < n; i++) printf(i ? ", %d" : "%d", A[i]);
    // Unlike vecprint64s, this ends with a semicolon and a newline.
    puts("];");
}

} // extern "C"
