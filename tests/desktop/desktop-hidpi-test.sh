#!/usr/bin/env bash
# The live desktop on X11 at a device pixel ratio of 2, under Xvfb (1280x800) and openbox, with a
# movie of hairlines half a logical pixel apart and a caption of small text:
#  - QT_SCALE_FACTOR=2, live: the desktop window covers the screen's 1280x800 X pixels and every
#    edge shows the page; the hairlines stand apart (a picture drawn at 640x400 and enlarged would
#    show them grey); status gives the size in device pixels; a window over the screen's top-left
#    quarter leaves it playing, a maximised one pauses it;
#  - the page is byte-exact for the metrics `glowpane page --screen` reports, which are logical;
#  - the loop is stored at 1280x800@2, the live picture is one of its frames, and it replays
#    (status "replaying") drawn 1:1: as sharp, edges still the page;
#  - Xft.dpi: 192 instead finds the same loop;
#  - the loop renderer refuses a malformed size.
# usage: desktop-hidpi-test.sh APP_DIR TESTS_DIR TEST_WINDOW
set -uo pipefail
APP_DIR=$1
TESTS=$2
TEST_WINDOW=$3
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap '[ -n "${dpid:-}" ] && kill $dpid 2>/dev/null; [ -n "${helper:-}" ] && kill $helper 2>/dev/null; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
SAVER=$APP_DIR/GlowSaver.dat
LOOPS=$XDG_CACHE_HOME/glowpane/loops

