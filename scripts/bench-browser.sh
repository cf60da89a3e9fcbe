#!/usr/bin/env bash
# Browser benchmark: the default movie full screen on a private Xvfb at 1280x800, no GPU.
# Prints the time to the first movie frame, the CPU share while playing and the process tree's memory.
# usage: scripts/bench-browser.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/Glowpane.swf" "$work/"
"$root/tests/widgets/make-page.sh" "$work/Glowpane.htm" Glowpane 000077 0
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
  "$build/bench/glow_bench_browser" "$build/bin/glow_pageview" "$work/Glowpane.htm" "$runs" 000077
