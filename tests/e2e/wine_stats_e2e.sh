#!/usr/bin/env bash
# The Windows desk under Wine: issues two tickets, opens the statistics window, runs today's
# statistics with the keyboard and prints them; reads the summary receipt back, and both windows
# from the screen (their Chinese drawn, not boxes). With SCREENSHOT_DIR set, the windows' pictures
# are kept there.
# Usage: wine_stats_e2e.sh PORTABLE_DIR   (needs CTPRINT_TEST_DISPLAY and WINEPREFIX)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"

# Reads a window from the screen.
screen_text() {
    python3 "$here/xshot.py" "$1" "$work/window.png"
    tesseract "$work/window.png" - -l chi_sim+eng --psm 11 2>/dev/null | tr -d ' \n'
}

keep_picture() {
    [ -z "${SCREENSHOT_DIR:-}" ] || python3 "$here/xshot.py" "$1" "$SCREENSHOT_DIR/$2"
}

start_desk
keep_picture "$desk_window" desk-windows.png
type_ticket '101' 'A11111' 'Jia'
wait_for_receipts 1 >/dev/null
type_ticket '102' 'B22222' 'Yi'
wait_for_receipts 2 >/dev/null
[ "$(stored_rows | wc -l)" -eq 2 ] || fail "two tickets should be stored: $(stored_rows)"
desk_text=$(screen_text "$desk_window")
for part in '房间号' '车牌号' '服务员'; do
    grep -qF -- "$part" <<<"$desk_text" || fail "the desk window does not read '$part': $desk_text"
done
keep_picture "$desk_window" desk-windows.png

print_day_statistics
summary=$(wait_for_receipts 3)
text=$(pdftotext -layout "$summary" -)
for line in '打印小票统计结果' "统计日期:$(date +%F)" 'A11111' 'B22222' '合计票数:2'; do
    grep -qF -- "$line" <<<"$text" || fail "summary lacks '$line': $text"
done
stats_text=$(screen_text "$stats_window")
for part in '合计票数:2' 'A11111'; do
    grep -qF -- "$part" <<<"$stats_text" || fail "the statistics window does not read '$part': $stats_text"
done
keep_picture "$stats_window" stats-windows.png

python3 "$here/xclose.py" "$stats_window"
close_desk
echo "1 passed, 0 failed"
