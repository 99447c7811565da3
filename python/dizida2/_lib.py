"""Loading of the shared library, the ctypes prototypes of the dz_ routines, and the
mapping of their error codes to Python exceptions.

The library is looked up in this order: the file named by the environment variable
``DIZIDA2_LIBRARY``; the path recorded in ``_libpath.py`` when the package was built or
installed (relative paths are taken from this package's directory); the system search
(``ctypes.util.find_library("dizida2")``).
"""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading

__all__ = ["lib", "check", "DizidaError", "NotCoprimeError", "NotInvertibleError", "NoLiftError",
           "UnsupportedError"]


class DizidaError(Exception):
    """Base class of the errors that the library reports (besides ValueError & co.)."""


class NotCoprimeError(DizidaError, ValueError):
    """Lifting images that share a factor."""


class NotInvertibleError(DizidaError, ZeroDivisionError):
    """No inverse modulo M: gcd(A, M) is not 1."""


class NoLiftError(DizidaError, ValueError):
    """The images do not lift to a factorisation of A."""


class UnsupportedError(DizidaError, NotImplementedError):
    """A case that the loaded library does not handle."""


class _Error(ctypes.Structure):
    _fields_ = [("code", ctypes.c_int), ("message", ctypes.c_char * 200)]


_EXCEPTIONS = {1: ValueError, 2: ZeroDivisionError, 3: MemoryError, 4: NotCoprimeError,
               5: NotInvertibleError, 6: NoLiftError, 7: UnsupportedError}


def _find() -> str:
    env = os.environ.get("DIZIDA2_LIBRARY")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        from ._libpath import LIBRARY  # written by the build and by the installation
        path = LIBRARY if os.path.isabs(LIBRARY) else os.path.normpath(os.path.join(here, LIBRARY))
        if os.path.exists(path):
            return path
    except ImportError:
        pass
    found = ctypes.util.find_library("dizida2")
    if found:
        return found
    raise ImportError("dizida2: the shared library libdizida2 was not found; set DIZIDA2_LIBRARY "
                      "to its path or install the library")


lib = ctypes.CDLL(_find())

_P = ctypes.c_void_p
_I = ctypes.c_int
_L = ctypes.c_int64
_IP = ctypes.POINTER(ctypes.c_int)
_E = ctypes.POINTER(_Error)


def _proto(name, *args):
    f = getattr(lib, name)
    f.argtypes = list(args)
    f.restype = ctypes.c_int
    return f


dz_mul = _proto("dz_mul", _P, _I, _P, _I, _P, _L, _IP, _L, _E)
dz_divrem = _proto("dz_divrem", _P, _I, _P, _I, _P, _L, _IP, _P, _L, _IP, _L, _E)
dz_gcd = _proto("dz_gcd", _P, _I, _P, _I, _P, _L, _IP, _L, _E)
dz_xgcd = _proto("dz_xgcd", _P, _I, _P, _I, _P, _L, _IP, _P, _L, _IP, _P, _L, _IP, _L, _E)
dz_invmod = _proto("dz_invmod", _P, _I, _P, _I, _P, _L, _IP, _L, _E)
dz_powmod = _proto("dz_powmod", _P, _I, _L, _P, _I, _P, _L, _IP, _L, _E)
dz_roots = _proto("dz_roots", _P, _I, _P, _L, _IP, ctypes.c_uint64, _L, _E)
dz_mul_bivar = _proto("dz_mul_bivar", _P, _I, _I, _P, _I, _I, _P, _L, _IP, _IP, _L, _E)
dz_lift = _proto("dz_lift", _P, _I, _I, _P, _P, _I, _L, _I, _P, _L, _P, _P, _L, _E)
dz_is_prime = _proto("dz_is_prime", _L)
lib.dz_strerror.argtypes = [ctypes.c_int]
lib.dz_strerror.restype = ctypes.c_char_p

# The factorisations, when the loaded library has them.
dz_factor = dz_factor_bivar = None
if hasattr(lib, "dz_factor"):
    dz_factor = _proto("dz_factor", _P, _I, _P, _P, _L, _P, _P, _L, _IP, ctypes.c_uint64, _L, _E)
if hasattr(lib, "dz_factor_bivar"):
    dz_factor_bivar = _proto("dz_factor_bivar", _P, _I, _I, _P, _P, _L, _P, _P, _P, _L, _IP, ctypes.c_uint64,
                             _L, _E)


class _PerThread(threading.local):
    """One error record and one int-out cell per thread, made once."""

    def __init__(self):
        self.err = _Error()
        self.eref = ctypes.byref(self.err)
        self.i1 = ctypes.c_int()
        self.r1 = ctypes.byref(self.i1)
        self.i2 = ctypes.c_int()
        self.r2 = ctypes.byref(self.i2)
        self.i3 = ctypes.c_int()
        self.r3 = ctypes.byref(self.i3)


tls = _PerThread()


def raise_error(rc: int) -> None:
    """Raises the exception of the code rc with the message of this thread's record."""
    message = tls.err.message.decode("utf-8", "replace") or lib.dz_strerror(rc).decode()
    raise _EXCEPTIONS.get(rc, DizidaError)(message)
