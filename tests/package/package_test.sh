#!/usr/bin/env bash
# Builds the Debian package, checks what it holds, installs it into a
# scratch root and runs the installed program on the bundled sample.
#   package_test.sh BUILD-DIR SOURCE-DIR FAKETIME-LIBRARY
set -euo pipefail
build=$1 source=$2 faketime=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)

info=$(dpkg-deb --info "$deb")
grep -q '^ Package: moxtru$' <<<"$info" || fail "no package name"
grep -q "^ Version: $(sed -n 's/^.Os MOXTRU //p' "$build/moxtru.1")$" <<<"$info" || fail "the version differs from the manual page's"
grep -q '^ Depends: .*libc6' <<<"$info" || fail "no shared-library dependencies"
grep -q '^ Description: recent file activity report' <<<"$info" || fail "no description"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/moxtru ./usr/share/man/man1/moxtru.1.gz ./usr/share/doc/moxtru/README.md \
    ./usr/share/doc/moxtru/LICENSE ./usr/share/doc/moxtru/copyright \
    ./usr/share/doc/moxtru/examples/activity.log; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

dpkg -x "$deb" "$work/root"
page=$work/root/usr/share/man/man1/moxtru.1.gz
gzip -9 -n -c "$build/moxtru.1" | cmp -s - "$page" || fail "the manual page is not compressed with gzip -9"
warnings=$(zcat "$page" | groff -ww -z -mandoc 2>&1)
[ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"

mkdir "$work/run"
cd "$work/run"
examples=$work/root/usr/share/doc/moxtru/examples
LD_PRELOAD=$faketime FAKETIME="@1993-11-04 12:00:00" \
    "$work/root/usr/bin/moxtru" "$examples/activity.log" report.txt 3 2>screen.txt || fail "the installed program failed"
cmp -s report.txt "$source/sample/activity.report" || fail "the installed program wrote another report"
grep -q 'is now finished!' screen.txt || fail "no finish line"
echo "package test: $(basename "$deb") installs and runs"
