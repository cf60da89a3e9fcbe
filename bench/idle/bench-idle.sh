#!/usr/bin/env bash
# The idle watcher's own cost while it waits: CPU (percent of one core) and memory (PSS and RSS)
# with the screensaver activated at a 10-minute delay and nobody at the keys, in three forms:
# GlowIdle on X11, an installer's screensaver as its own watcher (--idle-watch) on X11, and
# GlowIdle under sway (headless; the compositor's idle notification), when sway is installed.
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
. "$here/../../tests/wayland/wayland-lib.sh"
desk_setup_home
WATCHER=$XDG_DATA_HOME/glowpane/GlowIdle
SAVER=$XDG_DATA_HOME/glowpane/system/Glowpane.scr
# pids_of FILE [FIRST_ARGUMENT]: running processes of that executable (and first argument)
pids_of() {
  local p argv
  for p in /proc/[0-9]*; do
    [ "$p/exe" -ef "$1" ] || continue  # builtins only: this runs often, on a busy machine
    if [ -n "${2:-}" ]; then
      mapfile -d '' -t argv <"$p/cmdline" 2>/dev/null || continue
      [ "${argv[1]:-}" = "$2" ] || continue
    fi
    echo "${p#/proc/}"
  done
  return 0
}
stop_watchers() {
  local p
  for p in $(pids_of "$WATCHER") $(pids_of "$SAVER" --idle-watch); do kill "$p" 2>/dev/null || true; done
}
trap 'stop_watchers; wl_stop || true; rm -rf "$WORK"' EXIT

# measure LABEL FILE [FIRST_ARGUMENT]: waits for that watcher, then prints its CPU and memory.
measure() {
  local label=$1 pid= i hz before after cpu pss rss webengine
  shift
  for ((i = 0; i < 50; i++)); do pid=$(pids_of "$@" | head -1); [ -n "$pid" ] && break; sleep 0.1; done
  [ -n "$pid" ] || { echo "$label: no watcher started"; cat "$WORK/watcher.log"; return 1; }
  sleep 3  # start-up
  hz=$(getconf CLK_TCK)
  before=$(desk_ticks "$pid"); sleep "$seconds"; after=$(desk_ticks "$pid")
  cpu=$(awk -v d=$((after - before)) -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.3f", 100 * d / hz / s }')
  pss=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
  rss=$(awk '/^Rss:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/smaps_rollup")
  webengine=$(grep -c 'libQt6WebEngine' "/proc/$pid/maps" || true)
  echo "$label waiting (10 min delay), ${seconds} s: CPU ${cpu} % of one core (ticks of ${hz}/s: $((after - before)))"
  echo "$label memory: PSS ${pss} MiB, RSS ${rss} MiB; mapped WebEngine library pages: ${webengine}"
}

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
"$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 10m >/dev/null 2>"$WORK/watcher.log"
measure "GlowIdle (X11)" "$WATCHER"

# The installer's form: the installed screensaver watches by itself; it takes over from GlowIdle.
"$SAVER" --idle-watch --idle 10m 2>>"$WORK/watcher.log" &
measure "screensaver --idle-watch (X11)" "$SAVER" --idle-watch
stop_watchers

if command -v sway >/dev/null && command -v swaymsg >/dev/null; then
  if sway_start >/dev/null 2>&1; then
    "$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 10m >/dev/null 2>>"$WORK/watcher.log"
    measure "GlowIdle (sway)" "$WATCHER"
    grep -o "idle time from [^)]*" "$WORK/watcher.log" | tail -1
    stop_watchers
    wl_stop || true
  else
    echo "GlowIdle (sway): sway did not start"
  fi
else
  echo "GlowIdle (sway): sway is not installed"
fi
