"""Batches of liftings through executors: serially, a process pool, and a local Dask
cluster of two worker processes (bounded and always shut down; skipped without
distributed)."""
import concurrent.futures

import numpy as np
import pytest

import dizida2
from helpers import random_problem, rng


def problems(count):
    r = rng(21)
    out = []
    for k in range(count):
        a, ims, alpha, _ = random_problem(r, 2 + k % 3, 3, 2, 1000003, k % 2 == 0)
        out.append((a, ims, alpha, 1000003))
    return out


def same(results, expected):
    return all(len(r) == len(e) and all(np.array_equal(u, v) for u, v in zip(r, e))
               for r, e in zip(results, expected))


def test_serial_and_process_pool_give_the_same_factors():
    probs = problems(6)
    serial = dizida2.map_lift(probs)
    assert same(serial, [dizida2.lift(*pr) for pr in probs])
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as ex:
        assert same(dizida2.map_lift(probs, ex), serial)


def test_errors_come_back_from_the_workers():
    a, ims, alpha, p = problems(1)[0]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as ex:
        with pytest.raises(dizida2.NotCoprimeError):
            # A^2 with every image twice: the images share factors.
            dizida2.map_lift([(dizida2.mul_bivar(a, a, p), ims + ims, alpha, p)], ex)

def test_local_dask_cluster():
    distributed = pytest.importorskip("distributed")
    probs = problems(6)
    serial = dizida2.map_lift(probs)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster, timeout=30) as client:
        assert same(dizida2.map_lift(probs, client), serial)
        assert same(dizida2.map_lift(probs, client.get_executor()), serial)


def test_threads_at_once_give_the_serial_results():
    probs = problems(4) * 3
    serial = dizida2.map_lift(probs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as ex:
        assert same(dizida2.map_lift(probs, ex), serial)
        ps = [1000003, 2147483647, 4611686018427387847] * 20
        assert list(ex.map(lambda p: tuple(dizida2.roots([2, 3, 1], p)), ps)) == [(p - 2, p - 1) for p in ps]
