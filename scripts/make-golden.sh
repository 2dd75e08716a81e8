#!/usr/bin/env bash
# Writes the golden files: tests/program/golden/designs/*.TXT and the examples run through
# vorn-batch of an x86-64 build with the x87 arithmetic, into tests/program/golden/expected/.
# Run only when a change of the data is intended; every platform must then match them.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(uname -m) == x86_64 ]] || { echo "make the golden files on x86-64" >&2; exit 1; }
cmake -S . -B build-golden -DVORN_WITH_UI=OFF -DVORN_PORTABLE_FLOAT=OFF -DBUILD_TESTING=OFF -DVORN_BUILD_BENCH=OFF
cmake --build build-golden -j"$(nproc)" --target vorn-batch
out=tests/program/golden/expected
rm -rf "$out"
mkdir -p "$out"
for design in tests/program/golden/designs/*.TXT examples/*.TXT; do
    name=$(basename "$design" .TXT)
    (cd "$out" && ../../../../build-golden/bin/vorn-batch -q --allow-inexact-correlations "../../../../$design" -o "$name.TXT")
done
ls "$out" | wc -l
