#!/usr/bin/env bash
# One fresh process that makes the full-capacity data set (bench/full_capacity.TXT:
# 64 cells, 3000 cases, 36 correlated variables) with vorn-batch, with Python and
# numpy (bench/compare/full_capacity_numpy.py) and with R (bench/compare/full_capacity_r.R),
# interleaved (vorn, numpy, R, vorn, ...) for N rounds. Prints the median wall and CPU
# (user + system) time of each and the ratios, the load before and after, and, when
# the benchmark is built, the in-process run (BM_FullRun) beside the whole process.
#
#   bench/compare_numpy_r.sh [ROUNDS]        default 20; build first (./test or cmake)
#   VORN_BATCH=path/to/vorn-batch  VORN_RUN_BENCH=path/to/vorn_run_bench  to choose builds
#
# Installs what is missing, as ./test does (numpy and R among it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
rounds="${1:-20}"
vorn="${VORN_BATCH:-$root/build/bin/vorn-batch}"
run_bench="${VORN_RUN_BENCH:-$root/build/bin/vorn_run_bench}"
setup="$here/full_capacity.TXT"
python=/usr/bin/python3

source "$root/scripts/deps.sh"
vorn_install_deps
[[ -x "$vorn" ]] || { echo "No $vorn: build first (cmake --build build --target vorn-batch)" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

source "$here/timing.sh"

echo "load before: $(uptime | sed 's/.*load average: //')  ($(nproc) processors)"
for ((i = 1; i <= rounds; i++)); do
    timed "$out/vorn.log" "$vorn" -q "$setup" -o "$out/vorn.TXT"
    timed "$out/numpy.log" "$python" "$here/compare/full_capacity_numpy.py" "$setup" "$out/numpy.csv"
    timed "$out/r.log" Rscript "$here/compare/full_capacity_r.R" "$setup" "$out/r.csv"
done
echo "load after:  $(uptime | sed 's/.*load average: //')"

# Every program wrote the same shape: a header and 3000 lines of 39 fields.
for f in "$out/vorn.TXT" "$out/numpy.csv" "$out/r.csv"; do
    shape="$(awk -F, '{ n[NF]++ } END { for (k in n) printf "%d lines of %d fields ", n[k], k }' "$f")"
    [[ "$shape" == "3001 lines of 39 fields " ]] || { echo "unexpected shape of $f: $shape" >&2; exit 1; }
done

vw=$(median "$out/vorn.log" 1); vc=$(median "$out/vorn.log" 2)
nw=$(median "$out/numpy.log" 1); nc=$(median "$out/numpy.log" 2)
rw=$(median "$out/r.log" 1); rc=$(median "$out/r.log" 2)
printf '%-10s %12s %12s\n' "median of $rounds" "wall ms" "CPU ms"
printf '%-10s %12s %12s\n' vorn-batch "$vw" "$vc" numpy "$nw" "$nc" R "$rw" "$rc"
awk -v vw="$vw" -v vc="$vc" -v nw="$nw" -v nc="$nc" -v rw="$rw" -v rc="$rc" 'BEGIN {
    printf "numpy / vorn: %.1fx wall, %.1fx CPU (target: at least 10x wall)\n", nw / vw, nc / vc
    printf "R / vorn:     %.1fx wall, %.1fx CPU (target: at least 25x wall)\n", rw / vw, rc / vc
}'

if [[ -x "$run_bench" ]]; then
    line="$("$run_bench" --benchmark_filter='BM_FullRun/summary:0' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep median)"
    iw="$(awk '{ print $2 }' <<<"$line")"
    ic="$(awk '{ print $4 }' <<<"$line")"
    echo "in-process run (BM_FullRun, median of 5): $iw ms wall, $ic ms CPU (target: at most 8 ms wall)"
    awk -v vw="$vw" -v iw="$iw" 'BEGIN { printf "whole process / in-process run: %.2fx wall (target: at most 1.5x)\n", vw / iw }'
fi
