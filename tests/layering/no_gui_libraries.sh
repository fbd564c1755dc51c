#!/usr/bin/env bash
# Fails when the program given loads Qt's GUI, Widgets or PrintSupport library, or CUPS.
set -euo pipefail
program=$1
libraries=$(ldd "$program")
if grep -E 'libQt6(Gui|Widgets|PrintSupport)|libcups' <<<"$libraries"; then
    echo "$program loads a GUI library"
    exit 1
fi
echo "$program loads no GUI library"
