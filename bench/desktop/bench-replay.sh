#!/usr/bin/env bash
# Replay against live, side by side in one run: for the default movie and for a movie where only
# a small part moves, the CPU (percent of one core) and memory (PSS of the process tree) of the
# live desktop playing the page live, of the desktop replaying its stored loop, and of mpv
# playing a recording of the same loop full screen; the time a loop takes to render, and the
# time from starting the desktop to its first replayed frame with the loop in the cache; for the
# default movie, how many frames the first activation's switch from live to replay is off by and
# the desktop's PSS after that first activation (once it started over in replay form).
# Then movies with frame scripts (an empty script, stop() on the last frame, an intro then a
# loop): CPU and PSS of the desktop after its first activation and warm, of the screensaver, and
# of mpv playing a recording of the stored frames.
# usage: bench/desktop/bench-replay.sh [BUILD_DIR] [SECONDS] [scripts]   (scripts: only those movies)
#   runs itself on a private Xvfb 1280x800 with openbox; mpv and ffmpeg are optional.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-20}
only=${3:-}
if [ -z "${GLOW_BENCH_INNER:-}" ]; then
  GLOW_BENCH_INNER=1 exec "$here/../../tests/xvfb-run.sh" --wm -- "$0" "$build" "$seconds" "$only"
fi
APP_DIR=$build/bin
TESTS=$build/tests
. "$here/../../tests/desktop/desktop-lib.sh"
desk_setup_home
trap '[ -n "${dpid:-}" ] && kill $dpid 2>/dev/null; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
SAVER=$APP_DIR/GlowSaver.dat
LOOPS=$XDG_CACHE_HOME/glowpane/loops
now_ms() { date +%s%3N; }
# After a first activation's switch: the desktop started over in replay form, or released the browser.
LEAN='started over in replay form\|browser is released'

# wait_log FILE TEXT SECONDS: waits until the log holds the text; false when it never does.
wait_log() { local i; for ((i = 0; i < $3 * 5; i++)); do grep -q "$2" "$1" && return 0; sleep 0.2; done; return 1; }
stop_bench() { kill $dpid 2>/dev/null; wait $dpid 2>/dev/null || true; dpid=; sleep 1; }

# mpv_row NAME LOOP: mpv playing a recording of the loop's frames full screen, when mpv and ffmpeg are there.
mpv_row() {
  command -v mpv >/dev/null && command -v ffmpeg >/dev/null || return 0
  mkdir -p "$WORK/frames"
  "$TESTS/replay_loop_match" --dump "$2" "$WORK/frames"
  ffmpeg -loglevel error -y -framerate 12 -i "$WORK/frames/frame%04d.ppm" -c:v libx264 -pix_fmt yuv420p \
    "$WORK/rec.mp4"
  mpv --really-quiet --no-audio --fs --loop=inf --vo=x11 --hwdec=no "$WORK/rec.mp4" & dpid=$!
  sleep 5
  printf '%-34s %9s %9s\n' "$1" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  stop_bench; rm -rf "$WORK/frames"
}

# switch_accuracy PAGE LOOP: the first activation, live then switching to the loop the helper
# renders again (the stored one is taken away first). Screenshots with their times around the
# switch are matched to the loop's frames: the last live shot's frame plus the frames the movie
# should have moved on by the first replayed shot, against the frame that shot shows.
switch_accuracy() {
  local page=$1 loop=$2 i j t seen n=0 frames rate
  frames=$(od -An -tu4 -j20 -N4 "$loop" | tr -d ' ')   # the loop file's header: frames, then
  rate=$(od -An -tu4 -j24 -N4 "$loop" | tr -d ' ')     # frames a second in 8.8 fixed point
  mkdir -p "$WORK/acc"
  rm -f "$loop"
  "$SAVER" --desktop "$page" >"$WORK/desk.log" 2>&1 & dpid=$!
  # Shots from the live movie's first frames on: the helper renders the loop again meanwhile, and
  # on a quick machine the switch comes within seconds (a fixed wait of 8 s missed it).
  wait_log "$WORK/desk.log" "live desktop on" 20 && sleep 0.5
  for ((i = 0; i < 600; i++)); do
    t=$(now_ms)
    import -window root -depth 8 "ppm:$WORK/acc/s$i.ppm"
    echo "$t $(grep -c 'replaying the stored loop' "$WORK/desk.log")" >"$WORK/acc/s$i.t"
    grep -q "replaying the stored loop" "$WORK/desk.log" && n=$((n + 1))
    [ $n -ge 3 ] && break
  done
  # the desktop's memory once it started over in replay form (or released the browser) after the switch
  wait_log "$WORK/desk.log" "$LEAN" 30 && sleep 2
  first_pss=$(desk_pss $dpid)
  kill $dpid; wait $dpid 2>/dev/null || true; dpid=
  printf '%-34s %9s %9s\n' "default: desktop, first activation" "" "$first_pss"
  # The last shot before the log line and the second after it (the first may still be live).
  local last=-1 after=-1
  for ((j = 0; j <= i; j++)); do
    read -r t seen <"$WORK/acc/s$j.t"
    if [ "$seen" = 0 ]; then last=$j; elif [ $after -lt 0 ] && [ $j -gt $((last + 1)) ]; then after=$j; fi
  done
  if [ $last -lt 0 ] || [ $after -lt 0 ]; then
    printf '%-34s %9s\n' "default: live→replay switch" "not seen (switched before shot 0 or after shot $i)"
    rm -rf "$WORK/acc"; return
  fi
  read -r t1 _ <"$WORK/acc/s$last.t"; read -r t2 _ <"$WORK/acc/s$after.t"
  read -r f1 d1 < <("$TESTS/replay_loop_match" "$(ls "$LOOPS"/*.glwloop)" "$WORK/acc/s$last.ppm")
  read -r f2 d2 < <("$TESTS/replay_loop_match" "$(ls "$LOOPS"/*.glwloop)" "$WORK/acc/s$after.ppm")
  awk -v f1="$f1" -v f2="$f2" -v t1="$t1" -v t2="$t2" -v r="$rate" -v n="$frames" -v d1="$d1" -v d2="$d2" 'BEGIN {
    expect = f1 + (t2 - t1) * r / 256 / 1000; off = (f2 - expect) % n; if (off > n / 2) off -= n; if (off < -n / 2) off += n
    printf "%-34s %9.1f frames (live frame %d, replay frame %d %d ms later; match %.1f / %.1f)\n",
      "default: live→replay switch off by", off, f1, f2, t2 - t1, d1, d2 }'
  rm -rf "$WORK/acc"
}

