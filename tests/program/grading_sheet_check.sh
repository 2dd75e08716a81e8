#!/usr/bin/env bash
# The grading sheet of a study of 1000 data sets as R and Python read it, with no
# options: R's read.csv and pandas (or, without pandas, the csv module) find a row per
# data set and the header's columns, numbers where numbers are, and the share of data
# sets in which an effect is significant at .05 (the share of a p column below .05) lies
# within 4.5 standard errors of the power that the first answer key states for it.
# Usage: grading_sheet_check.sh PROGRAM SETUP_FILE WORK_DIR [PYTHON]
set -uo pipefail
program=$1 design=$2 work=$3 python=${4:-python3}

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
"$program" "$design" -o s.TXT -s 1 -n 1000 -j 3 -q --summary || fail "vorn-batch: exit $?"
[[ -s s_GRADES.csv ]] || fail "no grading sheet: $(ls | head)"
columns=$(head -n 1 s_GRADES.csv | tr ',' '\n' | wc -l)

if command -v Rscript > /dev/null; then
    Rscript - "$columns" << 'R' || fail "R's read.csv"
columns <- as.integer(commandArgs(trailingOnly = TRUE)[1])
sheet <- read.csv("s_GRADES.csv")
stopifnot(nrow(sheet) == 1000, ncol(sheet) == columns)
stopifnot(identical(names(sheet), strsplit(readLines("s_GRADES.csv", n = 1), ",")[[1]]))
stopifnot(identical(sheet$replication, 1:1000), identical(sheet$seed, 1:1000))
stopifnot(all(vapply(sheet[-3], is.numeric, TRUE)), !anyNA(sheet))
key <- read.csv("s_0001_SUMMARY.csv")
power <- key[key$statistic == "power_05", ]
for (i in seq_len(nrow(power))) {
    column <- paste0(power$variable[i], "_", gsub(":", "x", power$variable2[i]), "_p")
    rate <- mean(sheet[[column]] < .05)
    se <- sqrt(power$expected[i] * (1 - power$expected[i]) / 1000)
    if (abs(rate - power$expected[i]) > 4.5 * se)
        stop(column, ": rejected in ", rate, " of the data sets, power ", power$expected[i])
}
R
fi

"$python" - "$columns" << 'PY' || fail "Python"
import csv
import sys

columns = int(sys.argv[1])
try:
    import pandas
except ImportError:
    pandas = None
if pandas is not None:
    sheet = pandas.read_csv("s_GRADES.csv")
    assert sheet.shape == (1000, columns), sheet.shape
    assert list(sheet["seed"]) == list(range(1, 1001))
    assert not sheet.isna().any().any()
    assert all(kind.kind in "if" for name, kind in sheet.dtypes.items() if name != "file")
else:
    with open("s_GRADES.csv", newline="") as f:
        rows = list(csv.reader(f))
    assert len(rows) == 1001 and all(len(row) == columns for row in rows), len(rows)
    for row in rows[1:]:
        [float(x) for i, x in enumerate(row) if i != 2]
    assert [int(row[1]) for row in rows[1:]] == list(range(1, 1001))
PY
