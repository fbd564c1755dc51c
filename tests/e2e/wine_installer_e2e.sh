#!/usr/bin/env bash
# The Windows installer under Wine, in a copy of the run's prefix: a silent install (/S) puts the
# programs in Program Files, the uninstall entry and the Start-menu shortcut of all users, whose
# target is the installed desk; the shortcut, started as the menu starts it, runs the desk; a
# silent uninstall removes the programs, the entry and the shortcut and leaves ProgramData\ctprint.
# What Wine cannot show: its net.exe has no `localgroup`, so the group is not made and
# `ctprint-admin init` refuses to give the settings to a group that does not exist. The installed
# desk then finds no settings and says so ('Error', then the reason) before its window shows; the
# run checks that, and a database of its own stands for the one init would have made.
# Usage: wine_installer_e2e.sh PORTABLE_DIR   (needs CTPRINT_WINDOWS_DISPLAY and
#        CTPRINT_WINDOWS_E2E_PREFIX; the installer is built beside the portable folder, as
#        scripts/build-windows.sh makes it)
set -euo pipefail
DEPLOY=$1
source "$(dirname "$0")/wine_common.sh"
setup=$(ls "$DEPLOY"/../ctprint-*-setup.exe 2>/dev/null | head -n 1) || true
[ -n "$setup" ] || {
    echo "SKIP: no installer beside $DEPLOY (scripts/build-windows.sh makes it)"
    exit 77
}

# A prefix of this run's own: what the installer writes never reaches the other runs'.
cp -a "$CTPRINT_WINDOWS_E2E_PREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix
# No menu entries of the Linux desktop from the shortcut.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;${WINEDLLOVERRIDES:-}"
drive=$WINEPREFIX/drive_c
installed="$drive/Program Files/ctprint"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/停车票据打印软件.lnk"
settings=$drive/ProgramData/ctprint
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ctprint]'

# Wine names the Unix files in the character set of LC_CTYPE: one this machine lacks leaves it
# ASCII, and the shortcut's Chinese name could not be made at all.
installer() {
    LANG=zh_CN.UTF-8 LC_CTYPE=C.UTF-8 wine "$@"
}

installer "$setup" /S >"$work/install.log" 2>&1 ||
    fail "the installer failed: $(cat "$work/install.log")"
wineserver -w
for file in ctprint.exe ctprint-gate.exe ctprint-admin.exe uninstall.exe platforms/qwindows.dll; do
    [ -f "$installed/$file" ] || fail "the installation lacks $file: $(ls "$installed" 2>&1)"
done
grep -qF "$uninstall_key" "$WINEPREFIX/system.reg" || fail "the installer wrote no uninstall entry"
[ -f "$shortcut" ] || fail "no Start-menu shortcut: $(ls "$(dirname "$shortcut")" 2>&1)"
target=$(python3 "$here/lnk_target.py" "$shortcut" 2>&1) || fail "unreadable shortcut: $target"
[ "${target,,}" = 'c:\program files\ctprint\ctprint.exe' ] ||
    fail "the shortcut points at '$target'"
gate_shortcut="$(dirname "$shortcut")/停车出口验票.lnk"
gate_target=$(python3 "$here/lnk_target.py" "$gate_shortcut" 2>&1) || fail "no gate shortcut: $gate_target"
[ "${gate_target,,}" = 'c:\program files\ctprint\ctprint-gate.exe' ] ||
    fail "the gate's shortcut points at '$gate_target'"
[ ! -e "$settings/ctprint.ini" ] ||
    fail "init wrote its settings although Wine has no local groups: this run expects otherwise"

# The shortcut, started as the menu starts it (its target in its working folder). The shell hands
# the desk no handle of the program it starts, so the desk is watched by its windows and the end of
# the prefix's programs.
(cd "$drive" && installer start /unix "$shortcut") >>"$work/desk.log" 2>&1 ||
    fail "the shortcut did not start: $(tail -n 12 "$work/desk.log")"
window=
for _ in $(seq 1200); do
    window=$(xdo search --onlyvisible --name 'POS58|^Error$' | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || fail "the installed desk showed nothing: $(tail -n 12 "$work/desk.log")"
[ "$(xdotool getwindowname "$window")" = Error ] ||
    fail "the desk without settings showed no error box"
# Accepted, the box is followed by one with the reason, then the desk's window.
desk_window=
for _ in $(seq 300); do
    desk_window=$(xdo search --onlyvisible --name 'POS58' | head -n 1) || true
    [ -n "$desk_window" ] && break
    window=$(xdo search --onlyvisible --name '^(Error|ctprint)$' | head -n 1) || true
    # A box may be gone between the search and the key: the next round finds what replaced it.
    if [ -n "$window" ] && xdo windowfocus --sync "$window" 2>/dev/null; then
        xdo key Return
        sleep 0.5
    fi
    sleep 0.1
done
[ -n "$desk_window" ] ||
    fail "the installed desk's window did not show: $(tail -n 12 "$work/desk.log")"
python3 "$here/xclose.py" "$desk_window"
timeout 30 wineserver -w || fail "the desk did not end when its window was closed"

# The hotel's database, which the uninstaller must keep.
mkdir -p "$settings/data"
echo 'the hotel data' >"$settings/data/data.db"
find "$settings" -type f -exec sha256sum {} + | sort >"$work/kept"
installer "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 ||
    fail "the uninstaller failed: $(cat "$work/uninstall.log")"
wineserver -w
# The uninstaller copies itself to the temporary folder and runs from there: wait for it to go.
for _ in $(seq 300); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed" | head)"
[ ! -e "$shortcut" ] && [ ! -e "$gate_shortcut" ] || fail "the uninstaller left a shortcut"
if grep -qF "$uninstall_key" "$WINEPREFIX/system.reg"; then
    fail "the uninstaller left the uninstall entry"
fi
find "$settings" -type f -exec sha256sum {} + | sort | cmp -s - "$work/kept" ||
    fail "the uninstaller changed ProgramData\\ctprint: $(find "$settings")"
echo "1 passed, 0 failed"
