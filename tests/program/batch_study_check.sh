#!/usr/bin/env bash
# vorn-batch studies as a program:
#   1. -j 1 and -j 3 write the same bytes, combined files and manifest included;
#   2. the combined file's rows are the data files' rows behind "replication,seed,";
#   3. --data-only writes the data files, the study's setup file and a manifest whose
#      sizes and SHA-256 sums (checked with sha256sum) are the files', with
#      --sets-per-folder in their sub-folders;
#   4. a study stopped by SIGINT, then run again with --resume, ends with the bytes of an
#      uninterrupted run (into a folder that does not exist yet);
#   5. /dev/full as the combined file: exit 1 and a message naming it;
#   6. --key-dir: the data folder holds the data files alone (the setup files name the
#      design and the seed), the key folder the rest, each file the bytes of a run
#      without it but for the data file's path in the text key.
# Usage: batch_study_check.sh PROGRAM SETUP_FILE WORK_DIR
set -uo pipefail
program=$1 design=$2 work=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

for jobs in 1 3; do
    mkdir "j$jobs" && (cd "j$jobs" && "$program" "$design" -o s.TXT -s 40 -n 12 -j "$jobs" -q --summary \
        --combined all.csv) || fail "-j $jobs: exit $?"
done
diff -r j1 j3 > /dev/null || fail "-j 1 and -j 3 differ: $(diff -rq j1 j3)"
[[ -s j1/all.csv && -s j1/all_SUMMARY.csv && -s j1/s_MANIFEST.csv ]] || fail "combined files missing: $(ls j1)"

expected=$(printf 'replication,seed,'; head -n 1 j1/s_0001.TXT
    for i in $(seq 12); do
        tail -n +2 "j1/s_$(printf %04d "$i").TXT" | sed "s/^/$i,$((39 + i)),/"
    done)
[[ $expected == "$(cat j1/all.csv)" ]] || fail "the combined rows are not the data files' rows"
[[ $(head -n 1 j1/all_SUMMARY.csv) == replication,seed,statistic,* ]] || fail "combined answer keys' header"
[[ $(grep -c '^12,51,' j1/all_SUMMARY.csv) == $(($(wc -l < j1/s_0012_SUMMARY.csv) - 1)) ]] ||
    fail "combined answer keys lack data set 12's rows"

mkdir data && (cd data && "$program" "$design" -o s.TXT -s 40 -n 3 -q --data-only) || fail "--data-only: exit $?"
[[ $(cd data && ls | tr '\n' ' ') == "s_0001.TXT s_0002.TXT s_0003.TXT s_MANIFEST.csv s_SETUP.TXT " ]] ||
    fail "--data-only wrote: $(ls data)"
cmp -s data/s_0002.TXT j1/s_0002.TXT || fail "--data-only data file differs"
# The manifest in folder $1 lists $2 files, each with its seed, size and SHA-256.
check_manifest() {
    [[ $(head -n 1 "$1/s_MANIFEST.csv") == "replication,seed,file,bytes,sha256" ]] || fail "manifest header"
    local rows=0 replication seed file bytes sum
    while IFS=, read -r replication seed file bytes sum; do
        [[ $replication == replication ]] && continue
        rows=$((rows + 1))
        [[ $seed == $((39 + replication)) ]] || fail "manifest seed $seed for $replication"
        [[ $(wc -c < "$1/$file") == "$bytes" ]] || fail "manifest size of $file"
        [[ $(sha256sum "$1/$file" | cut -d ' ' -f 1) == "$sum" ]] || fail "manifest SHA-256 of $file"
    done < "$1/s_MANIFEST.csv"
    [[ $rows == "$2" ]] || fail "$rows manifest rows in $1, expected $2"
}
check_manifest data 3

# --sets-per-folder: data sets 1 and 3 in 01, 2 in 02, the manifest naming them there.
mkdir spread && (cd spread && "$program" "$design" -o s.TXT -s 40 -n 3 -q --data-only --sets-per-folder 2) ||
    fail "--sets-per-folder: exit $?"
