#!/usr/bin/env bash
# Glowpane's idle watcher for real: Xvfb, openbox, no XScreenSaver daemon, a private session bus.
# install-screensaver --idle 5s starts GlowIdle; with no input the screensaver's movie comes up
# full screen; a mouse move ends it; the watcher starts it again after the next idle period; a
# full-screen window and an idle inhibitor held on the bus (stand-ins for GNOME's session manager
# and KDE's screensaver service served by python3-dbusmock) keep it from starting, and releasing
# them lets it start.
# A second activation replaces the running watcher; with GNOME's idle monitor on the bus (a
# stand-in again) the watcher takes the idle time from it.
# usage: idle-watcher-test.sh APP_DIR TEST_WINDOW   (run under xvfb-run.sh --wm and dbus-run-session)
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/desktop-lib.sh"
desk_setup_home
trap 'kill $(jobs -p) 2>/dev/null; [ -n "${watcher:-}" ] && kill "$watcher" 2>/dev/null; rm -rf "$WORK"' EXIT
SAVER=$XDG_DATA_HOME/glowpane/system/Glowpane.scr
WATCHER=$XDG_DATA_HOME/glowpane/GlowIdle
LOG=$XDG_CACHE_HOME/glowpane/programs.log
mkdir -p "$(dirname "$LOG")"

