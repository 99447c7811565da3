"""Every error path of the package raises its exception and leaves the process running
(and silent)."""
import os
import subprocess
import sys

import numpy as np
import pytest

import dizida2
from helpers import random_problem, rng

A3 = np.array([[0, 0, 2, 1], [0, 4, 2, 0], [2, 1, 0, 0]], np.int64)  # (x + y)^2 (x + 2)

CASES = [
    ("p below 2", lambda: dizida2.mul([1], [1], 1), ValueError),
    ("p too large", lambda: dizida2.mul([1], [1], 1 << 63), ValueError),
    ("p not an integer", lambda: dizida2.mul([1], [1], 7.5), ValueError),
    ("p not prime", lambda: dizida2.gcd([1, 1], [1], 91), ValueError),
    ("float coefficients", lambda: dizida2.mul([1.5], [1], 7), ValueError),
    ("text coefficients", lambda: dizida2.mul(["a"], [1], 7), ValueError),
    ("a 2-D univariate", lambda: dizida2.mul([[1]], [1], 7), ValueError),
    ("division by zero", lambda: dizida2.divrem([1, 1], [0, 0], 7), ZeroDivisionError),
    ("non-unit leading coefficient", lambda: dizida2.divrem([1, 1], [1, 3], 9), ZeroDivisionError),
    ("powmod by zero", lambda: dizida2.powmod([1, 1], 3, [], 7), ZeroDivisionError),
    ("negative exponent", lambda: dizida2.powmod([1, 1], -1, [1, 1], 7), ValueError),
    ("not invertible", lambda: dizida2.invmod([1, 1], [0, 1, 1], 7), dizida2.NotInvertibleError),
    ("not invertible is a ZeroDivisionError", lambda: dizida2.invmod([0, 1], [0, 1], 7), ZeroDivisionError),
    ("roots of zero", lambda: dizida2.roots([0], 7), ValueError),
    ("unknown algorithm", lambda: dizida2.lift(A3, [[1, 1], [2, 1]], 1, 101, "fast"), ValueError),
    ("images not coprime", lambda: dizida2.lift(A3, [[1, 1], [1, 1], [2, 1]], 1, 101), dizida2.NotCoprimeError),
    ("images not fitting", lambda: dizida2.lift(A3, [[1, 1], [1, 1], [3, 1]], 1, 101), ValueError),
    ("unequal degrees, cubic", lambda: dizida2.lift(np.array([[0, 1, 0, 1], [1, 2, 1, 0], [2, 0, 0, 0]]),
                                                    [[1, 1], [3, 0, 1]], 1, 101, "cubic"), ValueError),
    ("bivariate factorisation, p too small", lambda: dizida2.factor_bivar(
        np.array([[1, 0, 0], [0, 0, 1], [0, 1, 1]]), 2), dizida2.UnsupportedError),
    ("zero A", lambda: dizida2.lift(np.zeros((0, 0), np.int64), [[1, 1]], 1, 101), ValueError),
    ("no images", lambda: dizida2.lift(A3, [], 1, 101), ValueError),
]


@pytest.mark.parametrize("name,call,exc", CASES, ids=[c[0] for c in CASES])
def test_error_paths_raise(name, call, exc, capfd):
    with pytest.raises(exc):
        call()
    out, _ = capfd.readouterr()
    assert out == ""


def test_not_a_factorisation_is_no_lift(capfd):
    p = 1000003
    a, ims, alpha, _ = random_problem(rng(2), 3, 3, 2, p, True)
    a = a.copy()
    a[0, 0] = (a[0, 0] - 5 * alpha) % p  # adds 5*(y - alpha): a(x, alpha) stays
    a[1, 0] = (a[1, 0] + 5) % p
    with pytest.raises(dizida2.NoLiftError):
        dizida2.lift(a, ims, alpha, p, "quartic")
    assert capfd.readouterr()[0] == ""


def test_exhausted_memory_is_memory_error():
    # The layer's own copy in gcd and the scratch of the core's product run out; the inputs and
    # outputs are allocated before the address space is capped, and the routines are called
    # through the package's prototypes so that only the library allocates.
    code = r"""
import resource, numpy as np, dizida2
from dizida2 import _lib
d = 1 << 22
a = np.full(d + 1, 3, np.int64); b = np.full(d + 1, 5, np.int64); c = np.empty(2 * d + 1, np.int64)
t = _lib.tls
pages = int(open('/proc/self/statm').read().split()[0])
cap = pages * resource.getpagesize() + (8 << 20)
resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
calls = (('gcd', lambda: _lib.dz_gcd(a.ctypes.data, d, b.ctypes.data, d, c.ctypes.data, c.size, t.r1, 7, t.eref)),
         ('mul', lambda: _lib.dz_mul(a.ctypes.data, d, b.ctypes.data, d, c.ctypes.data, c.size, t.r1, 7, t.eref)))
for name, call in calls:
    try:
        _lib.raise_error(call())
    except MemoryError as e:
        print(name, e, end='; ')
"""
    env = dict(os.environ)
    res = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=60)
    assert res.returncode == 0, res.stderr
    assert res.stdout == "gcd out of memory; mul out of memory; "
