#!/usr/bin/env bash
# Glowpane's idle watcher under sway (headless, with XWayland and a bar at the top), on a private
# session bus: the compositor's idle notification drives it. install-screensaver --idle 5s, no
# input: the screensaver's movie covers the whole output, the bar too, and keeps covering it after
# sway hands the focus back; pointer input ends it; the next idle period starts it again; a window
# holding sway's inhibit_idle keeps it off. Then the installed screensaver as its own watcher
# (--idle-watch, an installer's form) takes over from GlowIdle and starts it in the same way.
# usage: idle-sway-test.sh APP_DIR TEST_WINDOW   (run under dbus-run-session)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wayland/wayland-lib.sh"
source "$here/../desktop/desktop-lib.sh"
wl_require sway swaymsg grim swaybar
desk_setup_home
watchers() { pids_of "$WATCHER"; pids_of "$SAVER" --idle-watch; }
cleanup() {
  local p
  for p in $(watchers) $(pids_of "$SAVER" /s); do kill "$p" 2>/dev/null; done
  kill $(jobs -p) 2>/dev/null
  wl_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
SAVER=$XDG_DATA_HOME/glowpane/system/Glowpane.scr
WATCHER=$XDG_DATA_HOME/glowpane/GlowIdle
LOG=$WORK/watcher.log
# Programs the tool starts on their own write here, not to the tool's streams.
PROGRAMS_LOG=$XDG_CACHE_HOME/glowpane/programs.log
BG=204080    # the output's background
BAR=ff00ff   # the bar's background

# pids_of FILE [FIRST_ARGUMENT]: running processes whose executable is FILE (and whose first
# argument is FIRST_ARGUMENT)
pids_of() {
  local p argv
  for p in /proc/[0-9]*; do
    [ "$p/exe" -ef "$1" ] || continue  # builtins only: this runs often, on a busy machine
    if [ -n "${2:-}" ]; then
      mapfile -d '' -t argv <"$p/cmdline" 2>/dev/null || continue
      [ "${argv[1]:-}" = "$2" ] || continue
    fi
    echo "${p#/proc/}"
  done
  return 0
}
wait_for() {
  local n=$(($1 * 5)); shift
  for ((; n > 0; n--)); do "$@" && return 0; sleep 0.2; done
  return 1
}
saver_runs() { [ -n "$(pids_of "$SAVER" /s)" ]; }
saver_gone() { [ -z "$(pids_of "$SAVER" /s)" ]; }
nudge() { swaymsg -- seat seat0 cursor move "$1" 20 >/dev/null; }
# colour_count FILE RRGGBB: pixels of that colour in the screenshot
colour_count() {
  convert "$1" -alpha off -fuzz 4% -fill black +opaque "#$2" -fill white -opaque "#$2" -colorspace gray \
    -format '%[fx:round(mean*w*h)]' info:
}
# covered NAME: a screenshot in which neither the background nor the bar shows, and the movie moves
covered() {
  local bg bar moving
  wl_screenshot "$WORK/$1-1.png"; sleep 0.7; wl_screenshot "$WORK/$1-2.png"
  bg=$(colour_count "$WORK/$1-2.png" $BG); bar=$(colour_count "$WORK/$1-2.png" $BAR)
  moving=$(diff_pixels "$WORK/$1-1.png" "$WORK/$1-2.png" 640x400+320+200)
  echo "background pixels: $bg, bar pixels: $bar, moving pixels in the movie area: $moving"
  # (the movie's own colours may come near the background's here and there)
  [ "${bg:-1}" -lt 5000 ] && [ "${bar:-1}" -lt 50 ] && [ "${moving:-0}" -gt 500 ]
}

# wait_covered SECONDS NAME: true once covered NAME holds, trying for SECONDS
wait_covered() {
  local end=$((SECONDS + $1))
  while ((SECONDS < end)); do covered "$2" && return 0; sleep 0.5; done
  return 1
}

sway_start "output * bg #$BG solid_color" \
  'for_window [title="^Idle keeper$"] inhibit_idle open' \
  'bar {' 'position top' 'status_command while :; do date +%T; sleep 1; done' \
  'colors {' "background #$BAR" '}' '}' || exit 1
echo "sway on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# A window of the session's own, which sway gives the focus back to.
coproc WIN { "$TEST_WINDOW" "Plain window"; }
read -r -t 20 line <&"${WIN[0]}"
bar_shows() { wl_screenshot "$WORK/bar.png" && [ "$(colour_count "$WORK/bar.png" $BAR)" -gt 5000 ]; }
check "the output shows the bar" wait_for 10 bar_shows

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
check "install-screensaver --idle 5s" "$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 5s \
  >"$WORK/out.txt" 2>"$LOG"
cat "$WORK/out.txt"
check "the watcher asks the compositor" wait_for 10 grep -q "idle time from the compositor's" "$PROGRAMS_LOG"
grep "idle time from" "$PROGRAMS_LOG"

# 1. No input: the screensaver comes on and covers the whole output, the bar too.
check "screensaver starts when idle" wait_for 20 saver_runs
# WebEngine start-up and the movie's first frames
check "the movie covers the output and the bar" wait_covered 30 idle-1
cp "$WORK/idle-1-2.png" "$PWD/idle-sway-screensaver.png" 2>/dev/null  # kept for a person to look at
sleep 4
check "it still covers them a while later" covered idle-1b

# 2. Pointer input ends it (the compositor tells the watcher; this seat has no pointer device, so
# no client sees the motion itself); the watcher stays.
nudge 30
check "pointer input ends it" wait_for 10 saver_gone
check "the watcher keeps running" test -n "$(watchers)"
nudge -30; sleep 2
check "not again before the delay" saver_gone

# 3. The next idle period starts it again.
check "it starts again after the next idle period" wait_for 20 saver_runs
check "the movie covers the output again" wait_covered 30 idle-2
nudge 30
check "ended again" wait_for 10 saver_gone

# 4. A window holding sway's inhibit_idle keeps it off; closing the window lets it start.
coproc KEEPER { "$TEST_WINDOW" "Idle keeper"; }
read -r -t 20 line <&"${KEEPER[0]}"
sleep 1; nudge -30
sleep 12
check "no screensaver while a window inhibits idleness" saver_gone
echo quit >&"${KEEPER[1]}"; wait "$KEEPER_PID" 2>/dev/null
check "it starts once that window is gone" wait_for 15 saver_runs
sleep 3; nudge 30
check "ended again" wait_for 10 saver_gone

# 5. The installed screensaver as its own watcher takes over from GlowIdle.
"$SAVER" --idle-watch --idle 5s 2>>"$LOG" &
only_own_watcher() { [ -z "$(pids_of "$WATCHER")" ] && [ -n "$(pids_of "$SAVER" --idle-watch)" ]; }
check "the screensaver's own watcher runs alone" wait_for 10 only_own_watcher
nudge -30
check "it starts the screensaver when idle" wait_for 20 saver_runs
check "the movie covers the output" wait_covered 30 own
nudge 30
check "ended again" wait_for 10 saver_gone

echo quit >&"${WIN[1]}"
echo "--- watcher log"; cat "$PROGRAMS_LOG" "$LOG" 2>/dev/null
finish "idle watcher under sway: all checks passed"
