#!/usr/bin/env bash
# The live desktop under GNOME Shell run headless (Wayland, with XWayland), one shell start for
# every case. With a native Wayland window (weston-terminal) and an X11 window open, the activated
# wallpaper's movie moves full screen below both, as the compositor's screenshots show; a click
# on the desktop neither focuses nor raises it; the shell's lock screen pauses it; --desktop
# --stop leaves no process. Where another
# program owns the desktop, the still fallback goes through GNOME's own settings and the shell
# draws the picture.
# usage: gnome-desktop-test.sh APP_DIR TEST_WINDOW
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-lib.sh"
. "$here/gnome-lib.sh"
. "$here/../desktop/desktop-lib.sh"
wl_require gnome-shell weston-terminal
desk_setup_home
kids=()
trap "exit 1" TERM INT
trap 'for p in $(desk_pids); do kill $p; done; for p in "${kids[@]}"; do kill $p 2>/dev/null; done;
      gnome_stop; rm -rf "$WORK"' EXIT
export GSETTINGS_BACKEND=dconf

shot() { gnome_screenshot "$1"; }
MOVIE=480x320+400+260    # free of both windows and of the top bar
TERM_AREA=280x160+40+80  # inside the Wayland window
X_AREA=280x160+940+580   # inside the X11 window
window() { gnome_windows | grep "^$1|"; }
# stacked_below A B: window A is below window B
stacked_below() { gnome_windows | awk -F'|' -v a="$1" -v b="$2" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia && ib && ia < ib) }'; }

gnome_start lockable || { echo "FAIL GNOME Shell did not start"; exit 1; }
echo "GNOME Shell on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# One native Wayland window and one X11 window, placed clear of the middle of the screen.
setsid weston-terminal >/dev/null 2>&1 & kids+=($!)
coproc XWIN { "$TEST_WINDOW" "X11 window"; }
kids+=($XWIN_PID)
read -r -t 20 ready <&"${XWIN[0]}"
check "a native Wayland window is open" wl_wait 10 bash -c "$(declare -f gnome_eval gnome_windows); gnome_windows | grep -q '|wayland|'"
check "an X11 window is open" wl_wait 10 bash -c "$(declare -f gnome_eval gnome_windows); gnome_windows | grep -q '^X11 window|x11|'"
terminal=$(gnome_windows | awk -F'|' '$2 == "wayland" { print $1; exit }')
gnome_place "$terminal" 20 60 320 200
gnome_place "X11 window" 920 560 320 200
sleep 1

# --- the wallpaper: full screen, moving, below both windows ---
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"
check "set-wallpaper" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
check "the desktop window appears" wl_wait 20 bash -c "$(declare -f gnome_eval gnome_windows); gnome_windows | grep -q '^Glowpane desktop|x11|'"
sleep 8  # WebEngine start-up and the movie's first frames
desk_started_over "$pid" 60  # after its first activation the desktop starts over in replay form
gnome_windows
check "the desktop covers the whole screen" test "$(window 'Glowpane desktop' | cut -d'|' -f4 | sort -u)" = "0,0,1280,800"  # (while it starts over, its bridge's window as well)
shot "$WORK/a1.png"; sleep 0.7; shot "$WORK/a2.png"
cp "$WORK/a2.png" "$PWD/gnome-desktop.png" 2>/dev/null  # kept for a person to look at
moving=$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $MOVIE)
echo "moving pixels in the movie area: $moving"
check "the movie moves on the desktop" test "${moving:-0}" -gt 500
check "below the Wayland window" stacked_below "Glowpane desktop" "$terminal"
check "below the X11 window" stacked_below "Glowpane desktop" "X11 window"
check "the Wayland window is drawn over it" test "$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $TERM_AREA)" -lt 50
check "the X11 window is drawn over it" test "$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" $X_AREA)" = 0
check "the X11 window shows its own colour" test "$(pixel "$WORK/a2.png" 1080 660)" = 2040C0

# --- a click on the desktop neither focuses nor raises it ---
gnome_pointer 640 420 click
sleep 1
gnome_windows
check "after a click: not focused" grep -q '|false|' <<<"$(window 'Glowpane desktop')"
check "after a click: still below the Wayland window" stacked_below "Glowpane desktop" "$terminal"
check "after a click: still below the X11 window" stacked_below "Glowpane desktop" "X11 window"
shot "$WORK/c.png"
check "after a click: the X11 window is still drawn" test "$(pixel "$WORK/c.png" 1080 660)" = 2040C0
gnome_pointer 1080 660 click  # the same click on a window does reach it
sleep 1
check "a click on the X11 window focuses it" grep -q '|true|' <<<"$(window 'X11 window')"

# --- the shell's own lock screen pauses it; unlocked, it plays again ---
paused_for() { "$APP_DIR/glowpane" desktop status | grep -qx "paused: $1"; }
gnome_eval 'Main.screenShield.lock(false); "ok"' >/dev/null
check "GNOME's lock screen is up" wl_wait 10 gnome_eval_is true 'Main.screenShield.locked'
check "locked: the desktop pauses" wl_wait 10 paused_for "yes (the session is locked)"
gnome_eval 'Main.screenShield.deactivate(false); "ok"' >/dev/null
check "unlocked: not paused" wl_wait 10 paused_for no
sleep 2
shot "$WORK/u1.png"; sleep 0.7; shot "$WORK/u2.png"
check "unlocked: the movie moves again" test "$(diff_pixels "$WORK/u1.png" "$WORK/u2.png" $MOVIE)" -gt 500

# --- --desktop --stop ends it and everything it started ---
tree=$(desk_tree "$pid")
check "--desktop --stop" "$GLOWDESK" --desktop --stop
for ((i = 0; i < 50; i++)); do desk_gone $tree && break; sleep 0.2; done
check "stopped, no process left" desk_gone $tree
check "no desktop window left" bash -c "! ($(declare -f gnome_eval gnome_windows); gnome_windows) | grep -q '^Glowpane desktop|'"

# --- the still fallback: another program owns the desktop ---
desk_project "$WORK/B.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00
coproc ICONS { "$TEST_WINDOW" "icon manager" --desktop-type; }
kids+=($ICONS_PID)
read -r -t 20 ready <&"${ICONS[0]}"
sleep 1
XDG_CURRENT_DESKTOP=GNOME "$APP_DIR/glowpane" set-wallpaper "$WORK/B.glw" "$WORK/pages/B" >"$WORK/still.log" 2>&1
still=$XDG_DATA_HOME/glowpane/Web/Wallpaper/GlowpaneStill.png
for ((i = 0; i < 150; i++)); do [ "$(gsettings get org.gnome.desktop.background picture-uri)" = "'file://$still'" ] && break; sleep 0.2; done
check "the still is GNOME's picture-uri" test "$(gsettings get org.gnome.desktop.background picture-uri)" = "'file://$still'"
check "and picture-uri-dark" test "$(gsettings get org.gnome.desktop.background picture-uri-dark)" = "'file://$still'"
kill $ICONS_PID; wait $ICONS_PID 2>/dev/null
sleep 3
shot "$WORK/still.png"
cp "$WORK/still.png" "$PWD/gnome-still.png" 2>/dev/null
check "the shell draws the still (its green background)" test "$(pixel "$WORK/still.png" 640 700)" = 00FF00

finish "GNOME desktop: all checks passed"
