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
    qt6-base-dev libsqlcipher-dev libssl-dev sqlcipher libcups2-dev libpqxx-dev libxcb1-dev libqrencode-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    fonts-wqy-microhei fonts-dejavu-core
    cups cups-client printer-driver-cups-pdf poppler-utils
    postgresql
    xvfb xdotool python3 openbox x11-utils time
    build-essential debhelper dpkg-dev lintian desktop-file-utils appstream adduser systemd
    tesseract-ocr tesseract-ocr-chi-sim
    # The tests read the exit codes back from printed paper.
    libzxing-dev zxing-cpp-tools
)

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

# Another apt (an unattended upgrade, a second desk's set-up) may hold its locks for minutes.
lock_wait=1800
export DEBIAN_FRONTEND=noninteractive
apt_get() {
    apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"
}

# apt-get update takes the lists' lock without DPkg::Lock::Timeout: it fails at once while another
# apt holds it, so it is tried again until that apt is done.
updated=
update_once() {
    [ -z "$updated" ] || return 0
    local deadline=$((SECONDS + lock_wait)) output waited=
    until output=$(LC_ALL=C apt-get update -qq 2>&1); do
        if ! grep -q 'Could not get lock' <<<"$output" || [ $SECONDS -ge $deadline ]; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        [ -n "$waited" ] || echo "Waiting for another apt to release its lock..."
        waited=yes
        sleep 5
    done
    [ -z "$output" ] || printf '%s\n' "$output"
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
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! dpkg-checkbuilddeps "$root/debian/control" 2>/dev/null; then
    echo "Installing what debian/control's Build-Depends name beyond the list"
    update_once
    apt_get build-dep -y -qq --no-install-recommends "$root"
fi
