#!/usr/bin/env bash
# Runs the Windows desk under Wine in an X display: types one ticket with the keyboard, then checks
# the PDF receipt (its Chinese the desk's own) and the row, read back with the Linux sqlcipher tool,
# and closes the window.
# Usage: wine_desk_e2e.sh PORTABLE_DIR   (needs CTPRINT_TEST_DISPLAY and WINEPREFIX)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"

start_desk
type_ticket '1208' 'A12345' 'WangFang'

receipt=$(wait_for_receipts 1)
text=$(pdftotext -layout "$receipt" -)
for line in '澄岚酒店' '停车卷' '房间号:1208' '车牌号:A12345' '服务员:WangFang' '注：打票后一小时内有效' '盖章有效'; do
    grep -qF -- "$line" <<<"$text" || fail "receipt lacks '$line': $text"
done
printed_time=$(grep -oE '时间:[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' <<<"$text") ||
    fail "receipt lacks the time line"
row=$(stored_rows)
[ "$row" = "1208|A12345|WangFang|${printed_time#时间:}" ] || fail "stored row '$row' does not match '$printed_time'"

close_desk
echo "1 passed, 0 failed"
