#!/usr/bin/env bash
# The real programs load the PostgreSQL and CUPS modules only when the settings use them: a desk on
# the embedded store printing PDF files maps neither chain although the modules lie beside it, nor
# Qt Network or Qt PrintSupport; a desk without its store's module starts and says it has no
# database, and a setup tool told to use PostgreSQL without its module says so instead of failing
# to start.
# Usage: modules_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

cp "$BIN"/libctprint-postgres.so "$BIN"/libctprint-cups.so "$work/"
start_desk
maps=$(cat "/proc/$desk_pid/maps")
grep -q 'libsqlcipher' <<<"$maps" || fail "the desk's maps do not list SQLCipher: is this the desk?"
if mapped=$(grep -oE '[^/ ]*(libpq|libpqxx|libcups|libctprint-postgres|libctprint-cups)[^/ ]*$' <<<"$maps" | sort -u) &&
    [ -n "$mapped" ]; then
    fail "a desk on SQLCipher and PDF maps: $mapped"
fi
# The receipt printer on the network needs no Qt Network, with its Kerberos and TLS chain, and
# only the CUPS module needs Qt PrintSupport.
if mapped=$(grep -oE '[^/ ]*(libQt6Network|libQt6PrintSupport|libgssapi|libkrb5|libssl)[^/ ]*$' <<<"$maps" | sort -u) &&
    [ -n "$mapped" ]; then
    fail "a desk on SQLCipher and PDF maps: $mapped"
fi
close_desk

rm "$work/libctprint-sqlcipher.so"
"$work/ctprint" >>"$work/desk.log" 2>&1 &
desk_pid=$!
find_window '^Error$' >/dev/null || fail "a desk without the SQLCipher module showed no connection error: $(tail -n 5 "$work/desk.log")"
kill -0 "$desk_pid" 2>/dev/null || fail "a desk without the SQLCipher module ended: $(tail -n 5 "$work/desk.log")"
kill "$desk_pid"
wait "$desk_pid" 2>/dev/null || true
desk_pid=

# A folder holding the setup tool alone: no module beside it, none installed relative to it.
mkdir "$work/alone"
cp "$BIN/ctprint-admin" "$work/alone/"
printf '[Database]\nBackend=postgresql\nHost=127.0.0.1\nName=ctprint\nUser=ctprint\nPassword=x\n' >"$work/alone/ctprint.ini"
chmod 600 "$work/alone/ctprint.ini"
for command in init check; do
    status=0
    output=$("$work/alone/ctprint-admin" "$command" --settings "$work/alone/ctprint.ini" 2>&1) || status=$?
    [ "$status" -ne 0 ] || fail "$command without the PostgreSQL module succeeded: $output"
    grep -qF 'The PostgreSQL store cannot be loaded: libctprint-postgres.so is not installed' <<<"$output" ||
        fail "$command without the PostgreSQL module said: $output"
done
echo "5 passed, 0 failed"
