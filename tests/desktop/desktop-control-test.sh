#!/usr/bin/env bash
# Control of the live desktop without a terminal. The editor activates the wallpaper (Ctrl+W); the
# application-menu entry "Glowpane Desktop" is read and its Pause action run as a menu would: the
# desktop's process tree then idles; glowpane desktop status tells it; Resume plays again; the
# editor's File › Export › Deactivate Wallpaper ends the desktop and takes its entries away.
# usage: desktop-control-test.sh APP_DIR   (on a display with openbox running)
set -uo pipefail
APP_DIR=$1
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; [ -n "${ed:-}" ] && kill $ed 2>/dev/null; rm -rf "$WORK"' EXIT
PAUSED_CPU=1.0
autostart=$XDG_CONFIG_HOME/autostart/glowpane-desktop.desktop
menu=$XDG_DATA_HOME/applications/glowpane-desktop.desktop

# entry_exec GROUP: the Exec line of that group of the menu entry, run through the shell as a
# launcher runs it (the entry quotes the program as the shell does).
entry_exec() {
  local cmd
  cmd=$(awk -v g="[$1]" '/^\[/ { in_group = ($0 == g) } in_group && /^Exec=/ { sub(/^Exec=/, ""); print; exit }' "$menu")
  echo "$1: $cmd"
  eval "$cmd"
}
editor_keys() { xdotool search --sync --onlyvisible --name ' - Glowpane$' windowactivate --sync; xdotool key --delay 300 "$@"; }

# --- the editor activates its new project (the default movie) as the wallpaper ---
"$APP_DIR/GlowEd" >"$WORK/editor.log" 2>&1 &
ed=$!
xdotool search --sync --onlyvisible --name ' - Glowpane$' >/dev/null
sleep 3
editor_keys ctrl+w
pid=$(desk_wait_pid 30) || { echo "FAIL no GlowDesk started"; exit 1; }
check "autostart entry written" test -f "$autostart"
check "menu entry written" test -f "$menu"
check "menu entry named Glowpane Desktop" grep -qx 'Name=Glowpane Desktop' "$menu"
check "menu entry has Pause, Resume and Stop" grep -qx 'Actions=Pause;Resume;Stop;' "$menu"
check "menu entry passes desktop-file-validate" desktop-file-validate "$menu"
sleep 10  # WebEngine start-up and the movie's first frames
playing=$(desk_cpu "$pid" 4)
echo "CPU playing: $playing %"
status=$("$APP_DIR/glowpane" desktop status)
echo "$status"
check "status: running" grep -qx 'running: yes' <<<"$status"
check "status: window mode" grep -qx 'mode: window' <<<"$status"
check "status: not paused" grep -qx 'paused: no' <<<"$status"
check "status: the page" grep -qx "page: $XDG_DATA_HOME/glowpane/Web/Wallpaper/Glowpane.htm" <<<"$status"

# --- the menu entry's Pause action ---
entry_exec "Desktop Action Pause"
sleep 2
paused=$(desk_cpu "$pid" 8)
echo "CPU paused by the menu action: $paused %"
check "paused (< $PAUSED_CPU % of a core)" awk -v c="$paused" -v m="$PAUSED_CPU" 'BEGIN { exit !(c < m) }'
check "status: paused by request" grep -qx 'paused: yes (by request)' <<<"$("$APP_DIR/glowpane" desktop status)"

# --- Resume plays again ---
entry_exec "Desktop Action Resume"
sleep 2
# A repeating page may be replayed from its stored loop at a few per cent of a core, so the
# movie's own pixels tell that it plays again.
shot "$WORK/r1.png"; sleep 0.7; shot "$WORK/r2.png"
moving=$(diff_pixels "$WORK/r1.png" "$WORK/r2.png" 640x400+320+200)
echo "moving pixels after Resume: $moving"
check "plays again after Resume" test "${moving:-0}" -gt 500
check "status: playing" grep -qx 'paused: no' <<<"$("$APP_DIR/glowpane" desktop status)"

# --- File › Export › Deactivate Wallpaper ---
tree=$(desk_tree "$pid")
editor_keys alt+f e d
for ((i = 0; i < 100; i++)); do desk_gone $tree && break; sleep 0.1; done
check "no desktop process left" desk_gone $tree
check "autostart entry removed" test ! -e "$autostart"
check "menu entry removed" test ! -e "$menu"
check "status: not running" grep -qx 'running: no' <<<"$("$APP_DIR/glowpane" desktop status)"
check "pause without a desktop fails" test "$("$APP_DIR/glowpane" desktop pause 2>/dev/null; echo $?)" = 1

kill $ed; wait $ed 2>/dev/null; ed=
echo "$failures failure(s)"
[ $failures = 0 ]
