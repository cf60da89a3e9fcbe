#!/usr/bin/env bash
# The live desktop as Plasma's own wallpaper on X11: KWin's X11 window manager and plasmashell on
# this test's Xvfb display, with a bus of their own. set-wallpaper selects our plugin: the movie
# moves where Plasma's wallpaper was, under the panel, with no program of ours running and the
# status saying "mode: Plasma wallpaper"; disable gives back Plasma's wallpaper as it was.
# usage: desktop-plasma-x11-test.sh APP_DIR   (on an X display, see xvfb-run.sh)
set -uo pipefail
APP_DIR=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop-lib.sh"
. "$here/../wayland/plasma-lib.sh"
for program in kwin_x11 plasmashell dbus-daemon gdbus; do
  command -v $program >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done
[ -f /usr/lib/x86_64-linux-gnu/qt5/qml/QtWebEngine/qmldir ] || { echo "SKIP: qml-module-qtwebengine is not installed"; exit 77; }
desk_setup_home
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
BUS_PID= KWIN_PID=
trap "exit 1" TERM INT
trap 'for p in $(desk_pids); do kill $p; done; plasma_stop; [ -n "$KWIN_PID" ] && kill $KWIN_PID;
      [ -n "$BUS_PID" ] && kill $BUS_PID; rm -rf "$WORK"' EXIT

MOVIE=400x200+420+120  # the middle of the screen, clear of the icons
PANEL=600x40+300+760   # the panel's empty middle
moving() { shot "$WORK/m1.png"; sleep 0.7; shot "$WORK/m2.png"; diff_pixels "$WORK/m1.png" "$WORK/m2.png" $MOVIE; }
moves() { [ "$(moving)" -gt 500 ]; }
ours_selected() { [ "$(plasma_eval 'var n = 0, ds = desktops(); for (var i = 0; i < ds.length; ++i) if (ds[i].wallpaperPlugin === "org.norvane.glowpane") ++n; print(n);')" -gt 0 ]; }
not_selected() { ! ours_selected; }
wait_for() { local i; for ((i = 0; i < $1 * 5; i++)); do "${@:2}" >/dev/null 2>&1 && return 0; sleep 0.2; done; return 1; }

# A session bus of the test's own, KWin managing the display, then Plasma's shell.
setsid dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >"$WORK/bus.log" 2>&1 &
BUS_PID=$!
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
wait_for 10 test -S "$XDG_RUNTIME_DIR/bus" || { echo "FAIL the private bus did not start"; exit 1; }
# (plasmashell's activity manager is started through the bus and needs the display there)
dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
  QTWEBENGINE_DISABLE_SANDBOX QT_QPA_PLATFORM >/dev/null 2>&1
KWIN_COMPOSE=N kwin_x11 >"$WORK/kwin.log" 2>&1 &
KWIN_PID=$!
wait_for 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "#"' || { echo "FAIL KWin did not start"; exit 1; }
setsid plasmashell --no-respawn >"$WORK/plasma.log" 2>&1 &
PLASMA_PID=$!
wait_for 60 plasma_eval 'print(desktops().length)' || { echo "FAIL plasmashell did not start"; tail -5 "$WORK/plasma.log"; exit 1; }
echo "plasmashell $PLASMA_PID on $DISPLAY after ${SECONDS}s"
sleep 8  # the wallpaper and the panel drawn
shot "$WORK/before.png"

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"
check "set-wallpaper" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
check "Plasma's desktop shows our plugin" ours_selected
check "no desktop program of ours runs" test -z "$(desk_pids)"
status=$("$APP_DIR/glowpane" desktop status)
echo "$status"
check "status says Plasma wallpaper" grep -qx 'mode: Plasma wallpaper' <<<"$status"
check "the movie moves where Plasma's wallpaper was" wait_for 60 moves
shot "$WORK/a.png"
cp "$WORK/a.png" "$PWD/plasma-x11-desktop.png" 2>/dev/null  # kept for a person to look at
check "the panel is above it, as before" test "$(diff_pixels "$WORK/before.png" "$WORK/a.png" $PANEL)" -lt 50
plasma_cpu=$(desk_cpu "$PLASMA_PID" 4)
echo "plasmashell and its browser playing: ${plasma_cpu}% of a core, $(desk_pss "$PLASMA_PID") MiB PSS"

check "desktop disable" "$APP_DIR/glowpane" desktop disable
check "no desktop shows our plugin" wait_for 5 not_selected
sleep 6  # Plasma's picture back
shot "$WORK/after.png"
check "Plasma's wallpaper is as before" test "$(diff_pixels "$WORK/before.png" "$WORK/after.png" 1280x400+0+0)" -lt 200
finish "Plasma on X11: our plugin shows the desktop and goes again"
