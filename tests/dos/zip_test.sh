#!/usr/bin/env bash
# Builds the DOS zip, checks what it holds, and runs the unpacked program
# under DOSBox on the bundled sample, with the date set, from a batch file
# that tells the outcome by IF ERRORLEVEL as the README shows.
#   zip_test.sh DOS-BUILD-DIR SOURCE-DIR VERSION
set -euo pipefail
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "zip test: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null)
zip=$work/package/moxtru-$version-dos.zip
[ -f "$zip" ] || fail "no moxtru-$version-dos.zip"

# 8.3 names, upper case, at the top: what DOS shows is what was packed.
names=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
[ "$names" = "EXAMPLES/ACTIVITY.LOG EXAMPLES/ACTIVITY.REP MANUAL.TXT MOXTRU.COM README.TXT " ] ||
    fail "the zip holds $names"
drive=$work/c
mkdir "$drive"
(cd "$drive" && unzip -q "$zip")

# Texts for TYPE and EDIT: every line ends in CR LF, no byte is anything
# but printable ASCII, which code page 437 shows as it is.
for text in README.TXT MANUAL.TXT; do
    if grep -q $'[^\r]$' "$drive/$text" || grep -q $'^$' "$drive/$text"; then
        fail "$text has a line that does not end in CR LF"
    fi
    if LC_ALL=C grep -q $'[^\t\r -~]' "$drive/$text"; then
        fail "$text holds a byte that is not printable ASCII"
    fi
done
for needed in "IF ERRORLEVEL" '\MOXTRU.ERR' "386" "DOS 3.3"; do
    grep -qF "$needed" "$drive/README.TXT" || fail "README.TXT does not tell of $needed"
done
grep -qF "Runtime error NNN at SSSS:OOOO." "$drive/MANUAL.TXT" || fail "MANUAL.TXT lacks the errors"
cmp -s "$drive/EXAMPLES/ACTIVITY.REP" "$source/sample/activity.report" ||
    fail "EXAMPLES\\ACTIVITY.REP is not the sample's report"

cp "$build/tests/dos/SETDATE.COM" "$drive/"
printf '%s\r\n' '@echo off' 'SETDATE 1993 11 4' 'MOXTRU EXAMPLES\ACTIVITY.LOG RECENT.TXT 3' \
    'IF ERRORLEVEL 1 GOTO FAILED' 'ECHO written> OUTCOME.TXT' 'GOTO DONE' ':FAILED' \
    'ECHO failed> OUTCOME.TXT' ':DONE' 'exit' >"$drive/SAMPLE.BAT"
printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[cpu]\ncycles=max\n[autoexec]\n%s\n' \
    "mount c \"$drive\"" 'c:' 'SAMPLE.BAT' 'exit' >"$work/dosbox.conf"
# DOSBox's own exit status is always 0: only the files it leaves count.
(cd "$work" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 60 dosbox -conf dosbox.conf >dosbox.log 2>&1) || fail "DOSBox did not finish"
[ "$(tr -d '\r ' <"$drive/OUTCOME.TXT" 2>/dev/null)" = written ] ||
    fail "the unpacked program did not end with code 0"
cmp -s "$drive/RECENT.TXT" "$drive/EXAMPLES/ACTIVITY.REP" ||
    fail "the unpacked program wrote another report than EXAMPLES\\ACTIVITY.REP"
echo "zip test: $(basename "$zip") holds the program and its texts, and runs"
