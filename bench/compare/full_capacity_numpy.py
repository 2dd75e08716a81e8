#!/usr/bin/env python3
"""The job vorn-batch does for one data set, done with numpy: read a VORN setup file,
draw multivariate normal true scores with the design's correlations (Cholesky),
scale them, add the cell means and independent errors for the reliabilities, censor
at the limits, round to each variable's decimals and write the data file as CSV
(header factor1..,score1..; CR LF line ends).

    full_capacity_numpy.py SETUP_FILE DATA_FILE"""
import sys

import numpy as np


def read_setup(path):
    with open(path, encoding="latin-1", newline="") as f:
        lines = [line.rstrip("\r") for line in f.read().split("\n")]
    at = {line: i for i, line in enumerate(lines) if line.startswith("====")}
    factors = int(lines[at["===================Number of Factors"] + 1])
    nv = int(lines[at["===================Number of Variables"] + 1])
    params = []
    for v in range(1, nv + 1):
        block = lines[at[f"====================VAR {v}"] + 1:][:6]
        mean, sd, rel, dec = float(block[0]), float(block[1]), float(block[2]), int(block[3])
        low = float(block[4]) if block[4].strip() else -np.inf
        high = float(block[5]) if block[5].strip() else np.inf
        params.append((mean, sd, rel, dec, low, high))
    first = at["====================CORRELATIONS"] + 1
    corr = np.array([[float(x) for x in lines[first + r].split()] for r in range(nv)])
    levels = [int(lines[at[f"===================Number of Levels {k}"] + 1] or 1) for k in (1, 2, 3)][:factors]
    rows = int(lines[at["===================Total Rows"] + 1])
    cells = []
    inner = int(np.prod(levels[1:])) if factors > 1 else 1
    for c in range(1, rows):
        block = lines[at[f"====================CELL {c}"] + 1:][:factors + nv]
        level_values = [(c - 1) // inner + 1] + [int(float(x)) for x in block[:factors - 1]]
        size = int(float(block[factors - 1]))
        means = [float(x) for x in block[factors:]]
        cells.append((level_values, size, means))
    seed = int(float(lines[at["===================Seed"] + 1]))
    return factors, params, corr, cells, seed


def main(setup, out_path):
    factors, params, corr, cells, seed = read_setup(setup)
    nv = len(params)
    sd = np.array([p[1] for p in params])
    rel = np.array([p[2] for p in params])
    observed = sd / np.sqrt(rel)
    true_sd = np.sqrt(observed ** 2 * rel)
    error_sd = np.sqrt((1 - rel) * observed ** 2)
    low = np.array([p[4] for p in params])
    high = np.array([p[5] for p in params])

    sizes = np.array([max(size, 0) for _, size, _ in cells])
    n = int(sizes.sum())
    levels = np.repeat(np.array([lv for lv, _, _ in cells], dtype=np.int64), sizes, axis=0)
    means = np.repeat(np.array([m for _, _, m in cells]), sizes, axis=0)

    rng = np.random.default_rng(seed)
    factor = np.linalg.cholesky(corr)
    true_part = rng.standard_normal((n, nv)) @ factor.T
    scores = true_part * true_sd + means + rng.standard_normal((n, nv)) * error_sd
    scores = np.minimum(np.maximum(scores, low), high)

    header = ",".join([f"factor{k}" for k in range(1, factors + 1)] + [f"score{v}" for v in range(1, nv + 1)])
    formats = ["%d"] * factors + [f"%.{p[3]}f" for p in params]
    table = np.empty((n, factors + nv), dtype=object)
    table[:, :factors] = levels
    table[:, factors:] = scores
    np.savetxt(out_path, table, fmt=formats, delimiter=",", newline="\r\n", header=header, comments="")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
