# The end-to-end steps of common.sh for the Windows desk under Wine: the portable folder copied to the
# run's folder, its programs run with wine. Sourced by the wine_* run scripts; DEPLOY is the
# portable folder, WINEPREFIX the Wine prefix the Windows pass set up.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The Windows pass hands its display and prefix on under names the unit suites do not read.
export CTPRINT_TEST_DISPLAY=${CTPRINT_WINDOWS_DISPLAY:-${CTPRINT_TEST_DISPLAY:-}}
source "$here/common.sh"
if [ -z "${CTPRINT_WINDOWS_E2E_PREFIX:-}" ] || ! command -v wine >/dev/null; then
    echo "SKIP: no Wine prefix (the Windows pass makes one: scripts/test-windows.sh)"
    exit 77
fi
export WINEPREFIX=$CTPRINT_WINDOWS_E2E_PREFIX
# The folder alone must hold every DLL the programs need.
unset WINEPATH
# Wine takes the Windows code page from LANG; the tools here need a locale this machine has. What
# the runs type is ASCII: Wine's X11 keyboard drops or repeats a character that xdotool gives a key
# of its own (a Chinese one) in about a third of the runs. The Chinese comes from the settings.
export WINEDEBUG=-all LANG=C.UTF-8
unset LC_ALL

# A Windows program of the copy, run by wine, its output kept in the log.
windows() {
    local program=$1
    shift
    (cd "$work" && LANG=zh_CN.UTF-8 wine "$program.exe" "$@")
}

start_desk() {
    local printer=${1:-PdfDirectory=receipts}
    cp -r "$DEPLOY/." "$work/"
    # Wine makes a file's access list of its mode: a private one is the owner's alone.
    (umask 077 && printf '[Printer]\r\n%s\r\n[Vendor]\r\nCaptionContact=e2e\r\n' "$printer" >"$work/ctprint.ini")
    windows ctprint-admin init >"$work/init.log" 2>&1 || fail "init failed: $(cat "$work/init.log")"
    password=$(sed -n 's/^Password=//p' "$work/ctprint.ini" | tr -d '\r')
    [ -n "$password" ] || fail "init wrote no password"
    restart_desk
}

# Wine runs the program in processes of its own, so the window is found by its title alone; a
# previous desk's is gone once its wineserver ended. Wine writes the X windows' titles in its X
# locale: a UTF-8 one keeps the Chinese ones.
restart_desk() {
    local settle=${1:-1}
    (cd "$work" && LANG=zh_CN.UTF-8 LC_CTYPE=C.UTF-8 exec wine ctprint.exe) >>"$work/desk.log" 2>&1 &
    desk_pid=$!
    desk_window=
    for _ in $(seq 1200); do
        desk_window=$(xdo search --onlyvisible --name 'POS58' | head -n 1) || true
        [ -n "$desk_window" ] && break
        kill -0 "$desk_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$desk_window" ] || fail "the desk window did not appear: $(tail -n 12 "$work/desk.log")"
    xdo windowfocus --sync "$desk_window"
    sleep "$settle"
}

wine_cleanup() {
    wineserver -k 2>/dev/null || true
    cleanup
}
trap wine_cleanup EXIT

# Waits until the file CAPTURE has grown and is still, then decodes it as a receipt printer would
# (escpos_paper.py) into paper.pgm and checks the ticket typed as '1208' 'A12345' 'WangFang': FIRST
# (the paper status request S where the line is two-way), reset, raster strips 48 bytes wide, the
# feed, 11 lines of ink, and its lines read back.
check_escpos_ticket() {
    local capture=$1 first=$2 size last=-1 summary text line
    for _ in $(seq 150); do
        size=$(stat -c %s "$capture" 2>/dev/null || echo 0)
        [ "$size" -gt 0 ] && [ "$size" -eq "$last" ] && break
        last=$size
        sleep 0.2
    done
    [ "$size" -gt 0 ] || fail "nothing arrived at the printer: $(tail -n 12 "$work/desk.log")"
    summary=$(python3 "$here/escpos_paper.py" "$capture" "$work/paper.pgm") || fail "$summary"
    [[ $summary == "$first@v"*"J "* ]] || fail "the job is not ${first:+status, }reset, raster, feed: $summary"
    [ -z "$(grep -oE 'bytes=[0-9,]*' <<<"$summary" | cut -d= -f2 | tr ',' '\n' | grep -vx 48)" ] ||
        fail "a strip is not 48 bytes wide: $summary"
    grep -q ' bands=11$' <<<"$summary" || fail "the ticket should have 11 lines of ink: $summary"
    text=$(tesseract "$work/paper.pgm" - -l chi_sim+eng --psm 6 2>/dev/null | tr -d ' \n')
    for line in '房间号:1208' '车牌号:A12345' '服务员:WangFang' '盖章有效'; do
        grep -qF -- "$line" <<<"$text" || fail "the printed ticket does not read '$line': $text"
    done
}
