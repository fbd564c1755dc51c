#!/usr/bin/env bash
# The Windows desk under Wine on a receipt printer at a serial port (Device=COM5): Wine's COM5 is a
# pseudo-terminal whose other end a printer of escpos_pty.py holds. The desk asks it for its paper
# and hears it answer over the line, and the ticket's bytes arrive and read back as the ticket.
# Usage: wine_serial_e2e.sh PORTABLE_DIR   (needs CTPRINT_TEST_DISPLAY, WINEPREFIX, tesseract)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"
command -v tesseract >/dev/null || fail "tesseract is not installed (scripts/install-deps.sh installs it)"

link=$WINEPREFIX/dosdevices/com5
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "$link exists already: another run is using it"
printer_pid=
trap '[ -z "$printer_pid" ] || kill "$printer_pid" 2>/dev/null; rm -f "$link"; wine_cleanup' EXIT
python3 "$here/escpos_pty.py" ready "$link" "$work/line" "$work/capture" &
printer_pid=$!
for _ in $(seq 100); do
    [ -s "$work/line" ] && break
    sleep 0.05
done
[ -s "$work/line" ] || fail "the serial printer did not start"

start_desk "Device=COM5"
type_ticket '1208' 'A12345' 'WangFang'
check_escpos_ticket "$work/capture" S
[ "$(stored_rows | cut -d'|' -f1-3)" = '1208|A12345|WangFang' ] || fail "the stored row is '$(stored_rows)'"
close_desk
echo "1 passed, 0 failed"
