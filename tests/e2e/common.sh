# Shared steps of the end-to-end runs: a desk of its own in a temporary folder, driven with xdotool.
# Sourced by the run scripts; BIN is the folder holding ctprint and ctprint-admin.

export DISPLAY=${CTPRINT_TEST_DISPLAY:-${DISPLAY:-}}
if [ -z "$DISPLAY" ]; then
    echo "SKIP: no X display (the test script starts Xvfb and sets CTPRINT_TEST_DISPLAY)"
    exit 77
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d /tmp/ctprint-e2e.XXXXXX)
desk_pid=
cleanup() {
    [ -n "$desk_pid" ] && kill "$desk_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# The desk reads ctprint.ini beside its executable, so it runs from a folder of its own. PRINTER
# is the [Printer] section's key=value (PDF receipts in receipts/ unless given).
start_desk() {
    local printer=${1:-PdfDirectory=receipts}
    cp "$BIN/ctprint" "$BIN/ctprint-admin" "$BIN/libctprint-sqlcipher.so" "$work/"
    (umask 077 && printf '[Printer]\n%s\n[Vendor]\nCaptionContact=e2e\n' "$printer" >"$work/ctprint.ini")
    "$work/ctprint-admin" init --settings "$work/ctprint.ini" >/dev/null
    password=$(sed -n 's/^Password=//p' "$work/ctprint.ini")
    [ -n "$password" ] || fail "init wrote no password"
    restart_desk
}

# Starts the desk again on the same settings, database and receipts. SETTLE is how long to let
# the window take the keyboard before typing.
restart_desk() {
    local settle=${1:-0.5} log_size
    for _ in 1 2 3 4 5; do
        log_size=$(stat -c %s "$work/desk.log" 2>/dev/null || echo 0)
        "$work/ctprint" >>"$work/desk.log" 2>&1 &
        desk_pid=$!
        # By process: the window of a desk just killed may not be gone from the display yet.
        # Polled here, as search --sync looks only every half second.
        desk_window=
        for _ in $(seq 400); do
            desk_window=$(xdo search --all --onlyvisible --pid "$desk_pid" --name 'POS58' | head -n 1) || true
            [ -n "$desk_window" ] && break
            kill -0 "$desk_pid" 2>/dev/null || break
            sleep 0.05
        done
        [ -n "$desk_window" ] && break
        kill -0 "$desk_pid" 2>/dev/null && break
        # Dropped as xdo's connections can be; such a desk ended before it opened its data, so
        # starting it again changes nothing.
        tail -c +$((log_size + 1)) "$work/desk.log" | grep -q 'could not connect to display' || break
        wait "$desk_pid" 2>/dev/null || true
        echo "note: the desk could not reach the display; starting it again"
    done
    [ -n "$desk_window" ] || fail "the desk window did not appear: $(tail -n 12 "$work/desk.log")"
    xdo windowfocus --sync "$desk_window"
    sleep "$settle"
}

# xdotool, tried again when the display drops the connection before it is set up: Xvfb does
# that now and then to a connection made while another one is. Nothing was sent then.
xdo() {
    local status
    for _ in 1 2 3 4 5; do
        status=0
        xdotool "$@" 2>"$work/xdo.err" || status=$?
        [ "$status" -eq 0 ] && return 0
        grep -q "Can't open display" "$work/xdo.err" || break
        sleep 0.1
    done
    cat "$work/xdo.err" >&2
    return "$status"
}

find_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

type_ticket() {
    python3 "$here/keymap.py" "$1$2$3"
    xdotool type --delay 30 "$1"
    xdotool key Return
    xdotool type --delay 30 "$2"
    xdotool key Return
    xdotool type --delay 30 "$3"
    xdotool key Return
}

# Waits until the receipts folder holds COUNT files and prints the newest one's path.
wait_for_receipts() {
    local count=$1 files=()
    for _ in $(seq 100); do
        mapfile -t files < <(ls "$work/receipts/"*.pdf 2>/dev/null | sort)
        [ "${#files[@]}" -ge "$count" ] && break
        sleep 0.1
    done
    [ "${#files[@]}" -ge "$count" ] || fail "expected $count receipts, found ${#files[@]}"
    echo "${files[-1]}"
}

stored_rows() {
    printf "PRAGMA key='%s';\nSELECT 房间号||'|'||车牌号||'|'||服务员||'|'||日期||' '||时间 FROM xiaoshou;\n" \
        "${password//\'/\'\'}" | sqlcipher "$work/data.db" | grep -v '^ok$'
}

# Checks a PDF receipt's text (pdftotext -layout) for the ticket ROOM PLATE ATTENDANT, and that the
# one stored row is that ticket at the time the receipt shows.
check_pdf_ticket() {
    local text=$1 room=$2 plate=$3 attendant=$4 line printed_time row
    for line in '澄岚酒店' '停车卷' "房间号:$room" "车牌号:$plate" "服务员:$attendant" '注：打票后一小时内有效' '盖章有效'; do
        grep -qF -- "$line" <<<"$text" || fail "receipt lacks '$line': $text"
    done
    printed_time=$(grep -oE '时间:[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text") ||
        fail "receipt lacks the time line: $text"
    row=$(stored_rows)
    [ "$row" = "$room|$plate|$attendant|${printed_time#时间:}" ] || fail "stored row '$row' does not match '$printed_time'"
}

# Clicks at a point of a window given in design pixels, scaled as the window's width is to its
# design width (the windows scale every place and size by one ratio).
click_design_point() {
    local window=$1 x=$2 y=$3 design_width=$4 WIDTH
    eval "$(xdotool getwindowgeometry --shell "$window" | grep '^WIDTH=')"
    xdotool mousemove --window "$window" $(((x * WIDTH + design_width / 2) / design_width)) \
        $(((y * WIDTH + design_width / 2) / design_width)) click 1
}

close_desk() {
    python3 "$here/xclose.py" "$desk_window"
    for _ in $(seq 100); do
        kill -0 "$desk_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$desk_pid" 2>/dev/null && fail "the desk did not end when its window was closed"
    local status=0
    wait "$desk_pid" || status=$?
    desk_pid=
    [ "$status" -eq 0 ] || fail "the desk ended with status $status: $(cat "$work/desk.log")"
}

# Stores COUNT tickets of today (plates 沪B00001 on) with another program, as a second desk would.
store_day_tickets() {
    local count=$1 today
    today=$(date +%F)
    {
        printf "PRAGMA key='%s';\nBEGIN;\n" "${password//\'/\'\'}"
        for i in $(seq "$count"); do
            printf "INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES ('%d','沪B%05d','乙','%s','09:%02d:%02d');\n" \
                $((2000 + i)) "$i" "$today" $((i / 60)) $((i % 60))
        done
        printf "COMMIT;\n"
    } | sqlcipher "$work/data.db" >/dev/null
}

# Opens the statistics window from the desk, runs today's query and clicks "打印统计"; sets
# stats_window. "查询统计" is at (48, 376) 137 x 41 of the 510 design pixels wide desk, "打印统计" at
# (608, 12) 129 x 33 of the 760 pixels wide statistics window.
print_day_statistics() {
    click_design_point "$desk_window" 116 396 510
    stats_window=$(find_window '当日统计结算') || fail "the statistics window did not appear"
    xdo windowfocus --sync "$stats_window"
    sleep 0.3
    xdotool key Return
    xdotool key Return
    sleep 1
    click_design_point "$stats_window" 672 28 760
}
