#!/usr/bin/env bash
# The Windows pass: cross-builds the programs and the test suites that need no Linux service
# (scripts/build-windows.sh --tests) and runs them with CTest under Wine, in a Wine prefix of its
# own, with the Chinese code page a hotel's Windows has; and the end-to-end runs of the portable
# folder and the installer on the test command's display and CUPS queue (CTPRINT_TEST_DISPLAY,
# CTPRINT_TEST_CUPS_QUEUE: each run skips itself without them).
# Usage: test-windows.sh           builds the toolchain first when it is not cached (an hour+)
#        test-windows.sh --check   only says whether the toolchain is cached: exit 0, or 77 and why
#   CTPRINT_WINDOWS_CACHE  where the toolchains are kept (as for scripts/windows/toolchain.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows/tests

if [ "${1:-}" = --check ]; then
    # The cache's key as scripts/windows/toolchain.sh makes it: a hash of its recipe. Asking
    # toolchain.sh itself would build the toolchain when it is missing.
    recipe=$(cat "$root/scripts/windows/toolchain.sh" "$root/scripts/windows/mingw.cmake" | sha256sum | cut -c1-16)
    prefix=${CTPRINT_WINDOWS_CACHE:-/var/cache/ctprint-windows}/toolchain-$recipe
    if [ ! -f "$prefix/.complete" ]; then
        echo "no cross toolchain in $prefix"
        exit 77
    fi
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
if ! command -v wine >/dev/null || [ ! -d /usr/share/wine/fonts ] || ! command -v localedef >/dev/null ||
    [ ! -d /usr/share/i18n/locales ]; then
    apt-get -o Dpkg::Use-Pty=0 -q install -y --no-install-recommends wine64 fonts-wine locales >/dev/null
fi

# The deliverables first: the end-to-end runs copy the portable folder and run the installer.
bash "$root/scripts/build-windows.sh"
bash "$root/scripts/build-windows.sh" --tests
prefix=$(bash "$root/scripts/windows/toolchain.sh" | tail -n 1)

work=$(mktemp -d /tmp/ctprint-test-windows.XXXXXX)
# A file made in a Windows user's profile or %TEMP% inherits an access list that lets in only its
# owner, the administrators and the system. Wine makes a file's access list from its Unix mode (the
# others' reading as Everyone's), which the umask gives: 077 stands for Windows' default. The Wine
# server, which creates the files, takes it when it starts.
umask 077
# Wine takes a prefix's Windows locale and code page from the Unix locale it is made in, and falls
# back to English (code page 1252) when that locale is not installed: the Chinese one is made here,
# for this run alone.
mkdir -p "$work/locale"
localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" 2>/dev/null || [ -d "$work/locale/zh_CN.UTF-8" ]
export LOCPATH=$work/locale LANG=zh_CN.UTF-8
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "${CTPRINT_WINDOWS_E2E_PREFIX:-}" ] || WINEPREFIX=$CTPRINT_WINDOWS_E2E_PREFIX wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The prefix is made before the suites run, and its server kept until the end: a server or a
# service a suite started would inherit CTest's pipes and hold them open.
wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
code_page=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null | tr -d '\r' |
    awk '$1 == "ACP" { print $3 }')
if [ "$code_page" != 936 ]; then
    echo "The Wine prefix has the code page '$code_page', not Chinese 936" >&2
    exit 1
fi
# The end-to-end runs, one at a time, start and stop the programs' server in a prefix of their own.
export CTPRINT_WINDOWS_E2E_PREFIX=$work/wine-e2e
WINEPREFIX=$CTPRINT_WINDOWS_E2E_PREFIX wineboot -i >>"$work/wineboot.log" 2>&1
WINEPREFIX=$CTPRINT_WINDOWS_E2E_PREFIX wineserver -w

# The DLLs come from the toolchain and MinGW, as the portable folder gathers them; the suites see
# none of the Linux services the other runs start.
mingw_runtime=$(echo /usr/lib/gcc/x86_64-w64-mingw32/*-posix)
export WINEPATH="Z:$prefix/bin;Z:$mingw_runtime;Z:/usr/x86_64-w64-mingw32/lib"
# The end-to-end runs take the display and the CUPS queue under names of their own.
export CTPRINT_WINDOWS_DISPLAY=${CTPRINT_TEST_DISPLAY:-} CTPRINT_WINDOWS_CUPS_QUEUE=${CTPRINT_TEST_CUPS_QUEUE:-} \
    CTPRINT_WINDOWS_CUPS_OUTPUT_DIR=${CTPRINT_TEST_CUPS_OUTPUT_DIR:-}
unset CUPS_SERVER $(compgen -e | grep '^CTPRINT_TEST_' || true)
ctest --test-dir "$build" --output-on-failure --timeout 600 -j"$(nproc)"
