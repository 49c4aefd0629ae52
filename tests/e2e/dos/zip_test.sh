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
[ "$names" = "EXAMPLES/ACTIVITY.LOG EXAMPLES/ACTIVITY.REP LICENSE.TXT MANUAL.TXT MOXTRU.COM README.TXT " ] ||
    fail "the zip holds $names"
drive=$work/c
mkdir "$drive"
(cd "$drive" && unzip -q "$zip")

# Texts for TYPE and EDIT: every line ends in CR LF, no byte is anything
# but printable ASCII, which code page 437 shows as it is.
for text in README.TXT MANUAL.TXT LICENSE.TXT; do
    if grep -q $'[^\r]$' "$drive/$text" || grep -q $'^$' "$drive/$text"; then
        fail "$text has a line that does not end in CR LF"
    fi
    if LC_ALL=C grep -q $'[^\t\r -~]' "$drive/$text"; then
        fail "$text holds a byte that is not printable ASCII"
    fi
done
for needed in "IF ERRORLEVEL" '\MOXTRU.ERR' "386" "DOS 2.0" "LICENSE.TXT"; do
    grep -qF "$needed" "$drive/README.TXT" || fail "README.TXT does not tell of $needed"
done
grep -qF "Runtime error NNN at SSSS:OOOO." "$drive/MANUAL.TXT" || fail "MANUAL.TXT lacks the errors"
# Every GOTO a text prints goes to a label the same text prints.
for text in README.TXT MANUAL.TXT; do
    for label in $(tr -d '\r' <"$drive/$text" | sed -n 's/.*GOTO \([A-Z]*\)$/\1/p' | sort -u); do
        grep -q "^ *:$label"$'\r$' "$drive/$text" || fail "$text jumps to $label, which it does not define"
    done
done
cmp -s <(tr -d '\r' <"$drive/LICENSE.TXT") "$source/LICENSE" || fail "LICENSE.TXT is not the licence"
cmp -s "$drive/EXAMPLES/ACTIVITY.REP" "$source/sample/activity.report" ||
    fail "EXAMPLES\\ACTIVITY.REP is not the sample's report"

cp "$build/tests/e2e/dos/SETDATE.COM" "$build/tests/e2e/dos/EAT.COM" "$drive/"
# The nightly batches of README.TXT and MANUAL.TXT, taken as printed (their
# indented lines from @ECHO OFF to :DONE), with the program where they put
# it and the host's files in C:\HOST. Each night reaches one branch: a
# report, no activity (a date with none), a missing log, and a failure
# (RECENT.TXT a directory); last, with too little memory left, both again.
# COMMAND /C, since DOSBox's CALL does not redirect what the batch echoes.
mkdir -p "$drive/MOXTRU" "$drive/HOST"
cp "$drive/MOXTRU.COM" "$drive/MOXTRU/"
sed -n '/^  @ECHO OFF\r$/,/^  :DONE\r$/s/^  //p' "$drive/README.TXT" >"$drive/R.BAT"
sed -n '/^        @ECHO OFF\r$/,/^        :DONE\r$/s/^        //p' "$drive/MANUAL.TXT" \
    >"$drive/M.BAT"
for batch in R M; do
    [ "$(grep -c . "$drive/$batch.BAT")" -gt 10 ] || fail "no whole nightly batch for $batch.BAT"
done
printf '%s\r\n' '@echo off' 'SETDATE 1993 11 4' 'MOXTRU EXAMPLES\ACTIVITY.LOG RECENT.TXT 3' \
    'IF ERRORLEVEL 1 GOTO FAILED' 'ECHO written> OUTCOME.TXT' 'GOTO DONE' ':FAILED' \
    'ECHO failed> OUTCOME.TXT' ':DONE' \
    'COPY EXAMPLES\ACTIVITY.LOG HOST\ACTIVITY.LOG' \
    'CALL NIGHTS.BAT R' 'CALL NIGHTS.BAT M' \
    'EAT.COM 60' 'COMMAND /C R.BAT> R4.TXT' "CD \\" 'COMMAND /C M.BAT> M4.TXT' \
    'exit' >"$drive/SAMPLE.BAT"
printf '%s\r\n' 'COPY EXAMPLES\ACTIVITY.LOG HOST\ACTIVITY.LOG' 'SETDATE 1993 11 4' \
    'COMMAND /C %1.BAT> %10.TXT' \
    "CD \\" 'SETDATE 1994 1 1' 'COMMAND /C %1.BAT> %11.TXT' \
    "CD \\" 'DEL HOST\ACTIVITY.LOG' 'COMMAND /C %1.BAT> %12.TXT' \
    "CD \\" 'COPY EXAMPLES\ACTIVITY.LOG HOST\ACTIVITY.LOG' 'DEL HOST\RECENT.TXT' \
    'MD HOST\RECENT.TXT' 'SETDATE 1993 11 4' 'COMMAND /C %1.BAT> %13.TXT' "CD \\" \
    'RD HOST\RECENT.TXT' >"$drive/NIGHTS.BAT"
printf '[sdl]\noutput=surface\n[mixer]\nnosound=true\n[cpu]\ncycles=max\n[autoexec]\n%s\n' \
    "mount c \"$drive\"" 'c:' 'SAMPLE.BAT' 'exit' >"$work/dosbox.conf"
# DOSBox's own exit status is always 0: only the files it leaves count.
(cd "$work" && HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 60 dosbox -conf dosbox.conf >dosbox.log 2>&1) || fail "DOSBox did not finish"
[ "$(tr -d '\r ' <"$drive/OUTCOME.TXT" 2>/dev/null)" = written ] ||
    fail "the unpacked program did not end with code 0"
cmp -s "$drive/RECENT.TXT" "$drive/EXAMPLES/ACTIVITY.REP" ||
    fail "the unpacked program wrote another report than EXAMPLES\\ACTIVITY.REP"
night() {
    [ -f "$drive/$1.TXT" ] || fail "night $1 left no $1.TXT"
    [ "$(tr -d '\r' <"$drive/$1.TXT")" = "$2" ] || fail "night $1 printed [$(cat "$drive/$1.TXT")]"
}
refused=$(printf '%s\n' "Program Can't Locate ACTIVITY.LOG" "Please Check And Try Again" \
    "MOXTRU refused to run: see the lines above.")
failed=$(printf '%s\n' "Runtime error 005 at 0003:0010." "MOXTRU failed: see the line above.")
memory=$(printf '%s\n' "Not enough memory for this program." "MOXTRU failed: see the line above.")
night R0 "RECENT.TXT holds the new report."
night R1 "No activity on that day: RECENT.TXT stays as it was."
night R2 "$refused"
night R3 "$failed"
night M0 ""
night M1 ""
night M2 "$refused"
night M3 "$failed"
night R4 "$memory"
night M4 "$memory"
echo "zip test: $(basename "$zip") holds the program and its texts, runs, and runs the nightly batches of its texts"
