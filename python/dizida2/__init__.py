"""dizida2: arithmetic on polynomials modulo a word-size prime p (2 <= p < 2^63), from
Python, over the safe C layer (dz_ routines) of the shared library.

Univariate polynomials are numpy int64 arrays of coefficients, low to high; bivariate
polynomials are 2-D arrays indexed [degree in y, degree in x]. Errors are exceptions
(ValueError for bad input, ZeroDivisionError, MemoryError and the subclasses below); the
library never ends the process and prints nothing. Every function is reentrant: threads
and processes may call them at once.
"""
from ._lib import (DizidaError, NoLiftError, NotCoprimeError, NotInvertibleError,
                   UnsupportedError)
from .batch import map_factor, map_lift
from .bivar import ALGORITHMS, factor_bivar, lift, mul_bivar
from .poly import divrem, factor, gcd, invmod, mul, powmod, roots, xgcd
from .sympy_io import from_sympy, to_sympy
from . import _lib


def is_prime(p: int) -> bool:
    """Whether 0 <= p < 2^63 is prime (deterministic)."""
    if not 0 <= int(p) < 1 << 63:
        raise ValueError(f"{p!r} is outside 0 <= p < 2^63")
    return bool(_lib.dz_is_prime(int(p)))


__all__ = ["mul", "divrem", "gcd", "xgcd", "invmod", "powmod", "roots", "factor", "mul_bivar", "lift", "factor_bivar",
           "ALGORITHMS", "map_lift", "map_factor", "to_sympy", "from_sympy", "is_prime", "DizidaError",
           "NotCoprimeError", "NotInvertibleError", "NoLiftError", "UnsupportedError"]
__version__ = "0.1.0"
