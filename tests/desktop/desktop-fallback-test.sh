#!/usr/bin/env bash
# The still-wallpaper fallback through each desktop's own mechanism. An icon manager owns the
# desktop (a desktop-type window is up), so GlowSaver --desktop renders a still of the page and
# hands it on, chosen by XDG_CURRENT_DESKTOP. gsettings (GNOME, Cinnamon, MATE schemas, dconf
# backend) and xfconf-query (xfconfd) run for real, each in a private D-Bus session, and the key
# is read back. KDE's plasma-apply-wallpaperimage and LXQt's pcmanfm-qt cannot run here: fake
# programs of those names on PATH record their arguments, and the exact command line is checked.
# (feh is run for real by desktop-test.sh.) Disabling the desktop puts GNOME's earlier picture back,
# only while the setting still holds the still. With two RandR monitors and a page of its own on
# one, GNOME gets one picture spanning both (its spanning option put back on disable) and XFCE
# each monitor its own picture.
# usage: desktop-fallback-test.sh APP_DIR TEST_WINDOW_PROGRAM   (on a display with openbox running)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap '[ -n "${helper:-}" ] && kill $helper 2>/dev/null; rm -rf "$WORK"' EXIT
export GSETTINGS_BACKEND=dconf

desk_project "$WORK/B.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x00FF00
mkdir -p "$WORK/pages"
"$APP_DIR/glowpane" export "$WORK/B.glw" "$WORK/pages" B >/dev/null || { echo "FAIL export"; exit 1; }
page=$WORK/pages/B.htm
still=$XDG_DATA_HOME/glowpane/Web/Wallpaper/GlowpaneStill.png
uri="file://$still"

# The fakes: each writes its arguments, one a line, to $WORK/calls/NAME.
mkdir -p "$WORK/fake" "$WORK/calls"
for tool in plasma-apply-wallpaperimage pcmanfm-qt; do
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/calls/%s"\n' "$WORK" "$tool" > "$WORK/fake/$tool"
  chmod +x "$WORK/fake/$tool"
done

coproc ICONS { "$TEST_WINDOW" "icon manager" --desktop-type; }
helper=$ICONS_PID
read -r -t 20 ready <&"${ICONS[0]}"
for ((i = 0; i < 50; i++)); do xdotool search --name '^icon manager$' >/dev/null && break; sleep 0.2; done; sleep 1

