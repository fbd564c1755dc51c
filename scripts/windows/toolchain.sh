#!/usr/bin/env bash
# Builds what the Windows desk links and Debian does not ship for MinGW: OpenSSL, SQLCipher (the
# same version as the Linux tool, so the files are interchangeable) and Qt (Core, Gui, Widgets,
# PrintSupport, Network, Test and the Windows platform and print plugins), from Debian's own
# sources, into a cache outside the tree. The cache is keyed by a hash of this recipe, so that a
# change to it builds anew; a complete cache is reused as it is.
# Usage: toolchain.sh   prints the prefix of the ready toolchain on its last line.
#   CTPRINT_WINDOWS_CACHE  where the toolchains are kept (default /var/cache/ctprint-windows)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${CTPRINT_WINDOWS_CACHE:-/var/cache/ctprint-windows}
recipe=$(cat "$here/toolchain.sh" "$here/mingw.cmake" | sha256sum | cut -c1-16)
prefix=$cache/toolchain-$recipe
jobs=$(nproc)

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o Dpkg::Use-Pty=0 -q "$@"; }
# The sources come from the same registry as the packages.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    cat >/etc/apt/sources.list.d/ctprint-sources.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt_get update >/dev/null
fi
apt_get install -y --no-install-recommends g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 dpkg-dev cmake ninja-build perl tcl libssl-dev pkg-config \
    qt6-base-dev qt6-base-dev-tools xz-utils >/dev/null

work=$(mktemp -d /tmp/ctprint-windows-toolchain.XXXXXX)
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
cd "$work"
apt_get source qt6-base openssl sqlcipher >"$work/source.log" 2>&1 || { tail -n 20 "$work/source.log" >&2; exit 1; }
started=$(date +%s)

echo "== OpenSSL" >&2
(cd openssl-3.* &&
    ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" --libdir=lib \
        --openssldir="C:/ProgramData/ctprint/ssl" shared no-tests >"$work/openssl.log" 2>&1 &&
    make -j"$jobs" >>"$work/openssl.log" 2>&1 && make install_sw >>"$work/openssl.log" 2>&1) ||
    { tail -n 30 "$work/openssl.log" >&2; exit 1; }

echo "== SQLCipher" >&2
# The amalgamation is made on this machine, then compiled for Windows as one DLL.
(cd sqlcipher-3.* &&
    ./configure --disable-tcl CFLAGS=-DSQLITE_HAS_CODEC LIBS=-lcrypto >"$work/sqlcipher.log" 2>&1 &&
    make sqlite3.c >>"$work/sqlcipher.log" 2>&1 &&
    mkdir -p "$prefix/include/sqlcipher" "$prefix/bin" "$prefix/lib/pkgconfig" &&
    x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$prefix/bin/libsqlcipher-0.dll" sqlite3.c \
        -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_TEMP_STORE=2 -DSQLITE_ENABLE_COLUMN_METADATA \
        -DSQLITE_API='__declspec(dllexport)' -I"$prefix/include" -L"$prefix/lib" -lcrypto \
        -Wl,--out-implib,"$prefix/lib/libsqlcipher.dll.a" >>"$work/sqlcipher.log" 2>&1 &&
    cp sqlite3.h "$prefix/include/sqlcipher/") || { tail -n 30 "$work/sqlcipher.log" >&2; exit 1; }
cat >"$prefix/lib/pkgconfig/sqlcipher.pc" <<PC
prefix=$prefix
Name: SQLCipher
Description: SQLCipher for Windows, built for ctprint
Version: 3.4.1
Libs: -L\${prefix}/lib -lsqlcipher
Cflags: -I\${prefix}/include/sqlcipher -DSQLITE_HAS_CODEC
PC

echo "== Qt" >&2
# Debian's tarball has no wintab (so no tablet events) and Qt's dynamic OpenGL is turned off at its
# input; the desk needs no DBus, ICU, SQL, OpenGL, examples or tests.
cmake -G Ninja -S qt6-base-* -B qt-build -DCMAKE_TOOLCHAIN_FILE="$here/mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_openssl=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_testlib_selfcover=OFF >"$work/qt.log" 2>&1 ||
    { tail -n 40 "$work/qt.log" >&2; exit 1; }
CTPRINT_WINDOWS_PREFIX=$prefix cmake --build qt-build --parallel "$jobs" >>"$work/qt.log" 2>&1 ||
    { grep -m5 -B2 -A10 'FAILED\|error:' "$work/qt.log" >&2; exit 1; }
cmake --install qt-build >>"$work/qt.log" 2>&1 || { tail -n 20 "$work/qt.log" >&2; exit 1; }

echo "built in $(($(date +%s) - started)) s on $jobs cores, $(du -sh "$prefix" | cut -f1)" | tee "$prefix/.complete" >&2
echo "$prefix"
