"""Univariate routines against SymPy over GF(p), the naive product and the core C routines."""
import ctypes

import numpy as np
import pytest

import dizida2
from helpers import PRIMES, naive_mul, rng

sympy = pytest.importorskip("sympy")
from sympy.polys.domains import ZZ  # noqa: E402
from sympy.polys import galoistools as gt  # noqa: E402

X = sympy.Symbol("x")


def rand_poly(r, d, p):
    c = [r.randrange(p) for _ in range(d + 1)]
    if d >= 0:
        c[-1] = 1 + r.randrange(p - 1)
    return np.array(c, dtype=np.int64)


def sp(c, p):
    return dizida2.to_sympy(c, p, X)


def arr(poly):
    return list(dizida2.from_sympy(poly)[0])


@pytest.mark.parametrize("p", PRIMES)
def test_products_division_gcds_against_sympy(p):
    r = rng(p % 1000)
    for _ in range(12):
        a, b = rand_poly(r, r.randrange(-1, 25), p), rand_poly(r, r.randrange(-1, 15), p)
        A, B = sp(a, p), sp(b, p)
        assert list(dizida2.mul(a, b, p)) == arr(A * B) == naive_mul(a, b, p)
        if b.size:
            q, rem = dizida2.divrem(a, b, p)
            Q, R = A.div(B)
            assert list(q) == arr(Q) and list(rem) == arr(R)
        if p > 3 and (a.size or b.size):
            assert list(dizida2.gcd(a, b, p)) == arr(A.gcd(B).monic())
        if a.size and b.size:
            g, s, t = dizida2.xgcd(a, b, p)
            S, T, G = A.gcdex(B)
            assert list(g) == arr(G.monic())
            assert arr(sp(s, p) * A + sp(t, p) * B) == list(g)


@pytest.mark.parametrize("p", [7, 2147483647, 4611686018427387847])
def test_inverse_power_and_roots_against_sympy(p):
    r = rng(5)
    for _ in range(10):
        m = rand_poly(r, r.randrange(1, 12), p)
        a = rand_poly(r, r.randrange(0, 20), p)
        M, A = sp(m, p), sp(a, p)
        if sympy.Poly(M.gcd(A), X, modulus=p).degree() == 0 and (A.rem(M)).degree() >= 0:
            s = dizida2.invmod(a, m, p)
            assert arr((sp(s, p) * A).rem(M)) == [1]
        else:
            with pytest.raises(ZeroDivisionError):
                dizida2.invmod(a, m, p)
        e = r.randrange(0, 10 ** 6)
        want = gt.gf_pow_mod([int(v) for v in a[::-1]], e, [int(v) for v in m[::-1]], p, ZZ)
        assert list(dizida2.powmod(a, e, m, p)) == [int(v) for v in want[::-1]]
        f = rand_poly(r, r.randrange(1, 15), p)
        _, facs = gt.gf_factor([int(v) for v in f[::-1]], p, ZZ)
        want = sorted((-g[1]) % p for g, _ in facs if len(g) == 2)
        assert list(dizida2.roots(f, p, seed=r.randrange(1 << 64))) == want


def test_the_same_words_as_the_core_routines():
    lib = dizida2._lib.lib
    lib.polmul64s.argtypes = [ctypes.c_void_p] * 3 + [ctypes.c_int] * 2 + [ctypes.c_int64]
    lib.polmul64s.restype = ctypes.c_int
    r = rng(9)
    for p in PRIMES:
        a, b = rand_poly(r, 40, p), rand_poly(r, 33, p)
        c = np.zeros(74, np.int64)
        d = lib.polmul64s(a.ctypes.data, b.ctypes.data, c.ctypes.data, 40, 33, p)
        assert np.array_equal(dizida2.mul(a, b, p), c[: d + 1])


def test_unreduced_and_python_integer_coefficients():
    p = 1000003
    a = [-1, 2 * p + 5, 10 ** 30]
    want = [(-1) % p, 5, 10 ** 30 % p]
    assert list(dizida2.mul(a, [1], p)) == want
    assert list(dizida2.mul(np.array([-1, 2 * p + 5], np.int32), [1], p)) == want[:2]
    assert dizida2.mul([], [1, 2], p).size == 0
    assert dizida2.mul([0, 0], [1, 2], p).size == 0


def test_factor_against_sympy():
    if dizida2._lib.dz_factor is None:
        pytest.skip("the library has no univariate factorisation")
    r = rng(4)
    for p in [3, 7, 1000003, 4611686018427387847]:
        f = rand_poly(r, 12, p)
        c, facs = dizida2.factor(f, p)
        C, FACS = gt.gf_factor([int(v) for v in f[::-1]], p, ZZ)
        assert c == int(C)
        got = sorted((tuple(int(v) for v in g), e) for g, e in facs)
        want = sorted((tuple(int(v) for v in g[::-1]), e) for g, e in FACS)
        assert got == want


def test_fast_path_and_ctypes_path_agree():
    from dizida2 import poly
    r = rng(12)
    for p in PRIMES:
        for _ in range(10):
            a, b = rand_poly(r, r.randrange(-1, 70), p), rand_poly(r, r.randrange(-1, 70), p)
            want = naive_mul(a, b, p)
            assert list(poly.mul(a, b, p)) == want
            assert list(poly.mul_checked(a, b, p)) == want
            ro = a.copy()
            ro.flags.writeable = False
            assert list(poly.mul(ro, b, p)) == want                        # read-only input
            wide = np.zeros(2 * a.size, np.int64)
            wide[::2] = a
            assert list(poly.mul(wide[::2], b, p)) == want                 # strided input
            assert list(poly.mul(a.astype(object), list(b), p)) == want    # Python integers
