#!/usr/bin/env bash
# Installs what is missing, builds the program and its Debian package, starts the servers the tests
# need (a display, CUPS with a 58 mm receipt queue, PostgreSQL) and runs every test with CTest, then
# once more under the sanitizers, then the Windows suites under Wine (scripts/test-windows.sh). The
# servers are stopped at exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
BUILD_DIR=$build bash "$root/scripts/build.sh"

work=$(mktemp -d /tmp/ctprint-test.XXXXXX)
envfile=$work/env
: >"$envfile"
xvfb_pid=
cups_started=
postgres_started=

# Stops only what this run started (a start that failed half-way included), so that a run that
# fails early leaves another run's servers alone and says nothing about servers it never had.
cleanup() {
    [ -z "$cups_started" ] || bash "$root/scripts/services/cups.sh" stop || true
    [ -z "$postgres_started" ] || bash "$root/scripts/services/postgres.sh" stop "$envfile" || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X display for the end-to-end runs of the real program. A display that does not come
# up fails the run: the end-to-end tests would otherwise skip themselves unseen.
for display in $(seq 90 130); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ ! -e "/tmp/.X11-unix/X$display" ]; then
        echo "Xvfb did not start on :$display:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    echo "export CTPRINT_TEST_DISPLAY=:$display" >>"$envfile"
    break
done
if ! grep -q CTPRINT_TEST_DISPLAY "$envfile"; then
    echo "No free X display number for Xvfb" >&2
    exit 1
fi

# The Debian package, built from a copy of the tree as a clean checkout has it; the package tests
# check it with lintian and (as root) install, use and purge it. CTPRINT_PACKAGE=0 leaves it out.
if [ "${CTPRINT_PACKAGE:-1}" = 1 ]; then
    PACKAGE_DIR=$work/deb bash "$root/scripts/build-package.sh" >/dev/null
    echo "export CTPRINT_TEST_DEB=$(ls "$work"/deb/ctprint_*.deb)" >>"$envfile"
fi

cups_started=yes
bash "$root/scripts/services/cups.sh" start "$envfile"
postgres_started=yes
bash "$root/scripts/services/postgres.sh" start "$envfile"

# shellcheck disable=SC1090
source "$envfile"
# A failing test does not stop the run: the sanitized run still follows, and the end names both.
failed=()
ctest --test-dir "$build" --output-on-failure --timeout 600 || failed+=("$build")

# The whole suite once more, built with AddressSanitizer (leak checks included, less the other
# libraries' own leaks in tests/lsan.supp) and UndefinedBehaviorSanitizer: any report fails its test.
if [ "${CTPRINT_SANITIZE:-1}" = 1 ]; then
    sanitized=${SANITIZE_BUILD_DIR:-$root/build-asan}
    cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCTPRINT_SANITIZE=ON >/dev/null
    cmake --build "$sanitized" -j"$(nproc)"
    # The package holds the plain build: checking it once is enough.
    env -u CTPRINT_TEST_DEB ASAN_OPTIONS=abort_on_error=1 LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$sanitized" --output-on-failure --timeout 900 || failed+=("$sanitized")
fi

# The Windows pass last: it takes minutes to cross-build, so the Linux runs report first. Its suites
# need none of the services; its end-to-end runs use the display and the CUPS queue started above. It runs where the cross toolchain is cached; CTPRINT_WINDOWS=build builds
# the toolchain first (an hour and more), CTPRINT_WINDOWS=0 leaves the pass out.
windows_note=
case "${CTPRINT_WINDOWS:-1}" in
0) windows_note="Windows pass skipped: CTPRINT_WINDOWS=0" ;;
build) bash "$root/scripts/test-windows.sh" || failed+=("$root/build-windows/tests (Windows, under Wine)") ;;
*)
    if reason=$(bash "$root/scripts/test-windows.sh" --check); then
        bash "$root/scripts/test-windows.sh" || failed+=("$root/build-windows/tests (Windows, under Wine)")
    else
        windows_note="Windows pass skipped: $reason (run CTPRINT_WINDOWS=build bash scripts/test.sh or bash scripts/build-windows.sh once to build the toolchain)"
    fi
    ;;
esac
[ -z "$windows_note" ] || echo "$windows_note" >&2
if [ ${#failed[@]} -gt 0 ]; then
    echo "Tests failed in: ${failed[*]} (their lists are above)" >&2
    exit 1
fi
