"""Bivariate products and liftings end to end: random problems with known factors, both
algorithms, the core quartic lifting called directly, and SymPy objects in and out."""
import ctypes

import numpy as np
import pytest

import dizida2
from helpers import PRIMES, naive_mul_bivar, proportional, random_problem, rng


@pytest.mark.parametrize("p", PRIMES)
def test_bivariate_product_against_the_naive_one(p):
    r = rng(p % 97)
    for _ in range(4):
        shapes = [(r.randrange(1, 5), r.randrange(1, 9)) for _ in range(2)]
        a, b = (np.array([[r.randrange(p) for _ in range(w)] for _ in range(h)], np.int64) for h, w in shapes)
        a[-1, -1] = b[-1, -1] = 1
        assert np.array_equal(dizida2.mul_bivar(a, b, p), naive_mul_bivar(a, b, p))


CASES = [(2, 3, 2, True, 1000003, "auto"), (3, 4, 3, True, 4611686018427387847, "quartic"),
         (3, 4, 3, True, 4611686018427387847, "cubic"), (4, 3, 3, False, 2147483647, "auto"),
         (3, 2, 2, True, 101, "quartic"), (1, 4, 3, False, 1000003, "auto")]


@pytest.mark.parametrize("n,dfx,dfy,monic,p,algorithm", CASES)
def test_lifting_recovers_the_factors(n, dfx, dfy, monic, p, algorithm):
    r = rng(n * 100 + dfx)
    a, ims, alpha, fs = random_problem(r, n, dfx, dfy, p, monic)
    got = dizida2.lift(a, ims, alpha, p, algorithm)
    assert len(got) == n
    for g, f in zip(got, fs):
        assert proportional(g, f, p)
    prod = got[0]
    for g in got[1:]:
        prod = dizida2.mul_bivar(prod, g, p)
    assert np.array_equal(prod, a)


def test_quartic_lifting_gives_the_words_of_the_core_routine():
    lib = dizida2._lib.lib
    p, n, dfx, dfy = 4611686018427387847, 3, 4, 3
    a, ims, alpha, _ = random_problem(rng(3), n, dfx, dfy, p, True)
    dx, dy = n * dfx, n * dfy
    F = np.concatenate(ims)
    L = np.zeros(n * (dx + 1) * (dy + 1), np.int64)
    W = np.zeros(4 * n * (dfx + 1) + 32 * (dy + 1) + 4 * (dx + 1) * 4, np.int64)
    V = ctypes.c_void_p
    lib.HenselLiftQuartic.argtypes = [V, ctypes.c_int, ctypes.c_int, V, ctypes.c_int, ctypes.c_int, V,
                                      ctypes.c_int64, V, ctypes.c_int64]
    lib.ExpandOutBivar.argtypes = [V, ctypes.c_int, ctypes.c_int, ctypes.c_int64, ctypes.c_int64]
    lib.ExpandOutBivar.restype = None
    assert lib.HenselLiftQuartic(a.ctypes.data, dx, dy, F.ctypes.data, n, dfx, L.ctypes.data, alpha,
                                 W.ctypes.data, p) == 0
    blocks = L.reshape(n, dy + 1, dx + 1)
    for k in range(n):
        lib.ExpandOutBivar(blocks[k].ctypes.data, dx, dy, alpha, p)
    got = dizida2.lift(a, ims, alpha, p, "quartic")
    for k in range(n):
        assert np.array_equal(got[k], blocks[k][: got[k].shape[0], : got[k].shape[1]])
        assert not blocks[k][got[k].shape[0]:].any() and not blocks[k][:, got[k].shape[1]:].any()


def test_lifting_sympy_polynomials():
    sympy = pytest.importorskip("sympy")
    x, y = sympy.symbols("x y")
    p = 10007
    A = sympy.Poly((x**2 + 3*x*y + 1) * (x**2 + y**2 + 5) * (x**2 + 2*y + 7), x, y, modulus=p)
    a, q = dizida2.from_sympy(A)
    assert q == p
    alpha = 2
    ims = [dizida2.from_sympy(sympy.Poly(f.subs(y, alpha), x, modulus=p))[0]
           for f in (x**2 + 3*x*y + 1, x**2 + y**2 + 5, x**2 + 2*y + 7)]
    fs = [dizida2.to_sympy(g, p, x, y) for g in dizida2.lift(a, ims, alpha, p)]
    assert sympy.Poly(fs[0] * fs[1] * fs[2], x, y, modulus=p) == A
    assert all(f.monic() == sympy.Poly(g, x, y, modulus=p).monic()
               for f, g in zip(fs, (x**2 + 3*x*y + 1, x**2 + y**2 + 5, x**2 + 2*y + 7)))


