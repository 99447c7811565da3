"""Conversion between the package's arrays and sympy.Poly over GF(p) (needs SymPy).

to_sympy(c, p, x) makes a univariate Poly from a 1-D array, to_sympy(c, p, x, y) a
bivariate one from a 2-D array [degree in y, degree in x]; from_sympy(poly) returns
(array, p), the array 1-D or 2-D after the number of generators.
"""
from __future__ import annotations

from typing import Tuple

import numpy as np

from ._convert import as_array, modulus

__all__ = ["to_sympy", "from_sympy"]


def to_sympy(c, p: int, x=None, y=None):
    """The sympy.Poly over GF(p) of the coefficient array c (1-D with gens x, or 2-D with
    gens x, y; default symbols x and y)."""
    import sympy

    p = modulus(p)
    arr = np.asarray(c)
    x = sympy.Symbol("x") if x is None else x
    if arr.ndim == 1:
        arr = as_array(arr, p, 1, "c") % p
        terms = {(i,): int(v) for i, v in enumerate(arr) if v}
        return sympy.Poly.from_dict(terms, x, modulus=p) if terms else sympy.Poly(0, x, modulus=p)
    y = sympy.Symbol("y") if y is None else y
    arr = as_array(arr, p, 2, "c") % p
    terms = {(int(i), int(j)): int(arr[j, i]) for j, i in zip(*np.nonzero(arr))}
    return sympy.Poly.from_dict(terms, x, y, modulus=p) if terms else sympy.Poly(0, x, y, modulus=p)


def from_sympy(poly) -> Tuple[np.ndarray, int]:
    """(array, p) of a sympy.Poly over GF(p) in one or two generators (the first is x)."""
    dom = poly.get_domain()
    if not getattr(dom, "is_FiniteField", False):
        raise ValueError(f"the polynomial is over {dom}, not over a finite field GF(p)")
    p = int(dom.characteristic())
    terms = poly.terms()
    if len(poly.gens) == 1:
        d = poly.degree() if not poly.is_zero else -1
        out = np.zeros(d + 1, np.int64)
        for (i,), v in terms:
            if not v:
                continue
            out[i] = int(v) % p
        return out, p
    if len(poly.gens) != 2:
        raise ValueError(f"only one or two generators are supported, not {len(poly.gens)}")
    if poly.is_zero:
        return np.zeros((0, 0), np.int64), p
    dx, dy = poly.degree(poly.gens[0]), poly.degree(poly.gens[1])
    out = np.zeros((dy + 1, dx + 1), np.int64)
    for (i, j), v in terms:
        out[j, i] = int(v) % p
    return out, p
