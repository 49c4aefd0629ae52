#!/usr/bin/env bash
# Builds the Windows zip, checks what it holds, and runs the unpacked
# program under Wine on the bundled sample.
#   zip_test.sh BUILD-DIR SOURCE-DIR OBJDUMP WINE-RUN FAKETIME-LIBRARY VERSION
set -euo pipefail
build=$1 source=$2 objdump=$3 launcher=$4 faketime=$5 version=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "zip test: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
zip=$work/package/moxtru-$version-win64.zip
[ -f "$zip" ] || fail "no moxtru-$version-win64.zip"
(cd "$work" && unzip -q "$zip")
top=$work/moxtru-$version-win64
for name in moxtru.exe README.txt LICENSE.txt moxtru-manual.txt examples/activity.log \
    examples/activity.report; do
    [ -f "$top/$name" ] || fail "the zip lacks $name"
done

# Texts for Notepad and type: every line ends in CR LF, and every byte is
# printable ASCII, which every code page shows alike.
for text in README.txt LICENSE.txt moxtru-manual.txt; do
    if grep -q $'[^\r]$' "$top/$text" || grep -q $'^$' "$top/$text"; then
        fail "$text has a line that does not end in CR LF"
    fi
    ! LC_ALL=C grep -q $'[^\t\r -~]' "$top/$text" || fail "$text holds a byte that is not ASCII"
done
# They speak of Windows, not of Linux, and fit a console 80 columns wide,
# their command lines too.
for text in README.txt moxtru-manual.txt; do
    wide=$(tr -d '\r' <"$top/$text" | awk 'length > 80 { print FNR ": " $0 }')
    [ -z "$wide" ] || fail "$text has lines wider than 80 columns: $wide"
    grep -q 'Task Scheduler' "$top/$text" || fail "$text says nothing of Task Scheduler"
    for linux in apt-get systemd cron iconv LC_ALL TZ; do
        ! grep -qw -- "$linux" "$top/$text" || fail "$text speaks of $linux"
    done
    for linux in /usr/ /dev/ 'moxtru(1)'; do
        ! grep -qF -- "$linux" "$top/$text" || fail "$text speaks of $linux"
    done
done
# --help points at the manual the zip holds.
pointer=$(MOXTRU_PROGRAM=$top/moxtru.exe "$launcher" --help | tail -n 1)
grep -qF moxtru-manual.txt <<<"$pointer" || fail "--help ends with $pointer"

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

# The README's Task Scheduler actions, with the zip unpacked where it says:
# the program is where they name it, and the batch file that keeps the
# screen lines runs it in the host's folder and ends with what it found.
readme=$(tr -d '\r' <"$top/README.txt")
unpacked="Z:${work//\//\\}\\"
program=$(sed -n 's/^ *Program\/script: *"\(.*moxtru.exe\)"$/\1/p' <<<"$readme")
[ -n "$program" ] || fail "README.txt names no program for the task"
program=${program/C:\\Program Files\\/$unpacked}
[ -f "$(sed 's|^Z:||; s|\\|/|g' <<<"$program")" ] || fail "README.txt's program $program is not in the zip"
mkdir "$work/host"
host="Z:${work//\//\\}\\host"
batch=$(sed -n '/^  @echo off$/,/^  exit \/b %errorlevel%$/s/^  //p' <<<"$readme")
[ -n "$batch" ] || fail "README.txt gives no batch file"
manual=$(tr -d '\r' <"$top/moxtru-manual.txt" |
    sed -n '/^        @echo off$/,/^        exit \/b %errorlevel%$/s/^        //p')
[ "$manual" = "$batch" ] || fail "moxtru-manual.txt prints another batch file than README.txt"
batch=${batch//C:\\Program Files\\/$unpacked}
batch=${batch//C:\\Host/$host}
sed 's/$/\r/' <<<"$batch" >"$work/host/nightly.cmd"
# The same night with the report on a drive letter no drive has, which
# ends in "Runtime error 002" with the log there.
[ "$(grep -c ' recent\.txt 3 ' <<<"$batch")" = 1 ] || fail "the batch file runs no one report"
sed 's/ recent\.txt 3 / Q:\\recent.txt 3 /; s/$/\r/' <<<"$batch" >"$work/host/unmapped.cmd"
# One night: the batch's status; moxtru.log is that night's alone.
night() {
    rm -f "$work/host/moxtru.log"
    (cd "$work/host" && LD_PRELOAD=$faketime FAKETIME="@$1 00:05:00" MOXTRU_PROGRAM=cmd \
        "$launcher" /c "$2" >/dev/null 2>&1)
}
kept() { grep -c "$1" "$work/host/moxtru.log" || true; }
stale() { printf "Program Can't Locate yesterday.log\r\nPlease Check And Try Again\r\n" \
    >"$work/host/MOXTRU.Err"; }
cp "$top/examples/activity.log" "$work/host/"
# A report, with a note of an earlier night lying there.
stale
night 1993-11-04 nightly.cmd || fail "the batch file ended with $? on a good run"
cmp -s "$work/host/recent.txt" "$source/sample/activity.report" || fail "the batch file wrote no report"
[ "$(kept 'is now finished!')" = 1 ] || fail "the batch file kept no screen lines"
[ ! -e "$work/host/MOXTRU.Err" ] || fail "the batch file left an old note in place"
[ "$(kept yesterday.log)" = 0 ] || fail "the batch file copied an old note on a good run"
# No activity that day: the old report stays.
night 1994-01-01 nightly.cmd || fail "the batch file ended with $? on a night with no activity"
cmp -s "$work/host/recent.txt" "$source/sample/activity.report" || fail "a quiet night changed the report"
[ "$(kept 'There are no dates matching 931229')" = 1 ] || fail "a quiet night kept no screen lines"
# A failed run's own status, which a test of 2 first would have made 2.
rm "$work/host/recent.txt"
mkdir "$work/host/recent.txt"
status=0
night 1993-11-04 nightly.cmd || status=$?
[ "$status" = 5 ] || fail "the batch file ended with $status for a report it could not write"
[ "$(kept '^Runtime error 005 at 0003:0010')" = 1 ] || fail "the batch file kept no Runtime error 005"
rmdir "$work/host/recent.txt"
# Status 2 with the log there and an old note: the run's line, not the note.
stale
status=0
night 1993-11-04 unmapped.cmd || status=$?
[ "$status" = 2 ] || fail "the batch file ended with $status for a report on an unmapped drive"
[ "$(kept '^Runtime error 002 at 0003:0010')" = 1 ] || fail "the batch file kept no Runtime error 002"
[ "$(kept "Can't Locate")" = 0 ] || fail "the batch file took an old note for tonight's"
# A missing log: the screen's line, then the note's.
rm "$work/host/activity.log"
status=0
night 1993-11-04 nightly.cmd || status=$?
[ "$status" = 2 ] || fail "the batch file ended with $status for a missing log"
[ "$(kept "^Program Can't Locate activity.log")" = 2 ] || fail "the batch file kept no note"
# A folder named as the note is left as it is, and the run refuses it.
rm "$work/host/MOXTRU.Err"
mkdir "$work/host/MOXTRU.Err"
echo kept >"$work/host/MOXTRU.Err/inside.txt"
status=0
night 1993-11-04 nightly.cmd || status=$?
[ "$status" = 5 ] || fail "the batch file ended with $status for a note that is a folder"
[ -f "$work/host/MOXTRU.Err/inside.txt" ] || fail "the batch file emptied a folder named MOXTRU.Err"
echo "zip test: $(basename "$zip") holds the program and its texts, and runs"