# fallback DESKTOP [SHELL SNIPPET run before, in the same D-Bus session] -- READBACK SNIPPET:
# runs the fallback with that XDG_CURRENT_DESKTOP in a fresh D-Bus session; sets rc, log and got
# (what the read-back printed).
fallback() {
  local desktop=$1 before=$2 readback=$3 out
  rm -rf "$still" "$WORK"/calls/* "$XDG_CONFIG_HOME/dconf" "$XDG_CONFIG_HOME/xfce4" "$XDG_CONFIG_HOME/Norvane"  # each case from scratch
  out=$(XDG_CURRENT_DESKTOP=$desktop PATH="$WORK/fake:$PATH" dbus-run-session -- bash -c "
    $before
    timeout 90 '$APP_DIR/GlowSaver.dat' --desktop '$page' 2>'$WORK/log'; echo \"rc=\$?\"
    $readback" 2>/dev/null)
  rc=$(sed -n 's/^rc=//p' <<<"$out")
  got=$(sed '/^rc=/d' <<<"$out")
  log=$(grep '^GlowSaver:' "$WORK/log")
}

xfq="xfconf-query -c xfce4-desktop"
seed="$xfq -n -t string -p /backdrop/screen0/monitorVGA-1/workspace0/last-image -s /old.png
      $xfq -n -t string -p /backdrop/screen0/monitorVGA-1/workspace1/last-image -s /old.png
      $xfq -n -t int -p /backdrop/screen0/monitorVGA-1/workspace0/image-style -s 5"
# desktop | what runs first | how the result is read back | what must be read | the tool in the log
cases=(
  "GNOME||gsettings get org.gnome.desktop.background picture-uri; gsettings get org.gnome.desktop.background picture-uri-dark|'$uri'
'$uri'|gsettings"
  "ubuntu:GNOME||gsettings get org.gnome.desktop.background picture-uri|'$uri'|gsettings"
  "X-Cinnamon||gsettings get org.cinnamon.desktop.background picture-uri|'$uri'|gsettings"
  "MATE||gsettings get org.mate.background picture-filename|'$still'|gsettings"
  "XFCE||$xfq -l; $xfq -p /backdrop/screen0/monitorscreen/workspace0/last-image|/backdrop/screen0/monitorscreen/workspace0/last-image
$still|xfconf-query"
  "XFCE|$seed|$xfq -l > $WORK/list; sort $WORK/list; $xfq -p /backdrop/screen0/monitorVGA-1/workspace0/last-image; $xfq -p /backdrop/screen0/monitorVGA-1/workspace1/last-image|/backdrop/screen0/monitorVGA-1/workspace0/image-style
/backdrop/screen0/monitorVGA-1/workspace0/last-image
/backdrop/screen0/monitorVGA-1/workspace1/last-image
$still
$still|xfconf-query"
  "KDE||cat '$WORK/calls/plasma-apply-wallpaperimage'|$still|plasma-apply-wallpaperimage"
  "LXQt||cat '$WORK/calls/pcmanfm-qt'|--set-wallpaper
$still|pcmanfm-qt"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' desktop before readback expected tool <<<"$row"
  expected=${expected%$'\n'}; tool=${tool%$'\n'}
  fallback "$desktop" "$before" "$readback"
  name="${desktop}${before:+ (existing properties)}"
  echo "$log"
  check "$name: ends with 0" test "$rc" = 0
  check "$name: still written" test -s "$still"
  check "$name: path logged" grep -q "set still wallpaper .* through $tool" <<<"$log"
  if [ "$got" = "$expected" ]; then check "$name: read back" true
  else check "$name: read back" false; printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; fi
done

# A mechanism that is missing is a failure, logged as one.
fallback KDE "PATH=/usr/bin:/bin" ""
check "KDE without its tool: fails" test "$rc" = 1
check "KDE without its tool: logged" grep -q "could not set still wallpaper .* through plasma-apply-wallpaperimage" <<<"$log"

# Disabling puts back the setting the first still replaced (a second still keeps that record).
gs="gsettings get org.gnome.desktop.background"
fallback GNOME "gsettings set org.gnome.desktop.background picture-uri file:///home/me/old.png
    gsettings set org.gnome.desktop.background picture-uri-dark file:///home/me/old-dark.png
    timeout 90 '$APP_DIR/GlowSaver.dat' --desktop '$page' 2>/dev/null" \
  "$gs picture-uri; $gs picture-uri-dark; '$APP_DIR/glowpane' desktop status | grep mode
   '$APP_DIR/glowpane' desktop disable && $gs picture-uri && $gs picture-uri-dark
   '$APP_DIR/glowpane' desktop status | grep -c mode"
expected="'$uri'
'$uri'
mode: still
'file:///home/me/old.png'
'file:///home/me/old-dark.png'
0"
check "GNOME: still set twice" test "$rc" = 0
if [ "$got" = "$expected" ]; then check "GNOME: disabling restores the earlier picture" true
else check "GNOME: disabling restores the earlier picture" false; printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; fi

# A picture the user chose after the still stays: only the setting that still holds the still
# (the dark variant) is put back, and disable says which one it left.
fallback GNOME "gsettings set org.gnome.desktop.background picture-uri file:///home/me/old.png
    gsettings set org.gnome.desktop.background picture-uri-dark file:///home/me/old-dark.png" \
  "gsettings set org.gnome.desktop.background picture-uri file:///home/me/newer.png
   '$APP_DIR/glowpane' desktop disable; $gs picture-uri; $gs picture-uri-dark"
expected="the wallpaper setting org.gnome.desktop.background picture-uri was changed since the still was set; it stays as it is
'file:///home/me/newer.png'
'file:///home/me/old-dark.png'"
check "GNOME changed since: still set" test "$rc" = 0
if [ "$got" = "$expected" ]; then check "GNOME: the user's newer picture stays" true
else check "GNOME: the user's newer picture stays" false; printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; fi

# KDE's setting cannot be read back: disable says it could not take the still back.
fallback KDE "" "'$APP_DIR/glowpane' desktop disable"
check "KDE: disable says what it cannot restore" grep -q "set through plasma-apply-wallpaperimage cannot be taken back" <<<"$got"

# --- a page per screen: the X screen split into two RandR monitors, RIGHT-1 with a red page of
# its own, LEFT-1 with the green page for all ---
desk_project "$WORK/R.glw" movie="$APP_DIR/Glowpane.swf" position=1 background-colour=0x0000FF
"$APP_DIR/glowpane" export "$WORK/R.glw" "$WORK/pages" R >/dev/null || { echo "FAIL export"; exit 1; }
xrandr --setmonitor LEFT-1 640/169x800/211+0+0 screen >/dev/null
xrandr --setmonitor RIGHT-1 640/169x800/211+640+0 none >/dev/null
sleep 1
cat >"$WORK/screen-pages.conf" <<CONF
[Desktop]
ScreenPages="{\"RIGHT-1\":\"$WORK/pages/R.htm\"}"
CONF
own="mkdir -p '$XDG_CONFIG_HOME/Norvane'; cat '$WORK/screen-pages.conf' >>'$XDG_CONFIG_HOME/Norvane/Glowpane.conf'"
folder=$XDG_DATA_HOME/glowpane/Web/Wallpaper
# colours FILE: the colours at the bottom right of the left and the right half of a 1280x800 picture
colours() { echo "$(pixel "$1" 630 790) $(pixel "$1" 1270 790)"; }
# GNOME: one picture spanning both monitors. A still with one page came first: disabling puts
# back the picture and the spanning option the later still set.
fallback GNOME "timeout 90 '$APP_DIR/GlowSaver.dat' --desktop '$page' 2>/dev/null
    $own" \
  "$gs picture-uri; $gs picture-options; '$APP_DIR/glowpane' desktop disable >/dev/null; $gs picture-options"
echo "$log"
check "GNOME, a page per screen: ends with 0" test "$rc" = 0
expected="'$uri'
'spanned'
'zoom'"
if [ "$got" = "$expected" ]; then check "GNOME, a page per screen: spanned, and put back" true
else check "GNOME, a page per screen: spanned, and put back" false; printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; fi
check "GNOME: the spanning picture covers both monitors" \
  test "$(identify -format '%wx%h' "$still")" = 1280x800
check "GNOME: each monitor's page at its place (green left, red right)" test "$(colours "$still")" = "00FF00 FF0000"
# XFCE: each monitor's property gets its own screen's picture.
fallback XFCE "$own
    $xfq -n -t string -p /backdrop/screen0/monitorLEFT-1/workspace0/last-image -s /old.png
    $xfq -n -t string -p /backdrop/screen0/monitorRIGHT-1/workspace0/last-image -s /old.png" \
  "$xfq -p /backdrop/screen0/monitorLEFT-1/workspace0/last-image; $xfq -p /backdrop/screen0/monitorRIGHT-1/workspace0/last-image"
expected="$folder/GlowpaneStill-LEFT-1.png
$folder/GlowpaneStill-RIGHT-1.png"
check "XFCE, a page per screen: ends with 0" test "$rc" = 0
if [ "$got" = "$expected" ]; then check "XFCE: each monitor its own picture" true
else check "XFCE: each monitor its own picture" false; printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; fi
check "XFCE: LEFT-1's picture is its size and green, RIGHT-1's red" \
  test "$(identify -format '%wx%h' "$folder/GlowpaneStill-LEFT-1.png") $(pixel "$folder/GlowpaneStill-LEFT-1.png" 630 790) $(pixel "$folder/GlowpaneStill-RIGHT-1.png" 630 790)" = "640x800 00FF00 FF0000"
xrandr --delmonitor RIGHT-1 >/dev/null; xrandr --delmonitor LEFT-1 >/dev/null

echo quit >&"${ICONS[1]}"; wait $helper 2>/dev/null; helper=
finish "desktop fallback: all checks passed"
