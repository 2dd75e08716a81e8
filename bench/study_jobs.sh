#!/usr/bin/env bash
# A study of the full-capacity design (bench/full_capacity.TXT) as vorn-batch --data-only
# makes it, with -j 1 and with -j 2, interleaved for N rounds: median wall and CPU
# (user + system) time of each and the speed-up of -j 2. The files of both must be the
# same bytes.
#
#   bench/study_jobs.sh [COUNT [ROUNDS]]     default 1000 data sets, 3 rounds
#   VORN_BATCH=path/to/vorn-batch            to choose a build
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
count="${1:-1000}"
rounds="${2:-3}"
vorn="${VORN_BATCH:-$root/build/bin/vorn-batch}"
[[ -x "$vorn" ]] || { echo "No $vorn: build first (cmake --build build --target vorn-batch)" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

source "$here/timing.sh"

echo "load before: $(uptime | sed 's/.*load average: //')  ($(nproc) processors)"
for ((i = 1; i <= rounds; i++)); do
    for jobs in 1 2; do
        rm -rf "$out/j$jobs"
        timed "$out/j$jobs.log" "$vorn" -q --data-only -n "$count" -s 1 -j "$jobs" "$here/full_capacity.TXT" \
            -o "$out/j$jobs/set.TXT"
    done
done
echo "load after:  $(uptime | sed 's/.*load average: //')"
diff -r -q "$out/j1" "$out/j2" >/dev/null || { echo "-j 1 and -j 2 wrote different files" >&2; exit 1; }

w1=$(median "$out/j1.log" 1); c1=$(median "$out/j1.log" 2)
w2=$(median "$out/j2.log" 1); c2=$(median "$out/j2.log" 2)
printf '%-22s %12s %12s\n' "$count data sets, median of $rounds" "wall ms" "CPU ms"
printf '%-22s %12s %12s\n' "-j 1" "$w1" "$c1" "-j 2" "$w2" "$c2"
awk -v a="$w1" -v b="$w2" 'BEGIN { printf "-j 2 speed-up: %.2fx wall (target: at least 1.8x)\n", a / b }'
