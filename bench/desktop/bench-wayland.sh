#!/usr/bin/env bash
# The live desktop under sway: CPU (percent of one core) and memory (PSS) of the GlowDesk process
# tree on the native path (a layer surface of its own) beside the X11 path (a desktop window on a
# private Xvfb with openbox) in the same run, first playing live, then replaying the stored loop.
# usage: bench/desktop/bench-wayland.sh [BUILD_DIR] [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-20}
APP_DIR=$build/bin
. "$here/../../tests/desktop/desktop-lib.sh"
. "$here/../../tests/wayland/wayland-lib.sh"
desk_setup_home
xvfb=
trap 'for p in $(desk_pids); do kill $p; done; [ -n "$xvfb" ] && kill -- -$xvfb 2>/dev/null; wl_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT

sway_start 'output * bg #204080 solid_color' >/dev/null || exit 1
sway_display=$DISPLAY
# A private X server with a window manager: the X11 path's figures.
setsid Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$WORK/xdisplay" >/dev/null 2>&1 &
xvfb=$!
wl_wait 10 test -s "$WORK/xdisplay" || { echo "Xvfb did not start"; exit 1; }
x11_display=:$(cat "$WORK/xdisplay")
command -v openbox >/dev/null && (DISPLAY=$x11_display exec setsid openbox >/dev/null 2>&1 &)

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
# Activated without a display: the page and GlowDesk are in place, nothing shows yet.
DISPLAY= WAYLAND_DISPLAY= "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/A" >/dev/null 2>&1
page=$(ls "$WORK"/A.htm* | head -1)
for p in $(desk_pids); do kill $p; done

# measure NAME ENV...: starts the desktop with those variables, prints CPU and PSS, stops it.
measure() {
  local name=$1 pid cpu pss; shift
  env "$@" "$GLOWDESK" --desktop "$page" >"$WORK/$name.log" 2>&1 &
  pid=$(desk_wait_pid 20) || { echo "$name: did not start"; return; }
  sleep 12  # start-up and the first frames
  cpu=$(desk_cpu "$pid" "$seconds")
  pss=$(desk_pss "$pid")
  printf '%-34s %8s %%  %6s MiB   (%s)\n' "$name" "$cpu" "$pss" "$(grep -m1 -o 'desktop through a [a-z ]*' "$WORK/$name.log")"
  env "$@" "$GLOWDESK" --desktop --stop >/dev/null 2>&1  # the instance is per display
  wl_wait 15 bash -c "! kill -0 $pid 2>/dev/null"
}
native=(DISPLAY="$sway_display" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" SWAYSOCK="$SWAYSOCK")
x11=(DISPLAY="$x11_display" WAYLAND_DISPLAY= SWAYSOCK=)

printf '%-34s %10s  %10s\n' "default movie, 1280x800" "CPU" "PSS"
measure "native live (sway)" "${native[@]}" GLOWPANE_LIVE_ONLY=1
measure "X11 live (Xvfb)" "${x11[@]}" GLOWPANE_LIVE_ONLY=1
# The loop of the output's size, stored once for both.
env DISPLAY="$x11_display" WAYLAND_DISPLAY= "$GLOWDESK" --render-loop "$page" 1280x800 >"$WORK/render.log" 2>&1 ||
  { echo "the loop was not rendered:"; tail -2 "$WORK/render.log"; }
measure "native replay (sway)" "${native[@]}"
measure "X11 replay (Xvfb)" "${x11[@]}"
