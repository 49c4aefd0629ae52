#!/usr/bin/env bash
# Builds the Debian package, checks what it holds, installs it into a
# scratch root and runs the installed program on the bundled sample.
#   package_test.sh BUILD-DIR SOURCE-DIR FAKETIME-LIBRARY ARCHITECTURE VERSION
set -euo pipefail
build=$1 source=$2 faketime=$3 architecture=$4 version=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)

info=$(dpkg-deb --info "$deb")
grep -q '^ Package: moxtru$' <<<"$info" || fail "no package name"
grep -qx " Architecture: $architecture" <<<"$info" || fail "the package is not labelled $architecture"
grep -qx " Version: $version" <<<"$info" || fail "the package is not version $version"
grep -q '^ Depends: .*libc6' <<<"$info" || fail "no shared-library dependencies"
grep -q '^ Description: recent file activity report' <<<"$info" || fail "no description"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
doc=./usr/share/doc/moxtru
for path in ./usr/bin/moxtru ./usr/share/man/man1/moxtru.1.gz $doc/README.md $doc/copyright \
    $doc/changelog.gz $doc/examples/activity.log $doc/examples/moxtru-report.service \
    $doc/examples/moxtru-report.timer $doc/examples/moxtru-report \
    $doc/examples/moxtru-report.logrotate \
    ./usr/share/bash-completion/completions/moxtru; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

# Debian's own checker: no error or warning tag, and none of the
# informational ones either.
if ! command -v lintian >/dev/null; then
    [ "$(id -u)" -eq 0 ] || fail "lintian is not installed (Debian: apt-get install lintian)"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
fi
tags=$(lintian --info --pedantic "$deb" 2>/dev/null | grep -E '^[EWIP]: ' || true)
[ -z "$tags" ] || fail "lintian: $tags"

dpkg -x "$deb" "$work/root"
# Every page the installed README names, as a link or as a path of the
# tree, is in the package where that name leads from the README.
readme=$work/root/usr/share/doc/moxtru/README.md
pages=$(grep -oE "(\]\(|\`)doc/[^\`)]+" "$readme" | sed 's/^[]()`]*//' | sort -u)
[ -n "$pages" ] || fail "the README names no page"
for page in $pages; do
    [ -f "$(dirname "$readme")/$page" ] || fail "the README names $page, which the package lacks"
done
page=$work/root/usr/share/man/man1/moxtru.1.gz
gzip -9 -n -c "$build/moxtru.1" | cmp -s - "$page" || fail "the manual page is not compressed with gzip -9"
zcat "$page" | grep -qF -- "$(grep -v '^#' "$work/root/usr/share/doc/moxtru/examples/moxtru-report")" ||
    fail "the manual page's cron line is not the example's"
warnings=$(zcat "$page" | groff -ww -z -mandoc 2>&1)
[ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"

mkdir "$work/run"
cd "$work/run"
examples=$work/root/usr/share/doc/moxtru/examples
zcat "$page" | grep -qx "[.]Os MOXTRU $version" || fail "the manual page is not of version $version"
"$work/root/usr/bin/moxtru" --version | grep -qx "moxtru $version (reports say V1.2b)" ||
    fail "--version does not name the package's version"
LD_PRELOAD=$faketime FAKETIME="@1993-11-04 12:00:00" \
    "$work/root/usr/bin/moxtru" "$examples/activity.log" report.txt 3 2>screen.txt || fail "the installed program failed"
cmp -s report.txt "$source/sample/activity.report" || fail "the installed program wrote another report"
grep -q 'is now finished!' screen.txt || fail "no finish line"

# The scheduling examples: the units pass systemd's own check, and the
# commands they run do the job in a directory laid out as they expect.
examples=$work/root/usr/share/doc/moxtru/examples
if command -v systemd-analyze >/dev/null; then
    man=--man=yes
    command -v man >/dev/null || man=--man=no
    MANPATH=$work/root/usr/share/man systemd-analyze verify "$man" \
        "$examples/moxtru-report.service" "$examples/moxtru-report.timer" ||
        fail "systemd-analyze does not accept the example units"
else
    echo "package test: no systemd-analyze here; the example units are not verified" >&2
fi
host=$work/host
mkdir "$host"
cp "$examples/activity.log" "$host/"
job() { # DATE COMMAND: the command as the job runs it, on that day
    (cd "$host" && PATH=$work/root/usr/bin:$PATH LD_PRELOAD=$faketime FAKETIME="@$1 00:05:00" \
        sh -c "$2")
}
service=$(sed -n 's/^ExecStart=//p' "$examples/moxtru-report.service" |
    sed "s|/srv/host|$host|g; s|/usr/bin/moxtru|$work/root/usr/bin/moxtru|")
job 1993-11-04 "$service" 2>service-screen.txt || fail "the service's command failed"
cmp -s "$host/recent.txt" "$source/sample/activity.report" || fail "the service wrote another report"
grep -q 'is now finished!' service-screen.txt || fail "the service showed no finish line"
# A day without activity: status 1, which the unit counts as success, and
# the report stays as it was.
grep -qx 'SuccessExitStatus=1' "$examples/moxtru-report.service" || fail "status 1 would fail the unit"
status=0
job 1994-06-01 "$service" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a day without activity gave status $status"
cmp -s "$host/recent.txt" "$source/sample/activity.report" || fail "a day without activity changed the report"

# The cron example, copied into a cron.d directory as it stands, is a file
# cron reads: the names it takes are those run-parts takes.
mkdir "$work/cron.d"
cp "$examples/moxtru-report" "$work/cron.d/"
[ "$(run-parts --list "$work/cron.d")" = "$work/cron.d/moxtru-report" ] ||
    fail "cron would pass over the example under its own name"
rm "$host/recent.txt"
cron=$(grep -v '^#' "$examples/moxtru-report" | awk '{ $1 = $2 = $3 = $4 = $5 = $6 = ""; print }' |
    sed "s|/srv/host|$host|g; s|/usr/bin/moxtru|$work/root/usr/bin/moxtru|")
job 1993-11-04 "$cron" || fail "the cron line's command failed"
cmp -s "$host/recent.txt" "$source/sample/activity.report" || fail "the cron line wrote another report"
grep -q 'is now finished!' "$host/moxtru.log" || fail "the cron line logged no finish line"
echo "package test: $(basename "$deb") installs and runs"
