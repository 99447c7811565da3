"""The command line of the package: factor or find the roots of a polynomial modulo p.

    /usr/bin/python3 -m dizida2 factor  --p 101 "x^4 + 1"
    /usr/bin/python3 -m dizida2 factor  --p 101 "x^2*y + x*y^2 + x + y"
    /usr/bin/python3 -m dizida2 roots   --p 101 "x^3 - 1"

Polynomials are read with SymPy (in x, or in x and y) and printed in its syntax. Errors go
to standard error with exit status 2 (bad input) or 1 (other failures).
"""
from __future__ import annotations

import argparse
import sys

from . import factor, factor_bivar, from_sympy, roots, to_sympy


def _parse(text: str, p: int):
    import sympy

    x, y = sympy.symbols("x y")
    expr = sympy.sympify(text.replace("^", "**"), locals={"x": x, "y": y})
    gens = (x, y) if y in expr.free_symbols else (x,)
    return sympy.Poly(expr, *gens, modulus=p), gens


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(prog="python3 -m dizida2", description=__doc__.split("\n\n")[0])
    ap.add_argument("job", choices=["factor", "roots"])
    ap.add_argument("poly", help='a polynomial in x (or in x and y), e.g. "x^2*y + 1"')
    ap.add_argument("--p", type=int, required=True, help="the prime modulus")
    ap.add_argument("--seed", type=int, default=0, help="seed of the random choices (results do not depend on it)")
    args = ap.parse_args(argv)
    try:
        poly, gens = _parse(args.poly, args.p)
        a, p = from_sympy(poly)
        if args.job == "roots":
            if len(gens) != 1:
                raise ValueError("roots needs a polynomial in x alone")
            print(", ".join(str(int(r)) for r in roots(a, p, args.seed)))
        elif len(gens) == 1:
            c, facs = factor(a, p, args.seed)
            print(c, *(f"({to_sympy(g, p, *gens).as_expr()})^{e}" for g, e in facs), sep=" * ")
        else:
            u, facs = factor_bivar(a, p, args.seed)
            print(u, *(f"({to_sympy(g, p, *gens).as_expr()})^{e}" for g, e in facs), sep=" * ")
    except ImportError as exc:
        print(f"dizida2: {exc}", file=sys.stderr)
        return 1
    except (ValueError, ZeroDivisionError, SyntaxError, TypeError) as exc:
        print(f"dizida2: {exc}", file=sys.stderr)
        return 2
    except Exception as exc:  # MemoryError and the library's other errors
        print(f"dizida2: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
