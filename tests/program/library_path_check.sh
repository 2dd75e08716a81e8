#!/bin/sh
# Fails when a program's search path for shared libraries (RPATH or RUNPATH) has an
# empty or relative entry: the dynamic loader reads those against the folder the
# program is started from, so a library planted there would be loaded.
# Usage: library_path_check.sh PROGRAM...
status=0
for program in "$@"; do
    if ! dynamic=$(readelf -d "$program"); then
        echo "$program: cannot be read"
        status=1
        continue
    fi
    paths=$(printf '%s\n' "$dynamic" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]$/\1/p')
    [ -z "$paths" ] && continue
    printf '%s\n' "$paths" | while IFS= read -r path; do
        # Split on ':' keeping empty entries: a leading, trailing or doubled colon.
        rest="$path:"
        while [ -n "$rest" ]; do
            entry=${rest%%:*}
            rest=${rest#*:}
            case "$entry" in
                /* | '$ORIGIN' | '$ORIGIN/'*) ;;
                *) echo "$program: library search path \"$path\" has the entry \"$entry\", read against the current folder"; exit 1 ;;
            esac
        done
    done || status=1
done
exit $status
