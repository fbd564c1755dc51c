#!/usr/bin/env bash
# Kills the real desk with SIGKILL while it issues tickets, restarts it on the same folder, and
# checks afterwards that no receipt exists without its stored row.
#   Pass 1: kills at random moments while tickets are typed one after another.
#   Pass 2: kills the instant a receipt gets its final name.
# Then: every receipt is a whole PDF whose plate has a row, rows without a receipt are at most the
# kills, the database passes integrity_check, and a normal start leaves no temporary receipt.
# Usage: crash_e2e.sh BIN_DIR   (needs CTPRINT_TEST_DISPLAY or DISPLAY; CTPRINT_TEST_SEED repeats
# the random delays of a run)
set -euo pipefail
BIN=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

random_kills=${CTPRINT_CRASH_RANDOM_KILLS:-50}
receipt_kills=${CTPRINT_CRASH_RECEIPT_KILLS:-25}
# Longest random delay after the first key of a run of the desk, in milliseconds.
longest_delay_ms=2500

# The shell's own notice of each killed desk is noise here: the kills are the point, and a desk
# that ends otherwise fails the run with its own message.
exec 2> >(grep --line-buffered -vE '^.*: line [0-9]+: +[0-9]+ (Killed|Aborted) +.*ctprint' >&2)

seed=${CTPRINT_TEST_SEED:-$(((RANDOM << 15 | RANDOM) ^ $(date +%s)))}
[[ "$seed" =~ ^[0-9]+$ ]] || fail "CTPRINT_TEST_SEED must be a number, not '$seed'"
echo "seed: $seed (CTPRINT_TEST_SEED=$seed repeats the kill delays)"
RANDOM=$seed

killer_pid=
watcher_pid=
crash_cleanup() {
    [ -n "$killer_pid" ] && kill "$killer_pid" 2>/dev/null || true
    [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null || true
    cleanup
}
trap crash_cleanup EXIT
# So that an interrupted or timed-out run still ends its desk and helpers.
trap 'exit 143' TERM
trap 'exit 130' INT

helper=$here/crash_helper.py
# The interpreter itself, not a launcher in front of it: a kill timer must not start late.
python=$(python3 -c 'import sys; print(sys.executable)')
receipts=$work/receipts
kills_random=0
kills_receipt=0
typed_random=0
typed_receipt=0

receipt_count() {
    local files=("$receipts"/receipt-*.pdf)
    echo "${#files[@]}"
}
shopt -s nullglob

desk_alive() {
    kill -0 "$desk_pid" 2>/dev/null
}

# Types a ticket as key names in one xdotool call: digits as they are, capitals with shift.
type_keys() {
    local text=$1 keys=() i c
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in
        [[:upper:]]) keys+=("shift+${c,,}") ;;
        *) keys+=("$c") ;;
        esac
    done
    printf '%s\n' "${keys[@]}"
}
type_ascii_ticket() {
    local keys=()
    mapfile -t keys < <(type_keys "$1")
    keys+=(Return)
    mapfile -t -O "${#keys[@]}" keys < <(type_keys "$2")
    keys+=(Return)
    mapfile -t -O "${#keys[@]}" keys < <(type_keys "$3")
    keys+=(Return)
    # Keys sent after the window is gone reach no desk; that is what a kill mid-typing means.
    xdo key --delay 10 "${keys[@]}" || true
}

# Reaps a killed desk, so that its pid is not taken for the next one; a desk that ended any other
# way than by the kill is a failure of its own.
reap_desk() {
    local waited=0 status=0
    while desk_alive && [ "$waited" -lt 500 ]; do
        sleep 0.01
        waited=$((waited + 1))
    done
    desk_alive && fail "the desk outlived SIGKILL"
    wait "$desk_pid" 2>/dev/null || status=$?
    desk_pid=
    [ "$status" -eq 137 ] || fail "the desk ended with status $status, not by the kill: $(tail -n 5 "$work/desk.log")"
}

# Waits until the receipts outnumber BEFORE or the desk is gone; fails if a live desk issues none.
wait_for_issue() {
    local before=$1 plate=$2
    for _ in $(seq 1000); do
        [ "$(receipt_count)" -gt "$before" ] && return 0
        desk_alive || return 0
        sleep 0.01
    done
    fail "the desk took the ticket $plate but wrote no receipt within 10 s: $(tail -n 5 "$work/desk.log")"
}

start_desk
mkdir -p "$receipts"
started=$(date +%s)

