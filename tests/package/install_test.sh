#!/usr/bin/env bash
# Installs the built package as a hotel's IT person would, sets the desk up with ctprint-admin init,
# lets two desk users of the group ctprint issue a ticket each through the installed program's
# menu entry, then removes, reinstalls and purges the package and checks what each step leaves.
# Everything it made (package, users, group, files) is taken away again, however it ends.
# Usage: install_test.sh E2E_DIR   (root; CTPRINT_TEST_DEB names the .deb, CTPRINT_TEST_DISPLAY the X display)
set -euo pipefail
e2e=$1
deb=${CTPRINT_TEST_DEB:-}

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installs a package: needs root"
[ -n "$deb" ] && [ -f "$deb" ] || skip "no package built (bash scripts/build-package.sh, then CTPRINT_TEST_DEB=PATH)"
export DISPLAY=${CTPRINT_TEST_DISPLAY:-${DISPLAY:-}}
[ -n "$DISPLAY" ] || skip "no X display (the test script starts Xvfb and sets CTPRINT_TEST_DISPLAY)"
# Whether dpkg knows the package in any state but gone (installed, or its settings left).
package_known() {
    local status
    status=$(dpkg-query -W -f='${Status}' ctprint 2>/dev/null) || return 1
    [ -n "$status" ] && [ "${status##* }" != not-installed ]
}
# A desk set up on this machine is never touched.
if package_known || getent group ctprint >/dev/null || [ -e /etc/ctprint ] || [ -e /var/lib/ctprint ] ||
    [ -e /var/backups/ctprint ]; then
    skip "this machine has a ctprint installation of its own"
fi
deb=$(realpath "$deb")
unset QT_QPA_PLATFORM

work=$(mktemp -d /tmp/ctprint-package.XXXXXX)
chmod 755 "$work"
users=()
desks=()
# What `systemctl enable ctprint-backup.timer` makes.
timer_link=/etc/systemd/system/timers.target.wants/ctprint-backup.timer
cleanup() {
    for pid in "${desks[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if package_known; then
        apt_get purge ctprint >/dev/null 2>&1 || dpkg --purge ctprint >/dev/null 2>&1 || true
    fi
    for user in "${users[@]}"; do
        userdel "$user" 2>/dev/null || true
    done
    getent group ctprint >/dev/null && groupdel ctprint
    rm -f "$timer_link"
    rm -rf /etc/ctprint /var/lib/ctprint /var/backups/ctprint "$work"
}
trap cleanup EXIT
# A test stopped from outside still cleans up.
trap "exit 1" INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

# Other programs may hold the package system's lock for a while: apt-get waits for it, dpkg does not.
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=900 "$@"
}

# OWNER:GROUP MODE of a file, as stat prints them.
owner_mode() {
    stat -c '%U:%G %a' "$1"
}

expect_owner_mode() {
    local actual
    actual=$(owner_mode "$1")
    [ "$actual" = "$2" ] || fail "$1 is $actual, not $2"
}

stored_rows() {
    local settings=$1 password
    password=$(sed -n 's/^Password=//p' "$settings")
    [ -n "$password" ] || fail "no password in $settings"
    printf "PRAGMA key='%s';\nSELECT 房间号||'|'||车牌号||'|'||服务员 FROM xiaoshou ORDER BY rowid;\n" \
        "${password//\'/\'\'}" | sqlcipher /var/lib/ctprint/data.db | grep -v '^ok$'
}

# xdotool, tried again when the display drops the connection before it is set up.
xdo() {
    for _ in 1 2 3 4 5; do
        xdotool "$@" 2>"$work/xdo.err" && return 0
        grep -q "Can't open display" "$work/xdo.err" || break
        sleep 0.1
    done
    cat "$work/xdo.err" >&2
    return 1
}

echo "== install"
apt_get install --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
    fail "apt-get install failed: $(tail -n 20 "$work/install.log")"
