#!/usr/bin/env bash
# The package's own files as the desktop and the archive tools read them: the menu entries and the
# AppStream metainfo validate (without the network), and one version runs through the project,
# the package's changelog, the metainfo's latest release and ctprint-admin --version.
# Usage: metadata_test.sh SOURCE_DIR PROJECT_VERSION CTPRINT_ADMIN
set -euo pipefail
source_dir=$1 version=$2 admin=$3

fail() {
    echo "FAIL: $*"
    exit 1
}

for entry in org.ctprint.desk org.ctprint.gate; do
    desktop-file-validate "$source_dir/packaging/$entry.desktop" || fail "the menu entry $entry does not validate"
done
appstreamcli validate --no-net --pedantic "$source_dir/packaging/org.ctprint.desk.metainfo.xml" ||
    fail "the metainfo does not validate"

changelog=$(sed -n '1s/^ctprint (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ "$changelog" = "$version" ] || fail "debian/changelog says $changelog, the project $version"
release=$(grep -o '<release version="[^"]*"' "$source_dir/packaging/org.ctprint.desk.metainfo.xml" | head -n 1 |
    cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's latest release is $release, the project $version"
[ "$("$admin" --version)" = "ctprint-admin $version" ] || fail "ctprint-admin --version says $("$admin" --version)"

# The icon each entry names is one the build draws.
for entry in org.ctprint.desk org.ctprint.gate; do
    icon=$(sed -n 's/^Icon=//p' "$source_dir/packaging/$entry.desktop")
    grep -q "set(CTPRINT_APP_ID $icon)" "$source_dir/packaging/CMakeLists.txt" || fail "no icon is drawn for '$icon'"
done
echo "1 passed, 0 failed"
