#!/usr/bin/env bash
# Formats our C++ sources (source/, libs/, tests/, bench/) with the style in .clang-format.
#   scripts/format.sh            rewrites every file that differs
#   scripts/format.sh --check    only lists them, and fails when there are any
#   scripts/format.sh FILE...    the given files only (either form)
# The style is written for clang-format 16 (Debian 12's clang-format-16): older versions read
# C++20 requires-clauses differently. It is installed when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-16
if ! command -v "$formatter" > /dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$formatter"
fi

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'source/*.cpp' 'source/*.h' 'libs/*.cpp' 'libs/*.h' \
        'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
fi

if [ "$check" -eq 1 ]; then
    differing=0
    for file in "${files[@]}"; do
        if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
            echo "$file"
            differing=$((differing + 1))
        fi
    done
    echo "$differing of ${#files[@]} files differ from the style" >&2
    [ "$differing" -eq 0 ]
else
    "$formatter" --style=file -i "${files[@]}"
fi