version=$(dpkg-query -W -f='${Version}' ctprint)
[ "$(ctprint-admin --version)" = "ctprint-admin $version" ] || fail "ctprint-admin --version: $(ctprint-admin --version)"
for file in /usr/bin/ctprint /usr/bin/ctprint-admin /usr/bin/ctprint-gate /usr/share/applications/org.ctprint.desk.desktop \
    /usr/share/applications/org.ctprint.gate.desktop /usr/share/man/man1/ctprint-gate.1.gz \
    /usr/share/metainfo/org.ctprint.desk.metainfo.xml /usr/share/icons/hicolor/48x48/apps/org.ctprint.desk.png \
    /usr/share/icons/hicolor/256x256/apps/org.ctprint.desk.png /usr/share/man/man1/ctprint.1.gz \
    /usr/share/man/man1/ctprint-admin.1.gz /usr/share/doc/ctprint/copyright; do
    [ -f "$file" ] || fail "the package did not install $file"
done
# The modules lie in the private library folder, and the package depends on the libraries they
# load although no program links them.
modules=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)/ctprint
for module in libctprint-sqlcipher.so libctprint-postgres.so libctprint-cups.so; do
    [ -f "$modules/$module" ] || fail "the package did not install $modules/$module"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsqlcipher libpqxx libcups2; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
# The daily backup is installed, and off until the IT person turns it on.
units=/lib/systemd/system
for unit in ctprint-backup.service ctprint-backup.timer; do
    [ -f "$units/$unit" ] || fail "the package did not install $units/$unit"
done
[ ! -e "$timer_link" ] || fail "installing enabled the backup timer"
[ "$(systemctl is-enabled ctprint-backup.timer 2>&1)" = disabled ] ||
    fail "the backup timer is $(systemctl is-enabled ctprint-backup.timer 2>&1), not disabled"
[ ! -e /var/backups/ctprint ] || fail "installing made /var/backups/ctprint"
gid=$(getent group ctprint | cut -d: -f3) || fail "the package made no group ctprint"
[ "$gid" -lt 1000 ] || fail "the group ctprint is not a system group (gid $gid)"
expect_owner_mode /var/lib/ctprint "root:ctprint 2770"
expect_owner_mode /var/lib/ctprint/receipts "root:ctprint 2770"
# The maintainer scripts make no settings, password or database.
[ ! -e /etc/ctprint ] || fail "installing made /etc/ctprint: $(ls -la /etc/ctprint)"
[ -z "$(ls -A /var/lib/ctprint/receipts)" ] && [ "$(ls -A /var/lib/ctprint)" = receipts ] ||
    fail "installing left files in /var/lib/ctprint: $(ls -laR /var/lib/ctprint)"
grep -qi password "$work/install.log" && fail "installing spoke of a password: $(cat "$work/install.log")"

echo "== ctprint-admin init"
ctprint-admin init >"$work/init.out" 2>&1 || fail "ctprint-admin init failed: $(cat "$work/init.out")"
cat "$work/init.out"
settings=/etc/ctprint/ctprint.ini
expect_owner_mode "$settings" "root:ctprint 640"
expect_owner_mode /var/lib/ctprint/data.db "root:ctprint 660"
for said in "$settings" /var/lib/ctprint/data.db 'adduser USER ctprint'; do
    grep -qF -- "$said" "$work/init.out" || fail "init did not say '$said': $(cat "$work/init.out")"
done
password=$(sed -n 's/^Password=//p' "$settings")
[ "${#password}" -ge 32 ] || fail "init stored no password of its own"
grep -qF -- "$password" "$work/init.out" && fail "init showed the password"
# A second init leaves everything as it is.
before=$(sha256sum "$settings" /var/lib/ctprint/data.db)
ctprint-admin init >"$work/init2.out" 2>&1 && fail "a second init succeeded: $(cat "$work/init2.out")"
grep -q 'already exists' "$work/init2.out" || fail "a second init said: $(cat "$work/init2.out")"
[ "$(sha256sum "$settings" /var/lib/ctprint/data.db)" = "$before" ] || fail "a second init changed the files"
# What the timer's service runs, as it runs it: a dated copy in a folder of root's alone.
systemd-analyze verify --man=no "$units/ctprint-backup.timer" "$units/ctprint-backup.service" ||
    fail "systemd-analyze verify refuses the backup units"
