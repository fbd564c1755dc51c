#!/usr/bin/env bash
# Runs the real desk on a slow network receipt printer (a listener on 127.0.0.1 that takes a long
# statistics receipt for several seconds) and, while that receipt goes out, presses Enter at the
# desk with a ticket typed and clicks "打印小票": each gets "Printing in progress" at once, the
# desk goes on (its clock ticks), nothing is stored, and nothing is issued after the receipt ends
# (keys pressed meanwhile are not held back and replayed).
# Usage: escpos_busy_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY, python3 and tesseract)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
command -v tesseract >/dev/null || fail "tesseract is not installed (scripts/install-deps.sh installs it)"

listener=
trap '[ -n "$listener" ] && kill "$listener" 2>/dev/null; cleanup' EXIT

# 60 tickets make a receipt of about 400 KB: some 13 seconds at 30 KB a second.
tickets=60
python3 "$here/escpos_listener.py" slow-small-30000 "$work/port" "$work/capture" &
listener=$!
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.05
done
[ -s "$work/port" ] || fail "the listener did not start"
start_desk "Device=socket://127.0.0.1:$(cat "$work/port")"

store_day_tickets "$tickets"

capture_size() {
    stat -c %s "$work/capture" 2>/dev/null || echo 0
}

# The desk's box, once it shows: a window of the desk's that is neither of its two windows.
desk_box() {
    local window
    for _ in $(seq 50); do
        for window in $(xdo search --onlyvisible --pid "$desk_pid" --name '.' 2>/dev/null); do
            [ "$window" != "$desk_window" ] && [ "$window" != "$stats_window" ] && echo "$window" && return 0
        done
        sleep 0.1
    done
    return 1
}

# Fails unless the box reads "Printing in progress" and the receipt is still going out; closes it.
expect_printing_in_progress() {
    local what=$1 box text
    box=$(desk_box) || fail "$what: no box while the receipt goes out"
    [ "$(capture_size)" -eq 0 ] || fail "$what: the box came only after the receipt had gone out"
    sleep 0.3
    python3 "$here/xshot.py" "$box" "$work/box.pgm"
    text=$(tesseract "$work/box.pgm" - -l eng --psm 6 2>/dev/null | tr -d ' \n')
    grep -qiF 'Printinginprogress' <<<"$text" || fail "$what: the box does not say 'Printing in progress': $text"
    xdo windowfocus --sync "$box"
    xdotool key Return
    for _ in $(seq 50); do
        xdo search --onlyvisible --pid "$desk_pid" --name '.' 2>/dev/null | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "$what: the box did not close"
}

# The desk window's picture, as a checksum.
clock() {
    python3 "$here/xshot.py" "$desk_window" "$work/desk.pgm"
    md5sum <"$work/desk.pgm"
}

print_day_statistics
started=$(date +%s)

# The desk goes on: its window, brought to the front, is drawn anew as the clock ticks.
xdo windowraise "$desk_window"
xdo windowfocus --sync "$desk_window"
sleep 1
before=$(clock)
sleep 2
[ "$(clock)" != "$before" ] || fail "the desk's clock stood still while the receipt went out"

type_ticket '1301' '粤C33333' '丙'
expect_printing_in_progress "Enter at the desk"
# "打印小票" at (328, 376) 137 x 41 of the desk.
click_design_point "$desk_window" 396 396 510
expect_printing_in_progress "打印小票"

# The receipt ends some seconds later; then nothing more may arrive or be stored.
for _ in $(seq 600); do
    [ "$(capture_size)" -gt 0 ] && break
    sleep 0.1
done
[ "$(capture_size)" -gt 0 ] || fail "the statistics receipt never ended"
[ $(($(date +%s) - started)) -ge 5 ] || fail "the receipt went out too fast to show anything"
summary=$(python3 "$here/escpos_paper.py" "$work/capture" "$work/paper.pgm")
grep -q " bands=$((5 + 4 * tickets + 6))$" <<<"$summary" || fail "the statistics receipt is not whole: $summary"
sleep 3
[ "$(stored_rows | wc -l)" -eq "$tickets" ] || fail "a ticket was stored: $(stored_rows | tail -n 2)"
summary=$(python3 "$here/escpos_paper.py" "$work/capture" "$work/paper.pgm")
grep -q " bands=$((5 + 4 * tickets + 6))$" <<<"$summary" || fail "more than the statistics receipt arrived: $summary"
[ -z "$(xdo search --onlyvisible --pid "$desk_pid" --name '.' | grep -vx "$desk_window" | grep -vx "$stats_window")" ] ||
    fail "a box came up after the receipt had gone out"
close_desk

echo "1 passed, 0 failed"