[[ $(cd spread && find . -type f | sort | tr '\n' ' ') == \
    "./01/s_0001.TXT ./01/s_0003.TXT ./02/s_0002.TXT ./s_MANIFEST.csv ./s_SETUP.TXT " ]] ||
    fail "--sets-per-folder wrote: $(cd spread && find . -type f)"
cmp -s spread/02/s_0002.TXT data/s_0002.TXT || fail "--sets-per-folder data file differs"
check_manifest spread 3

study=(-s 9 -n 3000 -j 2 -q --combined all.csv)
mkdir whole && (cd whole && "$program" "$design" -o new/s.TXT "${study[@]}") || fail "uninterrupted study: exit $?"
mkdir resumed && cd resumed || exit 1
"$program" "$design" -o new/s.TXT "${study[@]}" 2> stop.err &
run=$!
for _ in $(seq 600); do
    [[ -e new/s_0050_SETUP.TXT ]] && break
    kill -0 "$run" 2> /dev/null || break
    sleep 0.02
done
kill -INT "$run" 2> /dev/null
wait "$run"
status=$?
if [[ $status == 130 ]]; then
    [[ ! -e all.csv ]] || fail "a stopped study wrote the combined file"
    grep -q 'Stopped by SIGINT' stop.err || fail "stop message: $(cat stop.err)"
    [[ -s new/s_MANIFEST.csv ]] || fail "a stopped study left no manifest"
    kept=$(stat -c %i new/s_0001.TXT)
    stopped="stopped after $(($(wc -l < new/s_MANIFEST.csv) - 1)) data sets"
else
    stopped="ended (exit $status) before SIGINT reached it"
fi
"$program" "$design" -o new/s.TXT "${study[@]}" --resume || fail "--resume: exit $?"
# A whole file is written anew under another inode; a kept one keeps its own.
[[ $status != 130 || $(stat -c %i new/s_0001.TXT) == "$kept" ]] || fail "--resume wrote a finished data set again"
rm -f stop.err
cd .. || exit 1
diff -r whole resumed > /dev/null || fail "resumed study differs: $(diff -rq whole resumed | head)"

"$program" "$design" -o full/s.TXT -n 2 -q --combined /dev/full 2> full.err
status=$?
[[ $status == 1 ]] || fail "--combined /dev/full: exit $status, expected 1: $(cat full.err)"
grep -q '"/dev/full"' full.err || fail "--combined /dev/full: $(cat full.err)"
mkdir -p class/students class/keys &&
    "$program" "$design" -o class/students/s.TXT -s 40 -n 12 -q --summary --key-dir class/keys ||
    fail "--key-dir: exit $?"
[[ $(ls class/students | tr '\n' ' ') == "$(cd j1 && ls s_????.TXT | tr '\n' ' ')" ]] ||
    fail "--key-dir left in the students' folder: $(ls class/students)"
[[ $(ls class/keys | tr '\n' ' ') == "$(cd j1 && ls s_????_* s_GRADES.csv | tr '\n' ' ')" ]] ||
    fail "--key-dir wrote into the key folder: $(ls class/keys)"
for file in j1/s_????*; do
    # The grading sheet names the data files relative to its own folder.
    case $file in */s_????.TXT) where=students ;; */s_MANIFEST.csv | */s_GRADES.csv) continue ;; *) where=keys ;; esac
    # The text key names its data file by the path given.
    cmp -s <(grep -v '^Data file: ' "$file") <(grep -v '^Data file: ' "class/$where/${file#j1/}") ||
        fail "--key-dir: ${file#j1/} differs"
done

echo "identical for -j 1 and -j 3; combined rows match; manifest checks; study $stopped, resumed to the same bytes;" \
    "--key-dir keeps the students' folder to the data files"