backup_command=$(sed -n 's/^ExecStart=//p' "$units/ctprint-backup.service")
(umask 0077 && $backup_command) >"$work/backup.out" 2>&1 || fail "$backup_command failed: $(cat "$work/backup.out")"
expect_owner_mode /var/backups/ctprint "root:root 700"
mapfile -t copies < <(find /var/backups/ctprint -name 'ctprint-[0-9]*-[0-9]*-[0-9]*-[0-9]*.db')
[ "${#copies[@]}" -eq 1 ] || fail "the backup made ${#copies[@]} dated copies: $(ls -la /var/backups/ctprint)"
expect_owner_mode "${copies[0]}" "root:root 600"
ctprint-admin check >"$work/check.out" 2>&1 || fail "check failed: $(cat "$work/check.out")"
grep -qF "ok    the newest backup, ${copies[0]}, is " "$work/check.out" || fail "check said: $(cat "$work/check.out")"
# Turned on as the documentation says (without --now: this machine runs no systemd); it is the IT
# person's choice, which removing and installing again keeps, and purge takes away.
systemctl enable ctprint-backup.timer >"$work/enable.out" 2>&1 || fail "cannot enable the timer: $(cat "$work/enable.out")"
[ -L "$timer_link" ] || fail "systemctl enable made no $timer_link"
# Receipts as PDF files, in the folder the layout has for them (relative to the data folder).
printf '[Printer]\nPdfDirectory=receipts\n' >>"$settings"
expect_owner_mode "$settings" "root:ctprint 640"

# The command the menu starts, without its field codes.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.ctprint.desk.desktop | sed 's/ *%[fFuUdDnNickvm]//g')
[ "$exec_line" = ctprint ] || [ "$exec_line" = /usr/bin/ctprint ] || fail "unexpected Exec line '$exec_line'"

