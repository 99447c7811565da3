#!/usr/bin/python3
"""The cost of calling the library from Python, against the same calls made from C.

Builds a small C timing program against the shared library of a build tree, then times in
alternating rounds: the product of two degree-64 polynomials (C: dz_mul and polmul64s;
Python: dizida2.mul) and a lifting of 4 factors of degree 25 in x and y (C: dz_lift;
Python: dizida2.lift). Prints medians and the differences.

    /usr/bin/python3 python/bench/overhead.py [BUILD_DIR]   (default: build)
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
sys.path.insert(0, os.path.join(BUILD, "python"))
import dizida2  # noqa: E402

C_SOURCE = r"""
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include "dizida2.h"
static double now(void) { struct timespec t; clock_gettime(CLOCK_MONOTONIC, &t); return t.tv_sec + 1e-9 * t.tv_nsec; }
int main(int argc, char **argv) {
    /* argv: p reps file-of-inputs; prints ns per dz_mul, ns per polmul64s, ms per dz_lift */
    int64_t p = atoll(argv[1]); int reps = atoi(argv[2]);
    FILE *f = fopen(argv[3], "rb");
    int64_t a[65], b[65], c[129]; int dc;
    if (fread(a, 8, 65, f) != 65 || fread(b, 8, 65, f) != 65) return 1;
    int n, dx, dy; int64_t alpha;
    if (fread(&n, 4, 1, f) != 1 || fread(&dx, 4, 1, f) != 1 || fread(&dy, 4, 1, f) != 1 || fread(&alpha, 8, 1, f) != 1) return 1;
    int64_t *A = malloc(8 * (size_t)(dx + 1) * (dy + 1)), *F = malloc(8 * (size_t)(dx + n));
    int *D = malloc(4 * (size_t)n), *Lx = malloc(4 * (size_t)n), *Ly = malloc(4 * (size_t)n);
    if (fread(A, 8, (size_t)(dx + 1) * (dy + 1), f) != (size_t)(dx + 1) * (dy + 1) || fread(D, 4, n, f) != (size_t)n ||
        fread(F, 8, dx + n, f) != (size_t)(dx + n)) return 1;
    int64_t nL = (int64_t)n * (dx + 1) * (dy + 1); int64_t *L = malloc(8 * (size_t)nL);
    dz_error e;
    double t0 = now();
    for (int i = 0; i < reps; i++) dz_mul(a, 64, b, 64, c, 129, &dc, p, &e);
    double t1 = now();
    for (int i = 0; i < reps; i++) polmul64s(a, b, c, 64, 64, p);
    double t2 = now();
    int lr = reps / 2000 > 0 ? reps / 2000 : 1;
    for (int i = 0; i < lr; i++) if (dz_lift(A, dx, dy, F, D, n, alpha, 0, L, nL, Lx, Ly, p, &e)) return 2;
    double t3 = now();
    printf("%.1f %.1f %.4f\n", 1e9 * (t1 - t0) / reps, 1e9 * (t2 - t1) / reps, 1e3 * (t3 - t2) / lr);
    return 0;
}
"""


def build_c(tmp):
    src, exe = os.path.join(tmp, "overhead.c"), os.path.join(tmp, "overhead")
    with open(src, "w") as fh:
        fh.write(C_SOURCE)
    subprocess.run(["cc", "-O2", "-I", os.path.join(ROOT, "include"), src, "-o", exe, "-L", BUILD, "-ldizida2",
                    "-Wl,-rpath," + BUILD], check=True)
    return exe


def main():
    sys.path.insert(0, os.path.join(ROOT, "python", "tests"))
    from helpers import random_problem
    p = 4611686018427387847
    r = random.Random(1)
    a = np.array([r.randrange(p) for _ in range(65)], np.int64)
    b = np.array([r.randrange(p) for _ in range(65)], np.int64)
    A, ims, alpha, _ = random_problem(r, 4, 25, 25, p, True)
    with tempfile.TemporaryDirectory() as tmp:
        exe = build_c(tmp)
        data = os.path.join(tmp, "in.bin")
        with open(data, "wb") as fh:
            fh.write(a.tobytes() + b.tobytes())
            fh.write(np.array([4, A.shape[1] - 1, A.shape[0] - 1], np.int32).tobytes())
            fh.write(np.array([alpha], np.int64).tobytes() + A.tobytes())
            fh.write(np.array([len(f) - 1 for f in ims], np.int32).tobytes() + np.concatenate(ims).tobytes())
        reps = 200000
        c_mul, c_core, c_lift, py_mul, py_lift = [], [], [], [], []
        for _ in range(7):
            out = subprocess.run([exe, str(p), str(reps), data], check=True, capture_output=True, text=True)
            m, core, lift = map(float, out.stdout.split())
            c_mul.append(m)
            c_core.append(core)
            c_lift.append(lift)
            mul = dizida2.mul
            t0 = time.perf_counter()
            for _ in range(reps):
                mul(a, b, p)
            py_mul.append(1e9 * (time.perf_counter() - t0) / reps)
            lr = max(reps // 2000, 1)
            t0 = time.perf_counter()
            for _ in range(lr):
                dizida2.lift(A, ims, alpha, p)
            py_lift.append(1e3 * (time.perf_counter() - t0) / lr)
    med = statistics.median
    print(f"product, degree 64 x 64, p = 2^62 - 57 (medians of 7 rounds of {reps} calls)")
    print(f"  C polmul64s        {med(c_core):8.1f} ns")
    print(f"  C dz_mul           {med(c_mul):8.1f} ns")
    print(f"  Python mul         {med(py_mul):8.1f} ns   above dz_mul: {med(py_mul) - med(c_mul):7.1f} ns,"
          f" above polmul64s: {med(py_mul) - med(c_core):7.1f} ns")
    print("lifting, 4 factors of degree 25 in x and y (monic, automatic choice)")
    print(f"  C dz_lift          {med(c_lift):8.3f} ms")
    print(f"  Python lift        {med(py_lift):8.3f} ms   ratio {med(py_lift) / med(c_lift):.3f}")


if __name__ == "__main__":
    main()
