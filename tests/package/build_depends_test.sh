#!/usr/bin/env bash
# The set-up's package list holds what the package build needs: dpkg-checkbuilddeps, the check
# dpkg-buildpackage starts with, is given a package database that holds only the listed packages
# (as this machine has them installed) and must find debian/control's Build-Depends and
# build-essential met. A machine that has more installed, as a build server does, would hide a miss.
# Usage: build_depends_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
control=$source_dir/debian/control

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/listed" "$work/empty"
: >"$work/empty/status"
: >"$work/listed/status"

fail() {
    echo "FAIL: $*"
    exit 1
}

mapfile -t listed < <(bash "$source_dir/scripts/install-deps.sh" --list)
[ ${#listed[@]} -gt 0 ] || fail "scripts/install-deps.sh --list prints no package"
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${listed[@]}" 2>/dev/null |
    awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }')
[ ${#installed[@]} -eq 0 ] || dpkg-query -s "${installed[@]}" >"$work/listed/status"
absent=$(comm -23 <(printf '%s\n' "${listed[@]}" | sort -u) <(printf '%s\n' "${installed[@]}" | sort -u))

# The check sees a miss at all: with nothing installed, build-essential is missing.
if out=$(dpkg-checkbuilddeps --admindir="$work/empty" "$control" 2>&1) || ! grep -q 'build-essential' <<<"$out"; then
    fail "dpkg-checkbuilddeps on an empty package database did not name build-essential: $out"
fi

if ! out=$(dpkg-checkbuilddeps --admindir="$work/listed" "$control" 2>&1); then
    [ -z "$absent" ] || echo "Listed but not installed here (run scripts/install-deps.sh): ${absent//$'\n'/ }"
    fail "scripts/install-deps.sh does not install all that the package build needs: $out"
fi
echo "2 passed, 0 failed"
