#!/usr/bin/env bash
# The live desktop's replay of repeating pages, for real under Xvfb and openbox: the loop the
# render-once helper stores matches the live movie frame for frame (the default movie, and one
# with nested sprites of other lengths); a page with a script or a caption link is never
# replayed; the first activation plays live and switches to the replay with the movie moving
# and no blank frame, then starts over in replay form in the same process (status answering
# throughout, the user's pause kept, as lean as a warm start; a page that plays live later gets a
# browser again); a damaged loop is thrown away, the
# page plays live and the loop is rendered again.
# usage: desktop-replay-test.sh APP_DIR TESTS_DIR
set -uo pipefail
APP_DIR=$1
TESTS=$2
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap '[ -n "${dpid:-}" ] && kill $dpid 2>/dev/null; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
SAVER=$APP_DIR/GlowSaver.dat
LOOPS=$XDG_CACHE_HOME/glowpane/loops

# page NAME MOVIE [KEY=VALUE...]: the project exported as $WORK/NAME/NAME.htm
page() {
  local name=$1 movie=$2; shift 2
  desk_project "$WORK/$name.glw" movie="$movie" position=0 background-colour=0x000000 "$@"
  mkdir -p "$WORK/$name" && "$APP_DIR/glowpane" export "$WORK/$name.glw" "$WORK/$name" "$name" >/dev/null
}
# browser_count PID: WebEngine processes under PID
browser_count() { local n=0 p; for p in $(desk_tree "$1"); do grep -q QtWebEngine "/proc/$p/comm" 2>/dev/null && n=$((n + 1)); done; echo $n; }
# start_desktop PAGE [ENV=VALUE...]: the desktop in the background, its log in $WORK/desk.log
start_desktop() { local p=$1; shift; env "$@" "$SAVER" --desktop "$p" >"$WORK/desk.log" 2>&1 & dpid=$!; }
stop_desktop() { kill $dpid 2>/dev/null; wait $dpid 2>/dev/null; dpid=; sleep 1; }
# desktops NAME: the pids of the desktops showing page NAME (the helpers rendering loops aside)
desktops() { pgrep -f -- "--desktop $WORK/$1/$1.htm" | tr '\n' ' ' | sed 's/ $//'; }
loop_file() { ls "$LOOPS"/*.glwloop 2>/dev/null | head -1; }

"$TESTS/replay_test_movie" "$WORK/nested.swf" nested
"$TESTS/replay_test_movie" "$WORK/script.swf" script
page A "$APP_DIR/Glowpane.swf"
page N "$WORK/nested.swf"
page S "$WORK/script.swf"
page L "$APP_DIR/Glowpane.swf" caption='<a href="http://example.org/">site</a>'
for kind in empty intro label stop clock random mouse variable loadmovie; do
  "$TESTS/replay_test_movie" "$WORK/$kind.swf" $kind
  page $kind "$WORK/$kind.swf"
done
playback() { "$APP_DIR/glowpane" desktop status | sed -n 's/^playback: //p'; }

# --- the stored loop matches the live movie ---
for name in A N empty intro label; do
  rm -rf "$LOOPS"
  check "$name: loop rendered" "$SAVER" --render-loop "$WORK/$name/$name.htm" 1280x800 2>"$WORK/render-$name.log"
  cat "$WORK/render-$name.log"
  loop=$(loop_file)
  start_desktop "$WORK/$name/$name.htm" GLOWPANE_LIVE_ONLY=1
  sleep 8
  worst=0
  for i in 1 2 3 4; do
    shot "$WORK/live.png" && convert "$WORK/live.png" -depth 8 "$WORK/live.ppm"
    read -r frame diff < <("$TESTS/replay_loop_match" "$loop" "$WORK/live.ppm")
    echo "$name: live shot $i is frame $frame, mean difference $diff"
    worst=$(awk -v a="$worst" -v b="${diff:-255}" 'BEGIN { print (b > a ? b : a) }')
    sleep 0.37
  done
  check "$name: every live shot matches a stored frame (worst $worst)" awk -v d="$worst" 'BEGIN { exit !(d < 3) }'
  stop_desktop
done
check "intro: the loop starts after the intro" grep -q "loop of 9 frames after an intro of 10" "$WORK/render-intro.log"

# --- the stored loop replayed: the status says so ---
rm -rf "$LOOPS"  # the label movie's loop is the last one stored: render the intro's again
"$SAVER" --render-loop "$WORK/intro/intro.htm" 1280x800 2>/dev/null
start_desktop "$WORK/intro/intro.htm"
sleep 3
check "intro: replayed" grep -q "replaying the stored loop" "$WORK/desk.log"
check "intro: status says replaying" test "$(playback)" = replaying
check "intro: no browser process" test "$(browser_count $dpid)" = 0
shot "$WORK/r1.png"; sleep 0.3; shot "$WORK/r2.png"
check "intro: the replay moves" test "$(diff_pixels "$WORK/r1.png" "$WORK/r2.png" 1280x800+0+0)" -gt 500
stop_desktop

# --- a movie that stops: live once, then a still with nothing running ---
rm -rf "$LOOPS"
start_desktop "$WORK/stop/stop.htm"
for ((i = 0; i < 90; i++)); do grep -q "replaying the stored loop" "$WORK/desk.log" && break; sleep 0.5; done
check "stop: switched to the stored loop" grep -q "replaying the stored loop" "$WORK/desk.log"
sleep 2
check "stop: status says still" test "$(playback)" = still
check "stop: no browser process" test "$(browser_count $dpid)" = 0
shot "$WORK/s1.png"; sleep 1; shot "$WORK/s2.png"
check "stop: the picture stays" test "$(diff_pixels "$WORK/s1.png" "$WORK/s2.png" 1280x800+0+0)" = 0
convert "$WORK/s2.png" -depth 8 "$WORK/still.ppm"
read -r frame diff < <("$TESTS/replay_loop_match" "$(loop_file)" "$WORK/still.ppm")
echo "stop: the still is stored frame $frame, mean difference $diff"
check "stop: the still is a stored frame" awk -v d="${diff:-255}" 'BEGIN { exit !(d < 3) }'
stop_desktop
start_desktop "$WORK/stop/stop.htm" GLOWPANE_LIVE_ONLY=1
sleep 8
shot "$WORK/live.png" && convert "$WORK/live.png" -depth 8 "$WORK/live.ppm"
stop_desktop
check "stop: the live movie ends on the same picture" test "$(diff_pixels "$WORK/live.png" "$WORK/s2.png" 1280x800+0+0)" -lt 200

# --- scripts that read something: live, and the status says why ---
for kind in clock random mouse variable loadmovie; do
  start_desktop "$WORK/$kind/$kind.htm"
  for ((i = 0; i < 20; i++)); do [ -n "$(playback)" ] && break; sleep 0.5; done
  status=$(playback)
  echo "$kind: $status"
  case $kind in
    clock) want="the movie reads the clock" ;;
    random) want="the movie uses random numbers" ;;
    mouse) want="the movie follows the mouse" ;;
    variable) want="the movie reads a variable" ;;
    loadmovie) want="the movie loads from the network" ;;
  esac
  check "$kind: live, and why" test "$status" = "live: $want"
  check "$kind: the log says why" grep -q "the page plays live: $want" "$WORK/desk.log"
  stop_desktop
done

# --- what must stay live ---
rm -rf "$LOOPS"
for name in S L; do
  check "$name: no loop rendered" test "$("$SAVER" --render-loop "$WORK/$name/$name.htm" 1280x800; echo $?)" = 1
  start_desktop "$WORK/$name/$name.htm"
  sleep 8
  check "$name: plays live" grep -q "the page plays live" "$WORK/desk.log"
  check "$name: browser runs" test "$(browser_count $dpid)" -ge 1
  stop_desktop
done
check "nothing stored for them" test -z "$(loop_file)"

# --- first activation: live, then the replay, moving, never blank; then it starts over in
# replay form in the same process, the control channel answering throughout ---
rm -rf "$LOOPS"
running() { "$APP_DIR/glowpane" desktop status 2>/dev/null | grep -q '^running: yes'; }
start_desktop "$WORK/A/A.htm"
for ((i = 0; i < 40; i++)); do running && break; sleep 0.25; done
( while :; do running && echo ok || echo failed; sleep 0.2; done ) >"$WORK/asks.txt" & asker=$!
switched=-1
for ((i = 0; i < 80; i++)); do
  shot "$WORK/s$i.png"
  if [ $switched -lt 0 ] && grep -q "replaying the stored loop" "$WORK/desk.log"; then switched=$i; fi
  [ $switched -ge 0 ] && [ $i -ge $((switched + 6)) ] && grep -q "started over in replay form" "$WORK/desk.log" && break
  sleep 0.25
done
check "switched to the replay" grep -q "replaying the stored loop" "$WORK/desk.log"
read -r blank still < <(shots_faults "$WORK/s" 8 $i)  # from the first movie frames on, past the start-over
echo "shots: $i, switch seen at $switched"
check "no blank frame around the switch and the start-over" test $blank = 0
check "the movie kept moving" test $still -le 1
for ((j = 0; j < 20; j++)); do grep -q "started over in replay form" "$WORK/desk.log" && break; sleep 0.5; done
sleep 1; kill $asker; wait $asker 2>/dev/null
check "started over in replay form" grep -q "started over in replay form" "$WORK/desk.log"
for ((j = 0; j < 20; j++)); do [ "$(desktops A)" = "$dpid" ] && break; sleep 0.5; done
check "in the same process, the bridge gone" test "$(desktops A)" = "$dpid"
echo "status asked $(grep -c ok "$WORK/asks.txt") times during the switch"
check "the status answered throughout" test "$(grep -c failed "$WORK/asks.txt")" = 0
check "no browser process while replaying" test "$(browser_count $dpid)" = 0
shot "$WORK/r1.png"; sleep 0.5; shot "$WORK/r2.png"
check "the replay moves" test "$(diff_pixels "$WORK/r1.png" "$WORK/r2.png" 640x400+320+200)" -gt 500
check "the desktop started over answers" test "$(playback)" = replaying
sleep 2; first_pss=$(desk_pss $dpid)
# A page that plays live after the start-over gets a browser.
"$SAVER" --desktop "$WORK/S/S.htm" 2>/dev/null
sleep 8
check "a live page after the start-over: browser runs" test "$(browser_count $dpid)" -ge 1
check "a live page after the start-over: it moves" moves_within 1280x800+0+0 40
stop_desktop
# As lean as a warm start of the same page (PSS moves with what else shares the libraries: margin).
start_desktop "$WORK/A/A.htm"
sleep 5; warm_pss=$(desk_pss $dpid)
stop_desktop
echo "PSS after the first activation: $first_pss MiB, warm start: $warm_pss MiB"
check "after the first activation as lean as a warm start (+15 MiB)" test "$first_pss" -le $((warm_pss + 15))

# The user's pause holds across the start-over, and resume still reaches the desktop.
rm -rf "$LOOPS"
start_desktop "$WORK/A/A.htm"
for ((i = 0; i < 40; i++)); do running && break; sleep 0.25; done
"$SAVER" --desktop --pause  # while it still plays live
for ((i = 0; i < 80; i++)); do grep -q "started over in replay form" "$WORK/desk.log" && break; sleep 0.5; done
check "paused: started over all the same" grep -q "started over in replay form" "$WORK/desk.log"
check "paused: still paused" bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^paused: yes (by request)'"
shot "$WORK/p1.png"; sleep 0.7; shot "$WORK/p2.png"
check "paused: the picture stays" test "$(diff_pixels "$WORK/p1.png" "$WORK/p2.png" 1280x800+0+0)" = 0
"$SAVER" --desktop --resume
sleep 1
shot "$WORK/p1.png"; sleep 0.5; shot "$WORK/p2.png"
check "resumed: the replay moves" test "$(diff_pixels "$WORK/p1.png" "$WORK/p2.png" 640x400+320+200)" -gt 500
stop_desktop

# --- a damaged loop is thrown away, never shown, and rendered again ---
loop=$(loop_file)
truncate -s -1000 "$loop"
start_desktop "$WORK/A/A.htm"
sleep 4
check "damaged loop: plays live" test "$(grep -c "replaying the stored loop" "$WORK/desk.log")" = 0
for ((i = 0; i < 60; i++)); do grep -q "replaying the stored loop" "$WORK/desk.log" && break; sleep 0.5; done
check "damaged loop: rendered again and replayed" grep -q "replaying the stored loop" "$WORK/desk.log"
stop_desktop
check "the rebuilt loop reads" "$TESTS/replay_loop_match" "$(loop_file)" "$WORK/live.ppm"

finish "desktop replay: all checks passed"
