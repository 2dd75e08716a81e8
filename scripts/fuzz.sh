#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each for a bounded time, starting
# from its seed corpus. Fails when a target finds a crash, a failed check, a leak, a
# hang or an out-of-memory input; the reproducer is left in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
# Replay a reproducer: build-fuzz/bin/<target> build-fuzz/findings/<file>
set -euo pipefail
cd "$(dirname "$0")/.."
VORN_FUZZ=1
source scripts/deps.sh
vorn_install_deps

seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(setup_reader_fuzz number_text_fuzz editor_ok_fuzz manifest_fuzz)
fi

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON -DVORN_WITH_UI=OFF \
    -DVORN_BUILD_BENCH=OFF -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Longest input per target: a setup file of 36 variables and 64 cells runs to about
# 20 kB; cell texts and numbers need far less; a manifest's rows repeat one form, so a
# few dozen of them, quoted names included, show everything its reader does.
declare -A max_len=([setup_reader_fuzz]=32768 [number_text_fuzz]=4096 [editor_ok_fuzz]=8192 [manifest_fuzz]=8192)

mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/findings/$target.log"
    echo "== $target: ${seconds} s"
    # New inputs go to the build folder's corpus; the seeds in the tree are only read.
    if "$build/bin/$target" "$corpus" "tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="${max_len[$target]:-4096}" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" > "$log" 2>&1; then
        grep -E '^stat::number_of_executed_units' "$log" || true
    else
        failed+=("$target")
        tail -n 60 "$log"
    fi
done

if ((${#failed[@]})); then
    echo "Fuzzing found problems in: ${failed[*]} (logs and reproducers in $build/findings/)"
    exit 1
fi
echo "Fuzzing found nothing."
