#!/usr/bin/env bash
# The full-screen saver and the loop cache, for real under Xvfb and openbox: with nothing stored
# the default movie plays live in the browser while its loop is rendered, then switches to the
# replay with the movie moving and no blank frame, and the browser is released; the next start
# replays that loop, moving, with no browser process; a cache that holds only some other loop
# still plays the page live (the browser is then set up late); the window covers exactly the
# screen and replays the loop the desktop stored for the same page; a movie that stops on its
# last frame ends as a still with no browser process. At a device pixel ratio of 2 (QT_SCALE_FACTOR)
# the full-screen and the embedded (-root) saver cover the screen's 1280x800 X pixels, and the loop
# stored at 1280x800@2 replays 1:1, hairlines half a logical pixel apart standing apart. A crafted or damaged loop in the page's
# place (20,000 full-screen rectangles, a huge rectangle count, cut short, a key picture or a
# frame that does not expand) never stops the saver: the page plays live, and the entry is gone.
# usage: saver-replay-test.sh APP_DIR [TESTS_DIR]
set -uo pipefail
APP_DIR=$1
TESTS=${2:-}
TOOLS=$TESTS
. "$(dirname "$0")/../desktop/desktop-lib.sh"
desk_setup_home
# renderers: the loop renderers of this home, which outlive the saver that started them.
renderers() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -q -- --render-loop &&
      tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && echo "${p#/proc/}"
  done
}
trap '[ -n "${spid:-}" ] && kill $spid 2>/dev/null; for p in $(renderers); do kill $p; done; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
LOOPS=$XDG_CACHE_HOME/glowpane/loops
SCR=$WORK/Glowpane.scr

