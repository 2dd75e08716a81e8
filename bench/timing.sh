# Timing helpers sourced by the whole-process benchmark scripts.

timing_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
spawn_time="${VORN_SPAWN_TIME:-$timing_root/build/bin/vorn_spawn_time}"

# Appends "wall cpu" in milliseconds of one run of the command to the file $1: from its
# spawn to its end, by vorn_spawn_time (built with the benchmarks). VORN_TIMER=shell
# times it with the shell's `time` instead, which includes forking the shell: some 2 to 4
# ms more for a short process on this virtual machine.
timed() {
    local log="$1"
    shift
    if [[ "${VORN_TIMER:-spawn}" == shell ]]; then
        local TIMEFORMAT='%3R %3U %3S'
        local line
        line="$({ time "$@" >/dev/null 2>&1; } 2>&1)" || { echo "failed: $*" >&2; exit 1; }
        read -r wall user sys <<<"$line"
        awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f %.1f\n", w * 1000, (u + s) * 1000 }' >>"$log"
    else
        [[ -x "$spawn_time" ]] || { echo "No $spawn_time: build first (cmake --build build --target vorn_spawn_time)" >&2; exit 1; }
        "$spawn_time" "$@" >>"$log" || exit 1
    fi
}

median() {  # column $2 of file $1
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