# pids_of FILE: running processes whose executable is FILE
pids_of() {
  local p
  for p in /proc/[0-9]*; do [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"; done
}
# wait_for SECONDS COMMAND...: true once COMMAND succeeds
wait_for() {
  local n=$(($1 * 5)); shift
  for ((; n > 0; n--)); do "$@" && return 0; sleep 0.2; done
  return 1
}
saver_runs() { [ -n "$(pids_of "$SAVER")" ]; }
saver_gone() { [ -z "$(pids_of "$SAVER")" ]; }
watcher_runs() { [ -n "$(pids_of "$WATCHER")" ]; }
nudge() { xdotool mousemove_relative -- "$1" 20; }
# settle: input until no screensaver runs (on a busy machine one may have come up in the seconds
# before an inhibitor was taken, and a screensaver still starting up may miss a first nudge)
settle() {
  local i
  for ((i = 0; i < 20; i++)); do nudge 10; saver_gone && return 0; sleep 1; done
}
movie_moves() {
  shot "$WORK/m1.png"; sleep 0.7; shot "$WORK/m2.png"
  local moving; moving=$(diff_pixels "$WORK/m1.png" "$WORK/m2.png" 640x400+320+200)
  echo "moving pixels in the movie area: $moving"
  [ "${moving:-0}" -gt 500 ]
}

# The inhibitor stand-ins answer before the watcher first asks.
/usr/bin/python3 -m dbusmock --template "$here/gnome_session_inhibit.py" >"$WORK/mock.log" 2>&1 &
wait_for 10 gdbus introspect --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager >/dev/null 2>&1 \
  || fail "the inhibitor stand-in did not come up"
/usr/bin/python3 -m dbusmock --template "$here/kde_screensaver_inhibit.py" >"$WORK/kde.log" 2>&1 &
screensaver_service() {
  gdbus call --session --dest org.freedesktop.ScreenSaver --object-path /org/freedesktop/ScreenSaver \
    --method "org.freedesktop.ScreenSaver.$@"
}
check "the KDE stand-in is up" wait_for 10 eval 'screensaver_service GetActive >/dev/null'

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
xdotool mousemove 400 300
# The watcher, started detached, logs into the programs' log (the tool's own errors go there too).
check "install-screensaver --idle 5s" "$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" --idle 5s \
  >"$WORK/out.txt" 2>>"$LOG"
cat "$WORK/out.txt"
check "it says the idle watcher is in charge" grep -q "idle watcher starts the screensaver after 5 s idle" "$WORK/out.txt"
check "autostart entry written" grep -q "GlowIdle" "$XDG_CONFIG_HOME/autostart/glowpane-idle.desktop"
check "watcher runs" wait_for 5 watcher_runs
watcher=$(pids_of "$WATCHER")

# 1. No input: the screensaver comes on, full screen, with its movie.
check "screensaver starts when idle" wait_for 15 saver_runs
sleep 8  # WebEngine start-up and the movie's first frames
shot "$WORK/idle-1.png"; cp "$WORK/idle-1.png" "$PWD/idle-watcher-screensaver.png"  # kept for a person to look at
check "the movie plays full screen" movie_moves
check "the screensaver's window covers the screen" bash -c \
  "xdotool search --onlyvisible --name '^Screen Saver\$' getwindowgeometry | grep -q 'Geometry: 1280x800'"

# 2. A mouse move ends it; the watcher stays.
nudge 30
check "a mouse move ends it" wait_for 10 saver_gone
check "the watcher keeps running" watcher_runs
nudge 10; sleep 2
check "not again before the delay" saver_gone

# 3. The next idle period starts it again.
check "it starts again after the next idle period" wait_for 20 saver_runs
sleep 3; nudge -30
check "ended again" wait_for 10 saver_gone

# 4. A full-screen active window keeps it off; closing the window lets it start.
coproc WIN { "$TEST_WINDOW" "Full screen video"; }
read -r -t 20 line <&"${WIN[0]}"
echo full >&"${WIN[1]}"
sleep 1; nudge 10
sleep 10
check "no screensaver over a full-screen window" saver_gone
check "the log says why" grep -q "the active window is full screen" "$LOG"
echo quit >&"${WIN[1]}"; wait "$WIN_PID" 2>/dev/null
check "it starts once the full-screen window is gone" wait_for 10 saver_runs
sleep 3; nudge -10
check "ended again" wait_for 10 saver_gone

# 5. An idle inhibitor held on the bus keeps it off; releasing it lets it start.
cookie=$(gdbus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
  --method org.gnome.SessionManager.Inhibit "video player" 0 "Playing a video" 8 | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
check "inhibitor taken" test -n "$cookie"
settle
sleep 10
check "no screensaver while idleness is inhibited" saver_gone
check "the log says why" grep -q "a program inhibits idleness" "$LOG"
gdbus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
  --method org.gnome.SessionManager.Uninhibit "$cookie" >/dev/null
check "it starts once the inhibitor is released" wait_for 10 saver_runs
sleep 3; nudge -10
check "ended again" wait_for 10 saver_gone

# 5b. KDE: an inhibition taken through the session's org.freedesktop.ScreenSaver keeps it off (a
# stand-in for the session's screensaver service and the policy agent that holds its inhibitions).
cookie=$(screensaver_service Inhibit "presentation" "Showing slides" | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')
check "inhibition taken through org.freedesktop.ScreenSaver" test -n "$cookie"
settle
sleep 10
check "no screensaver while the session's screensaver service is inhibited" saver_gone
screensaver_service UnInhibit "$cookie" >/dev/null
check "it starts once the inhibition is released" wait_for 10 saver_runs
sleep 3; nudge -10
check "ended again" wait_for 10 saver_gone

# 6. Activating again replaces the running watcher through its quit request (as deactivation stops it).
"$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" >/dev/null 2>>"$LOG"
check "install-screensaver again" test $? = 0
one_new_watcher() { local p; p=$(pids_of "$WATCHER"); [ -n "$p" ] && [ "$p" != "$watcher" ] && [ "$(wc -w <<<"$p")" = 1 ]; }
check "one watcher runs, the new one" wait_for 10 one_new_watcher
check "the new one says it took over" grep -q "took over from the watcher that ran" "$LOG"
watcher=$(pids_of "$WATCHER")

# 7. Where GNOME's idle monitor is on the bus, it tells the idle time (a stand-in here, set by hand).
/usr/bin/python3 -m dbusmock --template "$here/mutter_idle_monitor.py" >"$WORK/mutter.log" 2>&1 &
monitor() {
  gdbus call --session --dest org.gnome.Mutter.IdleMonitor --object-path /org/gnome/Mutter/IdleMonitor/Core \
    --method "org.gnome.Mutter.IdleMonitor.$@" >/dev/null 2>&1
}
check "the idle monitor stand-in is up" wait_for 10 monitor GetIdletime
"$APP_DIR/glowpane" install-screensaver "$WORK/A.glw" >/dev/null 2>>"$LOG"
check "the watcher asks GNOME's idle monitor" wait_for 10 grep -q "idle time from GNOME's idle monitor" "$LOG"
watcher=$(pids_of "$WATCHER")
sleep 8
check "no screensaver while the monitor says the user is there" saver_gone
monitor SetIdletime 6000
check "it starts when the monitor says 6 s idle" wait_for 10 saver_runs
monitor SetIdletime 0
sleep 3; nudge 10
check "ended again" wait_for 10 saver_gone

echo "--- watcher log"; cat "$LOG"
finish "idle watcher: all checks passed"
