"""Designs shared by the tests and bench/python_bench.py."""

import numpy as np

import vorn


def full_capacity(**changes):
    """The largest design VORN holds: 3 factors with 8 x 4 x 2 levels, 36 variables with
    limits and reliabilities below 1, 3000 cases, correlations 0.6^|i - j|. Every number
    has few enough digits for the setup file to hold it exactly."""
    variables = {
        "mean": [40.0 + v for v in range(1, 37)],
        "sd": [10.0] * 36,
        "reliability": [round(0.7 + 0.008 * v, 3) for v in range(1, 37)],
        "decimals": [2] * 36,
        "min": [25.0] * 36,
        "max": [85.0] * 36,
    }
    correlations = np.array([[round(0.6 ** abs(i - j), 4) for j in range(36)] for i in range(36)])
    cells = []
    for a in range(1, 9):
        for b in range(1, 5):
            for c in range(1, 3):
                n = 47 if len(cells) < 56 else 46
                cells.append({"levels": (a, b, c), "n": n, "means": [40.0 + v + a - b + c for v in range(1, 37)]})
    arguments = dict(variables=variables, correlations=correlations, cells=cells, title="Full capacity",
                     seed=12345)
    arguments.update(changes)
    return vorn.design(**arguments)
