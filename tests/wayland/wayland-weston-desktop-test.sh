#!/usr/bin/env bash
# The live desktop under weston, which offers no way to show a wallpaper at run time: activation
# fails with the reason and records nothing, the desktop program exits 1 with the reason, and no
# window or process is left behind.
# usage: wayland-weston-desktop-test.sh APP_DIR
set -uo pipefail
APP_DIR=$1
here=$(dirname "$0")
. "$here/../desktop/desktop-lib.sh"
. "$here/wayland-lib.sh"
wl_require weston
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; wl_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT
weston_start || exit 1

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
mkdir -p "$WORK/pages"
"$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A" >"$WORK/out" 2>"$WORK/err"
code=$?
echo "set-wallpaper: exit $code: $(cat "$WORK/err")"
check "set-wallpaper fails" test "$code" != 0
check "with one line naming the reason" bash -c "[ \$(wc -l <'$WORK/err') = 1 ] && grep -q 'no way to show a wallpaper' '$WORK/err'"
check "no autostart entry written" test ! -e "$XDG_CONFIG_HOME/autostart/glowpane-desktop.desktop"
sleep 2
check "no desktop program runs" test -z "$(desk_pids)"

page=$(ls "$WORK"/pages/A.htm* 2>/dev/null | head -1)
[ -n "$page" ] || { echo "FAIL the page was not exported"; exit 1; }
"$APP_DIR/GlowSaver.dat" --desktop "$page" >"$WORK/out" 2>"$WORK/err"
code=$?
echo "GlowSaver.dat --desktop: exit $code: $(cat "$WORK/err")"
check "the desktop program exits 1" test "$code" = 1
check "saying why" grep -q 'no way to show a wallpaper' "$WORK/err"
check "no window left behind (X11)" bash -c "! xwininfo -root -tree 2>/dev/null | grep -qi 'glowpane'"
# Programs of this build's template, by their executable (other builds may run theirs).
template_pids() {
  local p exe saver
  saver=$(readlink -f "$APP_DIR/GlowSaver.dat")
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [ "$exe" = "$saver" ] && echo "${p#/proc/}"
  done
}
check "no process left behind" test -z "$(template_pids)"

finish "weston desktop: all checks passed"
