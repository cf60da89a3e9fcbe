#!/usr/bin/env bash
# glowpane page on a display: the primary screen is asked when a display answers, and a
# display that does not answer falls back to the defaults instead of ending the tool.
# usage: page_display.sh GLOWPANE TEST_DATA_FOLDER   (run on an Xvfb display)
set -u
G=$1
DATA=$2
. "${BASH_SOURCE%/*}/../support/check-lib.sh"
scratch cli-page
cd "$work" || exit 1
export HOME="$work/home" TMPDIR="$work"
mkdir -p "$HOME"

"$G" new Glowpane.glw || fail "new"
printf 'FWS\x04movie' >movie.swf
"$G" set Glowpane.glw movie=movie.swf || fail "set"
[[ -n ${DISPLAY:-} ]] || fail "no display to test with"

# The Xvfb screen is 96 dpi without a task bar: the same page as the defaults give.
"$G" page Glowpane.glw >on-screen.htm 2>err || fail "page on the display: $(cat err)"
cmp -s on-screen.htm "$DATA/pages/new-project.htm" || fail "page on the display differs"
[[ ! -s err ]] || fail "page wrote to standard error: $(cat err)"

# No server behind DISPLAY, and a Wayland socket that does not exist.
DISPLAY=:9999 WAYLAND_DISPLAY=wayland-9999 "$G" page Glowpane.glw >no-screen.htm 2>err ||
  fail "page without a reachable display: $(cat err)"
cmp -s no-screen.htm "$DATA/pages/new-project.htm" || fail "page without a reachable display differs"

finish "page display checks passed"
