"""Bivariate polynomials modulo p: products, and Hensel lifting of the images of the
factors at y = alpha to the factors.

A bivariate polynomial is a 2-D array indexed [degree in y, degree in x]: entry [j, i] is
the coefficient of x^i * y^j (rows are the coefficients of the powers of y, the layout of
the C library). The zero polynomial is an array of shape (0, 0).
"""
from __future__ import annotations

from typing import List, Sequence, Tuple

import numpy as np

from . import _lib
from ._convert import as_array, modulus
from .poly import _ptr

__all__ = ["mul_bivar", "lift", "factor_bivar", "ALGORITHMS"]

ALGORITHMS = {"auto": 0, "quartic": 1, "cubic": 2, "series": 3}


def _shape(a: np.ndarray):
    if a.size == 0:
        return -1, -1
    return a.shape[1] - 1, a.shape[0] - 1


def mul_bivar(a, b, p: int) -> np.ndarray:
    """The product a*b modulo p, trimmed to its degrees."""
    p = modulus(p)
    a, b = as_array(a, p, 2, "a"), as_array(b, p, 2, "b")
    (ax, ay), (bx, by) = _shape(a), _shape(b)
    if ax < 0 or bx < 0:
        return np.zeros((0, 0), np.int64)
    c = np.empty((ay + by + 1, ax + bx + 1), np.int64)
    t = _lib.tls
    rc = _lib.dz_mul_bivar(_ptr(a), ax, ay, _ptr(b), bx, by, _ptr(c), c.size, t.r1, t.r2, p,
                           t.eref)
    if rc:
        _lib.raise_error(rc)
    return c[: t.i2.value + 1, : t.i1.value + 1]


def lift(a, images: Sequence, alpha: int, p: int, algorithm: str = "auto") -> List[np.ndarray]:
    """The factors f_k(x, y) of a whose images f_k(x, alpha) are the given univariate
    polynomials (pairwise coprime, of degrees adding up to the x-degree of a, their product
    a(x, alpha) up to a constant). algorithm: "auto" (quartic when it can run, series
    otherwise), "quartic" (equal degrees, the leading coefficient of a in x free of y),
    "cubic" (equal degrees) or "series" (any degrees and leading coefficients). Returns one 2-D array per factor, trimmed; their product
    is a (checked by the library). NotCoprimeError, NoLiftError (no such factorisation),
    ValueError for inconsistent input."""
    p = modulus(p)
    if algorithm not in ALGORITHMS:
        raise ValueError(f"unknown algorithm {algorithm!r}; one of {sorted(ALGORITHMS)}")
    a = as_array(a, p, 2, "a")
    if a.size == 0:
        raise ValueError("a is the zero polynomial")
    ims = [as_array(f, p, 1, f"image {k}") for k, f in enumerate(images)]
    if not ims:
        raise ValueError("no images given")
    D = np.array([f.size - 1 for f in ims], np.intc)
    F = np.ascontiguousarray(np.concatenate(ims)) if len(ims) > 1 else ims[0]
    dx, dy = a.shape[1] - 1, a.shape[0] - 1
    n = len(ims)
    L = np.empty((n, dy + 1, dx + 1), np.int64)
    Lx = np.empty(n, np.intc)
    Ly = np.empty(n, np.intc)
    alpha = int(alpha) % p
    t = _lib.tls
    rc = _lib.dz_lift(_ptr(a), dx, dy, _ptr(F), _ptr(D), n, alpha, ALGORITHMS[algorithm],
                      _ptr(L), L.size, _ptr(Lx), _ptr(Ly), p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return [L[k, : Ly[k] + 1, : Lx[k] + 1] for k in range(n)]


def factor_bivar(a, p: int, seed: int = 0) -> Tuple[int, List[Tuple[np.ndarray, int]]]:
    """(unit, [(g, e), ...]): a = unit * prod g^e with the g distinct, irreducible and
    normalised (the leading coefficient of g in x has top y-coefficient 1), as 2-D arrays
    [degree in y, degree in x], in the library's canonical order; p prime. (0, []) for
    a = 0. UnsupportedError when p is too small for the degrees of a."""
    p = modulus(p)
    if _lib.dz_factor_bivar is None:
        raise _lib.UnsupportedError("the loaded library has no bivariate factorisation (dz_factor_bivar)")
    a = as_array(a, p, 2, "a")
    dx, dy = _shape(a)
    nF = max(a.size + max(dx, 0) + max(dy, 0), 1)
    nD = max(dx + dy, 1)
    F = np.empty(nF, np.int64)
    DX, DY, E = (np.empty(nD, np.intc) for _ in range(3))
    unit = np.zeros(1, np.int64)
    t = _lib.tls
    rc = _lib.dz_factor_bivar(_ptr(a), dx, dy, _ptr(unit), _ptr(F), nF, _ptr(DX), _ptr(DY), _ptr(E), nD, t.r1,
                              int(seed) % (1 << 64), p, t.eref)
    if rc:
        _lib.raise_error(rc)
    out, o = [], 0
    for k in range(t.i1.value):
        h, w = int(DY[k]) + 1, int(DX[k]) + 1
        out.append((F[o:o + h * w].reshape(h, w).copy(), int(E[k])))
        o += h * w
    return int(unit[0]), out
