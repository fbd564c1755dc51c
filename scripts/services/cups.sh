#!/bin/bash
# A CUPS scheduler for the printing tests, run as root without systemd.
#
#   cups.sh start ENVFILE   start cupsd (unless one is running), create the 58 mm receipt queue
#                           ctprint58, make it the default and append its exports to ENVFILE
#   cups.sh stop            remove the ctprint58* queues, stop the cupsd this script started and
#                           restore the configuration it changed
#
# The queue writes each job to a PDF file that keeps its text (pdftotext can read it back). It uses
# the system configuration in /etc/cups, because the CUPS client library talks to the default
# socket. Both commands are safe to run twice.
set -euo pipefail

STATE_DIR="${TMPDIR:-/tmp}/ctprint-cups"
QUEUE=ctprint58
FILES_CONF=/etc/cups/cups-files.conf
SOURCE_PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd

die() {
    echo "cups.sh: $*" >&2
    exit 1
}

scheduler_running() {
    lpstat -r 2>/dev/null | grep -qx 'scheduler is running'
}

# The cupsd this script started, if it still runs.
own_cupsd_pid() {
    local pid
    [ -f "$STATE_DIR/cupsd.pid" ] || return 1
    pid=$(cat "$STATE_DIR/cupsd.pid")
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ] || return 1
    echo "$pid"
}

# Tells a running cupsd to reread its configuration.
reload_cupsd() {
    local pid
    if pid=$(own_cupsd_pid) || pid=$(pidof -s cupsd); then
        kill -HUP "$pid"
        wait_for_scheduler
    fi
}

wait_for_scheduler() {
    # cupsd takes a moment to come back after a start or a HUP.
    sleep 0.5
    for _ in $(seq 100); do
        scheduler_running && return 0
        sleep 0.1
    done
    die "cupsd did not come up; see $STATE_DIR/cupsd.log and /var/log/cups/error_log"
}

# The stock no-options cups-pdf PPD, changed so that the job's PDF passes through unchanged
# (its text stays extractable) and the default page is a 58 mm roll with a 48 mm printable width.
write_receipt_ppd() {
    local roll='*PageSize Roll58/58 mm roll: "<</PageSize[164.4 841.9]/ImagingBBox null>>setpagedevice"'
    local region='*PageRegion Roll58/58 mm roll: "<</PageSize[164.4 841.9]/ImagingBBox null>>setpagedevice"'
    sed -e 's|^\*% cupsFilter:.*|*cupsFilter: "application/vnd.cups-pdf 0 -"|' \
        -e 's|^\*DefaultPageSize: .*|*DefaultPageSize: Roll58|' \
        -e 's|^\*DefaultPageRegion: .*|*DefaultPageRegion: Roll58|' \
        -e 's|^\*DefaultImageableArea: .*|*DefaultImageableArea: Roll58|' \
        -e 's|^\*DefaultPaperDimension: .*|*DefaultPaperDimension: Roll58|' \
        -e "s|^\\*PageSize A4/A4: .*|&\\n$roll|" \
        -e "s|^\\*PageRegion A4/A4: .*|&\\n$region|" \
        -e 's|^\*ImageableArea A4/A4: .*|&\n*ImageableArea Roll58/58 mm roll: "14.2 0 150.2 841.9"|' \
        -e 's|^\*PaperDimension A4/A4: .*|&\n*PaperDimension Roll58/58 mm roll: "164.4 841.9"|' \
        "$SOURCE_PPD" >"$1"
    grep -q '^\*cupsFilter: "application/vnd.cups-pdf 0 -"' "$1" || die "could not adapt $SOURCE_PPD"
    [ "$(grep -c 'Roll58' "$1")" -eq 8 ] || die "could not add the 58 mm page to $SOURCE_PPD"
}

append_export() {
    local line="export $1=$2"
    grep -qxF "$line" "$ENVFILE" 2>/dev/null || echo "$line" >>"$ENVFILE"
}

start() {
    ENVFILE="${1:-}"
    [ -n "$ENVFILE" ] || die "usage: cups.sh start ENVFILE"
    [ "$(id -u)" -eq 0 ] || die "must run as root"
    [ -f "$SOURCE_PPD" ] || die "$SOURCE_PPD is missing (package printer-driver-cups-pdf)"
    mkdir -p "$STATE_DIR/out"
    chmod 0755 "$STATE_DIR" "$STATE_DIR/out"

    local conf_changed=no
    [ -f "$STATE_DIR/cups-files.conf.orig" ] || cp -p "$FILES_CONF" "$STATE_DIR/cups-files.conf.orig"
    if ! grep -qx 'FileDevice Yes' "$FILES_CONF"; then
        echo 'FileDevice Yes' >>"$FILES_CONF"
        conf_changed=yes
    fi

    if scheduler_running; then
        [ "$conf_changed" = no ] || reload_cupsd
    else
        setsid /usr/sbin/cupsd -f >"$STATE_DIR/cupsd.log" 2>&1 </dev/null &
        echo $! >"$STATE_DIR/cupsd.pid"
        wait_for_scheduler
    fi

    if [ ! -f "$STATE_DIR/previous-default" ]; then
        lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p' >"$STATE_DIR/previous-default" || true
    fi

    write_receipt_ppd "$STATE_DIR/$QUEUE.ppd"
    lpadmin -p "$QUEUE" -E -v "file://$STATE_DIR/out/$QUEUE.pdf" -P "$STATE_DIR/$QUEUE.ppd"
    lpadmin -d "$QUEUE"
    lpstat -p "$QUEUE" | grep -q enabled || die "queue $QUEUE is not enabled"

    append_export CTPRINT_TEST_CUPS_QUEUE "$QUEUE"
    append_export CTPRINT_TEST_CUPS_OUTPUT "$STATE_DIR/out/$QUEUE.pdf"
    append_export CTPRINT_TEST_CUPS_OUTPUT_DIR "$STATE_DIR/out"
    append_export CTPRINT_TEST_CUPS_PPD "$STATE_DIR/$QUEUE.ppd"
}

stop() {
    [ -d "$STATE_DIR" ] || return 0
    if scheduler_running; then
        local queue
        for queue in $(lpstat -e 2>/dev/null | grep -E "^$QUEUE(-|$)" || true); do
            cancel -a "$queue" 2>/dev/null || true
            lpadmin -x "$queue"
        done
        local previous
        previous=$(cat "$STATE_DIR/previous-default" 2>/dev/null || true)
        if [ -n "$previous" ] && lpstat -e | grep -qxF "$previous"; then
            lpadmin -d "$previous"
        fi
    fi

    local pid
    if pid=$(own_cupsd_pid); then
        kill -TERM "$pid"
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi

    if [ -f "$STATE_DIR/cups-files.conf.orig" ]; then
        if ! cmp -s "$STATE_DIR/cups-files.conf.orig" "$FILES_CONF"; then
            cp -p "$STATE_DIR/cups-files.conf.orig" "$FILES_CONF"
            if scheduler_running; then
                reload_cupsd
            fi
        fi
    fi
    rm -rf "$STATE_DIR"
}

case "${1:-}" in
start) start "${2:-}" ;;
stop) stop ;;
*) die "usage: cups.sh start ENVFILE | cups.sh stop" ;;
esac
