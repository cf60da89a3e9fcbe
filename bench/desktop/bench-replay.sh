#!/usr/bin/env bash
# Replay against live, side by side in one run: for the default movie and for a movie where only
# a small part moves, the CPU (percent of one core) and memory (PSS of the process tree) of the
# live desktop playing the page live, of the desktop replaying its stored loop, and of mpv
# playing a recording of the same loop full screen; the time a loop takes to render, and the
# time from starting the desktop to its first replayed frame with the loop in the cache.
# usage: bench/desktop/bench-replay.sh [BUILD_DIR] [SECONDS]
#   runs itself on a private Xvfb 1280x800 with openbox; mpv and ffmpeg are optional.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-20}
if [ -z "${GLOW_BENCH_INNER:-}" ]; then
  GLOW_BENCH_INNER=1 exec "$here/../../tests/xvfb-run.sh" --wm -- "$0" "$build" "$seconds"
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

"$TESTS/replay_test_movie" "$WORK/small.swf" small
printf '%-34s %9s %9s %12s\n' "" "CPU %" "PSS MiB" ""
for movie in default small; do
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

  if command -v mpv >/dev/null && command -v ffmpeg >/dev/null; then
    mkdir -p "$WORK/frames"
    "$TESTS/replay_loop_match" --dump "$loop" "$WORK/frames"
    rate=12  # both movies run at 12 frames a second
    ffmpeg -loglevel error -y -framerate "$rate" -i "$WORK/frames/frame%04d.ppm" -c:v libx264 -pix_fmt yuv420p \
      "$WORK/rec.mp4"
    mpv --really-quiet --no-audio --fs --loop=inf --vo=x11 --hwdec=no "$WORK/rec.mp4" & dpid=$!
    sleep 5
    printf '%-34s %9s %9s\n' "$movie: mpv, recording of the loop" "$(desk_cpu $dpid "$seconds")" "$(desk_pss $dpid)"
    kill $dpid; wait $dpid 2>/dev/null || true; dpid=; rm -rf "$WORK/frames"
  fi
  printf '%-34s %9s ms (%s bytes)\n' "$movie: loop rendered in" "$render" "$(stat -c %s "$loop")"
  printf '%-34s %9s ms\n' "$movie: start to replay, warm cache" "$first"
done
