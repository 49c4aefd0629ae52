#!/usr/bin/env bash
# The README stays true: every block marked "sh runnable" runs, with this
# build's moxtru first on PATH, in a scratch directory holding the sample,
# and must succeed; where a "text output" block follows it, that is its
# output to the byte. And no line is wider than 80 columns.
#   readme_test.sh README PROGRAM SOURCE-DIR
set -euo pipefail
readme=$1 program=$(realpath "$2") source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
failed=0
fail() { echo "readme test: $*" >&2; failed=1; }

number=0
while IFS= read -r line; do
    number=$((number + 1))
    [ "${#line}" -le 80 ] || fail "line $number is ${#line} columns wide"
done <"$readme"

# Splits the README into block files: NNN.sh for a runnable block, NNN.out
# for the output block that follows it.
mkdir "$work/blocks"
awk -v dir="$work/blocks" '
    /^```sh runnable$/ { n++; file = sprintf("%s/%03d.sh", dir, n); last = n; inside = 1; next }
    /^```text output$/ && last == n && n > 0 { file = sprintf("%s/%03d.out", dir, n); inside = 1; next }
    /^```/ && inside { inside = 0; close(file); next }
    /^```/ { last = -1; next }
    inside { print > file; next }
    /[^ ]/ { last = -1 }
' "$readme"
blocks=("$work"/blocks/*.sh)
[ -e "${blocks[0]}" ] || fail "no runnable block"

for block in "${blocks[@]}"; do
    scratch=$work/run-$(basename "$block" .sh)
    mkdir -p "$scratch"
    cp -r "$source/sample" "$scratch/"
    status=0
    (cd "$scratch" && PATH=$(dirname "$program"):$PATH bash -euo pipefail "$block") \
        >"$scratch.stdout" 2>"$scratch.stderr" || status=$?
    if [ "$status" -ne 0 ]; then
        fail "this block ended $status: $(cat "$block") $(cat "$scratch.stderr")"
    elif [ -e "${block%.sh}.out" ] && ! cmp -s "${block%.sh}.out" "$scratch.stdout"; then
        fail "this block's output is not the one shown: $(cat "$block")
$(diff "${block%.sh}.out" "$scratch.stdout")"
    fi
done
exit "$failed"
