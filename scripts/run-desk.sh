#!/usr/bin/env bash
# Builds the desk and starts it on the embedded default: an SQLCipher file beside the program and
# a PDF file per receipt in receipts/ beside it. Settings and database are made on the first run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
settings=$bin/ctprint.ini

bash "$root/scripts/install-deps.sh"
# The two programs and the modules they load (the desk's target depends on them); the tests and
# benchmarks are left to the test command.
BUILD_DIR=$build bash "$root/scripts/build.sh" ctprint ctprint-admin

if [ ! -e "$settings" ]; then
    # Owner-only from the start: the file will hold the database password.
    (umask 077 && printf '[Printer]\nPdfDirectory=receipts\n' >"$settings")
    echo "Created $settings (receipts go to $bin/receipts; clear Printer/PdfDirectory to print on the default printer)."
fi
"$bin/ctprint-admin" init --settings "$settings" --if-missing
mkdir -p "$bin/receipts"

if [ -z "${DISPLAY:-}" ]; then
    echo "The desk is built and set up, but there is no display to show it on."
    echo "Run it on a desktop session with: $bin/ctprint"
    echo "or without one, in a virtual display: Xvfb :99 -screen 0 1024x768x24 & DISPLAY=:99 $bin/ctprint"
    exit 0
fi
exec "$bin/ctprint"
