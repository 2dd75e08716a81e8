#!/usr/bin/env bash
# Lists the C++ files that differ from .clang-format and exits 1 when there are any.
# Changes nothing; run clang-format -i on a listed file to take its formatting.
#   scripts/check-format.sh            every tracked C++ file
#   scripts/check-format.sh FILE...    only these
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$formatter" >/dev/null; then
    echo "check-format: $formatter not found (set CLANG_FORMAT or install clang-format)" >&2
    exit 2
fi
if [[ $# -gt 0 ]]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
differing=0
for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
        echo "$file"
        differing=$((differing + 1))
    fi
done
if [[ $differing -gt 0 ]]; then
    echo "check-format: $differing file(s) differ from .clang-format" >&2
    exit 1
fi