start_desktop() { local p=$1; shift; env "$@" "$SAVER" --desktop "$p" >"$WORK/desk.log" 2>&1 & dpid=$!; }
stop_desktop() { kill $dpid 2>/dev/null; wait $dpid 2>/dev/null; dpid=; sleep 1; }
status() { "$APP_DIR/glowpane" desktop status; }
loop_files() { ls "$LOOPS"/*.glwloop 2>/dev/null; }
window_size() { xwininfo -id "$(desktop_window)" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'; }
matches_loop() {  # matches_loop SHOT NAME: the closest stored frame differs by less than 3 on average
  local frame diff
  convert "$1" -depth 8 "$WORK/shot.ppm"
  read -r frame diff < <("$TESTS/replay_loop_match" "$(loop_files | head -1)" "$WORK/shot.ppm")
  echo "$2: stored frame $frame, mean difference ${diff:-none}"
  awk -v d="${diff:-255}" 'BEGIN { exit !(d < 3) }'
}

"$TESTS/replay_test_movie" "$WORK/sharp.swf" sharp
desk_project "$WORK/H.glw" movie="$WORK/sharp.swf" position=0 background-colour=0xFFFFFF \
  caption="Thin lines and small text 0123456789" font-height=-11 text-colour=0x000000
mkdir -p "$WORK/H"
QT_SCALE_FACTOR=2 "$APP_DIR/glowpane" export "$WORK/H.glw" "$WORK/H" H >/dev/null
check "page exported" test -s "$WORK/H/H.htm"

# --- QT_SCALE_FACTOR=2, live ---
start_desktop "$WORK/H/H.htm" QT_SCALE_FACTOR=2 GLOWPANE_LIVE_ONLY=1
for ((i = 0; i < 100; i++)); do [ -n "$(desktop_window)" ] && break; sleep 0.2; done
sleep 10  # the browser's start and the first frames
st=$(status); echo "$st"
screen=$(sed -n 's/^screen \([^:]*\): .*/\1/p' <<<"$st" | head -1)
check "status: the screen in device pixels" grep -q "^screen $screen: 1280x800," <<<"$st"
check "the page is the one glowpane page --screen makes for the metrics it reports" \
  cmp -s "$WORK/H/H.htm" <(QT_SCALE_FACTOR=2 "$APP_DIR/glowpane" page "$WORK/H.glw" --screen "$screen")
# The metrics are logical (96 dpi, the caption's 11 pixels are 8 points): a screen of 640x400 logical
# pixels gets the page a 96-dpi screen gets.
check "the page's metrics are logical: the page at scale 1" cmp -s "$WORK/H/H.htm" <("$APP_DIR/glowpane" page "$WORK/H.glw" --screen "$screen")
check "the window covers the screen's X pixels ($(window_size))" test "$(window_size)" = 1280x800+0+0
shot "$WORK/live.png"
cp "$WORK/live.png" "${DESKTOP_TEST_KEEP:-$WORK}/hidpi-live.png" 2>/dev/null
check "live: every edge shows the page" edges_white "$WORK/live.png"
check "live: drawn at device pixels, not enlarged" hairlines_sharp "$WORK/live.png" live

# A window over the screen's top-left quarter (its logical size in X pixels) leaves the rest to see.
coproc HELPER { "$TEST_WINDOW" "desktop test window"; }
helper=$HELPER_PID
read -r -t 20 ready <&"${HELPER[0]}"
tw=$(xdotool search --name '^desktop test window$' | head -1)
xdotool windowmove "$tw" 0 0 windowsize "$tw" 700 460; sleep 3
check "a window over a quarter of the screen: it plays on" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen $screen: 1280x800, paused: no'"
echo max >&"${HELPER[1]}"; sleep 3
check "a maximised window: paused" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen $screen: 1280x800, paused: yes'"
echo quit >&"${HELPER[1]}"; wait $helper 2>/dev/null; helper=
stop_desktop

# --- the loop at device pixels, replayed 1:1 ---
start_desktop "$WORK/H/H.htm" QT_SCALE_FACTOR=2
for ((i = 0; i < 240; i++)); do grep -q "replaying the stored loop" "$WORK/desk.log" && break; sleep 0.5; done
check "switched to the replay" grep -q "replaying the stored loop" "$WORK/desk.log"
check "the loop is keyed by device pixels and scale" bash -c 'ls "$1" | grep -q -- "-1280x800@2.glwloop$"' _ "$LOOPS"
check "status: replaying" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen $screen: 1280x800, .*playback: replaying'"
check "the live picture is a frame of the loop" matches_loop "$WORK/live.png" live
sleep 2
shot "$WORK/replay.png"
cp "$WORK/replay.png" "${DESKTOP_TEST_KEEP:-$WORK}/hidpi-replay.png" 2>/dev/null
check "replay: drawn 1:1" matches_loop "$WORK/replay.png" replay
check "replay: every edge shows the page" edges_white "$WORK/replay.png"
check "replay: as sharp" hairlines_sharp "$WORK/replay.png" replay
check "replay: the window covers the screen ($(window_size))" test "$(window_size)" = 1280x800+0+0
stop_desktop

# --- Xft.dpi: 192 is the same device pixel ratio: the same loop ---
echo 'Xft.dpi: 192' | xrdb -merge
start_desktop "$WORK/H/H.htm"
for ((i = 0; i < 40; i++)); do grep -q "replaying the stored loop" "$WORK/desk.log" && break; sleep 0.5; done
check "Xft.dpi 192: replays the same loop" grep -q "replaying the stored loop" "$WORK/desk.log"
check "Xft.dpi 192: status in device pixels" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen $screen: 1280x800,'"
check "Xft.dpi 192: nothing else stored" test "$(loop_files | wc -l)" = 1
check "Xft.dpi 192: the same page" cmp -s "$WORK/H/H.htm" <("$APP_DIR/glowpane" page "$WORK/H.glw" --screen "$screen")
stop_desktop
xrdb -remove

# --- the loop renderer's size: WIDTHxHEIGHT[@SCALE], the scale within the browser's zoom ---
for size in 1280x800@0 1280x800@9 1280x800@ 1280x800@2x 0x800@2 1280x800x2; do
  "$SAVER" --render-loop "$WORK/H/H.htm" $size 2>/dev/null
  check "render-loop $size: refused as malformed" test $? = 2
done

finish "desktop hidpi: all checks passed"
