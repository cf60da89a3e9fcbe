#!/usr/bin/env bash
# XScreenSaver 6 as the real peer of a built screensaver.
#
# A project with a magenta full-stage movie is installed as the user's screensaver by
# `glowpane install-screensaver` (which writes ~/.xscreensaver); XScreenSaver, run as an
# unprivileged user (it refuses root), starts it on -activate, and the movie must show in
# XScreenSaver's window; -deactivate must end it.
# usage: xscreensaver-peer.sh MOVIE_TOOL   (GLOW_APP_DIR: the application folder)
set -euo pipefail
movie_tool=$1
app=${GLOW_APP_DIR:?}
user=nobody
if [[ $(id -u) -ne 0 ]]; then
  echo "xscreensaver-peer: skipped, switching to the user '$user' needs root"
  exit 77
fi

work=$(mktemp -d /tmp/glowsaver-peer.XXXXXX)
chmod 755 "$work"
home=$work/home
mkdir -p "$home" "$work/bin"
xss_pid=
cleanup() {
  if [[ -n "$xss_pid" ]]; then
    kill "$xss_pid" 2>/dev/null || true
    wait "$xss_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "xscreensaver-peer: $*" >&2; [[ -f $work/xss.log ]] && tail -40 "$work/xss.log" >&2; exit 1; }

# The colour of one screen pixel as RRGGBB.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tail -1; }
is_magenta() { local p=$1; (( 0x${p:0:2} > 0xC0 && 0x${p:2:2} < 0x40 && 0x${p:4:2} > 0xC0 )); }

"$movie_tool" "$work/movie.swf" 550 400 ff00ff
"$app/glowpane" new "$work/project.glw"
"$app/glowpane" set "$work/project.glw" "movie=$work/movie.swf" position=0 >/dev/null
chmod 644 "$work/project.glw"

# The settings program that installing would open is not wanted here.
printf '#!/bin/sh\nexit 0\n' > "$work/bin/xscreensaver-settings"
chmod 755 "$work/bin/xscreensaver-settings"
cp "${XAUTHORITY:?}" "$home/.Xauthority"
chown -R "$user" "$home"

as_user=(runuser -u "$user" -- env -i "HOME=$home" "DISPLAY=$DISPLAY" "XAUTHORITY=$home/.Xauthority"
         "PATH=$work/bin:/usr/bin:/bin" "XDG_RUNTIME_DIR=" "TMPDIR=$home" "LANG=C.UTF-8"
         ${QTWEBENGINE_DISABLE_SANDBOX:+QTWEBENGINE_DISABLE_SANDBOX=$QTWEBENGINE_DISABLE_SANDBOX})

saver=$home/Glowpane.scr
"${as_user[@]}" "$app/glowpane" install-screensaver "$work/project.glw" "$saver" \
  --template "$app/GlowSaver.dat" || fail "glowpane install-screensaver failed"
[[ -x $saver ]] || fail "no screensaver was built"
grep -q "$saver" "$home/.xscreensaver" || fail "~/.xscreensaver does not run $saver"

"${as_user[@]}" xscreensaver -no-splash -verbose > "$work/xss.log" 2>&1 &
xss_pid=$!
for _ in $(seq 50); do
  "${as_user[@]}" xscreensaver-command -version >/dev/null 2>&1 && break
  sleep 0.2
done
[[ $(pixel 640 400) != FF00FF ]] || fail "magenta before activation"

"${as_user[@]}" xscreensaver-command -activate >/dev/null
shown=0
for _ in $(seq 120); do
  sleep 0.5
  if is_magenta "$(pixel 640 400)" && is_magenta "$(pixel 3 3)" && is_magenta "$(pixel 1276 796)"; then
    shown=1; break
  fi
done
(( shown )) || fail "the movie did not show in XScreenSaver's window (centre $(pixel 640 400))"
pgrep -u "$user" -f "^$saver" >/dev/null || fail "the screensaver process is not running"

"${as_user[@]}" xscreensaver-command -deactivate >/dev/null
for _ in $(seq 40); do
  sleep 0.25
  pgrep -u "$user" -f "^$saver" >/dev/null || break
done
pgrep -u "$user" -f "^$saver" >/dev/null && fail "the screensaver still runs after -deactivate"
grep -q "killing pid" "$work/xss.log" || fail "XScreenSaver did not end the hack itself"
echo "xscreensaver-peer: movie shown on -activate, saver ended on -deactivate"
