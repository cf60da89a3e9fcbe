#!/usr/bin/env bash
# The live desktop on scaled sway outputs. An 800x600 output at scale 2 (400x300 logical) and
# one at 1.5 (drawn from scale 2 and shrunk by sway), beside a 400x300 output at scale 1 showing
# the same page: the same layout (the caption's extent doubles), drawn at device pixels (sharper
# than the scale-1 picture enlarged); no edge
# of a scaled output shows swaybg; status gives the device-pixel size the loops are keyed by.
# Then with replays allowed: the scaled outputs replay a loop stored at 800x600@2, of which the
# live picture is a frame, and the replay shows the caption as the live page did, as sharp.
# usage: wayland-sway-scale-test.sh APP_DIR TESTS_DIR
set -uo pipefail
APP_DIR=$1
TESTS=$2
here=$(dirname "$0")
. "$here/../desktop/desktop-lib.sh"
. "$here/wayland-lib.sh"
wl_require sway grim convert compare
desk_setup_home
trap 'for p in $(desk_pids); do kill $p; done; wl_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT

sway_start 'output * bg #204080 solid_color' || exit 1
swaymsg 'output HEADLESS-1 resolution 800x600 position 0 0 scale 2' >/dev/null
swaymsg create_output >/dev/null
wl_wait 10 bash -c "swaymsg -t get_outputs | grep -q HEADLESS-2"
swaymsg 'output HEADLESS-2 resolution 400x300 position 400 0 scale 1' >/dev/null
swaymsg create_output >/dev/null
wl_wait 10 bash -c "swaymsg -t get_outputs | grep -q HEADLESS-3"
swaymsg 'output HEADLESS-3 resolution 600x450 position 800 0 scale 1.5' >/dev/null

# Thin lines and small text: a caption of small letters over the default movie, live only (the
# point is the browser's drawing, not a stored loop's).
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0xFFFFFF \
  caption="Thin lines and small text 0123456789" font-height=-11 text-colour=0x000000
mkdir -p "$WORK/pages"
export GLOWPANE_LIVE_ONLY=1
check "set-wallpaper" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
wl_wait 30 bash -c "'$APP_DIR/glowpane' desktop status | grep -q '^screen HEADLESS-3'"
sleep 10  # the browser's start and the caption drawn
status=$("$APP_DIR/glowpane" desktop status); echo "$status"
check "status: scale 2 in device pixels" grep -q '^screen HEADLESS-1: 800x600,' <<<"$status"
check "status: scale 1.5 from scale 2" grep -q '^screen HEADLESS-3: 800x600,' <<<"$status"
grim -o HEADLESS-1 "$WORK/two.png"; grim -o HEADLESS-2 "$WORK/one.png"; grim -o HEADLESS-3 "$WORK/half.png"
cp "$WORK/two.png" "$WORK/one.png" "$WORK/half.png" "${DESKTOP_TEST_KEEP:-$WORK}/" 2>/dev/null
identify "$WORK/two.png" "$WORK/one.png" "$WORK/half.png"
for corner in "0 0" "799 0" "0 599" "799 599"; do
  check "scale 2: corner $corner shows the page (white)" test "$(pixel "$WORK/two.png" $corner)" = FFFFFF
done
for corner in "0 0" "599 449"; do
  check "scale 1.5: corner $corner shows the page (white)" test "$(pixel "$WORK/half.png" $corner)" = FFFFFF
done
# The caption is centred at the top. Its text's extent (the box of its dark pixels) at scale 2 is
# twice the one at scale 1: the same layout.
extent() { convert "$1" -crop "$2" +repage -colorspace gray -threshold 50% -negate -format '%@' info:; }
two=$(extent "$WORK/two.png" 800x40+0+0) one=$(extent "$WORK/one.png" 400x20+0+0)
echo "the caption's extent: $two at scale 2, $one at scale 1"
same_layout() {
  local a b i
  IFS='x+' read -ra a <<<"$two"; IFS='x+' read -ra b <<<"$one"
  for i in 0 1 2 3; do [ $(( ${a[i]} - 2 * ${b[i]} )) -ge -4 ] && [ $(( ${a[i]} - 2 * ${b[i]} )) -le 4 ] || return 1; done
}
check "the same layout at scale 2 as at scale 1" same_layout
# Sharpness: the mean edge strength of the caption's right half (clear of the movie) drawn at device
# pixels, against the scale-1 picture enlarged twice as a compositor does (bilinear), which is what
# drawing at logical pixels and enlarging gives.
convert "$WORK/two.png" -crop 400x40+400+0 +repage "$WORK/two-text.png"
convert "$WORK/one.png" -crop 200x20+200+0 +repage -filter Triangle -resize 200% "$WORK/one-enlarged.png"
sharp=$(edge_strength "$WORK/two-text.png") blurred=$(edge_strength "$WORK/one-enlarged.png")
echo "edge strength of the caption: $sharp at device pixels, $blurred enlarged"
check "drawn at device pixels, not enlarged" awk -v s="$sharp" -v b="$blurred" 'BEGIN { exit !(s > 1.25 * b) }'

# --- replays allowed: the scaled outputs replay their loop, drawn as the live page was ---
"$GLOWDESK" --desktop --stop
unset GLOWPANE_LIVE_ONLY
check "set-wallpaper with replays" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
replaying() { "$APP_DIR/glowpane" desktop status | grep -q "^screen $1: 800x600, .*playback: replaying"; }
wl_wait 240 replaying HEADLESS-1
"$APP_DIR/glowpane" desktop status
check "scale 2 replays" replaying HEADLESS-1
check "scale 1.5 replays" replaying HEADLESS-3
loop=$(ls "$XDG_CACHE_HOME"/glowpane/loops/*-800x600@2.glwloop 2>/dev/null | head -1)
check "the loop is keyed by device pixels and scale" test -n "$loop"
convert "$WORK/two.png" -depth 8 "$WORK/two.ppm"
read -r frame diff < <("$TESTS/replay_loop_match" "$loop" "$WORK/two.ppm")
echo "the live picture at scale 2 is stored frame $frame, mean difference ${diff:-none}"
check "the live picture at scale 2 is a frame of the loop" awk -v d="${diff:-255}" 'BEGIN { exit !(d < 3) }'
grim -o HEADLESS-1 "$WORK/two-replay.png"
cp "$WORK/two-replay.png" "${DESKTOP_TEST_KEEP:-$WORK}/" 2>/dev/null
convert "$WORK/two-replay.png" -crop 400x40+400+0 +repage "$WORK/two-replay-text.png"
caption=$(compare -metric MAE "$WORK/two-text.png" "$WORK/two-replay-text.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
echo "the caption replayed against live: mean difference $caption"
check "the replay shows the caption as the live page did" awk -v d="$caption" 'BEGIN { exit !(d < 0.01) }'
check "the caption's extent replayed is the live one" test "$(extent "$WORK/two-replay.png" 800x40+0+0)" = "$two"
for corner in "0 0" "799 0" "0 599" "799 599"; do
  check "scale 2 replayed: corner $corner shows the page (white)" test "$(pixel "$WORK/two-replay.png" $corner)" = FFFFFF
done

echo "$failures failure(s)"
[ "$failures" = 0 ]
