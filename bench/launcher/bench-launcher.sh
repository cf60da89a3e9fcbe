#!/usr/bin/env bash
# Prints how long the screensaver takes to start and exit (--help) through its launcher and as a
# plain executable, and the difference: the launcher's own cost (memory file, loading the object).
# usage: bench/launcher/bench-launcher.sh [BUILD_DIR] [RUNS]   (build the targets GlowSaver and
# bench_saver_direct first)
set -eu
build=$(realpath "${1:-build}")
runs=${2:-40}
launched=$build/bin/GlowSaver.dat
direct=$build/bench/bench_saver_direct
for program in "$launched" "$direct"; do
  [[ -x $program ]] || { echo "missing: $program" >&2; exit 1; }
  "$program" --help >/dev/null  # warm the page cache
done

# times PROGRAM COUNT: one start's wall time in microseconds per line.
times() {
  local i start end
  for ((i = 0; i < $2; i++)); do
    start=$(date +%s%N)
    "$1" --help >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
summary() { sort -n | awk '{ v[NR] = $1; s += $1 } END { printf "median %.1f ms  mean %.1f ms  (n=%d)\n", v[int((NR + 1) / 2)] / 1000, s / NR / 1000, NR }'; }

# Interleaved rounds, so that load on the machine hits both alike.
l=$(mktemp) d=$(mktemp)
trap 'rm -f "$l" "$d"' EXIT
for ((round = 0; round < 4; round++)); do
  times "$launched" $(((runs + 3) / 4)) >>"$l"
  times "$direct" $(((runs + 3) / 4)) >>"$d"
done
printf 'template: %s bytes (launcher + program); plain program: %s bytes\n' \
  "$(stat -c %s "$launched")" "$(stat -c %s "$direct")"
printf 'through the launcher: '; summary <"$l"
printf 'plain executable:     '; summary <"$d"
awk -v a="$(median <"$l")" -v b="$(median <"$d")" 'BEGIN { printf "launcher cost (difference of the medians): %.1f ms\n", (a - b) / 1000 }'
