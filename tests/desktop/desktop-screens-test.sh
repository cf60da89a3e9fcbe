#!/usr/bin/env bash
# The live desktop on several screens: the X screen is split into RandR monitors (LEFT-1 640
# wide, RIGHT-1 and NEW-1 320 wide). A page for all and a page of their own on LEFT-1 and NEW-1
# (set-wallpaper --screen), each built for its screen; status lists every screen; a screen paused
# by request or covered by a maximised window stands still while the others play; a screen plugged
# in later shows the page for all, one with its own recorded page shows that; the editor's
# Activate Wallpaper asks which screen; disabling one screen's page leaves the others. Unknown
# screen names change nothing.
# usage: desktop-screens-test.sh APP_DIR TEST_WINDOW_PROGRAM   (on a display with openbox running)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; [ -n "${helper:-}" ] && kill $helper 2>/dev/null
      [ -n "${ed:-}" ] && kill $ed 2>/dev/null; rm -rf "$WORK"' EXIT
glowpane() { "$APP_DIR/glowpane" "$@"; }
monitor() { xrandr --setmonitor "$1" "$2" "${3:-none}" >/dev/null; }
monitor LEFT-1 640/169x800/211+0+0 screen
monitor RIGHT-1 320/84x800/211+640+0
monitor NEW-1 320/84x800/211+960+0
sleep 1
# colour_at X Y: the colour of a fresh screenshot there
colour_at() { shot "$WORK/c.png"; pixel "$WORK/c.png" "$1" "$2"; }
# moving AREA: changed pixels in AREA over 0.7 s
moving() { shot "$WORK/m1.png"; sleep 0.7; shot "$WORK/m2.png"; diff_pixels "$WORK/m1.png" "$WORK/m2.png" "$1"; }
# wait_colour X Y RRGGBB: true once the screen shows that colour there (20 s at most)
wait_colour() {
  local i
  for ((i = 0; i < 40; i++)); do [ "$(colour_at "$1" "$2")" = "$3" ] && return 0; sleep 0.5; done
  echo "  at $1,$2: $(colour_at "$1" "$2"), not $3"; return 1
}
# wl_wait_window TITLE: true once a window of that title shows (10 s at most)
wl_wait_window() { timeout 10 xdotool search --sync --onlyvisible --name "$1" >/dev/null; }
# wait_status LINE: true once the status has a line that matches (20 s at most)
wait_status() {
  local i
  for ((i = 0; i < 40; i++)); do glowpane desktop status | grep -qx "$1" && return 0; sleep 0.5; done
  glowpane desktop status | grep '^screen'; return 1
}
LEFT_MOVIE=320x400+0+0 RIGHT_MOVIE=160x400+640+0

# The default movie in the top-left quarter over red (all), green (LEFT-1) and blue (NEW-1).
desk_project "$WORK/All.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x0000FF  # stored BGR
desk_project "$WORK/Left.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00 \
  caption="Left" font-height=-24
desk_project "$WORK/New.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0xFF0000
mkdir -p "$WORK/pages"

# --- a page for all, then a page of their own on two screens ---
check "set-wallpaper for all" glowpane set-wallpaper "$WORK/All.glw" "$WORK/pages/All"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
check "set-wallpaper --screen LEFT-1" glowpane set-wallpaper "$WORK/Left.glw" --screen LEFT-1
check "set-wallpaper --screen NEW-1" glowpane set-wallpaper "$WORK/New.glw" --screen NEW-1
check "still the one desktop" test "$(desk_wait_pid 30)" = "$pid"  # a bridge may show for a moment
conf_before=$(cat "$XDG_CONFIG_HOME/Norvane/Glowpane.conf")
out=$(glowpane set-wallpaper "$WORK/New.glw" --screen NOPE-9 2>&1); rc=$?
echo "$out"
check "unknown screen: exit 1" test $rc = 1
check "unknown screen: one line naming the screens there are" \
  test "$out" = "glowpane: cannot set the wallpaper: no screen is named 'NOPE-9' (screens: LEFT-1, RIGHT-1, NEW-1)"
check "unknown screen: nothing recorded" test "$(cat "$XDG_CONFIG_HOME/Norvane/Glowpane.conf")" = "$conf_before"
left_page=$XDG_DATA_HOME/glowpane/Web/Wallpaper/Screens/LEFT-1/Glowpane.htm
# The page names the movie after the project: the wallpaper's is called Glowpane.
mkdir -p "$WORK/named"
desk_project "$WORK/named/Glowpane.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00 \
  caption="Left" font-height=-24
check "the screen's page is built for its own metrics" \
  cmp -s "$left_page" <(glowpane page "$WORK/named/Glowpane.glw" --screen LEFT-1)

check "LEFT-1 shows its own page (green)" wait_colour 600 780 00FF00
check "RIGHT-1 shows the page for all (red)" wait_colour 940 780 FF0000
check "NEW-1 shows its own page (blue)" wait_colour 1260 780 0000FF
cp "$WORK/c.png" "${DESKTOP_TEST_KEEP:-$WORK}/screens.png" 2>/dev/null
sleep 6  # the movies' first frames
check "the movie plays on LEFT-1" test "$(moving $LEFT_MOVIE)" -gt 300
check "the movie plays on RIGHT-1" test "$(moving $RIGHT_MOVIE)" -gt 150

