# KWin run headless for the tests: a private session bus, XWayland and the composited output as a
# PNG. Source it after wayland-lib.sh, with HOME and the XDG folders private to the test.
#
# After kwin_start: WAYLAND_DISPLAY and DISPLAY name KWin and its XWayland server,
# DBUS_SESSION_BUS_ADDRESS its bus; WL_COMPOSITOR is "kwin".
#
# The installed kwin_wayland carries a file capability and does not start as root here; a plain
# copy of it does. Its screenshot interface answers only programs whose desktop entry names the
# interface: an entry for gdbus is installed and the service cache rebuilt before the start.

KWIN_BUS_PGID=

# kwin_start: KWin on one 1280x800 virtual output with XWayland; KWIN_OUTPUT replaces the
# output's options (e.g. "--width 1200 --height 900 --scale 1.5").
kwin_start() {
  wl_require kwin_wayland kbuildsycoca5 gdbus dbus-daemon
  wl_runtime
  local folder=$XDG_RUNTIME_DIR/kwin applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
  mkdir -p "$folder" "$applications"
  cp /usr/bin/kwin_wayland "$folder/kwin_wayland"
  setsid dbus-daemon --session --nofork --address="unix:path=$folder/session-bus" >"$folder/bus.log" 2>&1 &
  KWIN_BUS_PGID=$!
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/session-bus
  wl_wait 10 test -S "$folder/session-bus" || { echo "the private bus did not start"; return 1; }

  cat >"$applications/glowpane-test-screenshot.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Test screenshots
Exec=/usr/bin/gdbus
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.kwin.Screenshot
ENTRY
  kbuildsycoca5 >/dev/null 2>&1

  # KWin starts this script once XWayland is up: it tells the display KWin gives its children.
  printf '#!/bin/sh\nprintf "%%s" "$DISPLAY" >"%s/display.tmp" && mv "%s/display.tmp" "%s/display"\n' \
    "$folder" "$folder" "$folder" >"$folder/tell-display"
  chmod +x "$folder/tell-display"
  rm -f "$folder/display"
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  # shellcheck disable=SC2086 # the options are words
  setsid "$folder/kwin_wayland" --virtual --xwayland ${KWIN_OUTPUT:---width 1280 --height 800} --socket wayland-glow-kw \
    "$folder/tell-display" >"$folder/log" 2>&1 &
  WL_PGID=$!
  WL_COMPOSITOR=kwin
  if ! wl_wait 30 test -s "$folder/display"; then
    echo "KWin did not start:"; tail -5 "$folder/log"; return 1
  fi
  export WAYLAND_DISPLAY=wayland-glow-kw
  DISPLAY=$(cat "$folder/display")
  export DISPLAY
  wl_wait 10 kwin_screenshot "$folder/first.png" || { echo "KWin's screenshot interface does not answer"; return 1; }
}

# kwin_screenshot FILE: the composited output as a PNG.
kwin_screenshot() {
  local reply file
  reply=$(gdbus call --session --dest org.kde.KWin --object-path /Screenshot \
            --method org.kde.kwin.Screenshot.screenshotFullscreen false 2>/dev/null) || return 1
  file=$(sed -n "s/^('\(.*\)',)$/\1/p" <<<"$reply")
  [ -s "$file" ] && mv "$file" "$1"
}

# kwin_stop: stops KWin, XWayland and the private bus.
kwin_stop() {
  wl_stop
  if [ -n "$KWIN_BUS_PGID" ]; then
    kill -TERM -- "-$KWIN_BUS_PGID" 2>/dev/null
    KWIN_BUS_PGID=
  fi
}

# kwin_script JAVASCRIPT: runs a KWin script once; what it print()s is printed.
kwin_script() {
  local folder=$XDG_RUNTIME_DIR/kwin name id before
  name=glow-$RANDOM
  printf '%s\n' "$1" >"$folder/$name.js"
  before=$(wc -l <"$folder/log")
  id=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
         --method org.kde.kwin.Scripting.loadScript "$folder/$name.js" "$name" | tr -dc '0-9') || return 1
  [ -n "$id" ] || return 1
  gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.start >/dev/null || return 1
  sleep 0.3
  gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.unloadScript "$name" >/dev/null
  tail -n +"$((before + 1))" "$folder/log" | sed -n 's/^js: //p'
}

# kwin_windows: one line per window, bottom first: caption|wayland or x11|active|x,y,w,h
kwin_windows() {
  kwin_script 'var all = workspace.clientList(), list = [];
  for (var i = 0; i < all.length; i++) if (all[i].normalWindow || all[i].desktopWindow) list.push(all[i]);
  list.sort(function (a, b) { return a.stackingOrder - b.stackingOrder; });
  for (var j = 0; j < list.length; j++) {
    var c = list[j], g = c.frameGeometry;
    print([c.caption, c.windowId ? "x11" : "wayland", c.active, [g.x, g.y, g.width, g.height].join(",")].join("|"));
  }'
}

# kwin_place CAPTION X Y: moves the window of that caption, keeping its size.
kwin_place() {
  kwin_script "var all = workspace.clientList();
  for (var i = 0; i < all.length; i++) {
    var g = all[i].frameGeometry;
    if (all[i].caption === '$1') all[i].frameGeometry = {x: $2, y: $3, width: g.width, height: g.height};
  }" >/dev/null
}
