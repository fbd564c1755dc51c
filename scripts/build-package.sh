#!/usr/bin/env bash
# Builds the Debian package ctprint from a copy of the source tree (dpkg-buildpackage writes its
# results beside the tree it builds) and puts the .deb in PACKAGE_DIR (default: build-deb/ in the
# source tree). The test suite is neither built nor run here: it runs on its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${PACKAGE_DIR:-$root/build-deb}

work=$(mktemp -d /tmp/ctprint-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The tree as a clean checkout has it: no build folders, no leftovers of an earlier package build.
mkdir "$work/ctprint"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./debian/ctprint \
    --exclude=./debian/.debhelper --exclude=./debian/files --exclude='./debian/*.substvars' \
    --exclude=./debian/debhelper-build-stamp -cf - . | tar -C "$work/ctprint" -xf -
(cd "$work/ctprint" &&
    DEB_BUILD_OPTIONS="nocheck parallel=${PACKAGE_JOBS:-2}" dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) || {
    tail -n 40 "$work/build.log" >&2
    echo "The package build failed; its log's end is above." >&2
    exit 1
}

mkdir -p "$out"
rm -f "$out"/ctprint_*
cp "$work"/ctprint_*.deb "$work"/ctprint_*.changes "$work"/ctprint_*.buildinfo "$out/"
ls "$out"/ctprint_*.deb
