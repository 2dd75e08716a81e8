#!/usr/bin/env python3
"""Writes bench/full_capacity.TXT, the setup file of the largest design the program
holds, the one bench/full_design.h builds in memory: 3 factors with 8 x 4 x 2 levels
(64 cells: 56 of 47 cases and 8 of 46, 3000 in all), 36 variables with means 50 + v,
SD 10, reliabilities 0.7 + 0.008 v, 2 decimals, limits 25 and 100 (full_design.h has 85, which the
variable editor refuses above a mean of 85), correlations
0.6^|r - c| (written with 4 decimals, as every setup file holds them), cell means
50 + v + (a - b + c) for levels a, b, c, and seed 12345."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
V = 36


def number(x):
    """General number text for the few values used here."""
    text = f"{x:.6f}".rstrip("0").rstrip(".")
    return text if text != "-0" else "0"


lines = ["VORN Input File", "===================Title for Output", "Full capacity",
         "===================Number of Factors", "3",
         "===================Number of Variables", str(V)]
for v in range(1, V + 1):
    lines += [f"====================VAR {v}", number(50 + v), "10", number(0.7 + 0.008 * v), "2", "25", "100"]
lines.append("====================CORRELATIONS")
for r in range(1, V + 1):
    lines.append("".join(f"{0.6 ** abs(r - c):8.4f}" for c in range(1, V + 1)))
lines += ["===================Number of Levels 1", "8", "===================Number of Levels 2", "4",
          "===================Number of Levels 3", "2", "===================Total Rows", "65",
          "===================Total Columns", str(3 + V + 1)]
cell = 0
for a in range(1, 9):
    for b in range(1, 5):
        for c in range(1, 3):
            cell += 1
            lines += [f"====================CELL {cell}", str(b), str(c), "47" if cell <= 56 else "46"]
            lines += [number(50 + v + (a - b + c)) for v in range(1, V + 1)]
lines += ["===================Seed", "12345"]
with open(os.path.join(HERE, "full_capacity.TXT"), "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n")
