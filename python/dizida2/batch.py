"""Many liftings or factorisations at once through any concurrent.futures executor.

The library keeps nothing between calls, so a task needs nothing but its arguments and this
package on the worker: a ProcessPoolExecutor spreads the tasks over the cores of one
machine, a Dask distributed client (``client.get_executor()``, or the client itself) over
the machines of a cluster. Without an executor the tasks run one after another here.
"""
from __future__ import annotations

import concurrent.futures
from typing import Any, Iterable, List, Optional, Sequence, Tuple

from . import bivar, poly

__all__ = ["map_lift", "map_factor"]


def _lift_task(problem: Tuple) -> List:
    a, images, alpha, p = problem[:4]
    algorithm = problem[4] if len(problem) > 4 else "auto"
    return bivar.lift(a, images, alpha, p, algorithm)


def _factor_task(job: Tuple) -> Any:
    f, p = job[:2]
    seed = job[2] if len(job) > 2 else 0
    if getattr(f, "ndim", None) == 2:
        return bivar.factor_bivar(f, p, seed)
    return poly.factor(f, p, seed)


def _executor(executor):
    # A Dask client is not a concurrent.futures.Executor; its get_executor() is one.
    if executor is not None and not isinstance(executor, concurrent.futures.Executor) \
            and hasattr(executor, "get_executor"):
        return executor.get_executor()
    return executor


def _run(fn, jobs: Iterable, executor) -> List:
    ex = _executor(executor)
    if ex is None:
        return [fn(j) for j in jobs]
    return list(ex.map(fn, list(jobs)))


def map_lift(problems: Iterable[Sequence], executor: Optional[Any] = None) -> List[List]:
    """Runs lift(a, images, alpha, p[, algorithm]) for every tuple of problems, through the
    executor (any concurrent.futures.Executor or a Dask client), and returns the lists of
    factors in the order of the problems. The first failing problem raises its exception."""
    return _run(_lift_task, problems, executor)


def map_factor(jobs: Iterable[Sequence], executor: Optional[Any] = None) -> List:
    """Runs factor(f, p[, seed]) (factor_bivar for 2-D arrays f) for every tuple of jobs,
    through the executor, and returns the results in order."""
    return _run(_factor_task, jobs, executor)
