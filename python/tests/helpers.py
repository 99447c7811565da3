"""Test helpers: naive references in Python integers and random lifting problems."""
import random

import numpy as np

PRIMES = [3, 7, 997, 2147483647, 2147483659, 1125899906842597, 4611686018427387847, 9223372036854775783]


def naive_mul(a, b, p):
    if len(a) == 0 or len(b) == 0:
        return []
    c = [0] * (len(a) + len(b) - 1)
    for i, u in enumerate(a):
        for j, v in enumerate(b):
            c[i + j] = (c[i + j] + int(u) * int(v)) % p
    while c and c[-1] == 0:
        c.pop()
    return c


def naive_mul_bivar(a, b, p):
    """Product of 2-D arrays [y, x] in Python integers (object array), reduced."""
    a, b = np.asarray(a, dtype=object), np.asarray(b, dtype=object)
    c = np.zeros((a.shape[0] + b.shape[0] - 1, a.shape[1] + b.shape[1] - 1), dtype=object)
    for j in range(a.shape[0]):
        for i in range(a.shape[1]):
            if a[j, i]:
                c[j:j + b.shape[0], i:i + b.shape[1]] += a[j, i] * b
    return (c % p).astype(np.int64)


def image(f, alpha, p):
    """f(x, alpha) for a 2-D array f [y, x]."""
    out = [0] * f.shape[1]
    for i in range(f.shape[1]):
        v = 0
        for j in reversed(range(f.shape[0])):
            v = (v * alpha + int(f[j, i])) % p
        out[i] = v
    return np.array(out, dtype=np.int64)


def random_problem(rng, n, dfx, dfy, p, monic=True):
    """(a, images, alpha, factors) of n random factors of degrees dfx in x, dfy in y."""
    fs = []
    for _ in range(n):
        f = np.array([[rng.randrange(p) for _ in range(dfx + 1)] for _ in range(dfy + 1)], dtype=np.int64)
        if monic:
            f[:, dfx] = 0
            f[0, dfx] = 1
        else:
            f[0, dfx] = 1 + rng.randrange(p - 1)
        f[dfy, 0] = 1 + rng.randrange(p - 1)
        fs.append(f)
    a = fs[0]
    for f in fs[1:]:
        a = naive_mul_bivar(a, f, p)
    while True:
        alpha = rng.randrange(p)
        ims = [image(f, alpha, p) for f in fs]
        if all(im[-1] != 0 for im in ims):
            return a, ims, alpha, fs


def proportional(g, f, p):
    """Whether the 2-D arrays g and f are equal up to a non-zero constant."""
    if g.shape != f.shape:
        return False
    j, i = np.argwhere(f != 0)[0]
    c = int(g[j, i]) * pow(int(f[j, i]), -1, p) % p
    return c != 0 and all(int(u) == c * int(v) % p for u, v in zip(g.ravel(), f.ravel()))


def rng(seed=1):
    return random.Random(seed)