browser_count() { local n=0 p; for p in $(desk_tree "$1"); do grep -q QtWebEngine "/proc/$p/comm" 2>/dev/null && n=$((n + 1)); done; echo $n; }
loop_file() { ls "$LOOPS"/*.glwloop 2>/dev/null | head -1; }
start_saver() { "$SCR" /s >"$WORK/saver.log" 2>&1 & spid=$!; }
stop_saver() { kill $spid 2>/dev/null; wait $spid 2>/dev/null; spid=; sleep 1; }
# moving NAME: two shots half a second apart differ in the middle of the screen, and are not blank
moving() {
  shot "$WORK/m1.png"; sleep 0.5; shot "$WORK/m2.png"
  check "$1: moving" test "$(diff_pixels "$WORK/m1.png" "$WORK/m2.png" 640x400+320+200)" -gt 500
  check "$1: not blank" test "$(convert "$WORK/m2.png" -crop 640x400+320+200 -format '%k' info:)" -ge 16
}

desk_project "$WORK/p.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
"$APP_DIR/glowpane" build-screensaver "$WORK/p.glw" "$SCR" --template "$APP_DIR/GlowSaver.dat" >/dev/null
check "screensaver built" test -x "$SCR"

# --- nothing stored: live while the loop is rendered, then the replay, moving, never blank ---
start_saver
switched=-1 shown=-1
for ((i = 0; i < 400; i++)); do
  shot "$WORK/c$i.png"
  [ $shown -lt 0 ] && [ "$(convert "$WORK/c$i.png" -crop 640x400+320+200 -format '%k' info:)" -ge 16 ] && shown=$i
  if [ $switched -lt 0 ] && grep -q "replaying the stored loop" "$WORK/saver.log"; then switched=$i; fi
  [ $switched -ge 0 ] && [ $i -ge $((switched + 6)) ] && break
  sleep 0.25
done
check "cold: a loop was stored" test -n "$(loop_file)"
check "cold: switched to the replay" test $switched -ge 0
blank=0 still=0
[ $shown -ge 0 ] && read -r blank still < <(shots_faults "$WORK/c" $((shown + 1)) $i)
echo "cold: shots $i, movie from $shown, switch seen at $switched"
check "cold: no blank frame around the switch" test $blank = 0
check "cold: the movie kept moving" test $still -le 1
for ((i = 0; i < 20; i++)); do grep -q "browser is released" "$WORK/saver.log" && break; sleep 0.5; done
check "cold: the browser is released" grep -q "browser is released" "$WORK/saver.log"
check "cold: no browser process after the switch" test "$(browser_count $spid)" = 0
moving "cold, replayed"
stop_saver

# --- stored: replayed, no browser ---
start_saver
sleep 3
check "warm: replays the stored loop" grep -q "replaying the stored loop" "$WORK/saver.log"
check "warm: no browser process" test "$(browser_count $spid)" = 0
moving "warm"
stop_saver

# --- only another page's loop stored: live after all ---
loop=$(loop_file)
mv "$loop" "$LOOPS/00000000000000000000000000000000-640x480.glwloop"
start_saver
# its own loop is rendered meanwhile, and the saver switches to it once it is stored
live=0
for ((i = 0; i < 40; i++)); do
  grep -q "replaying the stored loop" "$WORK/saver.log" && break
  [ "$(browser_count $spid)" -ge 1 ] && { live=1; break; }
  sleep 0.25
done
check "other loop: plays live or its own new loop" bash -c '[ "$1" = 1 ] || grep -q "replaying the stored loop" "$2"' _ \
  "$live" "$WORK/saver.log"
moving "other loop"
stop_saver

# --- crafted loops in the page's place: live each time, and the entry thrown away ---
for p in $(renderers); do kill $p; done
rm -f "$LOOPS"/*.glwloop
size=${loop##*-}; size=${size%.glwloop}
for kind in many-rects huge-count truncated bad-key bad-frame; do
  [ -n "$TOOLS" ] || break
  "$TOOLS/replay_crafted_loop" $kind "${size%x*}" "${size#*x}" "$loop" || { check "$kind: crafted" false; continue; }
  cp "$loop" "$WORK/crafted"
  start_saver
  sleep 10
  check "$kind: the saver runs" kill -0 $spid
  # live, or by now replaying the loop rendered again in its place
  check "$kind: plays live or a new loop" bash -c '[ "$1" -ge 1 ] || grep -q "replaying the stored loop" "$2"' _ \
    "$(browser_count $spid)" "$WORK/saver.log"
  moving "$kind"
  check "$kind: the entry is gone" bash -c '! cmp -s "$1" "$2"' _ "$loop" "$WORK/crafted"
  case $kind in bad-*) check "$kind: said so" grep -q "thrown away, the page plays live" "$WORK/saver.log" ;; esac
  stop_saver
  for p in $(renderers); do kill $p; done
  rm -f "$LOOPS"/*.glwloop
done
# --- the desktop's loop of the same page and size serves the screensaver ---
rm -rf "$LOOPS"
mkdir -p "$WORK/page" && "$APP_DIR/glowpane" export "$WORK/p.glw" "$WORK/page" Glowpane >/dev/null
"$APP_DIR/GlowSaver.dat" --render-loop "$WORK/page/Glowpane.htm" 1280x800 2>/dev/null
check "shared: the desktop's loop is stored" test -n "$(loop_file)"
start_saver
sleep 3
check "shared: replays the desktop's loop" grep -q "replaying the stored loop" "$WORK/saver.log"
check "shared: nothing else stored" test "$(ls "$LOOPS" | wc -l)" = 1
win=$(xdotool search --name '^Screen Saver$' 2>/dev/null | head -1)
size=$(xwininfo -id "$win" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "shared: the window is the screen's size ($size)" test "$size" = 1280x800
stop_saver

# --- a movie that stops: live once, then a still ---
if [ -n "$TESTS" ]; then
  "$TESTS/replay_test_movie" "$WORK/stop.swf" stop
  desk_project "$WORK/stop.glw" movie="$WORK/stop.swf" position=0 background-colour=0x000000
  "$APP_DIR/glowpane" build-screensaver "$WORK/stop.glw" "$SCR" --template "$APP_DIR/GlowSaver.dat" >/dev/null
  rm -rf "$LOOPS"
  start_saver
  for ((i = 0; i < 60; i++)); do [ -n "$(loop_file)" ] && break; sleep 1; done
  check "stop: a loop was stored" test -n "$(loop_file)"
  stop_saver
  start_saver
  sleep 4
  check "stop: replayed" grep -q "replaying the stored loop" "$WORK/saver.log"
  check "stop: no browser process" test "$(browser_count $spid)" = 0
  shot "$WORK/s1.png"; sleep 1; shot "$WORK/s2.png"
  check "stop: the picture stays" test "$(diff_pixels "$WORK/s1.png" "$WORK/s2.png" 1280x800+0+0)" = 0
  check "stop: not blank" test "$(convert "$WORK/s2.png" -format '%k' info:)" -ge 2
  stop_saver
fi

# --- a device pixel ratio of 2: the screen's X pixels covered, the loop at device pixels ---
if [ -n "$TESTS" ]; then
  "$TESTS/replay_test_movie" "$WORK/sharp.swf" sharp
  desk_project "$WORK/sharp.glw" movie="$WORK/sharp.swf" position=0 background-colour=0xFFFFFF
  "$APP_DIR/glowpane" build-screensaver "$WORK/sharp.glw" "$SCR" --template "$APP_DIR/GlowSaver.dat" >/dev/null
  rm -rf "$LOOPS"
  QT_SCALE_FACTOR=2 start_saver
  for ((i = 0; i < 240; i++)); do grep -q "replaying the stored loop" "$WORK/saver.log" && break; sleep 0.5; done
  check "scale 2: switched to its stored loop" grep -q "replaying the stored loop" "$WORK/saver.log"
  check "scale 2: the loop is keyed by device pixels and scale" bash -c 'ls "$1" | grep -q -- "-1280x800@2.glwloop$"' _ "$LOOPS"
  win=$(xdotool search --name '^Screen Saver$' 2>/dev/null | head -1)
  size=$(xwininfo -id "$win" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  check "scale 2: the window covers the screen's X pixels ($size)" test "$size" = 1280x800
  sleep 1
  shot "$WORK/scaled.png"
  check "scale 2: every edge shows the page" edges_white "$WORK/scaled.png"
  check "scale 2: drawn at device pixels" hairlines_sharp "$WORK/scaled.png" "scale 2"
  convert "$WORK/scaled.png" -depth 8 "$WORK/scaled.ppm"
  read -r frame diff < <("$TESTS/replay_loop_match" "$(loop_file)" "$WORK/scaled.ppm")
  echo "scale 2: the replay is stored frame $frame, mean difference ${diff:-none}"
  check "scale 2: the loop drawn 1:1" awk -v d="${diff:-255}" 'BEGIN { exit !(d < 3) }'
  stop_saver
  # Embedded in a window of the host's X pixels (the root window here), as XScreenSaver runs it.
  QT_SCALE_FACTOR=2 "$SCR" -root >"$WORK/saver.log" 2>&1 & spid=$!
  sleep 4
  check "scale 2, embedded: replays the loop" grep -q "replaying the stored loop" "$WORK/saver.log"
  win=$(xdotool search --name '^Preview$' 2>/dev/null | head -1)
  size=$(xwininfo -id "$win" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  check "scale 2, embedded: the window is the host's size ($size)" test "$size" = 1280x800
  shot "$WORK/scaled.png"
  check "scale 2, embedded: drawn at device pixels" hairlines_sharp "$WORK/scaled.png" "scale 2, embedded"
  check "scale 2, embedded: nothing else stored" test "$(ls "$LOOPS" | wc -l)" = 1
  stop_saver
fi

finish "saver replay: all checks passed"