# Starts the desk as USER, with the usual umask 022 of a desktop session, and waits for its window.
start_desk() {
    local user=$1 pid window
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i DISPLAY="$DISPLAY" HOME="$work/$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        sh -c "umask 022 && cd && exec $exec_line" >>"$work/$user.log" 2>&1 &
    pid=$!
    desks+=("$pid")
    window=
    for _ in $(seq 400); do
        window=$(xdo search --all --onlyvisible --pid "$pid" --name 'POS58' | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || fail "$user's desk ended: $(cat "$work/$user.log")"
        sleep 0.05
    done
    [ -n "$window" ] || fail "$user's desk window did not appear: $(cat "$work/$user.log")"
    [ "$(readlink "/proc/$pid/exe")" = /usr/bin/ctprint ] || fail "the menu entry did not start /usr/bin/ctprint"
    desk_pid=$pid
    desk_window=$window
}

issue() {
    local window=$1
    xdo windowfocus --sync "$window"
    sleep 0.5
    shift
    for field in "$@"; do
        xdo type --delay 60 "$field"
        xdo key Return
    done
}

wait_for_receipts() {
    for _ in $(seq 100); do
        [ "$(find /var/lib/ctprint/receipts -name 'receipt-*.pdf' | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "expected $1 receipts: $(ls -la /var/lib/ctprint/receipts; cat "$work"/*.log)"
}

close_desk() {
    local pid=$1 window=$2 status=0
    python3 "$e2e/xclose.py" "$window"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "a desk did not end when its window was closed"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "a desk ended with status $status"
}

echo "== two desk users"
for name in a b; do
    user=ctpdesk$name$$
    useradd --no-create-home --home-dir "$work/$user" --shell /usr/sbin/nologin --groups ctprint "$user"
    users+=("$user")
    install -d -o "$user" -m 700 "$work/$user"
done

start_desk "${users[0]}"
first_pid=$desk_pid first_window=$desk_window
issue "$first_window" 8101 'A10001' 'Li'
wait_for_receipts 1
[ "$(stored_rows "$settings")" = "8101|A10001|Li" ] || fail "stored after the first desk: $(stored_rows "$settings")"
# The first desk is still open, so the WAL files are there: whoever made them, the group may use them.
for file in /var/lib/ctprint/data.db-wal /var/lib/ctprint/data.db-shm; do
    [ "$(stat -c '%G %a' "$file")" = "ctprint 660" ] || fail "$file is $(owner_mode "$file")"
done

start_desk "${users[1]}"
second_pid=$desk_pid second_window=$desk_window
issue "$second_window" 8102 'B20002' 'Wang'
wait_for_receipts 2
[ "$(stored_rows "$settings")" = $'8101|A10001|Li\n8102|B20002|Wang' ] ||
    fail "stored after the second desk: $(stored_rows "$settings")"
receipt=$(ls -t /var/lib/ctprint/receipts/receipt-*.pdf | head -n 1)
# Typed in ASCII: xdotool loses Chinese characters on a busy machine (it maps them on a spare key
# only for a moment). The receipt's own Chinese shows that the installed fonts draw it.
text=$(pdftotext -layout "$receipt" -)
for line in '停车卷' '车牌号:B20002' '服务员:Wang'; do
    grep -qF -- "$line" <<<"$text" || fail "the second receipt lacks '$line': $text"
done
close_desk "$second_pid" "$second_window"
close_desk "$first_pid" "$first_window"
desks=()

echo "== remove, install again"
snapshot() {
    find /etc/ctprint /var/lib/ctprint -printf '%p %u:%g %m\n' | sort
    sha256sum "$settings" /var/lib/ctprint/data.db
}
before=$(snapshot)
database=$(sha256sum /var/lib/ctprint/data.db | cut -d' ' -f1)
apt_get remove ctprint >"$work/remove.log" 2>&1 || fail "remove failed: $(cat "$work/remove.log")"
[ ! -e /usr/bin/ctprint ] || fail "remove left /usr/bin/ctprint"
[ "$(snapshot)" = "$before" ] || fail "remove changed settings or data: $(diff <(echo "$before") <(snapshot))"
apt_get install --no-install-recommends "$deb" >"$work/reinstall.log" 2>&1 || fail "installing again failed: $(cat "$work/reinstall.log")"
[ "$(snapshot)" = "$before" ] || fail "installing again changed settings or data: $(diff <(echo "$before") <(snapshot))"
[ "$(systemctl is-enabled ctprint-backup.timer 2>&1)" = enabled ] ||
    fail "after installing again the timer is $(systemctl is-enabled ctprint-backup.timer 2>&1)"

echo "== purge"
apt_get purge ctprint >"$work/purge.log" 2>&1 || fail "purge failed: $(cat "$work/purge.log")"
grep '^ctprint:' "$work/purge.log" || true
[ ! -e /etc/ctprint ] || fail "purge left /etc/ctprint: $(ls -la /etc/ctprint)"
[ ! -e /usr/share/applications/org.ctprint.desk.desktop ] || fail "purge left the menu entry"
# What purge promises to keep: the hotel's record of the tickets, and the key to read it.
[ "$(sha256sum /var/lib/ctprint/data.db | cut -d' ' -f1)" = "$database" ] || fail "purge changed the ticket database"
[ "$(find /var/lib/ctprint/receipts -name 'receipt-*.pdf' | wc -l)" -eq 2 ] || fail "purge took the receipts"
mapfile -t keys < <(find /var/lib/ctprint -maxdepth 1 -name 'ctprint.ini.purged-*')
[ "${#keys[@]}" -eq 1 ] || fail "purge kept ${#keys[@]} copies of the database key"
expect_owner_mode "${keys[0]}" "root:root 600"
[ "$(stored_rows "${keys[0]}")" = $'8101|A10001|Li\n8102|B20002|Wang' ] || fail "the kept key does not open the kept tickets"
grep -qF /var/lib/ctprint "$work/purge.log" && grep -qF "${keys[0]}" "$work/purge.log" ||
    fail "purge did not say what it kept"
grep -qF -- "$password" "$work/purge.log" && fail "purge showed the password"
getent group ctprint >/dev/null || fail "purge took the group ctprint that owns the kept files"
[ ! -e "$timer_link" ] || fail "purge left the backup timer enabled"
[ "$(find /var/backups/ctprint -name 'ctprint-*.db')" = "${copies[0]}" ] || fail "purge took the backups"
grep -qF /var/backups/ctprint "$work/purge.log" || fail "purge did not say it kept the backups"

echo "== the kept record used again"
apt_get install --no-install-recommends "$deb" >"$work/again.log" 2>&1 || fail "installing after purge failed"
mkdir -p /etc/ctprint
mv "${keys[0]}" "$settings"
ctprint-admin init --if-missing >"$work/init3.out" 2>&1 || fail "init --if-missing failed: $(cat "$work/init3.out")"
grep -q 'left as it is' "$work/init3.out" || fail "init --if-missing said: $(cat "$work/init3.out")"
expect_owner_mode "$settings" "root:ctprint 640"
[ "$(sha256sum /var/lib/ctprint/data.db | cut -d' ' -f1)" = "$database" ] || fail "init --if-missing changed the database"
[ "$(stored_rows "$settings")" = $'8101|A10001|Li\n8102|B20002|Wang' ] || fail "the record is not readable again"

echo "1 passed, 0 failed"
