#!/usr/bin/env bash
# The Windows desk under Wine on the Windows default printer (no PdfDirectory, no Device): Qt's
# Windows print engine hands the ticket to the spooler, Wine's driver to the CUPS default queue,
# which writes it as a PDF. The page is the queue's 58 mm roll and the receipt's text reads back.
# Usage: wine_printer_e2e.sh PORTABLE_DIR   (needs CTPRINT_TEST_DISPLAY, WINEPREFIX and the CUPS
#        queue CTPRINT_WINDOWS_CUPS_QUEUE, the default, writing into CTPRINT_WINDOWS_CUPS_OUTPUT_DIR)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"
queue=${CTPRINT_WINDOWS_CUPS_QUEUE:-}
output=${CTPRINT_WINDOWS_CUPS_OUTPUT_DIR:-}
if [ -z "$queue" ] || [ -z "$output" ]; then
    echo "SKIP: no CUPS queue (the Windows pass hands on CTPRINT_WINDOWS_CUPS_QUEUE and _OUTPUT_DIR)"
    exit 77
fi
# Wine's default printer is the CUPS default.
[ "$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')" = "$queue" ] ||
    fail "the CUPS default is not $queue: $(lpstat -d 2>&1)"

touch "$work/before"
sleep 1
start_desk 'PdfDirectory='
type_ticket '1208' 'A12345' 'WangFang'

# The queue writes each job over the one file; ours is the one newer than the start that holds
# this ticket.
receipt=
for _ in $(seq 300); do
    for pdf in "$output"/*.pdf; do
        [ "$pdf" -nt "$work/before" ] || continue
        cp "$pdf" "$work/receipt.pdf" 2>/dev/null || continue
        pdftotext -layout "$work/receipt.pdf" "$work/receipt.txt" 2>/dev/null || continue
        grep -qF '1208' "$work/receipt.txt" && receipt=$work/receipt.pdf && break 2
    done
    sleep 0.1
done
[ -n "$receipt" ] || fail "no receipt of this ticket arrived in $output: $(pdftotext "$work/receipt.pdf" - 2>&1 | head -c 400)"
width=$(pdfinfo "$receipt" | sed -n 's/^Page size: *\([0-9.]*\) x.*/\1/p')
[ "$width" = 164.4 ] || fail "the page is $width pt wide, not the 58 mm roll's 164.4: $(pdfinfo "$receipt")"
text=$(cat "$work/receipt.txt")
check_pdf_ticket "$text" '1208' 'A12345' 'WangFang'
close_desk
echo "1 passed, 0 failed"
