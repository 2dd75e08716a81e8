#!/usr/bin/env bash
# vorn-batch writes the same bytes in every locale: its setup file (and data and report)
# under a locale with a decimal comma are those written under C, numbers with a point.
# Exit 77 (skipped) when the comma locale is not installed.
# Usage: batch_locale_check.sh PROGRAM SETUP_FILE WORK_DIR
set -uo pipefail
program=$1 design=$2 work=$3
comma_locale=de_DE.UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! locale -a 2> /dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "skipped: the locale $comma_locale is not installed (locale-gen $comma_locale)"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

for name in C "$comma_locale"; do
    LC_ALL=$name "$program" "$design" -o "$name.TXT" -s 777 -q 2> "$name.err" || fail "under $name: $(cat "$name.err")"
done
grep -qx $'0.8\r' C_SETUP.TXT || fail "the setup file under C holds no 0.8"
for suffix in .TXT _INFO.TXT _SETUP.TXT; do
    cmp "C$suffix" "$comma_locale$suffix" || fail "$suffix differs between C and $comma_locale"
done
echo "the files under $comma_locale are those under C"
