"""The command line, python3 -m dizida2, run as a user would."""
import subprocess
import sys

import pytest

pytest.importorskip("sympy")


def run(*args):
    return subprocess.run([sys.executable, "-m", "dizida2", *args], capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("args,out", [
    (("roots", "--p", "101", "x^3 - 1"), "1\n"),
    (("roots", "--p", "7", "x^2 + 1"), "\n"),
    (("factor", "--p", "101", "x^2*y + x*y^2 + x + y"), "1 * (x + y)^1 * (x*y + 1)^1\n"),
    (("factor", "--p", "7", "3*(x + 1)^2*(x + 2)"), "3 * (x + 1)^2 * (x + 2)^1\n"),
])
def test_jobs(args, out):
    res = run(*args)
    assert res.returncode == 0, res.stderr
    assert res.stdout == out


@pytest.mark.parametrize("args", [("roots", "--p", "91", "x + 1"), ("factor", "--p", "7", "x +* 1"),
                                  ("roots", "--p", "7", "x*y")])
def test_bad_input_is_status_2(args):
    res = run(*args)
    assert res.returncode == 2 and res.stdout == "" and res.stderr.startswith("dizida2: ")
