#!/usr/bin/env bash
# The live desktop on a layer surface at a fractional scale: KWin offers the layer shell, the
# viewporter and the fractional scale (sway 1.7 has no fractional scale). One KWin start with an
# 800x600 output at scale 1 gives the reference; a second with the same logical size at scale 1.5
# must draw the buffer at the output's 1200x900 device pixels, not at 2 and shrunk: status gives
# 1200x900, and the screenshot at the output's resolution shows the page in every corner, the
# caption with the same layout as at scale 1 (its extent 1.5 times as large) and sharper than the
# scale-1 picture enlarged. GLOWPANE_TEST_LAYER_SURFACE makes the desktop take KWin's layer shell
# over its desktop window.
# usage: kwin-scale-test.sh APP_DIR NATIVE_SHOT   (NATIVE_SHOT: the kwin_native_shot helper)
set -uo pipefail
APP_DIR=$1
NATIVE_SHOT=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-lib.sh"
. "$here/kwin-lib.sh"
. "$here/../desktop/desktop-lib.sh"
wl_require kwin_wayland convert
desk_setup_home
trap "exit 1" TERM INT
trap 'for p in $(desk_pids); do kill $p; done; kwin_stop; rm -rf "$WORK"' EXIT
export GLOWPANE_TEST_LAYER_SURFACE=1 GLOWPANE_LIVE_ONLY=1

# Thin lines and small text: a caption of small letters over the default movie.
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0xFFFFFF \
  caption="Thin lines and small text 0123456789" font-height=-11 text-colour=0x000000
mkdir -p "$WORK/pages"

# KWin's screenshots at the output's resolution answer only a program its desktop entry names.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/glowpane-test-native-shot.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test screenshots at device pixels
Exec=$NATIVE_SHOT
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
ENTRY

# run_at OPTIONS PICTURE: KWin with those output options, the desktop on it, its status in
# $status and a screenshot in PICTURE; the desktop and KWin are stopped after.
run_at() {
  KWIN_OUTPUT=$1 kwin_start || { echo "FAIL KWin did not start"; exit 1; }
  check "set-wallpaper ($1)" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
  desk_wait_pid 20 >/dev/null || { echo "FAIL no GlowDesk started"; exit 1; }
  wl_wait 30 bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen '"
  sleep 10  # the browser's start and the caption drawn
  status=$("$APP_DIR/glowpane" desktop status); echo "$status"
  "$NATIVE_SHOT" Virtual-0 "$2" || echo "no screenshot"
  cp "$2" "${DESKTOP_TEST_KEEP:-$WORK}/" 2>/dev/null
  "$GLOWDESK" --desktop --stop >/dev/null 2>&1
  local i
  for ((i = 0; i < 50; i++)); do [ -z "$(desk_pids)" ] && break; sleep 0.3; done
  kwin_stop
}

run_at "--width 800 --height 600 --scale 1" "$WORK/one.png"
check "status at scale 1" grep -q '^screen [^:]*: 800x600,' <<<"$status"
check "mode: layer surface" grep -q 'layer surface' <<<"$status"
run_at "--width 800 --height 600 --scale 1.5" "$WORK/half.png"
check "status at scale 1.5: the output's device pixels" grep -q '^screen [^:]*: 1200x900,' <<<"$status"
identify "$WORK/one.png" "$WORK/half.png"
check "the screenshot at 1.5 has the device pixels" test "$(identify -format '%wx%h' "$WORK/half.png")" = 1200x900
for corner in "0 0" "1199 0" "0 899" "1199 899"; do
  check "scale 1.5: corner $corner shows the page (white)" test "$(pixel "$WORK/half.png" $corner)" = FFFFFF
done
# The caption is centred at the top: its extent (the box of its dark pixels) at 1.5 is 1.5 times
# the one at scale 1.
extent() { convert "$1" -crop "$2" +repage -colorspace gray -threshold 50% -negate -format '%@' info:; }
half=$(extent "$WORK/half.png" 1200x30+0+0) one=$(extent "$WORK/one.png" 800x20+0+0)
echo "the caption's extent: $half at scale 1.5, $one at scale 1"
same_layout() {
  local a b i d
  IFS='x+' read -ra a <<<"$half"; IFS='x+' read -ra b <<<"$one"
  for i in 0 1 2 3; do
    d=$(( 2 * ${a[i]} - 3 * ${b[i]} ))  # twice the difference from 1.5 times
    [ "$d" -ge -8 ] && [ "$d" -le 8 ] || return 1
  done
}
check "the same layout at 1.5 as at scale 1" same_layout
# Sharpness: the mean edge strength of the caption's right half (clear of the movie) drawn at
# device pixels, against the scale-1 picture enlarged 1.5 times as a compositor does (bilinear).
convert "$WORK/half.png" -crop 600x30+600+0 +repage "$WORK/half-text.png"
convert "$WORK/one.png" -crop 400x20+400+0 +repage -filter Triangle -resize 150% "$WORK/one-enlarged.png"
sharp=$(edge_strength "$WORK/half-text.png") blurred=$(edge_strength "$WORK/one-enlarged.png")
echo "edge strength of the caption: $sharp at device pixels, $blurred enlarged"
check "drawn at device pixels, not enlarged" awk -v s="$sharp" -v b="$blurred" 'BEGIN { exit !(s > 1.2 * b) }'

echo "$failures failure(s)"
[ "$failures" = 0 ]
