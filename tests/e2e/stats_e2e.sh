#!/usr/bin/env bash
# Issues three tickets at the real desk, opens the statistics window, runs today's statistics with
# the keyboard and prints them, then reads the summary receipt back.
# Usage: stats_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

start_desk
type_ticket '101' '京A11111' '甲'
type_ticket '102' '沪B22222' '乙'
type_ticket '' '粤C33333' '丙'
wait_for_receipts 3 >/dev/null
[ "$(stored_rows | wc -l)" -eq 3 ] || fail "three tickets should be stored: $(stored_rows)"

# "查询统计" sits at (48, 376) 137 x 41 in design pixels of the 510 pixels wide desk.
click_design_point "$desk_window" 116 396 510
stats_window=$(find_window '当日统计结算') || fail "the statistics window did not appear"
xdotool windowfocus --sync "$stats_window"
sleep 0.3
# The date field has the focus with today's date; Enter moves to the plate field, Enter runs.
xdotool key Return
xdotool key Return
sleep 0.5
# "打印统计" sits at (608, 12) 129 x 33 of the 760 pixels wide window (no frame without a window
# manager).
click_design_point "$stats_window" 672 28 760

summary=$(wait_for_receipts 4)
text=$(pdftotext -layout "$summary" -)
today=$(date +%F)
for line in '澄岚酒店' '打印小票统计结果' "统计日期:$today" '京A11111' '沪B22222' '粤C33333' '合计票数:3'; do
    grep -qF -- "$line" <<<"$text" || fail "summary lacks '$line': $text"
done
# pdftotext may close up the double space of the column heading.
grep -qE '房间号 车牌号 服务员 +时间' <<<"$text" || fail "summary lacks the column heading: $text"
# Tickets are listed in the order they were issued.
order=$(grep -oE '京A11111|沪B22222|粤C33333' <<<"$text" | tr '\n' ' ')
[ "$order" = "京A11111 沪B22222 粤C33333 " ] || fail "tickets out of order: $order"

close_desk
echo "1 passed, 0 failed"
