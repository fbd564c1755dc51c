#!/usr/bin/env bash
# Builds libqrencode, the exit codes' QR encoder, for MinGW-w64 as a static library from Debian's own
# source, into the toolchain's cache, keyed by a hash of this recipe. Apart from the toolchain, so that
# the long build of Qt is not repeated for it.
# Usage: qrencode.sh   prints the prefix (its lib/pkgconfig holds libqrencode.pc) on its last line.
#   CTPRINT_WINDOWS_CACHE  where the builds are kept (default /var/cache/ctprint-windows)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${CTPRINT_WINDOWS_CACHE:-/var/cache/ctprint-windows}
prefix=$cache/qrencode-$(sha256sum "$here/qrencode.sh" | cut -c1-16)
if [ -f "$prefix/lib/pkgconfig/libqrencode.pc" ]; then
    echo "$prefix"
    exit 0
fi

# The sources come from the same registry as the packages (as for the toolchain, whose recipe is
# left as it is: a change to it would rebuild Qt).
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    cat >/etc/apt/sources.list.d/ctprint-sources.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt-get -q update >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The upstream tarball is all it takes: the library has no Debian patches.
(cd "$work" && apt-get source -qq --tar-only qrencode >/dev/null 2>&1 && tar xjf qrencode_*.orig.tar.bz2)
source=$(echo "$work"/qrencode-*/)
version=$(sed -n 's/^project(QRencode VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
IFS=. read -r major minor micro <<<"$version"

build=$work/objects
mkdir -p "$build" "$prefix.new/lib/pkgconfig" "$prefix.new/include"
for unit in bitstream mask mmask mqrspec qrencode qrinput qrspec rsecc split; do
    x86_64-w64-mingw32-gcc-posix -O2 -c -DSTATIC_IN_RELEASE=static -DMAJOR_VERSION="$major" \
        -DMINOR_VERSION="$minor" -DMICRO_VERSION="$micro" -DVERSION="\"$version\"" \
        "$source/$unit.c" -o "$build/$unit.o"
done
x86_64-w64-mingw32-ar rcs "$prefix.new/lib/libqrencode.a" "$build"/*.o
cp "$source/qrencode.h" "$prefix.new/include/"
cat >"$prefix.new/lib/pkgconfig/libqrencode.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libqrencode
Description: A QR Code encoding library
Version: $version
Libs: -L\${libdir} -lqrencode
Cflags: -I\${includedir}
PC
rm -rf "$prefix"
mv "$prefix.new" "$prefix"
echo "$prefix"
