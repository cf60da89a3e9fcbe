#!/usr/bin/env bash
# The idle watcher under GNOME Shell run headless (Wayland, with XWayland): the shell's own idle
# monitor (org.gnome.Mutter.IdleMonitor) drives it. install-screensaver --idle 5s, no input: the
# screensaver comes up full screen and covers the top bar too (the compositor's screenshot shows
# the screensaver's picture where the panel was); a pointer move through the shell's input ends
# it and the watcher waits again.
# usage: gnome-idle-test.sh APP_DIR
set -uo pipefail
APP_DIR=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-lib.sh"
. "$here/gnome-lib.sh"
. "$here/../desktop/desktop-lib.sh"
wl_require gnome-shell
desk_setup_home
SAVER=$XDG_DATA_HOME/glowpane/system/Glowpane.scr
WATCHER=$XDG_DATA_HOME/glowpane/GlowIdle
trap "exit 1" TERM INT
trap 'for p in $(pids_of "$WATCHER") $(pids_of "$SAVER"); do kill $p; done; gnome_stop; rm -rf "$WORK"' EXIT

pids_of() {
  local p
  for p in /proc/[0-9]*; do [ "$p/exe" -ef "$1" ] && echo "${p#/proc/}"; done
}
saver_runs() { [ -n "$(pids_of "$SAVER")" ]; }
saver_gone() { [ -z "$(pids_of "$SAVER")" ]; }
watcher_runs() { [ -n "$(pids_of "$WATCHER")" ]; }
shot() { gnome_screenshot "$1"; }
# not_green FILE WxH+X+Y: how many pixels of that rectangle are not the screensaver's green
not_green() {
  convert "$1" -alpha off -crop "$2" +repage "$WORK/crop.png"
  convert "$WORK/crop.png" -fill '#00FF00' -colorize 100 "$WORK/green.png"
  compare -metric AE -fuzz 2% "$WORK/crop.png" "$WORK/green.png" null: 2>&1 | cut -d' ' -f1
}
TOP_BAR=1280x32+0+0
BAR_RIGHT=700x32+580+0  # the clock and the system menu: the movie (top left) never reaches it

gnome_start || { echo "FAIL GNOME Shell did not start"; exit 1; }
gnome_pointer 640 400
shot "$WORK/before.png"
echo "the top bar before: $(not_green "$WORK/before.png" $BAR_RIGHT) of 22400 pixels not green"

# The movie at the top left on a green background: wherever the screensaver covers, it is green.
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00
# The watcher logs into the programs' log.
LOG=$XDG_CACHE_HOME/glowpane/programs.log
check "install-screensaver --idle 5s" "$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 5s \
  >"$WORK/out.txt"
cat "$WORK/out.txt"
check "the watcher runs" wl_wait 5 watcher_runs
check "it takes the idle time from GNOME's idle monitor" wl_wait 5 grep -q "GNOME's idle monitor" "$LOG"

# No input: the screensaver comes up, full screen, over the top bar.
check "the screensaver starts when idle" wl_wait 20 saver_runs
sleep 8  # WebEngine start-up and the movie's first frames
shot "$WORK/s1.png"; sleep 0.7; shot "$WORK/s2.png"
cp "$WORK/s2.png" "$PWD/gnome-idle-screensaver.png" 2>/dev/null  # kept for a person to look at
gnome_windows
moving=$(diff_pixels "$WORK/s1.png" "$WORK/s2.png" 300x240+180+80)
echo "moving pixels in the movie area: $moving"
check "the screensaver's movie plays" test "${moving:-0}" -gt 300
check "it covers the screen (bottom right corner)" test "$(not_green "$WORK/s2.png" 200x100+1080+700)" = 0
covered=$(not_green "$WORK/s2.png" $BAR_RIGHT)
echo "the top bar's strip with the screensaver up: $covered pixels not green"
check "it covers the top bar" test "$covered" = 0

# Input through the shell's own pointer ends it; the watcher stays and waits again.
gnome_pointer 300 300; sleep 0.3; gnome_pointer 700 500
check "a pointer move ends it" wl_wait 10 saver_gone
check "the watcher keeps running" watcher_runs
shot "$WORK/after.png"
check "the top bar is back" test "$(not_green "$WORK/after.png" $BAR_RIGHT)" -gt 1000
check "it starts again after the next idle period" wl_wait 20 saver_runs

finish "GNOME idle: all checks passed"
