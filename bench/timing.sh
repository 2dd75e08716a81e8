# Timing helpers sourced by the whole-process benchmark scripts.

# Appends "wall cpu" in milliseconds of one run of the command to the file $1.
timed() {
    local log="$1"
    shift
    local TIMEFORMAT='%3R %3U %3S'
    local line
    line="$({ time "$@" >/dev/null 2>&1; } 2>&1)" || { echo "failed: $*" >&2; exit 1; }
    read -r wall user sys <<<"$line"
    awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f %.1f\n", w * 1000, (u + s) * 1000 }' >>"$log"
}

median() {  # column $2 of file $1
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
