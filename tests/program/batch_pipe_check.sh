#!/usr/bin/env bash
# vorn-batch with a closed standard output or error (its reader gone, as in
# "vorn-batch ... | true"): the write fails with EPIPE, never a SIGPIPE death (141), and
# the program exits 1, saying so on standard error where that still works.
# Usage: batch_pipe_check.sh PROGRAM SETUP_FILE IMPOSSIBLE_SETUP_FILE WORK_DIR
set -uo pipefail
program=$1 design=$2 impossible=$3 work=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# Runs the program with its arguments in a folder of its own, with standard output
# ("out") or standard error ("err") into a pipe whose reader has already ended; the
# status goes to NAME.status and the other stream to NAME.log.
run_closed() {
    local name=$1 stream=$2
    shift 2
    mkdir "$name" || exit 1
    # The sleep lets "true" end first, so that the reader is gone before the first write.
    if [[ $stream == out ]]; then
        { sleep 1; (cd "$name" && "$program" "$@" 2> ../"$name".log); echo $? > "$name".status; } | true
    else
        { sleep 1; (cd "$name" && "$program" "$@" 2>&1 > ../"$name".log); echo $? > "$name".status; } | true
    fi
}

# name | closed stream | the message on the open stream ("" for none) | arguments
cases=(
    "seed_line|out|Cannot write standard output: Broken pipe; nothing was written.|$design"
    "help|out|Cannot write standard output: Broken pipe|--help"
    "warning|err||$impossible|-q|--allow-inexact-correlations"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r -a fields <<< "$entry"
    name=${fields[0]} stream=${fields[1]} message=${fields[2]}
    run_closed "$name" "$stream" "${fields[@]:3}"
    status=$(cat "$name".status)
    [[ $status == 1 ]] || fail "$name: exit $status with standard $stream closed, expected 1: $(cat "$name".log)"
    if [[ -n $message ]]; then
        grep -qF "vorn-batch: $message" "$name".log || fail "$name: message: $(cat "$name".log)"
    fi
done
[[ -z $(ls -A seed_line) ]] || fail "written with the seed line lost: $(ls -A seed_line)"
echo "closed standard output and error: exit 1"
