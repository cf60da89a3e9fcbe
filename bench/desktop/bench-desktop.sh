#!/usr/bin/env bash
# Live desktop figures: CPU of the GlowDesk process tree (percent of one core) while the default
# movie plays full screen and while a maximised window hides it, and its memory (PSS).
# usage: bench/desktop/bench-desktop.sh [BUILD_DIR] [SECONDS] [--hour]
#   runs itself on a private Xvfb 1280x800 with openbox; --hour also samples memory for an hour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-20}
hour=${3:-}
if [ -z "${GLOW_BENCH_INNER:-}" ]; then
  GLOW_BENCH_INNER=1 exec "$here/../../tests/xvfb-run.sh" --wm -- "$0" "$build" "$seconds" "$hour"
fi
APP_DIR=$build/bin
. "$here/../../tests/desktop/desktop-lib.sh"
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; [ -n "${helper:-}" ] && kill $helper 2>/dev/null; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
"$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/A" 2>/dev/null
pid=$(desk_wait_pid 20)
sleep 10  # start-up and the first frames
playing=$(desk_cpu "$pid" "$seconds")
pss=$(desk_pss "$pid")
rss=$(desk_rss "$pid")

coproc HELPER { "$build/tests/desktop_test_window" "bench cover"; }
helper=$HELPER_PID
read -r -t 20 _ <&"${HELPER[0]}"
echo max >&"${HELPER[1]}"; sleep 3
paused=$(desk_cpu "$pid" "$seconds")
pss_paused=$(desk_pss "$pid")
echo normal >&"${HELPER[1]}"; sleep 3
resumed=$(desk_cpu "$pid" 5)

printf '%-44s %10s   %s\n' "live desktop, default movie, 1280x800" "measured" "target / baseline"
printf '%-44s %8s %%   %s\n' "CPU playing (one core)" "$playing" "<= 10 % / about 30 % (browser baseline)"
printf '%-44s %8s %%   %s\n' "CPU paused under a maximised window" "$paused" "<= 0.5 %"
printf '%-44s %8s %%\n' "CPU after uncovering (5 s)" "$resumed"
printf '%-44s %6s MiB   %s\n' "memory (PSS of the tree) playing" "$pss" "<= 250 MiB / about 350 MiB"
printf '%-44s %6s MiB\n' "memory (PSS of the tree) paused" "$pss_paused"
printf '%-44s %6s MiB\n' "memory (RSS of the tree) playing" "$rss"

if [ "$hour" = "--hour" ]; then
  echo quit >&"${HELPER[1]}"; sleep 2
  # PSS moves with whatever else shares the libraries; growth is judged on RSS.
  first=$(desk_rss "$pid")
  for ((m = 5; m <= 60; m += 5)); do
    sleep 300
    printf 'after %2d min: RSS %s MiB, PSS %s MiB\n' "$m" "$(desk_rss "$pid")" "$(desk_pss "$pid")"
  done
  last=$(desk_rss "$pid")
  awk -v a="$first" -v b="$last" 'BEGIN { printf "memory (RSS) growth over the hour: %.1f %% (target <= 5 %%)\n", 100 * (b - a) / a }'
fi
