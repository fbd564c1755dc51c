#!/usr/bin/env bash
# Runs the real desk program in an X display: types one ticket with the keyboard, then checks the
# PDF receipt and the stored row, and closes the window as a user would.
# Usage: desk_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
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
cp "$bin/ctprint" "$bin/ctprint-admin" "$work/"
(umask 077 && printf '[Printer]\nPdfDirectory=receipts\n[Vendor]\nCaptionContact=e2e\n' >"$work/ctprint.ini")
"$work/ctprint-admin" init --settings "$work/ctprint.ini" >/dev/null
password=$(sed -n 's/^Password=//p' "$work/ctprint.ini")
[ -n "$password" ] || fail "init wrote no password"

"$work/ctprint" >"$work/desk.log" 2>&1 &
desk_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'POS58' | head -n 1) || fail "the desk window did not appear"
xdotool windowfocus --sync "$window"
sleep 0.5

xdotool type --delay 30 '1208'
xdotool key Return
xdotool type --delay 30 '京A12345'
xdotool key Return
xdotool type --delay 30 '王芳'
xdotool key Return

for _ in $(seq 100); do
    receipt=$(ls "$work/receipts/"*.pdf 2>/dev/null | head -n 1 || true)
    [ -n "$receipt" ] && break
    sleep 0.1
done
[ -n "$receipt" ] || fail "no receipt was written"
text=$(pdftotext -layout "$receipt" -)
for line in '澄岚酒店' '停车卷' '房间号:1208' '车牌号:京A12345' '服务员:王芳' '注：打票后一小时内有效' '盖章有效'; do
    grep -qF -- "$line" <<<"$text" || fail "receipt lacks '$line': $text"
done
printed_time=$(grep -oE '时间:[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text") || fail "receipt lacks the time line"

row=$(printf "PRAGMA key='%s';\nSELECT 房间号||'|'||车牌号||'|'||服务员||'|'||日期||' '||时间 FROM xiaoshou;\n" \
    "${password//\'/\'\'}" | sqlcipher "$work/data.db" | grep -v '^ok$')
[ "$row" = "1208|京A12345|王芳|${printed_time#时间:}" ] || fail "stored row '$row' does not match the receipt '$printed_time'"

python3 "$here/xclose.py" "$window"
for _ in $(seq 100); do
    kill -0 "$desk_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$desk_pid" 2>/dev/null; then
    fail "the desk did not end when its window was closed"
fi
wait "$desk_pid" && status=0 || status=$?
desk_pid=
[ "$status" -eq 0 ] || fail "the desk ended with status $status: $(cat "$work/desk.log")"
echo "1 passed, 0 failed"
