#!/usr/bin/env bash
# The live desktop under sway with two outputs: the page for all and a page of its own on
# HEADLESS-2 (set-wallpaper --screen, outputs named as xdg-output names them), screenshots of
# both; status lists both; each output's place is read; a full-screen window on HEADLESS-1 pauses that output only; pause and
# resume --screen; an output added later shows the page for all.
# usage: wayland-sway-screens-test.sh APP_DIR
set -uo pipefail
APP_DIR=$1
here=$(dirname "$0")
. "$here/../desktop/desktop-lib.sh"
. "$here/wayland-lib.sh"
wl_require sway grim weston-terminal convert compare
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; wl_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT

sway_start 'output * bg #204080 solid_color' 'for_window [app_id=".*"] floating enable' || exit 1
swaymsg 'output HEADLESS-1 resolution 800x600 position 0 0' >/dev/null
swaymsg create_output >/dev/null
wl_wait 10 bash -c "swaymsg -t get_outputs | grep -q HEADLESS-2"
swaymsg 'output HEADLESS-2 resolution 800x600 position 800 0' >/dev/null
glowpane() { "$APP_DIR/glowpane" "$@"; }
# colour_on OUTPUT X Y: the colour of a fresh screenshot of that output there
colour_on() { grim -o "$1" "$WORK/c.png" && pixel "$WORK/c.png" "$2" "$3"; }
wait_colour() {
  local i
  for ((i = 0; i < 60; i++)); do [ "$(colour_on "$@")" = "$4" ] && return 0; sleep 0.5; done
  echo "  $1 at $2,$3: $(colour_on "$1" "$2" "$3"), not $4"; return 1
}
# moving OUTPUT: changed pixels in the movie's quarter of that output over 0.7 s
moving() {
  grim -o "$1" "$WORK/m1.png"; sleep 0.7; grim -o "$1" "$WORK/m2.png"
  diff_pixels "$WORK/m1.png" "$WORK/m2.png" 400x300+0+0
}

# The default movie in the top-left quarter, over red for all and green on HEADLESS-2 (0xBBGGRR).
desk_project "$WORK/All.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x0000FF
desk_project "$WORK/Two.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00
mkdir -p "$WORK/pages"

check "set-wallpaper for all" glowpane set-wallpaper "$WORK/All.glw" "$WORK/pages/All"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
check "set-wallpaper --screen HEADLESS-2" glowpane set-wallpaper "$WORK/Two.glw" --screen HEADLESS-2
out=$(glowpane set-wallpaper "$WORK/Two.glw" --screen XWAYLAND0 2>&1)
check "an X11 name is no output here" \
  test "$out" = "glowpane: cannot set the wallpaper: no screen is named 'XWAYLAND0' (screens: HEADLESS-1, HEADLESS-2)"
check "HEADLESS-1 shows the page for all (red)" wait_colour HEADLESS-1 780 580 FF0000
check "HEADLESS-2 shows its own page (green)" wait_colour HEADLESS-2 780 580 00FF00
grim "$WORK/both.png"; cp "$WORK/both.png" "${DESKTOP_TEST_KEEP:-$WORK}/sway-screens.png" 2>/dev/null
sleep 6
check "the movie plays on HEADLESS-1" test "$(moving HEADLESS-1)" -gt 300
check "the movie plays on HEADLESS-2" test "$(moving HEADLESS-2)" -gt 300
# (after its first activation the desktop starts over in replay form, and its new surfaces learn
# their outputs' names a moment after they show)
for ((i = 0; i < 40; i++)); do
  status=$(glowpane desktop status)
  grep -q "^screen HEADLESS-1:" <<<"$status" && grep -q "^screen HEADLESS-2:" <<<"$status" && break
  sleep 0.5
done
echo "$status"
check "status: HEADLESS-1" grep -qx "screen HEADLESS-1: 800x600, paused: no, playback: .*, page: $WORK/pages/All.htm" <<<"$status"
check "status: HEADLESS-2 with its own page" \
  grep -qx "screen HEADLESS-2: 800x600, paused: no, playback: .*, page: $XDG_DATA_HOME/glowpane/Web/Wallpaper/Screens/HEADLESS-2/Glowpane.htm" <<<"$status"
# Each output's place on the desktop (xdg-output's logical position), as the desktop logs it.
log=$XDG_CACHE_HOME/glowpane/programs.log
check "HEADLESS-1's place" grep -q "output HEADLESS-1: 800x600 at 0,0$" "$log"
check "HEADLESS-2's place" grep -q "output HEADLESS-2: 800x600 at 800,0$" "$log"

# --- a full-screen window on HEADLESS-1 pauses HEADLESS-1 alone ---
swaymsg 'focus output HEADLESS-1' >/dev/null
weston-terminal >/dev/null 2>&1 &
term=$!
term_id=org.freedesktop.weston.wayland-terminal
wl_wait 20 bash -c "swaymsg -t get_tree | grep -q $term_id" || echo "weston-terminal did not map"
playing=$(desk_cpu "$pid" 4)
swaymsg "[app_id=\"$term_id\"] fullscreen enable" >/dev/null
wl_wait 10 bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen HEADLESS-1: .*paused: yes (the desktop is covered)'"
check "status: HEADLESS-1 covered" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen HEADLESS-1: .*paused: yes (the desktop is covered)'"
check "status: HEADLESS-2 plays" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen HEADLESS-2: .*paused: no'"
check "HEADLESS-2 moves beside the full-screen window" test "$(moving HEADLESS-2)" -gt 300
covered=$(desk_cpu "$pid" 4)
echo "CPU of the desktop: $playing % with both outputs playing, $covered % with HEADLESS-1 covered"
kill "$term"; wait "$term" 2>/dev/null

# --- one output paused by request ---
check "pause --screen HEADLESS-2" glowpane desktop pause --screen HEADLESS-2
sleep 2
check "HEADLESS-2 stands still" test "$(moving HEADLESS-2)" -lt 20
check "HEADLESS-1 plays" test "$(moving HEADLESS-1)" -gt 300
check "resume (every screen)" glowpane desktop resume
sleep 2
check "HEADLESS-2 plays again" test "$(moving HEADLESS-2)" -gt 300

# --- an output added later shows the page for all ---
swaymsg create_output >/dev/null
wl_wait 10 bash -c "swaymsg -t get_outputs | grep -q HEADLESS-3"
swaymsg 'output HEADLESS-3 resolution 640x480 position 1600 0' >/dev/null
check "HEADLESS-3 shows the page for all (red)" wait_colour HEADLESS-3 620 460 FF0000
check "HEADLESS-3's place" wl_wait 10 grep -q "output HEADLESS-3: 640x480 at 1600,0$" "$log"

echo "$failures failure(s)"
[ "$failures" = 0 ]
