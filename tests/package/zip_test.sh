#!/usr/bin/env bash
# Builds the Windows zip, checks what it holds, and runs the unpacked
# program under Wine on the bundled sample.
#   zip_test.sh BUILD-DIR SOURCE-DIR OBJDUMP WINE-RUN FAKETIME-LIBRARY
set -euo pipefail
build=$1 source=$2 objdump=$3 launcher=$4 faketime=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "zip test: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
version=$(sed -n 's/^.Os MOXTRU //p' "$build/moxtru.1")
zip=$work/package/moxtru-$version-win64.zip
[ -f "$zip" ] || fail "no moxtru-$version-win64.zip"
(cd "$work" && unzip -q "$zip")
top=$work/moxtru-$version-win64
for name in moxtru.exe README.txt LICENSE.txt moxtru-manual.txt examples/activity.log \
    examples/activity.report; do
    [ -f "$top/$name" ] || fail "the zip lacks $name"
done

# Texts for Notepad and type: every line ends in CR LF.
for text in README.txt LICENSE.txt moxtru-manual.txt; do
    if grep -q $'[^\r]$' "$top/$text" || grep -q $'^$' "$top/$text"; then
        fail "$text has a line that does not end in CR LF"
    fi
done
grep -q 'Running it from a scheduled job' "$top/README.txt" || fail "README.txt is not the README"
grep -q 'RUNNING IT FROM A SCHEDULED JOB' "$top/moxtru-manual.txt" || fail "no rendered manual"

# One self-contained program: nothing beyond what every Windows has.
imports=$("$objdump" -p "$top/moxtru.exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "the program imports $imports"

mkdir "$work/run"
cd "$work/run"
LD_PRELOAD=$faketime FAKETIME="@1993-11-04 12:00:00" MOXTRU_PROGRAM=$top/moxtru.exe \
    "$launcher" "$top/examples/activity.log" report.txt 3 2>screen.txt ||
    fail "the unpacked program failed"
cmp -s report.txt "$source/sample/activity.report" || fail "the unpacked program wrote another report"
grep -q $'is now finished!\r$' screen.txt || fail "no finish line ending in CR LF"
echo "zip test: $(basename "$zip") holds the program and its texts, and runs"