# Pass 1: the desk dies at a random moment of a run of tickets.
plate_number=0
for ((kill_number = 1; kill_number <= random_kills; kill_number++)); do
    [ "$kill_number" -eq 1 ] || restart_desk 0.1
    delay_ms=$((RANDOM % longest_delay_ms))
    "$python" -S "$helper" kill-after "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))" \
        "$desk_pid" &
    killer_pid=$!
    while desk_alive; do
        plate_number=$((plate_number + 1))
        plate=$(printf 'K%04d' "$plate_number")
        before=$(receipt_count)
        typed_random=$((typed_random + 1))
        type_ascii_ticket "$plate_number" "$plate" "A"
        wait_for_issue "$before" "$plate"
    done
    wait "$killer_pid" || fail "the kill timer failed"
    killer_pid=
    reap_desk
    kills_random=$((kills_random + 1))
done
echo "pass 1 took $(($(date +%s) - started)) s"

# Pass 2: the desk dies the instant a receipt gets its final name.
started=$(date +%s)
plate_number=0
for ((kill_number = 1; kill_number <= receipt_kills; kill_number++)); do
    restart_desk 0.1
    ready=$work/watch-ready
    rm -f "$ready"
    "$python" -S "$helper" kill-on-receipt "$receipts" "$desk_pid" "$ready" 15 >"$work/watch.out" &
    watcher_pid=$!
    for _ in $(seq 500); do
        [ -e "$ready" ] && break
        kill -0 "$watcher_pid" 2>/dev/null || break
        sleep 0.01
    done
    [ -e "$ready" ] || fail "the receipt watcher did not start"
    plate_number=$((plate_number + 1))
    plate=$(printf 'Q%04d' "$plate_number")
    typed_receipt=$((typed_receipt + 1))
    type_ascii_ticket "$plate_number" "$plate" "A"
    wait "$watcher_pid" || fail "no receipt appeared for $plate: $(tail -n 5 "$work/desk.log")"
    watcher_pid=
    reap_desk
    kills_receipt=$((kills_receipt + 1))
done

# A kill leaves a named temporary receipt only where the file system cannot keep it nameless
# (O_TMPFILE); one stale half-written one is put in place, so that the start's clean-up is
# tested here as well.
left_parts=("$receipts"/.receipt-*.part)
echo "temporary receipts left by the kills: ${#left_parts[@]}"
printf '%%PDF-1.4\n%% cut short\n' >"$receipts/.receipt-Xq7Tz2.part"
touch -d '1 hour ago' "$receipts/.receipt-Xq7Tz2.part"

# One more normal start: it finds what the kills left and must still issue and end cleanly.
restart_desk 0.1
before=$(receipt_count)
type_ascii_ticket 1 Z0001 A
wait_for_issue "$before" Z0001
close_desk

echo "pass 2 and the start after took $(($(date +%s) - started)) s"
started=$(date +%s)

failures=()
broken=()
declare -A receipt_plates=() row_plates=()

# Each receipt must be a whole PDF that pdfinfo reads; two at a time to keep the run short.
good=() good_pages=()
while IFS='|' read -r file pages; do
    if [ "$pages" = BROKEN ]; then
        broken+=("$(basename "$file")")
    else
        good+=("$file") good_pages+=("$pages")
    fi
