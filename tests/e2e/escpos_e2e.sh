#!/usr/bin/env bash
# Runs the real desk on a network receipt printer spoken to in ESC/POS (a listener on 127.0.0.1):
# a ticket typed at the desk arrives as raster strips that read back as the ticket, and is stored;
# a day's statistics of 301 tickets arrives whole in strips; a printer that refuses connections,
# never answers, is out of paper or closes mid-receipt each shows its message in the error box,
# and the store keeps exactly what the rules say.
# Usage: escpos_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY, python3 and tesseract)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
command -v tesseract >/dev/null || fail "tesseract is not installed (scripts/install-deps.sh installs it)"

listeners=()
trap 'kill "${listeners[@]}" 2>/dev/null || true; cleanup' EXIT

# Starts a listener in MODE (see escpos_listener.py) and sets printer to its address.
start_listener() {
    rm -f "$work/port"
    python3 "$here/escpos_listener.py" "$1" "$work/port" "$work/capture" &
    listeners+=($!)
    for _ in $(seq 100); do
        [ -s "$work/port" ] && break
        sleep 0.05
    done
    [ -s "$work/port" ] || fail "the listener did not start"
    printer="socket://127.0.0.1:$(cat "$work/port")"
}

capture_size() {
    stat -c %s "$work/capture" 2>/dev/null || echo 0
}

# Waits until the capture has grown past SIZE and is still; decodes what came after SIZE into
# paper.pgm and prints the decoder's summary.
paper_after() {
    local size=$1 now last=-1
    for _ in $(seq 100); do
        now=$(capture_size)
        [ "$now" -gt "$size" ] && [ "$now" -eq "$last" ] && break
        last=$now
        sleep 0.2
    done
    [ "$(capture_size)" -gt "$size" ] || fail "nothing arrived at the printer"
    tail -c +$((size + 1)) "$work/capture" >"$work/job"
    python3 "$here/escpos_paper.py" "$work/job" "$work/paper.pgm"
}

# Fails unless every strip has 48 bytes a row (384 dots) and at most 256 rows.
check_strips() {
    local summary=$1 bytes strips
    bytes=$(grep -oE 'bytes=[0-9,]*' <<<"$summary")
    strips=$(grep -oE 'strips=[0-9,]*' <<<"$summary")
    [ -z "$(tr ',' '\n' <<<"${bytes#bytes=}" | grep -vx 48)" ] || fail "a strip is not 48 bytes wide: $summary"
    for rows in $(tr ',' ' ' <<<"${strips#strips=}"); do
        [ "$rows" -le 256 ] || fail "a strip of $rows rows: $summary"
    done
}

# The text tesseract reads in a picture, spaces and line breaks dropped.
read_text() {
    tesseract "$1" - -l "$2" --psm 6 2>/dev/null | tr -d ' \n'
}

# --- A ticket typed at the desk.
start_listener ready
start_desk "Device=$printer"
type_ticket '1208' '京A12345' '王芳'
summary=$(paper_after 0) || fail "$summary"
[[ $summary == "S@v"*"J "* ]] || fail "the job is not status, reset, raster, feed: $summary"
check_strips "$summary"
grep -q ' bands=11$' <<<"$summary" || fail "the ticket should have 11 lines of ink: $summary"
text=$(read_text "$work/paper.pgm" chi_sim)
for line in '房间号:1208' '车牌号:京A12345' '服务员:王芳' '盖章有效'; do
    grep -qF -- "$line" <<<"$text" || fail "the printed ticket does not read '$line': $text"
done
printed_time=$(grep -oE '时间:[0-9]{4}-[0-9]{2}-[0-9]{2}[0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text") ||
    fail "the printed ticket has no readable time line: $text"
row=$(stored_rows)
[ "${row// /}" = "1208|京A12345|王芳|${printed_time#时间:}" ] || fail "stored row '$row' does not match '$printed_time'"

# --- The day's statistics of 301 tickets, 300 of them stored by another program meanwhile.
store_day_tickets 300
[ "$(stored_rows | wc -l)" -eq 301 ] || fail "301 tickets should be stored"
size=$(capture_size)
print_day_statistics
summary=$(paper_after "$size") || fail "$summary"
check_strips "$summary"
# Five heading lines, four for each ticket, the rule, the total and four dots.
grep -q " bands=$((5 + 4 * 301 + 6))$" <<<"$summary" || fail "the statistics receipt is not whole: $summary"
[ "$(grep -o v <<<"${summary%% *}" | wc -l)" -gt 100 ] || fail "the long receipt should come in many strips: $summary"
close_desk

# The desk's error box, once it shows: the desk's window besides the ticket desk.
error_box() {
    local window
    for _ in $(seq 150); do
        for window in $(xdo search --onlyvisible --pid "$desk_pid" --name '.' 2>/dev/null); do
            [ "$window" != "$desk_window" ] && echo "$window" && return 0
        done
        sleep 0.1
    done
    return 1
}

# --- Printers that fail: MODE, what the error box says (as read back), whether the ticket stays.
check_fault() {
    local mode=$1 expected=$2 kept=$3 before box text
    if [ "$mode" = refuse ]; then
        printer="socket://127.0.0.1:$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    else
        start_listener "$mode"
    fi
    sed -i "s|^Device=.*|Device=$printer|" "$work/ctprint.ini"
    restart_desk
    before=$(stored_rows | wc -l)
    type_ticket '1301' '粤C33333' '丙'
    box=$(error_box) || fail "$mode: no error box"
    sleep 0.5
    python3 "$here/xshot.py" "$box" "$work/box.pgm"
    text=$(read_text "$work/box.pgm" eng+chi_sim)
    grep -qiF -- "$expected" <<<"$text" || fail "$mode: the error box does not say '$expected': $text"
    xdo windowfocus --sync "$box"
    xdotool key Return
    [ "$(stored_rows | wc -l)" -eq $((before + kept)) ] || fail "$mode: $kept ticket(s) should have been added"
    close_desk
}
check_fault refuse '拒绝连接' 0
check_fault silent '3秒内没有应答' 0
check_fault paper-out '打印机缺纸' 0
check_fault close-after-2000 '小票可能不完整' 1

echo "1 passed, 0 failed"
