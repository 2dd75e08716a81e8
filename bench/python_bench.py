#!/usr/bin/env python3
"""Times vorn.generate on the full-capacity design (3000 cases, 36 variables, 64 cells)
and, for comparison, the same job in plain numpy: correlated normal scores per cell,
error added for the reliabilities, censored at the limits and rounded to 2 decimals.
Prints the median wall-clock time of each and, since a shared machine stretches wall
time, the median processor time of this process; then a study of 200 replications made
one at a time and on every processor. Run after a build with -DVORN_PYTHON=ON:

    PYTHONPATH=build/python python3 bench/python_bench.py [repetitions]
"""

import os
import pathlib
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))

import vorn  # noqa: E402
from designs import full_capacity  # noqa: E402


def medians(job, repetitions):
    """Median wall-clock and processor milliseconds of `job`, as text."""
    job()  # warm up: first touches of the design's tables and of numpy
    wall = []
    processor = []
    for _ in range(repetitions):
        start, start_processor = time.perf_counter(), time.process_time()
        job()
        wall.append(time.perf_counter() - start)
        processor.append(time.process_time() - start_processor)
    return f"{1000 * statistics.median(wall):7.2f} ms (processor {1000 * statistics.median(processor):6.2f} ms)"


def scales(design):
    """The true-score and error SDs and the limits of the design's variables."""
    variables = design.variables
    true_sd = np.array([v["sd"] for v in variables])
    reliability = np.array([v["reliability"] for v in variables])
    error_sd = true_sd * np.sqrt(1 / reliability - 1)
    return true_sd, error_sd, np.array([v["min"] for v in variables]), np.array([v["max"] for v in variables])


def numpy_job(design):
    """What a numpy user writes for the same design."""
    true_sd, error_sd, low, high = scales(design)
    covariance = design.correlations * np.outer(true_sd, true_sd)
    cells = design.cells
    generator = np.random.default_rng(1)

    def job():
        parts = []
        for cell in cells:
            scores = generator.multivariate_normal(cell["means"], covariance, size=cell["n"])
            scores += generator.standard_normal(scores.shape) * error_sd
            parts.append(np.round(np.clip(scores, low, high), 2))
        return np.concatenate(parts)

    return job


def numpy_cholesky_job(design):
    """The same job the quickest way numpy offers: one Cholesky factor, every case's
    deviates in one draw, as bench/compare/full_capacity_numpy.py does it."""
    true_sd, error_sd, low, high = scales(design)
    factor = np.linalg.cholesky(design.correlations)
    sizes = [cell["n"] for cell in design.cells]
    means = np.repeat(np.array([cell["means"] for cell in design.cells]), sizes, axis=0)
    generator = np.random.default_rng(1)

    def job():
        n, nv = means.shape
        scores = (generator.standard_normal((n, nv)) @ factor.T) * true_sd + means
        scores += generator.standard_normal((n, nv)) * error_sd
        return np.round(np.clip(scores, low, high), 2)

    return job


def interleaved(jobs, rounds, peer):
    """Runs every job of `jobs` (name: callable) once a round, in an order rotated each
    round, and prints each one's median milliseconds and the median over rounds of the
    peer's time divided by its own, so that the machine's changing load falls on all."""
    names = list(jobs)
    for name in names:
        jobs[name]()  # warm up
    times = {name: [] for name in names}
    for r in range(rounds):
        for k in range(len(names)):
            name = names[(r + k) % len(names)]
            start = time.perf_counter()
            jobs[name]()
            times[name].append(time.perf_counter() - start)
    for name in names:
        ratio = statistics.median(p / t for p, t in zip(times[peer], times[name]))
        quartiles = statistics.quantiles(times[name], n=4)
        print(f"  {name:<40} {1000 * statistics.median(times[name]):7.2f} ms "
              f"[{1000 * quartiles[0]:.2f}, {1000 * quartiles[2]:.2f}]  {peer} / it: {ratio:5.2f}")


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    design = full_capacity()
    print(f"full-capacity design: {design.total_cases} cases, {len(design.names)} variables, "
          f"{len(design.cells)} cells; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    # One data set, the peer as a numpy user writes it quickest, interleaved rounds.
    one = {"vorn.generate, numpy records": lambda: vorn.generate(design, 7, as_frame=False)}
    try:
        import pandas  # noqa: F401
        one["vorn.generate, pandas DataFrame"] = lambda: vorn.generate(design, 7)
    except ImportError:
        print("pandas not importable: no DataFrame timing")
    one["numpy Cholesky"] = numpy_cholesky_job(design)
    print(f"one data set, {repetitions} interleaved rounds (median [quartiles]):")
    interleaved(one, repetitions, "numpy Cholesky")
    print(f"load average after: {os.getloadavg()[0]:.1f}; medians of {repetitions} one job after another:")
    print(f"vorn.generate, numpy structured array: {medians(lambda: vorn.generate(design, 7, as_frame=False), repetitions)}")
    try:
        import pandas  # noqa: F401
        print(f"vorn.generate, pandas DataFrame:       {medians(lambda: vorn.generate(design, 7), repetitions)}")
    except ImportError:
        print("pandas not importable: no DataFrame timing")
    print(f"numpy multivariate_normal, same job:   {medians(numpy_job(design), repetitions)}")
    print(f"numpy Cholesky of all cases, same job: {medians(numpy_cholesky_job(design), repetitions)}")
    # A study: 200 replications, one data set at a time and one per processor at once.
    for jobs in (1, None):
        study = medians(lambda: vorn.generate(design, 7, replications=200, jobs=jobs, as_frame=False), 3)
        print(f"200 replications, jobs={jobs}:{' ' * (14 - len(str(jobs)))}{study}")


if __name__ == "__main__":
    main()
