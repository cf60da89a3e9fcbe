#!/usr/bin/env bash
# Pause on battery, with a fake UPower (python3-dbusmock) on a private system bus: the desktop,
# replaying its stored loop, pauses when the machine goes on battery (the picture stands still)
# and resumes on mains; with the setting "Desktop"/"PauseOnBattery" off it plays on; with no
# UPower at all nothing changes; `glowpane desktop battery on|off` changes it while the desktop runs.
# usage: desktop-battery-test.sh APP_DIR TESTS_DIR
set -uo pipefail
APP_DIR=$1
TESTS=$2
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
trap '[ -n "${dpid:-}" ] && kill $dpid 2>/dev/null; [ -n "${mock:-}" ] && kill $mock 2>/dev/null;
      [ -n "${buspid:-}" ] && kill $buspid 2>/dev/null; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
SAVER=$APP_DIR/GlowSaver.dat

# A private bus stands in for the system bus.
DBUS_SYSTEM_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$WORK/bus.pid")
export DBUS_SYSTEM_BUS_ADDRESS
buspid=$(cat "$WORK/bus.pid")
upower() { gdbus call --system --dest org.freedesktop.UPower --object-path /org/freedesktop/UPower "$@" >/dev/null; }
set_battery() { upower --method org.freedesktop.DBus.Mock.UpdateProperties org.freedesktop.UPower "{'OnBattery': <$1>}"; }
moving() { shot "$WORK/m1.png"; sleep 0.6; shot "$WORK/m2.png"; diff_pixels "$WORK/m1.png" "$WORK/m2.png" 640x400+320+200; }

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/A" && "$APP_DIR/glowpane" export "$WORK/A.glw" "$WORK/A" A >/dev/null
"$SAVER" --render-loop "$WORK/A/A.htm" 1280x800 2>/dev/null

# --- no UPower: nothing changes ---
"$SAVER" --desktop "$WORK/A/A.htm" >"$WORK/desk.log" 2>&1 & dpid=$!
sleep 4
check "without UPower the desktop plays" test "$(moving)" -gt 500
kill $dpid; wait $dpid 2>/dev/null; dpid=

/usr/bin/python3 -m dbusmock --system --template upower -p '{"OnBattery": false}' >/dev/null 2>&1 & mock=$!
for ((i = 0; i < 50; i++)); do upower --method org.freedesktop.DBus.Properties.Get org.freedesktop.UPower OnBattery && break; sleep 0.1; done

# --- on battery it rests, on mains it plays ---
"$SAVER" --desktop "$WORK/A/A.htm" >"$WORK/desk.log" 2>&1 & dpid=$!
sleep 4
check "on mains the desktop plays" test "$(moving)" -gt 500
set_battery true
sleep 2
check "on battery: paused" grep -q "paused (on battery)" "$WORK/desk.log"
check "on battery the picture stands still" test "$(moving)" = 0
echo "CPU paused on battery: $(desk_cpu $dpid 5) % of one core"
set_battery false
sleep 2
check "back on mains: resumed" test "$(tail -1 "$WORK/desk.log")" = "GlowSaver: resumed"
check "back on mains the desktop plays" test "$(moving)" -gt 500
kill $dpid; wait $dpid 2>/dev/null; dpid=

# --- the setting off: it plays on battery ---
mkdir -p "$XDG_CONFIG_HOME/Norvane"
printf '[Desktop]\nPauseOnBattery=0\n' >>"$XDG_CONFIG_HOME/Norvane/Glowpane.conf"
set_battery true
"$SAVER" --desktop "$WORK/A/A.htm" >"$WORK/desk.log" 2>&1 & dpid=$!
sleep 4
check "setting off: plays on battery" test "$(moving)" -gt 500
check "setting off: never paused for the battery" test "$(grep -c 'on battery' "$WORK/desk.log")" = 0

# --- the tool turns it on and off while the desktop runs ---
check "battery on" "$APP_DIR/glowpane" desktop battery on
sleep 2
check "setting on again: paused" grep -q "paused (on battery)" "$WORK/desk.log"
check "setting on again: the picture stands still" test "$(moving)" = 0
check "battery off" "$APP_DIR/glowpane" desktop battery off
sleep 2
check "setting off again: plays" test "$(moving)" -gt 500
check "battery: a wrong word is refused" test "$("$APP_DIR/glowpane" desktop battery maybe 2>/dev/null; echo $?)" = 2

finish "desktop battery: all checks passed"
