#!/usr/bin/env bash
# Installs what is missing, builds, starts the servers the tests need (a display, CUPS with a
# 58 mm receipt queue, PostgreSQL) and runs every test with CTest. The servers are stopped at exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
BUILD_DIR=$build bash "$root/scripts/build.sh"

work=$(mktemp -d /tmp/ctprint-test.XXXXXX)
envfile=$work/env
: >"$envfile"
xvfb_pid=

cleanup() {
    bash "$root/scripts/services/cups.sh" stop || true
    bash "$root/scripts/services/postgres.sh" stop "$envfile" || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private X display for the end-to-end runs of the real program.
for display in $(seq 90 130); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    echo "export CTPRINT_TEST_DISPLAY=:$display" >>"$envfile"
    break
done

bash "$root/scripts/services/cups.sh" start "$envfile"
bash "$root/scripts/services/postgres.sh" start "$envfile"

# shellcheck disable=SC1090
source "$envfile"
ctest --test-dir "$build" --output-on-failure --timeout 600
