#!/usr/bin/env python3
"""Writes the golden designs (setup files) into tests/program/golden/designs/.

Each design exercises part of the generator: limits and the ties they make,
reliabilities, 0 to 12 decimals, a correlation matrix that is not positive definite,
three factors, 36 variables, 3000 cases, exact samples, score shapes, names and a
within factor (the extension block). The expected files beside them were written once
by vorn-batch on x86-64 (scripts/make-golden.sh) and must come out byte for byte on
every machine."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "designs")


def design(name, title, levels, variables, corr, cells, seed, extensions=()):
    """variables: (mean, sd, reliability, decimals, min or '', max or '');
    cells: (levels of factors 2.., n, means...) in order, the last factor fastest;
    extensions: the settings of the extension block after the seed line, if any."""
    nf = len(levels)
    nv = len(variables)
    lines = ["VORN Input File", "===================Title for Output", title,
             "===================Number of Factors", str(nf),
             "===================Number of Variables", str(nv)]
    for i, v in enumerate(variables, 1):
        lines.append(f"====================VAR {i}")
        lines += [str(x) for x in v]
    lines.append("====================CORRELATIONS")
    for i in range(nv):
        row = ""
        for j in range(nv):
            field = f"{corr(i, j):8.4f}"
            if j > 0 and field[0] != " ":
                row += " "
            row += field
        lines.append(row)
    for f in range(3):
        lines.append(f"===================Number of Levels {f + 1}")
        lines.append(str(levels[f]) if f < nf else "")
    lines += ["===================Total Rows", str(len(cells) + 1),
              "===================Total Columns", str(nf + nv + 1)]
    for c, cell in enumerate(cells, 1):
        lines.append(f"====================CELL {c}")
        lines += [str(x) for x in cell]
    lines += ["===================Seed", str(seed)]
    if extensions:
        lines += ["[VORN extensions 1]"] + list(extensions)
    with open(os.path.join(HERE, name + ".TXT"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def identity_plus(r):
    return lambda i, j: 1.0 if i == j else r


def full_cells(levels, n, means):
    """Every combination of levels of factors 2.., the last factor fastest."""
    import itertools
    cells = []
    for combo in itertools.product(*[range(1, l + 1) for l in levels]):
        cells.append(list(combo[1:]) + [n] + list(means))
    return cells


os.makedirs(HERE, exist_ok=True)
design("g01_univariate", "One score, whole numbers, both limits", [1],
       [(100, 15, 0.9, 0, 70, 130)], identity_plus(0), [[200, 100]], 12345)
design("g02_two_groups", "Two groups, two correlated scores", [2],
       [(50, 10, 0.8, 2, "", ""), (3.5, 0.7, 0.6, 2, 1, 5)], identity_plus(0.5),
       [[150, 50, 3.5], [150, 55, 3.9]], 777)
design("g03_reliabilities", "Reliabilities from 0.1 to 1", [1],
       [(0, 1, 0.1, 4, "", ""), (0, 1, 0.5, 4, "", ""), (0, 1, 0.75, 4, "", ""), (0, 1, 1, 4, "", "")],
       identity_plus(0.3), [[500, 0, 0, 0, 0]], 1)
design("g04_censored", "Cell means beyond the limits: many ties", [1],
       [(10, 3, 0.9, 1, 8, ""), (10, 3, 0.9, 1, "", 12), (10, 3, 0.9, 1, 8, 12)],
       identity_plus(-0.2), [[400, 7, 13, 12.5]], 2024)
design("g05_ties", "Small spread at no decimals", [3],
       [(5, 0.3, 0.95, 0, "", ""), (-2, 0.6, 0.7, 0, -3, -1)], identity_plus(0.1),
       [[100, 5, -2], [100, 5.2, -1.8], [100, 4.9, -2.3]], 99)
design("g06_not_positive_definite", "Correlations no matrix can have", [1],
       [(0, 1, 1, 6, "", ""), (0, 1, 1, 6, "", ""), (0, 1, 1, 6, "", "")],
       lambda i, j: 1.0 if i == j else (0.9 if i + j != 2 else -0.9), [[300, 0, 0, 0]], 31337)
design("g07_three_factors", "2 x 2 x 2 with unequal cells", [2, 2, 2],
       [(20, 4, 0.8, 3, 0, 40), (100, 15, 0.9, 3, "", "")], identity_plus(0.4),
       [cell[:2] + [10 + 5 * k] + [20 + k, 100 + 2 * k] for k, cell in
        enumerate(full_cells([2, 2, 2], 0, []))], 4242)
design("g08_36_variables", "Thirty-six variables", [2],
       [(50 + v, 10, 0.7 + 0.008 * v, 5, "", "") for v in range(36)], identity_plus(0.3),
       [[60] + [50 + v for v in range(36)], [60] + [52 + v for v in range(36)]], 8)
design("g09_3000_cases", "All 3000 cases at 12 decimals", [4],
       [(0, 1, 0.9, 12, "", ""), (1000, 250, 0.85, 12, 0, ""), (-5, 2, 1, 12, "", "")],
       identity_plus(-0.3), [[750, 0, 1000, -5]] * 4, 3000)
design("g10_large_values", "Large means, 12 decimals", [1],
       [(1234567.5, 98765.25, 0.95, 12, "", ""), (0.001, 0.0005, 0.5, 12, 0, "")],
       identity_plus(0.05), [[250, 1234567.5, 0.001]], 65535)
design("g11_empty_cells", "2 x 3 with an empty cell and seven decimals", [2, 3],
       [(7, 2, 0.8, 7, "", ""), (30, 6, 0.6, 7, 10, 50)], identity_plus(0.6),
       [[1, 40, 7, 30], [2, 0, 7, 30], [3, 25, 8, 32], [1, 60, 6, 29], [2, 15, 7.5, 31], [3, 5, 9, 35]],
       -1)
design("g12_many_decimals", "Decimals 8 to 11, limits near the mean", [2],
       [(0.5, 0.1, 0.9, 8, 0.45, 0.55), (1e-3, 1e-4, 0.99, 11, "", ""), (300, 40, 0.75, 9, 250, "")],
       lambda i, j: [[1, 0.7, 0.2], [0.7, 1, -0.1], [0.2, -0.1, 1]][i][j],
       [[333, 0.5, 1e-3, 300], [334, 0.52, 1.1e-3, 310]], 2147483647)
design("g13_exact_samples", "Exact samples: 2 x 3, a correlation of 1, limits", [2, 3],
       [(50, 10, 0.8, 12, 30, 70), (3.5, 0.7, 1, 12, "", ""), (100, 15, 1, 12, "", ""), (0, 2, 0.6, 12, "", "")],
       lambda i, j: [[1, 0.4, 0.4, 0.2], [0.4, 1, 1, 0.3], [0.4, 1, 1, 0.3], [0.2, 0.3, 0.3, 1]][i][j],
       [[1, 5, 50, 3.5, 100, 0], [2, 12, 52, 3.6, 101, 0.5], [3, 30, 48, 3.4, 99, -0.5],
        [1, 8, 55, 3.9, 104, 1], [2, 20, 45, 3.1, 96, -1], [3, 40, 50, 3.5, 100, 0]],
       2718, ["exact samples = yes"])
design("g14_skewed", "2 x 2, one skewed score", [2, 2],
       [(50, 10, 0.8, 2, "", ""), (20, 5, 0.9, 2, "", "")], identity_plus(0.4),
       [cell[:1] + [100] + [50 + 3 * k, 20 + k] for k, cell in enumerate(full_cells([2, 2], 0, []))], 1978,
       ["variable 1 skewness = 1", "variable 1 kurtosis = 2.5"])
design("g15_items_as_written", "Two 5-point items correlating .5 as written", [1],
       [(3, 1, 1, 0, 1, 5), (3, 1, 1, 0, 1, 5)], identity_plus(0.5), [[400, 3, 3]], 1983,
       ["correlations = as written"])
design("g16_named_mixed", "Named groups by three named times", [2],
       [(20, 5, 0.85, 1, 0, 40), (22, 5, 0.85, 1, 0, 40), (23, 6, 0.8, 2, 0, "")],
       lambda i, j: [[1, 0.6, 0.4], [0.6, 1, 0.6], [0.4, 0.6, 1]][i][j],
       [[40, 20, 22, 23], [35, 20, 25, 28]], 2718,
       ["factor 1 name = group", "factor 1 level 1 label = control", "factor 1 level 2 label = treatment",
        "variable 1 name = anxiety_pre", "variable 2 name = anxiety_post", "variable 3 name = anxiety_follow",
        "within factor 1 name = time", "within factor 1 levels = 3", "within factor 1 level 1 label = pre",
        "within factor 1 level 2 label = post", "within factor 1 level 3 label = follow-up"])
design("g17_missing_values", "Missing values: MCAR, MAR RIGHT, MNAR TAIL", [2],
       [(50, 10, 0.8, 2, "", ""), (20, 5, 0.9, 1, "", ""), (100, 15, 0.9, 0, 80, "")], identity_plus(0.5),
       [[60, 50, 20, 100], [60, 56, 22, 110]], 1313,
       ["variable 1 missing = 0.15", "variable 1 missing mechanism = MCAR",
        "variable 2 missing = 0.1", "variable 2 cell 2 missing = 0.3", "variable 2 missing mechanism = MAR",
        "variable 2 missing driver = 1", "variable 2 missing type = RIGHT",
        "variable 3 missing = 0.25", "variable 3 missing mechanism = MNAR", "variable 3 missing type = TAIL"])
