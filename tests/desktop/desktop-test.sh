#!/usr/bin/env bash
# The live desktop under a window manager: activation shows the moving page below every window,
# of desktop type and on all workspaces; clicks do not raise it; a second activation replaces the
# page in the running program; a maximised window pauses it; the autostart entry starts it;
# --desktop --stop and --disable end it with everything it started.
# usage: desktop-test.sh APP_DIR TEST_WINDOW_PROGRAM [WM]   (on a display with that window manager
#   running, openbox by default; the parts that do not depend on the manager, the feh fallback and
#   the display going away, run under openbox only)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
WM=${3:-openbox}
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; [ -n "${helper:-}" ] && kill $helper 2>/dev/null; rm -rf "$WORK"' EXIT

stacking() { xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# index of a window (decimal id) in the stacking list, bottom = 0
stack_index() {
  local i=0 w
  for w in $(stacking); do
    [ $((w)) = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}

# A: the default movie full screen. B: a small still square in a corner, over a green background.
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
desk_project "$WORK/B.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00
mkdir -p "$WORK/pages"

# --- activation shows the page ---
desk_activate_a || exit 1

props=$(xprop -id "$win")
check "desktop type" grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP' <<<"$props"
check "on all workspaces" grep -Eq '_NET_WM_DESKTOP\(CARDINAL\) = (4294967295|-1)' <<<"$props"
check "covers the screen" bash -c "xdotool getwindowgeometry '$win' | grep -q 'Geometry: 1280x800'"

# --- a normal window opened later stays above it; a click on the desktop does not raise it ---
coproc HELPER { "$TEST_WINDOW" "desktop test window"; }
helper=$HELPER_PID
read -r -t 20 ready <&"${HELPER[0]}"
sleep 1
normal=$(xdotool search --name '^desktop test window$' | head -1)
check "normal window above desktop" test "$(stack_index "$win")" -lt "$(stack_index "$normal")"
xdotool mousemove 1000 650 click 1; sleep 1
check "click keeps desktop below" test "$(stack_index "$win")" -lt "$(stack_index "$normal")"
active=$(xprop -root -notype _NET_ACTIVE_WINDOW | sed 's/.*# //')
check "click does not activate the desktop" test "$((active))" != "$win"
shot "$WORK/n.png"
check "normal window drawn over the page" test "$(pixel "$WORK/n.png" 250 200)" = 2040C0

# --- a maximised window pauses it, un-maximising resumes ---
# Playing takes a quarter of a core or more; paused, only the visibility poll and the idle
# WebEngine threads remain. The bound leaves room for a loaded machine's noise, not for playing.
PAUSED_CPU=2.0
echo max >&"${HELPER[1]}"; sleep 4
paused=$(desk_cpu "$pid" 6)
echo "CPU while covered: $paused %"
check "paused while covered (< $PAUSED_CPU % of a core)" awk -v c="$paused" -v m="$PAUSED_CPU" 'BEGIN { exit !(c < m) }'
echo normal >&"${HELPER[1]}"; sleep 2
shot "$WORK/u1.png"; sleep 0.7; shot "$WORK/u2.png"
check "plays again when uncovered" test "$(diff_pixels "$WORK/u1.png" "$WORK/u2.png" 640x400+320+200)" -gt 500
shot "$WORK/r1.png"; sleep 0.7; shot "$WORK/r2.png"
check "movie moves again" test "$(diff_pixels "$WORK/r1.png" "$WORK/r2.png" 300x300+700+400)" -gt 200
echo full >&"${HELPER[1]}"; sleep 4
paused=$(desk_cpu "$pid" 6)
echo "CPU under a full-screen window: $paused %"
check "paused under a full-screen window" awk -v c="$paused" -v m="$PAUSED_CPU" 'BEGIN { exit !(c < m) }'
echo quit >&"${HELPER[1]}"; wait $helper 2>/dev/null; helper=

# --- a second activation replaces the page in the running program ---
check "set-wallpaper B" "$APP_DIR/glowpane" set-wallpaper "$WORK/B.glw" "$WORK/pages/B"
sleep 6
# Page B's loop may be stored by now and the desktop start over in place: one program, the same.
check "still one desktop program, the same" test "$(desk_wait_pid 30)" = "$pid"
shot "$WORK/b.png"
check "page B shown (green background)" test "$(pixel "$WORK/b.png" 1200 700)" = 00FF00

# --- --desktop --stop ends it and everything it started ---
tree=$(desk_tree "$pid")
check "--desktop --stop" "$GLOWDESK" --desktop --stop
sleep 3
left=0; for p in $tree; do [ -d /proc/$p ] && left=$((left + 1)); done
check "stopped, no process left" test $left = 0

# --- the autostart entry, run the way a session does ---
entry=$XDG_CONFIG_HOME/autostart/glowpane-desktop.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check "autostart Exec runs GlowDesk --desktop" test "$exec_line" = "\"$GLOWDESK\" --desktop"
eval "set -- $exec_line"; ( "$@" >/dev/null 2>&1 & )
pid=$(desk_wait_pid 20)
check "autostart started it" test -n "$pid"
sleep 8
shot "$WORK/s.png"
check "autostart shows the recorded page B" test "$(pixel "$WORK/s.png" 1200 700)" = 00FF00

# --- --disable: ends it, removes the entry and the recorded page ---
tree=$(desk_tree "$pid")
check "--disable" "$GLOWDESK" --disable
sleep 3
left=0; for p in $tree; do [ -d /proc/$p ] && left=$((left + 1)); done
check "disabled: no process left" test $left = 0
check "autostart entry removed" test ! -e "$entry"
check "recorded page forgotten" bash -c "! grep -q 'Page=.\\+' '$XDG_CONFIG_HOME/Norvane/Glowpane.conf'"
check "start without a page fails" bash -c "! '$GLOWDESK' --desktop 2>/dev/null"

# --- fallback: an icon manager owns the desktop, so a still goes to the wallpaper through feh ---
if [ "$WM" != openbox ]; then
  echo "SKIP fallback and display loss: run under openbox"
  finish "desktop: all checks passed"
fi
if command -v feh >/dev/null; then
  coproc ICONS { "$TEST_WINDOW" "icon manager" --desktop-type; }
  helper=$ICONS_PID
  read -r -t 20 ready <&"${ICONS[0]}"
  for ((i = 0; i < 50; i++)); do xdotool search --name '^icon manager$' >/dev/null && break; sleep 0.2; done; sleep 1
  printf '#!/bin/sh\nfeh --bg-scale /home/me/mine.jpg\n' >"$HOME/.fehbg"; fehbg=$(cat "$HOME/.fehbg")
  log=$(XDG_CURRENT_DESKTOP= timeout 90 "$GLOWDESK" --desktop "$WORK/pages/B.htm" 2>&1); rc=$?
  echo "$log" | grep '^GlowSaver:'
  cp "$XDG_DATA_HOME/glowpane/Web/Wallpaper/GlowpaneStill.png" "${DESKTOP_TEST_KEEP:-$WORK}/still.png" 2>/dev/null
  still=$XDG_DATA_HOME/glowpane/Web/Wallpaper/GlowpaneStill.png
  check "fallback ends with 0" test $rc = 0
  check "fallback path logged" grep -q 'set still wallpaper .* through feh' <<<"$log"
  check "the user's ~/.fehbg is kept" test "$(cat "$HOME/.fehbg")" = "$fehbg"
  check "disable says feh's still cannot be taken back" \
    bash -c "'$APP_DIR/glowpane' desktop disable | grep -q 'set through feh cannot be taken back'"
  check "root pixmap set" bash -c "xprop -root _XROOTPMAP_ID | grep -q '^_XROOTPMAP_ID(PIXMAP)'"
  check "still shows page B (green)" test "$(pixel "$still" 1200 700)" = 00FF00
  check "still shows the movie's frame" test "$(pixel "$still" 340 250)" != 00FF00
  check "no desktop program left" test -z "$(desk_pids)"
  echo quit >&"${ICONS[1]}"; wait $helper 2>/dev/null; helper=
else
  echo "SKIP fallback: feh is not installed"
fi

# --- the X connection goes away: the desktop ends with everything it started ---
exec 9<> "$WORK/displayfd"
Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
for ((i = 0; i < 50; i++)); do number=$(head -1 "$WORK/displayfd" 2>/dev/null); [ -n "$number" ] && break; sleep 0.1; done
exec 9>&-
DISPLAY=:$number "$GLOWDESK" --desktop "$WORK/pages/A.htm" 2>/dev/null &
pid=$(desk_wait_pid 20); sleep 8
tree=$(desk_tree "$pid")
kill $xvfb; sleep 4
left=0; for p in $tree; do [ -d /proc/$p ] && left=$((left + 1)); done
check "display gone: no process left" test $left = 0

finish "desktop: all checks passed"
