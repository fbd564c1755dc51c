#!/usr/bin/env bash
# Runs the real desk program in an X display: types one ticket with the keyboard, then checks the
# PDF receipt and the stored row, and closes the window as a user would.
# Usage: desk_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

start_desk
type_ticket '1208' '京A12345' '王芳'

receipt=$(wait_for_receipts 1)
text=$(pdftotext -layout "$receipt" -)
for line in '澄岚酒店' '停车卷' '房间号:1208' '车牌号:京A12345' '服务员:王芳' '注：打票后一小时内有效' '盖章有效'; do
    grep -qF -- "$line" <<<"$text" || fail "receipt lacks '$line': $text"
done
printed_time=$(grep -oE '时间:[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text") ||
    fail "receipt lacks the time line"

row=$(stored_rows)
[ "$row" = "1208|京A12345|王芳|${printed_time#时间:}" ] || fail "stored row '$row' does not match '$printed_time'"

close_desk
echo "1 passed, 0 failed"
