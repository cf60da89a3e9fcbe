#!/usr/bin/env bash
# Pause while the session is locked, with stand-ins (python3-dbusmock) for each locker on private
# buses: GNOME's and the freedesktop screensaver service on the session bus, logind's locked hint
# on the system bus. The desktop, replaying its stored loop, stands still at about no CPU while a
# locker says so, tells it in its status, and plays again once it is unlocked.
# usage: desktop-lock-test.sh APP_DIR
set -uo pipefail
APP_DIR=$1
. "$(dirname "$0")/desktop-lib.sh"
desk_setup_home
pids=()
trap '[ -n "${dpid:-}" ] && kill $dpid 2>/dev/null; for p in "${pids[@]}"; do kill $p 2>/dev/null; done; rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
SAVER=$APP_DIR/GlowSaver.dat
PAUSED_CPU=1.0
MOCK=(/usr/bin/python3 -m dbusmock)

# Private buses stand in for the session and the system bus.
private_bus() { dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$WORK/bus.pid"; pids+=("$(cat "$WORK/bus.pid")"); }
DBUS_SESSION_BUS_ADDRESS=$(private_bus); export DBUS_SESSION_BUS_ADDRESS
DBUS_SYSTEM_BUS_ADDRESS=$(private_bus); export DBUS_SYSTEM_BUS_ADDRESS
export XDG_SESSION_ID=c7
moving() { shot "$WORK/m1.png"; sleep 0.6; shot "$WORK/m2.png"; diff_pixels "$WORK/m1.png" "$WORK/m2.png" 640x400+320+200; }
answers() { local i; for ((i = 0; i < 50; i++)); do gdbus call "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }

# The three lockers: GNOME Shell's shield, the freedesktop screensaver service, logind's hint.
"${MOCK[@]}" --template gnome_screensaver >/dev/null 2>&1 & pids+=($!)
"${MOCK[@]}" org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver >/dev/null 2>&1 & pids+=($!)
"${MOCK[@]}" --system --template logind >/dev/null 2>&1 & pids+=($!)
answers --session --dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver --method org.gnome.ScreenSaver.GetActive
answers --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
  --method org.freedesktop.DBus.Mock.AddMethod org.freedesktop.ScreenSaver GetActive '' b 'ret = self.active' &&
  gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
    --method org.freedesktop.DBus.Mock.AddMethod org.freedesktop.ScreenSaver SetActive b '' \
    'self.active = args[0]; self.EmitSignal("", "ActiveChanged", "b", [args[0]])' >/dev/null &&
  gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
    --method org.freedesktop.ScreenSaver.SetActive false >/dev/null
answers --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
  --method org.freedesktop.DBus.Mock.AddSession c7 seat0 1000 user true

# lock NAME true|false: that locker says the session is locked (or unlocked).
lock() {
  case $1 in
    gnome) gdbus call --session --dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver \
             --method org.gnome.ScreenSaver.SetActive "$2" ;;
    freedesktop) gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
             --method org.freedesktop.ScreenSaver.SetActive "$2" ;;
    logind) gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1/session/c7 \
             --method org.freedesktop.login1.Session.SetLockedHint "$2" ;;
  esac >/dev/null
}

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/A" && "$APP_DIR/glowpane" export "$WORK/A.glw" "$WORK/A" A >/dev/null
"$SAVER" --render-loop "$WORK/A/A.htm" 1280x800 2>/dev/null

"$SAVER" --desktop "$WORK/A/A.htm" >"$WORK/desk.log" 2>&1 & dpid=$!
sleep 4
check "unlocked the desktop plays" test "$(moving)" -gt 500
for locker in gnome freedesktop logind; do
  lock $locker true
  sleep 2
  check "$locker locked: paused" test "$(tail -1 "$WORK/desk.log")" = "GlowSaver: paused (session locked)"
  check "$locker locked: status says so" grep -qx 'paused: yes (the session is locked)' <<<"$("$APP_DIR/glowpane" desktop status)"
  check "$locker locked: the picture stands still" test "$(moving)" = 0
  cpu=$(desk_cpu $dpid 4)
  echo "CPU while locked ($locker): $cpu % of one core"
  check "$locker locked: CPU under $PAUSED_CPU %" awk -v c="$cpu" -v m=$PAUSED_CPU 'BEGIN { exit !(c < m) }'
  lock $locker false
  sleep 2
  check "$locker unlocked: resumed" test "$(tail -1 "$WORK/desk.log")" = "GlowSaver: resumed"
  check "$locker unlocked: the desktop plays" test "$(moving)" -gt 500
done

# Locked before the desktop starts: it starts paused.
lock logind true
kill $dpid; wait $dpid 2>/dev/null
"$SAVER" --desktop "$WORK/A/A.htm" >"$WORK/desk.log" 2>&1 & dpid=$!
sleep 4
check "started while locked: paused" grep -qx 'paused: yes (the session is locked)' <<<"$("$APP_DIR/glowpane" desktop status)"
lock logind false
sleep 2
check "started while locked: plays once unlocked" test "$(moving)" -gt 500

finish "desktop lock: all checks passed"