status=$(glowpane desktop status)
echo "$status"
check "status: LEFT-1 with its size and page" grep -qx "screen LEFT-1: 640x800, paused: no, playback: .*, page: $left_page" <<<"$status"
check "status: RIGHT-1 with the page for all" grep -qx "screen RIGHT-1: 320x800, paused: no, playback: .*, page: $WORK/pages/All.htm" <<<"$status"
check "status: NEW-1" grep -q "^screen NEW-1: 320x800, paused: no, " <<<"$status"

# --- one screen paused by request ---
check "pause --screen RIGHT-1" glowpane desktop pause --screen RIGHT-1
sleep 2
check "RIGHT-1 stands still" test "$(moving $RIGHT_MOVIE)" -lt 20
check "LEFT-1 plays on" test "$(moving $LEFT_MOVIE)" -gt 300
check "status: RIGHT-1 paused by request" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen RIGHT-1: 320x800, paused: yes (by request)'"
out=$(glowpane desktop pause --screen NOPE-9 2>&1); rc=$?
check "pause of an unknown screen fails with the screens there are" \
  test $rc = 1 -a "$out" = "glowpane: cannot pause screen NOPE-9: unknown screen NOPE-9 (screens: LEFT-1, RIGHT-1, NEW-1)"
check "resume --screen RIGHT-1" glowpane desktop resume --screen RIGHT-1
sleep 2
check "RIGHT-1 plays again" test "$(moving $RIGHT_MOVIE)" -gt 150

# --- a window maximised on LEFT-1 pauses LEFT-1 only ---
coproc HELPER { "$TEST_WINDOW" "desktop test window"; }
helper=$HELPER_PID
read -r -t 20 ready <&"${HELPER[0]}"
normal=$(xdotool search --name '^desktop test window$' | head -1)
xdotool windowmove "$normal" 50 50; sleep 1
playing=$(desk_cpu "$pid" 4)
echo max >&"${HELPER[1]}"; sleep 4
covered=$(desk_cpu "$pid" 4)
echo "CPU of the desktop: $playing % with three screens playing, $covered % with LEFT-1 covered"
check "the maximised window covers LEFT-1 alone" bash -c "xdotool getwindowgeometry '$normal' | grep -q 'Geometry: 640x'"
check "status: LEFT-1 covered, RIGHT-1 playing" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen LEFT-1: 640x800, paused: yes (the desktop is covered)' && '$APP_DIR/glowpane' desktop status | grep -q '^screen RIGHT-1: 320x800, paused: no'"
check "RIGHT-1 plays on beside the maximised window" test "$(moving $RIGHT_MOVIE)" -gt 150
echo quit >&"${HELPER[1]}"; wait $helper 2>/dev/null; helper=

# --- screens plugged in at run time ---
xrandr --delmonitor NEW-1 >/dev/null
monitor EXTRA-1 320/84x800/211+960+0
check "a new screen shows the page for all (red)" wait_colour 1260 780 FF0000
xrandr --delmonitor EXTRA-1 >/dev/null
monitor NEW-1 320/84x800/211+960+0
check "a screen with its own page shows it again (blue)" wait_colour 1260 780 0000FF

# --- the editor's Activate Wallpaper asks which screen: All screens, LEFT-1, RIGHT-1, NEW-1 ---
"$APP_DIR/GlowEd" >"$WORK/editor.log" 2>&1 &
ed=$!
xdotool search --sync --onlyvisible --name ' - Glowpane$' >/dev/null; sleep 3
xdotool search --sync --onlyvisible --name ' - Glowpane$' windowactivate --sync; xdotool key ctrl+w
check "the editor asks which screen" wl_wait_window '^Activate Wallpaper$'
xdotool key Down Down Return
right_page=$XDG_DATA_HOME/glowpane/Web/Wallpaper/Screens/RIGHT-1/Glowpane.htm
check "the editor's project on RIGHT-1 alone" wait_status "screen RIGHT-1: 320x800, .*, page: $right_page"
check "LEFT-1 keeps its page" wait_status "screen LEFT-1: .*, page: $left_page"
kill $ed; wait $ed 2>/dev/null; ed=

# --- disabling one screen's page leaves the others ---
check "disable --screen LEFT-1" glowpane desktop disable --screen LEFT-1
check "LEFT-1 shows the page for all (red)" wait_colour 600 780 FF0000
check "NEW-1 keeps its own page (blue)" wait_colour 1260 780 0000FF
check "the desktop runs on" test "$(desk_wait_pid 30)" = "$pid"
out=$(glowpane desktop disable --screen LEFT-1 2>&1)
check "disabling it again says there is none" \
  test "$out" = "glowpane: cannot disable the page of screen LEFT-1: no page of its own is recorded for screen LEFT-1"

echo "$failures failure(s)"
[ $failures = 0 ]
