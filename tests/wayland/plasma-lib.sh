# Plasma's desktop shell (plasmashell) run inside the headless KWin of kwin-lib.sh. Source it after
# kwin-lib.sh; after plasma_start, org.kde.plasmashell answers on the private bus.
#
# The activity manager is started by plasmashell through the bus and needs the display variables
# there, else plasmashell stops ("The activity manager daemon (kactivitymanagerd) is not running").

PLASMA_PID=

# plasma_start: plasmashell on KWin's Wayland display; waits until its scripting interface answers
# and the desktop has been drawn.
plasma_start() {
  wl_require plasmashell
  local folder=$XDG_RUNTIME_DIR/kwin
  dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME \
    XDG_CACHE_HOME QTWEBENGINE_DISABLE_SANDBOX QT_QPA_PLATFORM=wayland >/dev/null 2>&1
  QT_QPA_PLATFORM=wayland setsid plasmashell --no-respawn >"$folder/plasma.log" 2>&1 &
  PLASMA_PID=$!
  wl_wait 60 plasma_eval 'print(desktops().length)' || { echo "plasmashell did not start:"; tail -5 "$folder/plasma.log"; return 1; }
}

# plasma_eval JAVASCRIPT: runs a script in plasmashell; what it print()s is printed.
plasma_eval() {
  local reply
  reply=$(gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell \
            --method org.kde.PlasmaShell.evaluateScript "$1" 2>/dev/null) || return 1
  sed -e "s/^('//" -e "s/',)$//" -e 's/\\n/\n/g' <<<"$reply"
}

# plasma_stop: stops plasmashell (KWin goes with kwin_stop).
plasma_stop() {
  if [ -n "$PLASMA_PID" ]; then
    kill -TERM -- "-$PLASMA_PID" 2>/dev/null
    PLASMA_PID=
  fi
}
