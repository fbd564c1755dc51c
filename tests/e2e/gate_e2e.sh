#!/usr/bin/env bash
# Runs the real gate program in an X display: a ticket's exit code typed as a keyboard-wedge scanner
# types it lets the car out once (green, the exit stored), the same code scanned again is refused
# (red), and the window closes as a user closes it.
# Usage: gate_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The verdict panel's colours (gate/GateWindow.cpp), which fill most of the window.
green=1b7e34
red=c62828

# A desk's settings and database with exit codes on; the gate reads ctprint.ini beside itself.
cp "$BIN/ctprint-gate" "$BIN/ctprint-admin" "$BIN/libctprint-sqlcipher.so" "$work/"
(umask 077 && printf '[Vendor]\nCaptionContact=e2e\n' >"$work/ctprint.ini")
"$work/ctprint-admin" init --settings "$work/ctprint.ini" >/dev/null
password=$(sed -n 's/^Password=//p' "$work/ctprint.ini")
[ -n "$password" ] || fail "init wrote no password"
key=$(python3 -c 'import secrets; print(secrets.token_hex(32))')
printf '[Ticket]\nExitCode=true\nExitKey=K1\n[ExitKeys]\nK1=%s\n[Gate]\nName=北门\n' "$key" >>"$work/ctprint.ini"
code=$("$BIN/ctprint-test-exit" issue "$work/ctprint.ini" 1208 京A12345) || fail "no ticket issued"

"$work/ctprint-gate" >"$work/gate.log" 2>&1 &
desk_pid=$!
gate_window=
for _ in $(seq 400); do
    gate_window=$(xdo search --all --onlyvisible --pid "$desk_pid" --name '.' | head -n 1) || true
    [ -n "$gate_window" ] && break
    kill -0 "$desk_pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$gate_window" ] || fail "the gate window did not appear: $(cat "$work/gate.log")"
xdo windowfocus --sync "$gate_window"
sleep 0.5

exit_rows() {
    printf "PRAGMA key='%s';\nSELECT 票号||'|'||日期||'|'||出口 FROM xiaoshou_chuchang;\n" "${password//\'/\'\'}" |
        sqlcipher "$work/data.db" 2>/dev/null | grep -v '^ok$' || true
}

# Waits until the window is mostly COLOUR.
expect_colour() {
    local colour
    for _ in $(seq 50); do
        colour=$(python3 "$here/xcolour.py" "$gate_window")
        [ "$colour" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the gate shows $colour, not $1 ($2): $(cat "$work/gate.log")"
}

python3 "$here/keymap.py" "$code"
xdotool type --delay 10 "$code"
xdotool key Return
expect_colour "$green" "the first scan"
serial=$(cut -d: -f4 <<<"$code")
[ "$(exit_rows)" = "$serial|$(date +%F)|北门" ] || fail "stored exits: '$(exit_rows)'"

# Again, as a scanner with Caps Lock on and Tab after the code sends it.
xdotool type --delay 10 "${code,,}"
xdotool key Tab
expect_colour "$red" "the second scan"
[ "$(exit_rows)" = "$serial|$(date +%F)|北门" ] || fail "stored exits after the second scan: '$(exit_rows)'"

python3 "$here/xclose.py" "$gate_window"
for _ in $(seq 100); do
    kill -0 "$desk_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$desk_pid" 2>/dev/null && fail "the gate did not end when its window was closed"
status=0
wait "$desk_pid" || status=$?
desk_pid=
[ "$status" -eq 0 ] || fail "the gate ended with status $status: $(cat "$work/gate.log")"
echo "1 passed, 0 failed"
