#!/usr/bin/env bash
# usage: translations_complete.sh LRELEASE TS_FILE LUPDATE [LUPDATE ARGUMENTS...]
# Runs lupdate over the sources into a copy of the .ts: the copy must come out as the .ts is, and
# lupdate must not warn (a warning means a message it cannot place, or one in the wrong context).
# Then lrelease must find every message translated.
set -euo pipefail
lrelease=$1 ts=$2
shift 2

work=$(mktemp -d /tmp/ctprint-translations.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/ctprint_zh_CN.ts"

"$@" -ts "$work/ctprint_zh_CN.ts" >"$work/lupdate.out" 2>&1 || {
    cat "$work/lupdate.out"
    echo "FAIL: lupdate failed"
    exit 1
}
if [ -s "$work/lupdate.out" ]; then
    cat "$work/lupdate.out"
    echo "FAIL: lupdate warns about the sources"
    exit 1
fi
if ! diff -u "$ts" "$work/ctprint_zh_CN.ts"; then
    echo "FAIL: the sources' messages differ from $ts; run the target update_translations and translate what is new"
    exit 1
fi

report=$("$lrelease" "$ts" -qm "$work/ctprint_zh_CN.qm" 2>&1)
echo "$report"
grep -qE '\(([0-9]+) finished and 0 unfinished\)' <<<"$report" || {
    grep -B1 -A1 'type="unfinished"' "$ts" || true
    echo "FAIL: messages without a finished translation"
    exit 1
}
if grep -q 'untranslated' <<<"$report"; then
    echo "FAIL: messages without a translation"
    exit 1
fi
echo "1 passed, 0 failed"
