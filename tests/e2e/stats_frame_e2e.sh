#!/usr/bin/env bash
# Under a window manager, the statistics window's outer size (its frame included) is its design
# size, and it opens centred on the screen by that outer size.
# Usage: stats_frame_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY, and openbox)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

command -v openbox >/dev/null || fail "openbox is not installed"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
stop_wm() {
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    cleanup
}
trap stop_wm EXIT
sleep 1

start_desk
# "查询统计" sits at (48, 376) 137 x 41 in design pixels of the 510 pixels wide desk.
click_design_point "$desk_window" 116 396 510
stats_window=$(find_window '当日统计结算') || fail "the statistics window did not appear"

# The frame (left right top bottom) and the client's place and size (X Y WIDTH HEIGHT); xwininfo,
# since xdotool's geometry is off under a reparenting window manager.
measure() {
    local info
    info=$(xwininfo -id "$stats_window")
    echo "$(xprop -id "$stats_window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')" \
        "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
        "$(sed -n 's/^ *Width: *//p' <<<"$info")" "$(sed -n 's/^ *Height: *//p' <<<"$info")"
}
# Sized and placed before it is mapped: as it first appears, so it stays.
first=$(measure)
sleep 1
settled=$(measure)
[ "$first" = "$settled" ] || fail "the window moved or changed size after it appeared: $first, then $settled"

read -r left right top bottom X Y WIDTH HEIGHT <<<"$settled"
[ "$((left + right + top + bottom))" -gt 0 ] || fail "the window manager put no frame around the window"
outer_width=$((WIDTH + left + right))
outer_height=$((HEIGHT + top + bottom))
# Width and height scale by one ratio: the height must follow from the width. A window whose
# client took the design size would be too high by its frame.
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
ratio_x1000=$((outer_width * 1000 / 760))
expected_height=$(((618 * ratio_x1000 + 500) / 1000))
[ "$((outer_height - expected_height))" -ge -2 ] && [ "$((outer_height - expected_height))" -le 2 ] ||
    fail "outer size ${outer_width}x${outer_height} is not 760x618 scaled (${expected_height} high)"
frame_x=$((X - left))
frame_y=$((Y - top))
[ "$frame_x" -eq $(((screen_width - outer_width) / 2)) ] && [ "$frame_y" -eq $(((screen_height - outer_height) / 2)) ] ||
    fail "frame at ${frame_x},${frame_y} is not centred for ${outer_width}x${outer_height} on ${screen_width}x${screen_height}"
# The client alone is smaller by the frame: the design size is not given to the client.
[ "$WIDTH" -lt "$outer_width" ] || fail "the client takes the whole outer width"

close_desk
echo "1 passed, 0 failed"