done < <(files=("$receipts"/receipt-*.pdf) && [ "${#files[@]}" -gt 0 ] && printf '%s\0' "${files[@]}" |
    xargs -0 -r -n 25 -P 2 bash -c '
        for f; do
            pages=$(pdfinfo "$f" 2>/dev/null | sed -n "s/^Pages: *//p")
            echo "$f|${pages:-BROKEN}"
        done' _ | sort)
[ "${#broken[@]}" -eq 0 ] || failures+=("half-written receipts under a final name: ${broken[*]}")

# The plates are read from one joined file: one pdftotext instead of one for each receipt.
if [ "${#good[@]}" -gt 0 ]; then
    pdfunite "${good[@]}" "$work/all-receipts.pdf" || fail "pdfunite could not join the receipts"
    mapfile -d $'\f' -t page_texts < <(pdftotext -layout "$work/all-receipts.pdf" -)
    page=0
    for i in "${!good[@]}"; do
        text=
        for ((n = 0; n < good_pages[i]; n++)); do
            text+=${page_texts[page]:-}$'\n'
            page=$((page + 1))
        done
        plate=
        [[ "$text" =~ 车牌号:([^[:space:]]*) ]] && plate=${BASH_REMATCH[1]}
        if [ -z "$plate" ]; then
            failures+=("receipt $(basename "${good[i]}") names no plate")
        elif [ -n "${receipt_plates[$plate]:-}" ]; then
            failures+=("plate $plate has two receipts")
        else
            receipt_plates[$plate]=${good[i]}
        fi
    done
    [ "$page" -eq "${#page_texts[@]}" ] ||
        fail "the joined receipts have ${#page_texts[@]} pages of text, not $page"
fi

while IFS='|' read -r _ plate _; do
    if [ -n "${row_plates[$plate]:-}" ]; then
        failures+=("plate $plate is stored twice")
    fi
    row_plates[$plate]=1
done < <(stored_rows)

# Figures per pass, told apart by the plate's first letter.
declare -A receipts_of=() rows_of=() lone_rows_of=() lone_receipts_of=()
for pass in K Q Z; do
    receipts_of[$pass]=0 rows_of[$pass]=0 lone_rows_of[$pass]=0 lone_receipts_of[$pass]=0
done
lone_receipts=()
for plate in "${!receipt_plates[@]}"; do
    pass=${plate:0:1}
    [[ "$pass" =~ ^[KQZ]$ ]] || pass=K
    receipts_of[$pass]=$((receipts_of[$pass] + 1))
    if [ -z "${row_plates[$plate]:-}" ]; then
        lone_receipts_of[$pass]=$((lone_receipts_of[$pass] + 1))
        lone_receipts+=("$plate")
    fi
done
for plate in "${!row_plates[@]}"; do
    pass=${plate:0:1}
    [[ "$pass" =~ ^[KQZ]$ ]] || pass=K
    rows_of[$pass]=$((rows_of[$pass] + 1))
    [ -n "${receipt_plates[$plate]:-}" ] || lone_rows_of[$pass]=$((lone_rows_of[$pass] + 1))
done

if [ "${#lone_receipts[@]}" -gt 0 ]; then
    mapfile -t lone_receipts < <(printf '%s\n' "${lone_receipts[@]}" | sort)
    failures+=("receipts without a row: ${lone_receipts[*]}")
fi
[ "${lone_rows_of[K]}" -le "$kills_random" ] ||
    failures+=("pass 1 left ${lone_rows_of[K]} rows without a receipt after $kills_random kills")
[ "${lone_rows_of[Q]}" -le "$kills_receipt" ] ||
    failures+=("pass 2 left ${lone_rows_of[Q]} rows without a receipt after $kills_receipt kills")
[ "${lone_rows_of[Z]}" -eq 0 ] && [ "${lone_receipts_of[Z]}" -eq 0 ] && [ "${receipts_of[Z]}" -eq 1 ] ||
    failures+=("the ticket issued after the kills lacks its receipt or its row")

# The marker keeps the key's own answer, if any, apart from the check's.
integrity=$(printf "PRAGMA key='%s';\nSELECT 'check:';\nPRAGMA integrity_check;\n" "${password//\'/\'\'}" |
    sqlcipher "$work/data.db" 2>&1 | sed -n '/^check:$/,$p' | sed 1d) || true
[ "$integrity" = ok ] || failures+=("integrity_check says: ${integrity:-nothing}")

parts=("$receipts"/.receipt-*.part)
[ "${#parts[@]}" -eq 0 ] || failures+=("temporary receipts left after a normal start: ${parts[*]##*/}")

echo "checks took $(($(date +%s) - started)) s"

total() {
    local -n of=$1
    echo $((of[K] + of[Q] + of[Z]))
}
echo "kills: $((kills_random + kills_receipt)) (random $kills_random, at a receipt $kills_receipt)"
echo "tickets typed: $((typed_random + typed_receipt + 1)) (random $typed_random, at a receipt $typed_receipt, after 1)"
echo "receipts: $(total receipts_of) (random ${receipts_of[K]}, at a receipt ${receipts_of[Q]}, after ${receipts_of[Z]})"
echo "rows: $(total rows_of) (random ${rows_of[K]}, at a receipt ${rows_of[Q]}, after ${rows_of[Z]})"
echo "rows without a receipt: $(total lone_rows_of) (random ${lone_rows_of[K]}, at a receipt ${lone_rows_of[Q]})"
echo "receipts without a row: $(total lone_receipts_of) (random ${lone_receipts_of[K]}, at a receipt ${lone_receipts_of[Q]})"

if [ "${#failures[@]}" -gt 0 ]; then
    printf 'FAIL: %s\n' "${failures[@]}"
    exit 1
fi
echo "1 passed, 0 failed"
