#!/usr/bin/env bash
# Cross-builds the Windows desk: the toolchain once (scripts/windows/toolchain.sh, cached), then the
# programs in build-windows/build, then the portable folder build-windows/ctprint with every DLL the
# programs need (found by reading their imports), zipped as build-windows/ctprint-VERSION-windows.zip,
# and the installer build-windows/ctprint-VERSION-setup.exe made of it by NSIS (scripts/windows/ctprint.nsi).
# Usage: build-windows.sh           the programs, the folder, the zip and the installer
#        build-windows.sh --tests   the programs and the test suites in build-windows/tests, for
#                                   CTest to run under Wine (scripts/test-windows.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
tests=
[ "${1:-}" = --tests ] && tests=yes
# The compilers also when the toolchain comes from the cache.
DEBIAN_FRONTEND=noninteractive apt-get -o Dpkg::Use-Pty=0 -q install -y --no-install-recommends \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build \
    pkg-config zip nsis bzip2 \
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n >/dev/null
prefix=$(bash "$root/scripts/windows/toolchain.sh" | tail -n 1)
qrencode=$(bash "$root/scripts/windows/qrencode.sh" | tail -n 1)
# The roots the toolchain file searches (a CMake list).
export CTPRINT_WINDOWS_PREFIX="$prefix;$qrencode"
# pkg-config finds the toolchain's libraries, never the build machine's.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$qrencode/lib/pkgconfig
mingw_runtime=(/usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${@:2}" >/dev/null
}
if [ -n "$tests" ]; then
    # Apart from the folder's build, whose bin/ is copied whole.
    configure "$out/tests" -DBUILD_TESTING=ON -DCMAKE_CROSSCOMPILING_EMULATOR=wine
    cmake --build "$out/tests"
    exit 0
fi
configure "$out/build" -DBUILD_TESTING=OFF
cmake --build "$out/build"

# The folder a hotel copies: the programs, the house's libraries and modules, and what they import.
deploy=$out/ctprint
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/styles"
cp "$out"/build/bin/*.exe "$out"/build/bin/*.dll "$deploy/"
cp "$prefix/plugins/platforms/qwindows.dll" "$prefix/plugins/platforms/qoffscreen.dll" "$deploy/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$deploy/styles/"
# The desk's own Chinese is in its library; Qt's (the file dialog's) is Debian's, which serves any
# system. qt.conf puts Qt's folders beside the programs, and the fonts folder that the off-screen test
# print's FreeType looks in (Libraries/fonts) at Windows' own: Windows 10 and 11 have SimSun and
# Microsoft YaHei in every language edition, so no font is shipped.
mkdir -p "$deploy/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$deploy/translations/"
printf '[Paths]\r\nPrefix=.\r\nTranslations=translations\r\nLibraries=$(SystemRoot)\r\n' >"$deploy/qt.conf"

# Copies each DLL that a file in the folder imports and the toolchain or MinGW provides, until none
# is missing; the system's own DLLs are Windows'.
find_dll() {
    for folder in "$prefix/bin" "${mingw_runtime[@]}"; do
        [ -f "$folder/$1" ] && { echo "$folder/$1"; return; }
    done
}
while :; do
    added=0
    while read -r dll; do
        [ -e "$deploy/$dll" ] && continue
        source=$(find_dll "$dll") || true
        [ -n "$source" ] || continue
        cp "$source" "$deploy/"
        added=1
    done < <(find "$deploy" -name '*.exe' -o -name '*.dll' | xargs -n1 x86_64-w64-mingw32-objdump -p |
        awk '/DLL Name:/ { print $3 }' | sort -u)
    [ "$added" = 1 ] || break
done

version=$(sed -n 's/^project(ctprint VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
rm -f "$out/ctprint-$version-windows.zip"
(cd "$out" && zip -qr "ctprint-$version-windows.zip" ctprint)
ls -l "$out/ctprint-$version-windows.zip"

# The uninstaller removes what the installer put in Program Files by name: the files, then the
# folders, deepest first.
files=$out/installed-files.nsh
(
    cd "$deploy"
    find . -type f | sed 's|^\./||' | sort | while read -r file; do
        printf 'Delete "$INSTDIR\\%s"\n' "${file//\//\\}"
    done
    find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | while read -r folder; do
        printf 'RMDir "$INSTDIR\\%s"\n' "${folder//\//\\}"
    done
) >"$files"
rm -f "$out/ctprint-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DSOURCE="$deploy" -DFILES="$files" \
    -DOUTFILE="$out/ctprint-$version-setup.exe" "$root/scripts/windows/ctprint.nsi"
ls -l "$out/ctprint-$version-setup.exe"
