#!/usr/bin/env bash
# Installs the Debian packages the desk needs to build, run and be tested, and those its package
# build needs; skips what is there. With --list it only prints the list, one package a line.
#
# The list holds debian/control's Build-Depends and build-essential, which dpkg-buildpackage also
# requires (tests/package/build_depends_test.sh checks that it does); whatever more debian/control
# names is installed from it as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libsqlcipher-dev libssl-dev sqlcipher libcups2-dev libpqxx-dev
    fonts-wqy-microhei fonts-dejavu-core
    cups cups-client printer-driver-cups-pdf poppler-utils
    postgresql
    xvfb xdotool python3 openbox x11-utils time
    build-essential debhelper dpkg-dev lintian desktop-file-utils appstream adduser
    tesseract-ocr tesseract-ocr-chi-sim
)

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
updated=
update_once() {
    [ -n "$updated" ] || apt-get update -qq
    updated=yes
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    update_once
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! dpkg-checkbuilddeps "$root/debian/control" 2>/dev/null; then
    echo "Installing what debian/control's Build-Depends name beyond the list"
    update_once
    apt-get build-dep -y -qq --no-install-recommends "$root"
fi
