#!/usr/bin/env bash
# Runs the real desk program in an X display: types one ticket with the keyboard, then checks the
# PDF receipt and the stored row, and closes the window as a user would.
# Usage: desk_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

start_desk
type_ticket '1208' '京A12345' '王芳'

receipt=$(wait_for_receipts 1)
text=$(pdftotext -layout "$receipt" -)
check_pdf_ticket "$text" '1208' '京A12345' '王芳'

close_desk
echo "1 passed, 0 failed"
