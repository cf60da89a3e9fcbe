#!/usr/bin/env bash
# A program started from a terminal writes none of WebEngine's start-up report to stderr, and a
# user's QT_LOGGING_RULES still brings it back. usage: quiet-start.sh VIEWER MOVIE
set -uo pipefail
viewer=$1 movie=$2
work=$(mktemp -d)
trap 'rm -rf "$work"; [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null' EXIT
cp "$movie" "$work/Glowpane.swf"
"$(dirname "$0")/make-page.sh" "$work/Glowpane.htm" Glowpane 000077 0

# run_viewer: starts the viewer, waits until its page is up, stops it; stderr in $work/err
run_viewer() {
  "$viewer" "$work/Glowpane.htm" --size 320x200 > "$work/out" 2> "$work/err" &
  pid=$!
  for _ in $(seq 1 900); do
    grep -q attached "$work/out" && break
    sleep 0.1
  done
  grep -q attached "$work/out" || { echo "FAIL: the viewer never showed its page"; cat "$work/err"; exit 1; }
  sleep 1
  kill "$pid"; wait "$pid" 2>/dev/null; pid=
}

unset QT_LOGGING_RULES
run_viewer
if grep -q -e "GL Type" -e "Init Parameters" "$work/err"; then
  echo "FAIL: WebEngine's start-up report reached stderr:"; cat "$work/err"; exit 1
fi
echo "PASS: no start-up report on stderr ($(wc -l < "$work/err") other lines)"

QT_LOGGING_RULES="qt.webenginecontext.info=true" run_viewer
if ! grep -q "GL Type" "$work/err"; then
  echo "FAIL: QT_LOGGING_RULES did not bring the report back:"; cat "$work/err"; exit 1
fi
echo "PASS: QT_LOGGING_RULES brings it back"
exit 0
