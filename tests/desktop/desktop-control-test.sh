#!/usr/bin/env bash
# Control of the live desktop without a terminal. The editor activates the wallpaper (Ctrl+W); the
# application-menu entry "Glowpane Desktop" is read and its Pause action run as a menu would: the
# desktop's process tree then idles; glowpane desktop status tells it; Resume plays again; the
# editor's File › Export › Deactivate Wallpaper ends the desktop and takes its entries away.
# Programs the tool starts let go of the caller: $(glowpane set-wallpaper) and
# $(glowpane install-screensaver) return at once, and the desktop and the idle watcher hold none
# of its descriptors. With "race": two desktops started at the same moment, twenty times over:
# one runs, and glowpane desktop stop leaves none.
# usage: desktop-control-test.sh APP_DIR [race]   (on a display with openbox running)
set -uo pipefail
APP_DIR=$1
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
# home_pids: the processes of this test's home that this shell did not start itself.
home_pids() {
  local p mine
  mine=" $(desk_tree $$) "
  for p in /proc/[0-9]*; do
    [[ "$mine" == *" ${p#/proc/} "* ]] && continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "HOME=$HOME" && echo "${p#/proc/}"
  done
}
trap 'for p in $(desk_pids) $(home_pids); do kill $p 2>/dev/null; done; [ -n "${ed:-}" ] && kill $ed 2>/dev/null; rm -rf "$WORK"' EXIT
# With "race": only two desktops started at the same moment, twenty times over (a plain page).
if [ "${2:-}" = race ]; then
  mkdir -p "$(dirname "$GLOWDESK")" && cp "$APP_DIR/GlowSaver.dat" "$GLOWDESK"
  printf '<html><body style="background: #203040"></body></html>\n' >"$WORK/plain.htm"
  rounds_bad=0
  for ((round = 1; round <= 20; round++)); do
    GLOWPANE_LIVE_ONLY=1 "$GLOWDESK" --desktop "$WORK/plain.htm" >/dev/null 2>&1 &
    a=$!
    GLOWPANE_LIVE_ONLY=1 "$GLOWDESK" --desktop "$WORK/plain.htm" >/dev/null 2>&1 &
    b=$!
    # The one without the lock hands the page over once the other listens, and ends.
    for ((i = 0; i < 600; i++)); do kill -0 $a 2>/dev/null && kill -0 $b 2>/dev/null || break; sleep 0.1; done
    sleep 0.5
    running=$(desk_pids | wc -w)
    "$APP_DIR/glowpane" desktop stop
    for ((i = 0; i < 100; i++)); do [ -z "$(desk_pids)" ] && break; sleep 0.1; done
    left=$(desk_pids | wc -w)
    if [ "$running" != 1 ] || [ "$left" != 0 ]; then
      echo "  round $round: $running running, $left left after stop"
      rounds_bad=$((rounds_bad + 1))
      for p in $(desk_pids); do kill $p; done
    fi
    wait $a $b 2>/dev/null
  done
  check "two desktops at once, 20 rounds: one runs and stop leaves none ($rounds_bad bad)" test $rounds_bad = 0
  finish "desktop control, one at a time: all checks passed"
fi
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

# --- programs started for the user let go of the caller ---
# caller_free PID: the process's input is /dev/null, its output and errors go to /dev/null or the
# programs' log, and none of its descriptors to the caller's (descriptor 7 of this shell, open on
# the marker file).
caller_free() {
  local fd target free=0
  for fd in /proc/$1/fd/*; do
    target=$(readlink "$fd") || continue
    case "${fd##*/}:$target" in
      [012]:/dev/null | [12]:"$XDG_CACHE_HOME/glowpane/programs.log") ;;
      [012]:* | *:"$WORK/caller-marker") echo "  $1 (${2:-}): descriptor ${fd##*/} -> $target"; free=1 ;;
    esac
  done
  return $free
}
exec 7>"$WORK/caller-marker"
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
out=$(timeout 10 "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw"); rc=$?
check "out=\$(glowpane set-wallpaper) returns at once (exit $rc)" test $rc = 0
pid=$(desk_wait_pid 30)
check "the desktop started" test -n "$pid"
[ -n "$pid" ] && check "the desktop holds no descriptor of the caller" caller_free "$pid" desktop
[ -n "$pid" ] && check "the desktop runs in a session of its own" test "$(ps -o sid= -p "$pid")" != "$(ps -o sid= -p $$)"
timeout 10 bash -c '"$1" set-wallpaper "$2" | cat >/dev/null' _ "$APP_DIR/glowpane" "$WORK/A.glw"
check "glowpane set-wallpaper | cat returns at once" test $? = 0
out=$(timeout 10 "$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 5s); rc=$?
check "out=\$(glowpane install-screensaver --idle 5s) returns at once (exit $rc)" test $rc = 0
sleep 8  # the watcher starts the screensaver after 5 idle seconds
started=$(home_pids)
echo "started for the user: $(for p in $started; do printf '%s ' "$(cat /proc/$p/comm 2>/dev/null)"; done)"
check "the idle watcher runs" grep -qx GlowIdle <(for p in $started; do cat /proc/$p/comm 2>/dev/null; done)
for p in $started; do
  check "$(cat /proc/$p/comm 2>/dev/null) ($p) holds no descriptor of the caller" caller_free "$p" "$(cat /proc/$p/comm 2>/dev/null)"
done
exec 7>&-
"$APP_DIR/glowpane" deactivate-screensaver >/dev/null 2>&1
for p in $(home_pids); do [ "$(cat /proc/$p/comm 2>/dev/null)" = GlowIdle ] && kill "$p"; done

finish "desktop control: all checks passed"
