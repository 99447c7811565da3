"""Conversion of polynomial arguments to the arrays the library reads: int64, C order.

Univariate polynomials are 1-D arrays of coefficients, low to high (the zero polynomial is
an empty array). Bivariate polynomials are 2-D arrays indexed [degree in y, degree in x].
Coefficients may be any integers: entries outside int64 are reduced modulo p here, the
others by the library.
"""
from __future__ import annotations

import numpy as np

_MAXP = 1 << 63
_MAXSIZE = (1 << 28) + 1  # DZ_MAX_DEGREE + 1 coefficients


def modulus(p) -> int:
    """p as an int in [2, 2^63); ValueError otherwise."""
    try:
        q = int(p)
    except (TypeError, ValueError):
        raise ValueError(f"the modulus must be an integer, not {p!r}") from None
    if q != p or not 2 <= q < _MAXP:
        raise ValueError(f"the modulus p = {p!r} is outside 2 <= p < 2^63")
    return q


def as_array(a, p: int, ndim: int, name: str) -> np.ndarray:
    """a as a C-contiguous int64 array of ndim dimensions (a copy only when needed)."""
    if type(a) is np.ndarray and a.dtype == np.int64 and a.ndim == ndim and a.flags.c_contiguous:
        if a.size > _MAXSIZE:
            raise ValueError(f"{name} has {a.size} entries, more than the library takes ({_MAXSIZE})")
        return a
    try:
        arr = np.asarray(a)
    except (TypeError, ValueError) as exc:
        raise ValueError(f"{name} is not an array of integers: {exc}") from None
    if arr.dtype.kind == "O" or (arr.dtype.kind == "u" and arr.dtype.itemsize >= 8):
        try:
            arr = np.array([int(x) % p for x in arr.ravel()], dtype=np.int64).reshape(arr.shape)
        except (TypeError, ValueError):
            raise ValueError(f"{name} holds entries that are not integers") from None
    elif arr.dtype.kind not in "iub":
        if arr.size == 0 and arr.dtype.kind == "f":
            arr = arr.astype(np.int64)
        else:
            raise ValueError(f"{name} must hold integers, not {arr.dtype}")
    if arr.ndim != ndim:
        raise ValueError(f"{name} must be a {ndim}-dimensional array, not {arr.ndim}-dimensional")
    if arr.size > _MAXSIZE:
        raise ValueError(f"{name} has {arr.size} entries, more than the library takes ({_MAXSIZE})")
    return np.ascontiguousarray(arr, dtype=np.int64)


def trim(c: np.ndarray) -> np.ndarray:
    """A 1-D view of c without its trailing zero coefficients."""
    nz = np.flatnonzero(c)
    return c[: nz[-1] + 1] if nz.size else c[:0]
