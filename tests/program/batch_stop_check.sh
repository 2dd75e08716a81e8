#!/usr/bin/env bash
# vorn-batch as a program, stopped and crowded:
#   1. a long numbered run starts; a second run on the same output name, and one whose
#      data file is one of the first's numbered ones, started while the first holds
#      them, refuse at once, exit 1, and write nothing;
#   2. the first run gets SIG (INT or TERM) and must exit 128 + the signal's number,
#      saying how many data sets it finished, and leave no temporary file, no lock file
#      and no partial file: every file under a final name is whole, and the finished data
#      sets are exactly those with a setup file (the last file of a set);
#   3. with standard output on a full disk the seed line is lost: exit 1, nothing written;
#   4. a FIFO under a lock file's name is refused at once, named as the lock, and never
#      waits for a writer (a SIGTERM from a timer would end a run that did).
# Usage: batch_stop_check.sh PROGRAM SETUP_FILE WORK_DIR INT|TERM
set -uo pipefail
program=$1 design=$2 work=$3 sig=$4
case $sig in INT) expected=130 ;; TERM) expected=143 ;; *) echo "signal INT or TERM" >&2; exit 2 ;; esac

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

"$program" "$design" -o study.TXT -n 1000000 -q 2> first.err &
first=$!
# Wait until the first run holds the name and has finished a data set.
for _ in $(seq 600); do
    [[ -e .study.TXT.lock && -e study_0000001_SETUP.TXT ]] && break
    kill -0 "$first" 2> /dev/null || fail "the first run ended early: $(cat first.err)"
    sleep 0.05
done
[[ -e study_0000001_SETUP.TXT ]] || { kill -KILL "$first"; fail "the first run wrote nothing"; }

mkdir second && cd second || exit 1
"$program" "$design" -o ../study.TXT -q 2> ../second.err
status=$?
cd .. || exit 1
[[ $status == 1 ]] || { kill -KILL "$first"; fail "second run: exit $status, expected 1: $(cat second.err)"; }
grep -q 'Another vorn-batch run is writing "../study.TXT"' second.err ||
    { kill -KILL "$first"; fail "second run's message: $(cat second.err)"; }
[[ -z $(ls -A second) ]] || { kill -KILL "$first"; fail "the second run wrote into its folder"; }
"$program" "$design" -o study_0000002.TXT -q 2> numbered.err
status=$?
[[ $status == 1 ]] || { kill -KILL "$first"; fail "numbered second run: exit $status, expected 1: $(cat numbered.err)"; }
grep -q 'Another vorn-batch run is writing "study_0000002.TXT"' numbered.err ||
    { kill -KILL "$first"; fail "numbered second run's message: $(cat numbered.err)"; }

kill "-$sig" "$first"
wait "$first"
status=$?
[[ $status == "$expected" ]] || fail "first run: exit $status after SIG$sig, expected $expected: $(cat first.err)"
message=$(cat first.err)
[[ $message =~ ^vorn-batch:\ Stopped\ by\ SIG$sig:\ ([0-9]+)\ of\ 1000000\ data\ sets\ were\ finished\.$ ]] ||
    fail "first run's message: $message"
finished=${BASH_REMATCH[1]}

left=$(find . -name '.*' ! -name . -print)
[[ -z $left ]] || fail "left behind: $left"
setups=$(find . -name 'study_*_SETUP.TXT' | wc -l)
[[ $setups == "$finished" ]] || fail "$setups setup files, but $finished data sets said finished"
files=(study_*.TXT)
# Every file ends with CR LF (one tail for all of them) and every data file holds its
# header and 45 cases.
ends=$(tail -q -c 2 "${files[@]}" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | sort | uniq -c | tr -s ' ')
[[ $ends == " ${#files[@]} 0a
 ${#files[@]} 0d" ]] || fail "files cut short: $ends"
short=$(grep -c $'\r$' study_???????.TXT | grep -v ':46$')
[[ -z $short ]] || fail "data files without 46 whole lines: $short"

mkdir full && cd full || exit 1
"$program" "$design" -o study.TXT > /dev/full 2> ../full.err
status=$?
cd .. || exit 1
[[ $status == 1 ]] || fail "stdout on /dev/full: exit $status, expected 1"
grep -q 'Cannot write standard output: No space left on device' full.err || fail "full stdout: $(cat full.err)"
[[ -z $(ls -A full) ]] || fail "written with the seed line lost: $(ls -A full)"
mkdir fifo && mkfifo fifo/.study_#.TXT.lock || exit 1
timeout -k 5 10 "$program" "$design" -o fifo/study.TXT -n 2 -q 2> fifo.err
status=$?
[[ $status == 1 ]] || fail "FIFO at the lock: exit $status, expected 1: $(cat fifo.err)"
grep -qF 'Cannot create file "fifo/.study_#.TXT.lock": Is a FIFO, not a regular file' fifo.err ||
    fail "FIFO at the lock: $(cat fifo.err)"
[[ $(ls -A fifo) == '.study_#.TXT.lock' ]] || fail "FIFO at the lock: written $(ls -A fifo)"
echo "stopped after $finished data sets; second runs refused; full stdout refused; FIFO lock refused"
