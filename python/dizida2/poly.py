"""Univariate polynomials modulo a prime p: products, division, gcds, inverses, powers
modulo a polynomial, roots and (when the library has it) factorisation.

Every function takes coefficient arrays low to high (any integer sequence; numpy int64
arrays are used without a copy) and returns new numpy int64 arrays of residues in [0, p),
trimmed (the zero polynomial is an empty array).
"""
from __future__ import annotations

import ctypes
from typing import List, Tuple

import numpy as np

from . import _lib
from ._convert import as_array, modulus

__all__ = ["mul", "divrem", "gcd", "xgcd", "invmod", "powmod", "roots", "factor"]

_tls = _lib.tls
_empty = np.empty
_ndarray = np.ndarray
_I64 = np.dtype(np.int64)
_P63 = 1 << 63
_fb = ctypes.c_char.from_buffer
try:
    from ._speedups import mul as _fast  # optional: built with the library when Python headers exist
except ImportError:
    _fast = None


def _empty_i64(n: int) -> np.ndarray:
    return _empty(n, _I64)
_addr = ctypes.addressof


def _ptr(x: np.ndarray) -> int:
    """The address of the first entry of a C-contiguous array (read-only ones too)."""
    try:
        return _addr(_fb(x))
    except (TypeError, ValueError, BufferError):
        return x.ctypes.data


def _out(n: int) -> np.ndarray:
    return _empty(n if n > 0 else 1, np.int64)


def mul(a, b, p: int) -> np.ndarray:
    """The product a*b modulo p."""
    if type(p) is not int or not 2 <= p < _P63:
        p = modulus(p)
    if _fast is not None:
        # The C fast path takes C-contiguous int64 arrays as they are; None otherwise.
        r = _fast(a, b, p, _empty_i64)
        if r is not None:
            if r[0]:
                return mul_checked(a, b, p)  # the same call with the error record raises
            d = r[1] + 1
            c = r[2]
            return c if d == c.shape[0] else c[:d]
    return mul_checked(a, b, p)


def mul_checked(a, b, p: int) -> np.ndarray:
    """mul through ctypes: converts any integer input and raises the library's errors."""
    if type(a) is not _ndarray or a.dtype is not _I64 or a.ndim != 1:
        a = as_array(a, p, 1, "a")
    if type(b) is not _ndarray or b.dtype is not _I64 or b.ndim != 1:
        b = as_array(b, p, 1, "b")
    try:
        pa, pb = _addr(_fb(a)), _addr(_fb(b))
    except (TypeError, ValueError, BufferError):  # read-only or strided
        a, b = as_array(a, p, 1, "a"), as_array(b, p, 1, "b")
        pa, pb = _ptr(a), _ptr(b)
    na, nb = a.shape[0], b.shape[0]
    nc = na + nb - 1 if na and nb else 1
    c = _empty(nc, _I64)
    t = _tls
    rc = _lib.dz_mul(pa, na - 1, pb, nb - 1, _addr(_fb(c)), nc, t.r1, p, t.eref)
    if rc:
        _lib.raise_error(rc)
    d = t.i1.value + 1
    return c if d == nc else c[:d]


