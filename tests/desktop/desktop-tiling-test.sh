#!/usr/bin/env bash
# The live desktop under a tiling window manager (i3), which would tile a desktop-type window:
# the page is an override-redirect window at the bottom of the root window's children, the movie
# plays on it, clicks neither raise nor focus it, an unmanaged window lowered below it is put
# back above it, a normal window opened later tiles over it and pauses it until it closes.
# usage: desktop-tiling-test.sh APP_DIR TEST_WINDOW_PROGRAM   (on a display with i3 running)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; [ -n "${helper:-}" ] && kill $helper 2>/dev/null; rm -rf "$WORK"' EXIT

# The root window's mapped children, bottom first (xwininfo lists them top first).
root_children() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | tac | while read -r w; do
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' && echo $((w))
  done
}
bottom_child() { root_children | head -1; }
# index of a window (decimal id) among the mapped children, bottom = 0
child_index() { root_children | grep -nx "$1" | cut -d: -f1 | awk '{ print $1 - 1 }'; }
not_managed() { ! managed "$1"; }
managed() { xprop -root -notype _NET_CLIENT_LIST | sed 's/.*# //; s/,/ /g' | tr ' ' '\n' | grep -q "^$(printf '0x%x' "$1")$"; }

wm=$(xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | sed 's/.*# //')" _NET_WM_NAME | sed 's/.*= //')
echo "window manager: $wm"

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"
desk_activate_a || exit 1
check "override-redirect" bash -c "xwininfo -id '$win' | grep -q 'Override Redirect State: yes'"
check "not managed (not tiled)" not_managed "$win"
check "covers the screen" bash -c "xwininfo -id '$win' | grep -q -- '-geometry 1280x800+0+0'"
check "at the bottom of the root's children" test "$(bottom_child)" = "$win"

# --- clicks neither raise nor focus it ---
xdotool mousemove 640 400 click 1; sleep 1
check "click keeps it at the bottom" test "$(bottom_child)" = "$win"
# none active is fine: i3 has no property while nothing has the focus
active=$(xprop -root -notype _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
check "click does not activate it" test "$((${active:-0}))" != "$win"

# --- an override-redirect window lowered below it: the desktop goes back to the bottom ---
coproc MENU { "$TEST_WINDOW" "unmanaged test window" --unmanaged; }
helper=$MENU_PID
read -r -t 20 ready <&"${MENU[0]}"
sleep 1
menu=$(xdotool search --name '^unmanaged test window$' | head -1)
echo lower >&"${MENU[1]}"; sleep 1
check "lowered unmanaged window: desktop back at the bottom" test "$(bottom_child)" = "$win"
check "the unmanaged window stays above it" test "$(child_index "$menu")" -gt 0
shot "$WORK/m.png"
check "unmanaged window drawn over the page" test "$(pixel "$WORK/m.png" 250 200)" = 2040C0
echo quit >&"${MENU[1]}"; wait $helper 2>/dev/null; helper=

# --- a normal window opened later tiles over it, which covers the screen: paused ---
coproc HELPER { "$TEST_WINDOW" "desktop test window"; }
helper=$HELPER_PID
read -r -t 20 ready <&"${HELPER[0]}"
sleep 2
normal=$(xdotool search --name '^desktop test window$' | head -1)
check "normal window is managed" managed "$normal"
check "desktop still at the bottom" test "$(bottom_child)" = "$win"
shot "$WORK/n.png"
check "tiled window drawn over the page" test "$(pixel "$WORK/n.png" 640 400)" = 2040C0
sleep 2
paused=$(desk_cpu "$pid" 6)
echo "CPU under the tiled window: $paused %"
check "paused while tiles cover it (< 2 % of a core)" awk -v c="$paused" 'BEGIN { exit !(c < 2.0) }'
echo quit >&"${HELPER[1]}"; wait $helper 2>/dev/null; helper=
sleep 2
shot "$WORK/r1.png"; sleep 0.7; shot "$WORK/r2.png"
check "movie moves again" test "$(diff_pixels "$WORK/r1.png" "$WORK/r2.png" 640x400+320+200)" -gt 500

# --- --desktop --stop ends it and everything it started ---
tree=$(desk_tree "$pid")
check "--desktop --stop" "$GLOWDESK" --desktop --stop
sleep 3
check "stopped, no process left" desk_gone $tree

finish "desktop tiling: all checks passed"
