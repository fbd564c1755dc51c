#!/usr/bin/env bash
# The real desk speaks Chinese: started with a wrong database password, it shows the connection
# box as it always has, then the reason in its Chinese words with SQLite's own text after them, on
# a box whose button still says OK. Read back from the screen.
# Usage: translations_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

start_desk
close_desk
sed -i 's/^Password=.*/Password=not-the-key/' "$work/ctprint.ini"
"$work/ctprint" >>"$work/desk.log" 2>&1 &
desk_pid=$!

connection_box=$(find_window '^Error$') || fail "no connection box: $(tail -n 5 "$work/desk.log")"
xdo windowfocus --sync "$connection_box"
xdotool key Return

# The next window of the desk's besides its own is the reason's box.
box=
for _ in $(seq 100); do
    for window in $(xdo search --onlyvisible --pid "$desk_pid" --name '.' 2>/dev/null); do
        [ "$window" != "$connection_box" ] && [[ $(xdotool getwindowname "$window") != *POS58* ]] && box=$window
    done
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no box with the reason"
sleep 0.5
python3 "$here/xshot.py" "$box" "$work/box.pgm"
text=$(tesseract "$work/box.pgm" - -l chi_sim+eng --psm 6 2>/dev/null | tr -d ' \n')
for part in '数据库密码不对' '本程序的数据库' 'fileisencrypted' 'OK'; do
    grep -qiF -- "$part" <<<"$text" || fail "the box does not read '$part': $text"
done
xdo windowfocus --sync "$box"
xdotool key Return
echo "1 passed, 0 failed"
