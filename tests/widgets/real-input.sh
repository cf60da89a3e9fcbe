#!/usr/bin/env bash
# Real X input on a full-screen page in close-on-input mode (xdotool): a 3-pixel jitter keeps the
# viewer open; a 10-pixel move, a click or a key press closes it. usage: real-input.sh VIEWER MOVIE
set -uo pipefail
viewer=$1 movie=$2
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null' EXIT
cp "$movie" "$work/Glowpane.swf"
"$(dirname "$0")/make-page.sh" "$work/Glowpane.htm" Glowpane 000077 0

# start VIEWER, wait until it reports that the input window is attached
start() {
  xdotool mousemove 640 400
  "$viewer" "$work/Glowpane.htm" --fullscreen --close-on-input > "$work/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 900); do
    grep -q attached "$work/out" && { sleep 0.5; return 0; }
    sleep 0.1
  done
  echo "FAIL: the viewer never attached its input window"; exit 1
}
# expect_running yes|no after an action
expect() {
  local want=$1 what=$2
  sleep 1.5
  if kill -0 "$pid" 2>/dev/null; then state=yes; else state=no; fi
  if [[ $state != "$want" ]]; then echo "FAIL: $what (running: $state)"; exit 1; fi
  echo "PASS: $what"
}

start
xdotool mousemove_relative -- 3 3;  expect yes "a 3-pixel jitter keeps it open"
xdotool mousemove_relative -- -3 -2; expect yes "jitter back keeps it open"
xdotool mousemove_relative -- 10 0;  expect no "a 10-pixel move closes it"
start
xdotool click 1;                     expect no "a click closes it"
start
xdotool key a;                       expect no "a key press closes it"
start
xdotool click 4;                     expect yes "the wheel keeps it open"
kill "$pid"
exit 0