"$TESTS/replay_test_movie" "$WORK/small.swf" small
printf '%-34s %9s %9s %12s\n' "" "CPU %" "PSS MiB" ""
for movie in default small; do
  [ "$only" = scripts ] && break
  swf=$APP_DIR/Glowpane.swf
  [ $movie = small ] && swf=$WORK/small.swf
  desk_project "$WORK/$movie.glw" movie="$swf" position=0 background-colour=0x000000
  mkdir -p "$WORK/$movie" && "$APP_DIR/glowpane" export "$WORK/$movie.glw" "$WORK/$movie" "$movie" >/dev/null
  page=$WORK/$movie/$movie.htm

  GLOWPANE_LIVE_ONLY=1 "$SAVER" --desktop "$page" 2>/dev/null & dpid=$!
  sleep 10
  printf '%-34s %9s %9s\n' "$movie: live" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  kill $dpid; wait $dpid 2>/dev/null || true; dpid=; sleep 1

  rm -rf "$LOOPS"
  start=$(now_ms)
  "$SAVER" --render-loop "$page" 1280x800 2>/dev/null
  render=$(( $(now_ms) - start ))
  loop=$(ls "$LOOPS"/*.glwloop)

  start=$(now_ms)
  "$SAVER" --desktop "$page" >"$WORK/desk.log" 2>&1 & dpid=$!
  until grep -q "replaying the stored loop" "$WORK/desk.log"; do sleep 0.01; done
  first=$(( $(now_ms) - start ))
  sleep 3
  printf '%-34s %9s %9s\n' "$movie: replay" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  kill $dpid; wait $dpid 2>/dev/null || true; dpid=; sleep 1

  mpv_row "$movie: mpv, recording of the loop" "$loop"  # both movies run at 12 frames a second
  printf '%-34s %9s ms (%s bytes)\n' "$movie: loop rendered in" "$render" "$(stat -c %s "$loop")"
  printf '%-34s %9s ms\n' "$movie: start to replay, warm cache" "$first"
  if [ $movie = default ]; then switch_accuracy "$page" "$loop"; fi
done

for kind in empty stop intro; do
  "$TESTS/replay_test_movie" "$WORK/$kind.swf" $kind
  desk_project "$WORK/$kind.glw" movie="$WORK/$kind.swf" position=0 background-colour=0x000000
  # named as activation and the screensaver name it, so that both use one stored loop
  mkdir -p "$WORK/$kind" && "$APP_DIR/glowpane" export "$WORK/$kind.glw" "$WORK/$kind" Glowpane >/dev/null
  page=$WORK/$kind/Glowpane.htm
  rm -rf "$LOOPS"
  "$SAVER" --desktop "$page" >"$WORK/desk.log" 2>&1 & dpid=$!
  if wait_log "$WORK/desk.log" "replaying the stored loop" 120; then
    wait_log "$WORK/desk.log" "$LEAN" 30
    sleep 3
    printf '%-34s %9s %9s\n' "$kind: desktop, first activation" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  else
    printf '%-34s %9s\n' "$kind: desktop, first activation" "no replay"
  fi
  stop_bench
  loop=$(ls "$LOOPS"/*.glwloop 2>/dev/null | head -1)
  [ -n "$loop" ] || continue
  "$SAVER" --desktop "$page" >"$WORK/desk.log" 2>&1 & dpid=$!
  wait_log "$WORK/desk.log" "replaying the stored loop" 30 && sleep 3
  printf '%-34s %9s %9s\n' "$kind: desktop, replay" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  stop_bench
  "$APP_DIR/glowpane" build-screensaver "$WORK/$kind.glw" "$WORK/$kind.scr" --template "$SAVER" >/dev/null
  "$WORK/$kind.scr" /s >"$WORK/saver.log" 2>&1 & dpid=$!
  if wait_log "$WORK/saver.log" "replaying the stored loop" 10; then
    sleep 3
    printf '%-34s %9s %9s\n' "$kind: screensaver, replay" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
  else
    printf '%-34s %9s\n' "$kind: screensaver, replay" "not the desktop's loop"
  fi
  stop_bench
  mpv_row "$kind: mpv, recording of the loop" "$loop"
done
