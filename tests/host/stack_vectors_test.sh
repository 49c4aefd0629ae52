#!/usr/bin/env bash
# Finds 256- and 512-bit vector registers moved to or from the stack in a
# Windows program file. GCC for Win64 keeps the stack aligned to 16 bytes
# only, and may move such a register to its stack slot with an aligned
# move, which faults: a program file must hold none.
#   stack_vectors_test.sh OBJDUMP FILE
# Status 0 when there is none; 1, with every such instruction shown, when
# there is; 2 when the file cannot be read.
set -euo pipefail
objdump=$1 file=$2
listing=$("$objdump" -d "$file") || { echo "cannot disassemble $file" >&2; exit 2; }
spills=$(grep '%[yz]mm' <<<"$listing" | grep '(%r[sb]p)' || true)
if [ -n "$spills" ]; then
    echo "$file moves wide vector registers through the stack:"
    echo "$spills"
    exit 1
fi
echo "$file moves no wide vector register through the stack"
