#!/usr/bin/env bash
# The live desktop under KWin run headless (Wayland, with XWayland), one KWin start for every
# case. With a native Wayland window (weston-terminal) and an X11 window open, the activated
# wallpaper's movie moves full screen below both, as the compositor's screenshots show;
# --desktop --stop leaves no process. (KWin offers no way here to move its own pointer, so the
# click on the desktop is left to the GNOME Shell test.)
# usage: kwin-desktop-test.sh APP_DIR TEST_WINDOW
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-lib.sh"
. "$here/kwin-lib.sh"
. "$here/../desktop/desktop-lib.sh"
wl_require kwin_wayland weston-terminal
desk_setup_home
kids=()
trap "exit 1" TERM INT
trap 'for p in $(desk_pids); do kill $p; done; for p in "${kids[@]}"; do kill $p 2>/dev/null; done;
      kwin_stop; rm -rf "$WORK"' EXIT

shot() { kwin_screenshot "$1"; }
MOVIE=400x300+840+180    # free of both windows
TERM_AREA=280x120+60+150 # inside the Wayland window
X_AREA=280x120+940+600   # inside the X11 window
window() { kwin_windows | grep "^$1|"; }
# stacked_below A B: window A is below window B
stacked_below() { kwin_windows | awk -F'|' -v a="$1" -v b="$2" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia && ib && ia < ib) }'; }
has_window() { kwin_windows | grep -q "$1"; }

kwin_start || { echo "FAIL KWin did not start"; exit 1; }
echo "KWin on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# One native Wayland window and one X11 window, placed clear of the middle of the screen.
setsid weston-terminal >/dev/null 2>&1 & kids+=($!)
coproc XWIN { "$TEST_WINDOW" "X11 window"; }
kids+=($XWIN_PID)
read -r -t 20 ready <&"${XWIN[0]}"
check "a native Wayland window is open" wl_wait 10 has_window '|wayland|'
check "an X11 window is open" wl_wait 10 has_window '^X11 window|x11|'
terminal=$(kwin_windows | awk -F'|' '$2 == "wayland" { print $1; exit }')
kwin_place "$terminal" 20 60
kwin_place "X11 window" 920 560
sleep 1

# --- the wallpaper: full screen, moving, below both windows ---
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"
check "set-wallpaper" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
check "the desktop window appears" wl_wait 20 has_window '^Glowpane desktop|x11|'
sleep 8  # WebEngine start-up and the movie's first frames
desk_started_over "$pid" 60  # after its first activation the desktop starts over in replay form
kwin_windows
check "the Wayland window is where it was put" grep -q '|20,60,' <<<"$(window "$terminal")"
check "the desktop covers the whole screen" test "$(window 'Glowpane desktop' | cut -d'|' -f4 | sort -u)" = "0,0,1280,800"  # (while it starts over, its bridge's window as well)
shot "$WORK/a1.png"; sleep 0.7; shot "$WORK/a2.png"
cp "$WORK/a2.png" "$PWD/kwin-desktop.png" 2>/dev/null  # kept for a person to look at
moving=$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $MOVIE)
echo "moving pixels in the movie area: $moving"
check "the movie moves on the desktop" test "${moving:-0}" -gt 500
check "below the Wayland window" stacked_below "Glowpane desktop" "$terminal"
check "below the X11 window" stacked_below "Glowpane desktop" "X11 window"
check "not the active window" grep -q '|false|' <<<"$(window 'Glowpane desktop')"
check "the Wayland window is drawn over it" test "$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $TERM_AREA)" -lt 50
check "the X11 window is drawn over it" test "$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $X_AREA)" = 0
check "the X11 window shows its own colour" test "$(pixel "$WORK/a2.png" 1080 700)" = 2040C0

# --- --desktop --stop ends it and everything it started ---
tree=$(desk_tree "$pid")
check "--desktop --stop" "$GLOWDESK" --desktop --stop
for ((i = 0; i < 50; i++)); do desk_gone $tree && break; sleep 0.2; done
check "stopped, no process left" desk_gone $tree
check "no desktop window left" bash -c "! ($(declare -f kwin_script kwin_windows); kwin_windows) | grep -q '^Glowpane desktop|'"

finish "KWin desktop: all checks passed"
