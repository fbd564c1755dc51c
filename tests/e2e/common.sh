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

# The desk reads ctprint.ini beside its executable, so it runs from a folder of its own.
start_desk() {
    cp "$BIN/ctprint" "$BIN/ctprint-admin" "$work/"
    (umask 077 && printf '[Printer]\nPdfDirectory=receipts\n[Vendor]\nCaptionContact=e2e\n' >"$work/ctprint.ini")
    "$work/ctprint-admin" init --settings "$work/ctprint.ini" >/dev/null
    password=$(sed -n 's/^Password=//p' "$work/ctprint.ini")
    [ -n "$password" ] || fail "init wrote no password"
    "$work/ctprint" >"$work/desk.log" 2>&1 &
    desk_pid=$!
    desk_window=$(find_window 'POS58') || fail "the desk window did not appear"
    xdotool windowfocus --sync "$desk_window"
    sleep 0.5
}

find_window() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

type_ticket() {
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
