#!/usr/bin/env bash
# A study of the full-capacity design (bench/full_capacity.TXT) as vorn-batch --data-only
# makes it, with -j 1 and with -j 2, interleaved for N rounds: median wall and CPU
# (user + system) time of each and the speed-up of -j 2. The files of both must be the
# same bytes.
#
# With "small" first: a study of the 2 x 3 example (examples/two_by_three.TXT, 120 cases),
# each data set with its three files, at -j 1 and -j 8, in one folder and with
# --sets-per-folder 1000, interleaved; and 10 data sets with the default -j against -j 1.
# The files of each layout must be the same bytes whatever -j.
#
#   bench/study_jobs.sh [COUNT [ROUNDS]]         default 1000 data sets, 3 rounds
#   bench/study_jobs.sh small [COUNT [ROUNDS]]   default 10000 data sets, 3 rounds
#   VORN_BATCH=path/to/vorn-batch                to choose a build
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
small=0
if [[ "${1:-}" == small ]]; then
    small=1
    shift
fi
count="${1:-$((small ? 10000 : 1000))}"
rounds="${2:-3}"
vorn="${VORN_BATCH:-$root/build/bin/vorn-batch}"
[[ -x "$vorn" ]] || { echo "No $vorn: build first (cmake --build build --target vorn-batch)" >&2; exit 1; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

source "$here/timing.sh"

if ((small)); then
    design="$root/examples/two_by_three.TXT"
    vorn="$(cd "$(dirname "$vorn")" && pwd)/$(basename "$vorn")"  # the runs start in folders of their own
    layouts=(one spread)
    declare -A layout_options=([one]="" [spread]="--sets-per-folder 1000")
    echo "load before: $(uptime | sed 's/.*load average: //')  ($(nproc) processors)"
    for ((i = 1; i <= rounds; i++)); do
        for layout in "${layouts[@]}"; do
            for jobs in 1 8; do
                rm -rf "$out/$layout-j$jobs"
                mkdir "$out/$layout-j$jobs"
                # The same output name in each run (the reports name their data file).
                # shellcheck disable=SC2086  # the layout's options are words
                (cd "$out/$layout-j$jobs" && timed "$out/$layout-j$jobs.log" "$vorn" -q -n "$count" -s 1 -j "$jobs" \
                    ${layout_options[$layout]} "$design" -o study/set.TXT)
            done
        done
        for jobs in 1 default; do
            rm -rf "$out/ten"
            given=()
            [[ $jobs == default ]] || given=(-j "$jobs")
            timed "$out/ten-$jobs.log" "$vorn" -q -n 10 -s 1 "${given[@]}" "$design" -o "$out/ten/set.TXT"
        done
    done
    echo "load after:  $(uptime | sed 's/.*load average: //')"
    for layout in "${layouts[@]}"; do
        diff -r -q "$out/$layout-j1" "$out/$layout-j8" >/dev/null ||
            { echo "$layout: -j 1 and -j 8 wrote different files" >&2; exit 1; }
    done
    printf '%-44s %12s %12s\n' "$count small data sets, median of $rounds" "wall ms" "CPU ms"
    for layout in "${layouts[@]}"; do
        for jobs in 1 8; do
            printf '%-44s %12s %12s\n' "-j $jobs ${layout_options[$layout]:-(one folder)}" \
                "$(median "$out/$layout-j$jobs.log" 1)" "$(median "$out/$layout-j$jobs.log" 2)"
        done
    done
    for jobs in 1 default; do
        printf '%-44s %12s %12s\n' "10 data sets, -j $jobs" "$(median "$out/ten-$jobs.log" 1)" \
            "$(median "$out/ten-$jobs.log" 2)"
    done
    awk -v a="$(median "$out/one-j1.log" 1)" -v b="$(median "$out/one-j8.log" 1)" \
        -v c="$(median "$out/spread-j1.log" 1)" -v d="$(median "$out/spread-j8.log" 1)" \
        -v e="$(median "$out/ten-1.log" 1)" -v f="$(median "$out/ten-default.log" 1)" 'BEGIN {
        printf "-j 8 speed-up: %.2fx in one folder, %.2fx with --sets-per-folder 1000 (target: at least 5x)\n", a / b, c / d
        printf "one folder -j 1 / --sets-per-folder 1000 -j 8: %.2fx\n", a / d
        printf "10 data sets, the default -j / -j 1: %.2fx wall (target: at most 1)\n", f / e
    }'
    exit 0
fi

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
