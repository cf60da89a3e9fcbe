#!/usr/bin/env bash
# The idle watcher's own cost while it waits: CPU of GlowIdle (percent of one core) and its
# memory (PSS and RSS), with the screensaver activated at a 10-minute delay and nobody at the keys.
# usage: bench/idle/bench-idle.sh [BUILD_DIR] [SECONDS]
#   runs itself on a private Xvfb 1280x800 with openbox and a private session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-60}
if [ -z "${GLOW_BENCH_INNER:-}" ]; then
  GLOW_BENCH_INNER=1 exec "$here/../../tests/xvfb-run.sh" --wm -- dbus-run-session -- "$here/bench-idle.sh" "$build" "$seconds"
fi
APP_DIR=$build/bin
. "$here/../../tests/desktop/desktop-lib.sh"
desk_setup_home
WATCHER=$XDG_DATA_HOME/glowpane/GlowIdle
watcher_pid() {
  local p
  for p in /proc/[0-9]*; do [ "$(readlink "$p/exe" 2>/dev/null)" = "$WATCHER" ] && echo "${p#/proc/}"; done
  return 0
}
trap 'p=$(watcher_pid); [ -n "$p" ] && kill $p; rm -rf "$WORK"' EXIT

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
"$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 10m >/dev/null 2>"$WORK/watcher.log"
for ((i = 0; i < 50; i++)); do pid=$(watcher_pid); [ -n "$pid" ] && break; sleep 0.1; done
[ -n "$pid" ] || { echo "no watcher started"; cat "$WORK/watcher.log"; exit 1; }
sleep 3  # start-up
hz=$(getconf CLK_TCK)
before=$(desk_ticks "$pid"); sleep "$seconds"; after=$(desk_ticks "$pid")
cpu=$(awk -v d=$((after - before)) -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.3f", 100 * d / hz / s }')
pss=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
rss=$(awk '/^Rss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
webengine=$(grep -c 'WebEngine' "/proc/$pid/maps" || true)
echo "GlowIdle waiting (10 min delay), ${seconds} s: CPU ${cpu} % of one core (ticks of ${hz}/s: $((after - before)))"
echo "GlowIdle memory: PSS ${pss} MiB, RSS ${rss} MiB; mapped WebEngine pages: ${webengine}"