def test_round_trips_of_arrays_and_sympy_objects():
    sympy = pytest.importorskip("sympy")
    x, y = sympy.symbols("x y")
    r = rng(8)
    for p in (3, 1000003, 4611686018427387847):
        c = np.array([r.randrange(p) for _ in range(9)] + [1], np.int64)
        back, q = dizida2.from_sympy(dizida2.to_sympy(c, p, x))
        assert q == p and np.array_equal(back, c)
        b = np.array([[r.randrange(p) for _ in range(5)] for _ in range(4)], np.int64)
        b[-1, -1] = b[0, -1] = b[-1, 0] = 1
        back, q = dizida2.from_sympy(dizida2.to_sympy(b, p, x, y))
        assert q == p and np.array_equal(back, b)
    assert dizida2.from_sympy(sympy.Poly(0, x, modulus=7))[0].size == 0
    assert dizida2.from_sympy(sympy.Poly(0, x, y, modulus=7))[0].shape == (0, 0)
    with pytest.raises(ValueError):
        dizida2.from_sympy(sympy.Poly(x + 1, x))


@pytest.mark.parametrize("p", [101, 1000003, 4611686018427387847])
def test_bivariate_factorisation_multiplies_back(p):
    r = rng(p % 89)
    a, _, _, fs = random_problem(r, 3, 2, 2, p, False)
    a = naive_mul_bivar(a, fs[0], p)  # f0 twice
    unit, facs = dizida2.factor_bivar(a, p, seed=3)
    prod = np.array([[unit]], np.int64)
    for g, e in facs:
        for _ in range(e):
            prod = naive_mul_bivar(prod, g, p)
    assert np.array_equal(prod, a)
    assert sorted(e for _, e in facs)[-1] >= 2
    assert dizida2.factor_bivar(np.zeros((0, 0), np.int64), p) == (0, [])


def test_a_sympy_user_factors_a_bivariate_polynomial():
    sympy = pytest.importorskip("sympy")
    x, y = sympy.symbols("x y")
    p = 10007
    A = sympy.Poly((x**3 + x*y + 2) * (x*y**2 + 3*y + 1)**2, x, y, modulus=p)
    unit, facs = dizida2.factor_bivar(*dizida2.from_sympy(A))
    got = sympy.Poly(unit, x, y, modulus=p)
    for g, e in facs:
        got = got * dizida2.to_sympy(g, p, x, y) ** e
    assert got == A
    assert sorted(e for _, e in facs) == [1, 2]


def test_series_lifting_of_unequal_degrees():
    p = 1000003
    r = rng(31)
    fs = []
    for d in (1, 3, 2):
        f = np.array([[r.randrange(p) for _ in range(d + 1)] for _ in range(3)], np.int64)
        f[0, d] = f[2, 0] = 1
        fs.append(f)
    a = naive_mul_bivar(naive_mul_bivar(fs[0], fs[1], p), fs[2], p)
    from helpers import image
    ims = [image(f, 5, p) for f in fs]
    for algorithm in ("auto", "series"):
        got = dizida2.lift(a, ims, 5, p, algorithm)
        assert all(proportional(g, f, p) for g, f in zip(got, fs))
    with pytest.raises(ValueError):
        dizida2.lift(a, ims, 5, p, "quartic")


def test_automatic_cubic_lifting_is_silent_and_gives_the_series_factors(capfd):
    # Leading coefficients in y, equal degrees, p > dx: the automatic choice runs the cubic
    # lifting; its factors are those of the series road, word for word, and nothing is
    # printed, also when the images do not lift.
    p = 4611686018427387847
    a, ims, alpha, fs = random_problem(rng(77), 2, 4, 16, p, monic=False)
    auto, series = dizida2.lift(a, ims, alpha, p), dizida2.lift(a, ims, alpha, p, "series")
    assert all(np.array_equal(g, h) for g, h in zip(auto, series))
    assert all(proportional(g, f, p) for g, f in zip(auto, fs))
    spoiled = a.copy()
    spoiled[1, 0] = (int(spoiled[1, 0]) + 5) % p
    spoiled[0, 0] = (int(spoiled[0, 0]) - 5 * alpha) % p
    for algorithm in ("auto", "series", "cubic"):
        with pytest.raises(dizida2.NoLiftError):
            dizida2.lift(spoiled, ims, alpha, p, algorithm)
    assert capfd.readouterr().out == ""
