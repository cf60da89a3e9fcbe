#!/usr/bin/env bash
# An installer given to a friend: built by one user, run by another user with a fresh home.
#
# The project still holds the author's own absolute data folder as its installation folder, as
# projects made before the folder was written "~/..." do. The friend, a new Unix user, presses
# Next, Next, Install: the wizard proposes the friend's own folder, installs there, and the live
# desktop plays the movie. A folder the friend cannot write is refused on the folder page, before
# anything is installed.
# usage: installer-friend-test.sh MOVIE_TOOL   (GLOW_APP_DIR: the application folder)
set -euo pipefail
movie_tool=$1
app=${GLOW_APP_DIR:?}
if [[ $(id -u) -ne 0 ]]; then
  echo "installer-friend: skipped, creating a user needs root"
  exit 77
fi

work=$(mktemp -d /tmp/glowinst-friend.XXXXXX)
chmod 755 "$work"
user=glowfriend$$
home=$work/friend
useradd --home-dir "$home" --create-home --shell /bin/bash "$user"
cleanup() {
  pkill -KILL -u "$user" 2>/dev/null || true
  sleep 0.3
  userdel "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer-friend: $*" >&2; exit 1; }

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tail -1; }
is_magenta() { local p=$1; (( 0x${p:0:2} > 0xC0 && 0x${p:2:2} < 0x40 && 0x${p:4:2} > 0xC0 )); }
window() {  # the id of the visible window titled exactly $1, waiting up to 30 s
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
keys() {  # types keys into window $1, one at a time, as a person would
  local w=$1; shift
  for k in "$@"; do
    xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
    xdotool windowfocus --sync "$w" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers "$k"
    sleep 0.7
  done
}

# The author (root) builds the installer; its folder is the author's own, unwritable for the friend.
author_data=/root/.local/share/glowpane
"$movie_tool" "$work/movie.swf" 550 400 ff00ff
"$app/glowpane" new "$work/Holiday.glw"
"$app/glowpane" set "$work/Holiday.glw" "movie=$work/movie.swf" position=0 installer-name=Holiday \
  "installer-folder=$author_data" installer-info-set=1 copyright="(c) the author" >/dev/null
"$app/glowpane" build-installer "$work/Holiday.glw" "$work/Holiday.run" >/dev/null
chmod 755 "$work/Holiday.run"

cp "${XAUTHORITY:?}" "$home/.Xauthority"
chown "$user" "$home/.Xauthority"
as_friend=(runuser -u "$user" -- env -i "HOME=$home" "DISPLAY=$DISPLAY" "XAUTHORITY=$home/.Xauthority"
           "PATH=/usr/bin:/bin" "LANG=C.UTF-8"
           ${QTWEBENGINE_DISABLE_SANDBOX:+QTWEBENGINE_DISABLE_SANDBOX=$QTWEBENGINE_DISABLE_SANDBOX})

# 1. An unwritable folder typed on the folder page is refused there: a message, nothing installed.
"${as_friend[@]}" "$work/Holiday.run" >"$work/first.log" 2>&1 &
wizard=$(window "Holiday Setup") || fail "the wizard did not open: $(tail -5 "$work/first.log")"
keys "$wizard" Return ctrl+a
xdotool type --delay 30 "/usr/share/holiday-desks"
sleep 0.5
keys "$wizard" Return
message=$(window "Holiday") || fail "no message for a folder the friend cannot write"
keys "$message" Return
[[ -e $home/.local/share/glowpane/Holiday.htm || -e /usr/share/holiday-desks ]] && fail "something was installed"
keys "$wizard" Escape
wait || true

# 2. Next, Next, Install: the friend's own folder, and the wallpaper plays.
"${as_friend[@]}" "$work/Holiday.run" >"$work/second.log" 2>&1 &
wizard=$(window "Holiday Setup") || fail "the wizard did not open again"
keys "$wizard" Return Return Return
sleep 1
page=$home/.local/share/glowpane/Holiday.htm
[[ -f $page ]] || fail "nothing installed into the friend's folder: $(ls -R "$home/.local/share" 2>&1 | head -20)"
[[ $(stat -c %U "$page") == "$user" ]] || fail "the page does not belong to the friend"
[[ -e $author_data/Holiday.htm ]] && fail "the author's folder was used"
keys "$wizard" Escape  # Finish
shown=0
for _ in $(seq 120); do
  sleep 0.5
  if is_magenta "$(pixel 640 400)" && is_magenta "$(pixel 5 5)"; then shown=1; break; fi
done
(( shown )) || fail "the live desktop does not play the movie (centre $(pixel 640 400))"
pgrep -u "$user" -f "GlowDesk --desktop" >/dev/null || fail "the friend's live desktop is not running"
echo "installer-friend: installed into the friend's own folder, the wallpaper plays; an unwritable folder was refused"
