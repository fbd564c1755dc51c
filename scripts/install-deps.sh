#!/usr/bin/env bash
# Installs the Debian packages the desk needs to build, run and be tested; skips what is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libsqlcipher-dev libssl-dev sqlcipher libcups2-dev libpqxx-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    fonts-wqy-microhei fonts-dejavu-core
    cups cups-client printer-driver-cups-pdf poppler-utils
    postgresql
    xvfb xdotool python3 openbox x11-utils time
    debhelper dpkg-dev lintian desktop-file-utils appstream adduser
    tesseract-ocr tesseract-ocr-chi-sim
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
