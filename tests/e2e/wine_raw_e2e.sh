#!/usr/bin/env bash
# The Windows desk under Wine on a receipt printer installed in Windows (Device=printer:NAME): the
# ticket's ESC/POS bytes go through the spooler as a RAW job to a raw CUPS queue made here, whose
# file then reads back as the ticket; the ticket is stored.
# Usage: wine_raw_e2e.sh PORTABLE_DIR   (needs CTPRINT_TEST_DISPLAY, WINEPREFIX, a CUPS scheduler
#        this user may add queues to, tesseract)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"
if [ -z "${CTPRINT_WINDOWS_CUPS_QUEUE:-}" ] || ! lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
    echo "SKIP: no CUPS scheduler (the Windows pass hands on CTPRINT_WINDOWS_CUPS_QUEUE)"
    exit 77
fi
command -v tesseract >/dev/null || fail "tesseract is not installed (scripts/install-deps.sh installs it)"
grep -qx 'FileDevice Yes' /etc/cups/cups-files.conf || {
    echo "SKIP: CUPS does not allow file: devices (scripts/services/cups.sh allows them)"
    exit 77
}

# A queue of this run's own, its device a file the scheduler writes: the PPD's only filter passes
# the job through untouched (a raw queue on a file: device writes nothing without one).
queue=escpos-$$-wine2e
out=$(mktemp -d /tmp/ctprint-raw-wine2e.XXXXXX)
chmod 0755 "$out"
trap 'lpadmin -x "$queue" 2>/dev/null || true; rm -rf "$out"; wine_cleanup' EXIT
sed -e 's|^\*% cupsFilter:.*|*cupsFilter: "application/vnd.cups-raw 0 gziptoany"|' \
    /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd >"$out/raw.ppd"
grep -q '^\*cupsFilter: "application/vnd.cups-raw' "$out/raw.ppd" || fail "could not write the raw PPD"
# lpadmin warns that PPD files are deprecated.
lpadmin -p "$queue" -E -v "file://$out/receipt.bin" -P "$out/raw.ppd" 2>"$out/lpadmin.log" ||
    fail "could not add the queue $queue: $(cat "$out/lpadmin.log")"

start_desk "Device=printer:$queue"
type_ticket '1208' 'A12345' 'WangFang'
# The spooler is one-way: no paper status is asked.
check_escpos_ticket "$out/receipt.bin" ""
[ "$(stored_rows | cut -d'|' -f1-3)" = '1208|A12345|WangFang' ] || fail "the stored row is '$(stored_rows)'"
close_desk
echo "1 passed, 0 failed"
