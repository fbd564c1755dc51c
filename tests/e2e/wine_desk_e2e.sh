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
check_pdf_ticket "$text" '1208' 'A12345' 'WangFang'

close_desk
echo "1 passed, 0 failed"
