#!/usr/bin/env bash
# The live desktop under sway (wlroots), one compositor start for every case: the movie plays on a
# layer surface below a native Wayland window and an X11 window and above swaybg, with no title
# bar and out of the tiling tree; a full-screen window pauses it (the tree's CPU under 1 %) and
# closing the window resumes it; an output added at run time gets its own surface; --stop leaves
# no process; with Desktop/Still=1 a still shows on the same kind of surface.
# usage: wayland-sway-desktop-test.sh APP_DIR
set -uo pipefail
APP_DIR=$1
here=$(dirname "$0")
. "$here/../desktop/desktop-lib.sh"
. "$here/wayland-lib.sh"
wl_require sway grim weston-terminal xmessage convert compare
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; wl_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT

# Windows float where they open, so that the desktop shows around them; swaybg draws #204080.
sway_start 'output * bg #204080 solid_color' 'for_window [app_id=".*"] floating enable' \
           'for_window [class=".*"] floating enable' 'default_border normal' || exit 1

shot() { grim "$@"; }
# moving SHOT1 SHOT2 WxH+X+Y: how many pixels differ there
moving() { diff_pixels "$1" "$2" "$3"; }

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"

# One native Wayland window (top left) and one X11 window (bottom right), floating.
weston-terminal >/dev/null 2>&1 &
term=$!
xmessage -geometry 300x120 "an X11 window" >/dev/null 2>&1 &
xmsg=$!
term_id=org.freedesktop.weston.wayland-terminal
wl_wait 20 bash -c "swaymsg -t get_tree | grep -q $term_id" || echo "weston-terminal did not map"
wl_wait 20 bash -c "swaymsg -t get_tree | grep -q Xmessage" || echo "xmessage did not map"
swaymsg "[app_id=\"$term_id\"] move position 40 40, resize set 400 250" >/dev/null
swaymsg '[class="Xmessage"] move position 840 560' >/dev/null

check "set-wallpaper" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
wl_wait 30 bash -c "'$GLOWDESK' --desktop --status | grep -q 'mode=layer surface'"
check "status names the layer surface" bash -c "'$GLOWDESK' --desktop --status | grep -q 'mode=layer surface'"
sleep 8  # WebEngine start-up and the movie's first frames
shot "$WORK/s1.png"; sleep 0.7; shot "$WORK/s2.png"
m=$(moving "$WORK/s1.png" "$WORK/s2.png" 400x200+440+300)
echo "moving pixels in the uncovered movie area: $m"
check "the movie plays on the desktop" test "${m:-0}" -gt 500
check "above swaybg (its colour is hidden)" test "$(pixel "$WORK/s1.png" 1200 20)" != 204080
check "below the native window" test "$(moving "$WORK/s1.png" "$WORK/s2.png" 300x150+80+100)" -lt 50
check "below the X11 window" test "$(moving "$WORK/s1.png" "$WORK/s2.png" 200x60+880+620)" -lt 50
check "not a window of the tree (no title bar, not tiled)" bash -c "! swaymsg -t get_tree | grep -qi glowpane"
check "the X11 side has no desktop window" bash -c "! xwininfo -root -tree 2>/dev/null | grep -qi 'glowpane desktop'"

# --- a full-screen window pauses it; closing it resumes ---
swaymsg "[app_id=\"$term_id\"] fullscreen enable" >/dev/null
wl_wait 10 bash -c "'$GLOWDESK' --desktop --status | grep -q 'paused=hidden'"
check "full-screen window: paused" bash -c "'$GLOWDESK' --desktop --status | grep -q 'paused=hidden'"
sleep 2
cpu=$(desk_cpu "$pid" 5)
echo "CPU of the tree while covered: $cpu %"
check "covered: CPU under 1 %" awk -v c="$cpu" 'BEGIN { exit !(c < 1.0) }'
kill "$term"; wait "$term" 2>/dev/null
wl_wait 10 bash -c "'$GLOWDESK' --desktop --status | grep -q 'paused=no'"
check "window closed: resumed" bash -c "'$GLOWDESK' --desktop --status | grep -q 'paused=no'"
sleep 2
shot "$WORK/r1.png"; sleep 0.7; shot "$WORK/r2.png"
check "the movie moves again" test "$(moving "$WORK/r1.png" "$WORK/r2.png" 400x200+440+300)" -gt 500

# --- an output added at run time gets its own surface ---
swaymsg create_output >/dev/null
wl_wait 10 bash -c "swaymsg -t get_outputs | grep -q HEADLESS-2"
swaymsg 'output HEADLESS-2 resolution 1280x800 position 1280 0' >/dev/null
sleep 8
shot -o HEADLESS-2 "$WORK/o1.png"; sleep 0.7; shot -o HEADLESS-2 "$WORK/o2.png"
m=$(moving "$WORK/o1.png" "$WORK/o2.png" 400x200+440+300)
echo "moving pixels on the second output: $m"
check "the second output shows the movie" test "${m:-0}" -gt 500
check "the second output hides swaybg" test "$(pixel "$WORK/o1.png" 1200 20)" != 204080

# --- --stop leaves nothing ---
procs=$(desk_tree "$pid")
check "--stop" "$GLOWDESK" --desktop --stop
wl_wait 15 desk_gone $procs
check "--stop leaves no process" desk_gone $procs

# --- the still on a layer surface ---
mkdir -p "$XDG_CONFIG_HOME/Norvane"
printf '[Desktop]\nStill=1\n' >>"$XDG_CONFIG_HOME/Norvane/Glowpane.conf"
"$GLOWDESK" --desktop >"$WORK/still.log" 2>&1 &
pid=$(desk_wait_pid 20) || { echo "FAIL the still did not start"; exit 1; }
sleep 12  # the page loads and settles before it is grabbed
shot -o HEADLESS-1 "$WORK/t1.png"; sleep 1; shot -o HEADLESS-1 "$WORK/t2.png"
check "the still is drawn (swaybg hidden)" test "$(pixel "$WORK/t1.png" 1200 20)" != 204080
check "the still does not move" test "$(moving "$WORK/t1.png" "$WORK/t2.png" 400x200+440+300)" -lt 50
check "the still shows the page, not only its colour" \
  test "$(convert "$WORK/t1.png" -crop 400x200+440+300 -format '%k' info:)" -gt 4
procs=$(desk_tree "$pid")
"$GLOWDESK" --desktop --stop
wl_wait 15 desk_gone $procs
check "the still's --stop leaves no process" desk_gone $procs
kill "$xmsg" 2>/dev/null

finish "sway desktop: all checks passed"