def divrem(a, b, p: int) -> Tuple[np.ndarray, np.ndarray]:
    """(q, r) with a = q*b + r and deg r < deg b. ZeroDivisionError for b = 0 (or a leading
    coefficient of b that is not a unit modulo p)."""
    p = modulus(p)
    a, b = as_array(a, p, 1, "a"), as_array(b, p, 1, "b")
    q, r = _out(a.size), _out(b.size)
    t = _tls
    rc = _lib.dz_divrem(_ptr(a), a.size - 1, _ptr(b), b.size - 1, _ptr(q), q.size, t.r1,
                        _ptr(r), r.size, t.r2, p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return q[: t.i1.value + 1], r[: t.i2.value + 1]


def gcd(a, b, p: int) -> np.ndarray:
    """The monic gcd of a and b modulo the prime p (gcd(0, 0) = 0)."""
    p = modulus(p)
    a, b = as_array(a, p, 1, "a"), as_array(b, p, 1, "b")
    g = _out(max(a.size, b.size))
    t = _tls
    rc = _lib.dz_gcd(_ptr(a), a.size - 1, _ptr(b), b.size - 1, _ptr(g), g.size, t.r1, p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return g[: t.i1.value + 1]


def xgcd(a, b, p: int) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
    """(g, s, t): g the monic gcd of a and b, g = s*a + t*b, modulo the prime p."""
    p = modulus(p)
    a, b = as_array(a, p, 1, "a"), as_array(b, p, 1, "b")
    g, s, u = _out(max(a.size, b.size)), _out(b.size + 1), _out(a.size + 1)
    t = _tls
    rc = _lib.dz_xgcd(_ptr(a), a.size - 1, _ptr(b), b.size - 1, _ptr(g), g.size, t.r1,
                      _ptr(s), s.size, t.r2, _ptr(u), u.size, t.r3, p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return g[: t.i1.value + 1], s[: t.i2.value + 1], u[: t.i3.value + 1]


def invmod(a, m, p: int) -> np.ndarray:
    """The inverse of a modulo m (deg m >= 1) over the prime p. NotInvertibleError (a
    ZeroDivisionError) when gcd(a, m) != 1."""
    p = modulus(p)
    a, m = as_array(a, p, 1, "a"), as_array(m, p, 1, "m")
    s = _out(m.size)
    t = _tls
    rc = _lib.dz_invmod(_ptr(a), a.size - 1, _ptr(m), m.size - 1, _ptr(s), s.size, t.r1, p,
                        t.eref)
    if rc:
        _lib.raise_error(rc)
    return s[: t.i1.value + 1]


def powmod(a, e: int, m, p: int) -> np.ndarray:
    """a^e modulo m and p, for an exponent 0 <= e < 2^63."""
    p = modulus(p)
    if not 0 <= int(e) < 1 << 63:
        raise ValueError(f"the exponent {e!r} is outside 0 <= e < 2^63")
    a, m = as_array(a, p, 1, "a"), as_array(m, p, 1, "m")
    r = _out(m.size)
    t = _tls
    rc = _lib.dz_powmod(_ptr(a), a.size - 1, int(e), _ptr(m), m.size - 1, _ptr(r), r.size, t.r1,
                        p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return r[: t.i1.value + 1]


def roots(f, p: int, seed: int = 0) -> np.ndarray:
    """The distinct roots of f != 0 in [0, p), increasing, for a prime p. The seed only
    drives the random splitting; the result does not depend on it."""
    p = modulus(p)
    f = as_array(f, p, 1, "f")
    r = _out(f.size)
    t = _tls
    rc = _lib.dz_roots(_ptr(f), f.size - 1, _ptr(r), r.size, t.r1, int(seed) % (1 << 64), p, t.eref)
    if rc:
        _lib.raise_error(rc)
    return r[: t.i1.value]


def factor(f, p: int, seed: int = 0) -> Tuple[int, List[Tuple[np.ndarray, int]]]:
    """(c, [(g, e), ...]): f = c * prod g^e with the g distinct, monic and irreducible, in the
    library's canonical order, for a prime p. UnsupportedError when the loaded library has no
    univariate factorisation."""
    p = modulus(p)
    if _lib.dz_factor is None:
        raise _lib.UnsupportedError("the loaded library has no univariate factorisation (dz_factor)")
    f = as_array(f, p, 1, "f")
    n = max(f.size, 1)
    F = _out(2 * n)
    D = np.empty(n, np.intc)
    E = np.empty(n, np.intc)
    c = np.zeros(1, np.int64)
    t = _tls
    rc = _lib.dz_factor(_ptr(f), f.size - 1, _ptr(c), _ptr(F), F.size, _ptr(D),
                        _ptr(E), n, t.r1, int(seed) % (1 << 64), p, t.eref)
    if rc:
        _lib.raise_error(rc)
    out, o = [], 0
    for k in range(t.i1.value):
        out.append((F[o:o + D[k] + 1].copy(), int(E[k])))
        o += D[k] + 1
    return int(c[0]), out
