#!/usr/bin/env bash
# The bash completion: the options in first place, file names for the log
# and the report, and nothing for the days or after an option.
#   completion_test.sh COMPLETION-FILE
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch activity.log recent.txt
failed=0
# WORDS... | EXPECTED: what completing the last word offers, sorted.
while IFS='|' read -r words expected; do
    read -ra COMP_WORDS <<<"$words"
    [[ $words == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _moxtru
    got=$( ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
    if [ "$got" != "$expected" ]; then
        echo "completion test: '$words' offers '$got', not '$expected'" >&2
        failed=1
    fi
done <<'CASES'
moxtru --|--help --version 
moxtru -|--help --version -V -h 
moxtru --v|--version 
moxtru a|activity.log 
moxtru |activity.log recent.txt 
moxtru activity.log r|recent.txt 
moxtru activity.log recent.txt |
moxtru --help |
moxtru activity.log -|
CASES
exit "$failed"
